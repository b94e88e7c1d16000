#pragma once
#include <cstdint>

// Globals of the program shell (defined there) that the engine parts read: the screen id of the
// current screen (also the sound zone) and whether a video plays (the window
// procedure then routes no messages to screens).
extern int32_t g_iCurrentLocationId;
extern bool g_bVideoPlaying;

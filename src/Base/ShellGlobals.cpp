/*
 * Defines the two shared globals, starting at id 0 without video.
 */
#include "Base/ShellGlobals.h"

int32_t g_iCurrentLocationId = 0;
bool g_bVideoPlaying = false;

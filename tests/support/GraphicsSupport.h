#pragma once
#include <cstdint>

namespace kv2test {

// The one graphics device of a test binary, made on first use (headless through the
// offscreen video driver) and set back to the game's default states for each test.
// False when no device can be made here.
bool UseDevice(int width = 1024, int height = 768, int colorDepth = 32);
// Begins a frame cleared to the colour (ARGB) with depth 0.
bool BeginTestFrame(uint32_t argb = 0xFF000000u);
// The back buffer's pixel as 0xRRGGBB (32-bit device).
uint32_t PixelAt(int x, int y);

} // namespace kv2test

#pragma once
#include "support/TestSupport.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace kv2test {

// The one graphics device of a test binary, made on first use (headless through the
// offscreen video driver) and set back to the game's default states for each test.
// False when no device can be made here.
bool UseDevice(int width = 1024, int height = 768, int colorDepth = 32);
// Closes that device and the display; the test binary's main does it before it ends.
void ReleaseDevice();
// Begins a frame cleared to the colour (ARGB) with depth 0.
bool BeginTestFrame(uint32_t argb = 0xFF000000u);
// The back buffer's pixel as 0xRRGGBB (32-bit device).
uint32_t PixelAt(int x, int y);

// A test that draws: the device in its default states, a black frame begun, the
// texture count remembered; the test's own folder is the current directory.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Every texture made during the test is released again.
    void ExpectTexturesReleased() const;
    // Derived set-ups go on only when this is false.
    bool Stopped() const { return IsSkipped() || HasFatalFailure(); }
    std::string LastBox() const { return boxes.boxes.empty() ? "" : boxes.boxes.back().text; }

    TempDir dir;
    ScopedCurrentDir cd{dir.Path()};
    MessageBoxCapture boxes;
    int textures = 0;
};

} // namespace kv2test

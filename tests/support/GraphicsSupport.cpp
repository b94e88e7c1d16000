/*
 * Keeps one graphics device alive across the tests and brings it back to a known state for each.
 * UseDevice creates or resets it, BeginTestFrame then opens and clears a frame, and PixelAt reads
 * the result back. All of them work on the global g_Direct3d.
 */
#include "support/GraphicsSupport.h"

#include "Base/Config.h"
#include "Base/Direct3d.h"
#include "support/TestSupport.h"

namespace kv2test {

void ReleaseDevice() {
    g_Direct3d.Release();
    Platform::Display::Quit();
}

bool UseDevice(int width, int height, int colorDepth) {
    g_Config.ScreenWidth = width;
    g_Config.ScreenHeight = height;
    g_Config.ColorDepth = colorDepth;
    g_Config.FullScreen = false;
    // The device is created once; later calls reset it only when size or colour depth differs from
    // what was asked.
    if (!g_Direct3d.m_pDevice) {
        if (!g_Direct3d.Init() || !g_Direct3d.CreateDevice()) {
            // Callers skip without a device; in CI the test fails all the same.
            if (InCi())
                ADD_FAILURE() << "no graphics device in CI";
            return false;
        }
    } else {
        const Platform::DeviceSettings& s = g_Direct3d.m_pDevice->Settings();
        if (s.width != width || s.height != height || BitsOfFormat(s.backBufferFormat) != colorDepth) {
            if (!g_Direct3d.Reset())
                return false;
        }
    }
    g_Direct3d.SetDefaultStates();
    g_Direct3d.m_pDevice->SetTexture(0, nullptr);
    g_Direct3d.m_pDevice->SetTexture(1, nullptr);
    // The remembered textures are cleared together with the device's two stages, so that both
    // agree that nothing is bound.
    g_Direct3d.m_pCurTexture0 = g_Direct3d.m_pCurTexture1 = nullptr;
    g_Direct3d.m_pDevice->SetViewport({0, 0, width, height, 0.0f, 1.0f});
    return true;
}

bool BeginTestFrame(uint32_t argb) {
    if (!g_Direct3d.BeginFrame())
        return false;
    g_Direct3d.m_pDevice->Clear(true, true, argb, 0.0f);
    return true;
}

void RenderTest::SetUp() {
    if (!UseDevice())
        KV2_SKIP_WITHOUT_DEVICE("graphics device");
    ASSERT_TRUE(BeginTestFrame(0xFF000000u));
    // The count is taken after the device and frame are ready, so ExpectTexturesReleased measures
    // only what the test itself adds.
    textures = g_iTextureCount;
}

void RenderTest::ExpectTexturesReleased() const { EXPECT_EQ(g_iTextureCount, textures) << "every texture released"; }

// The mask drops the alpha byte: 0xFF102030 is returned as 0x102030.
uint32_t PixelAt(int x, int y) { return g_Direct3d.m_pDevice->ReadPixel(x, y) & 0xFFFFFFu; }

} // namespace kv2test

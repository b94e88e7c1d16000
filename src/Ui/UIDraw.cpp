/*
 * Draws colour-filled quads and console text in screen coordinates and switches depth testing,
 * each call doing nothing while the global device or font it needs is null.
 */
#include "Ui/UIDraw.h"

#include "Base/Direct3d.h"
#include "Base/Font.h"

void SetDepthTest(bool on) {
    if (g_Direct3d.m_pDevice)
        g_Direct3d.m_pDevice->SetRenderState(Platform::RenderState::ZEnable, on ? 1u : 0u);
}

void FillQuad2D(const uint32_t corners[4], int x1, int y1, int x2, int y2, float z) {
    if (!g_Direct3d.m_pDevice)
        return;
    auto v = [&](int x, int y, uint32_t c) {
        return SScreenVertex{static_cast<float>(x), static_cast<float>(y), z, 1.0f, c, 0.0f, 0.0f};
    };
    // Corners run round the edge because the fan builds its two triangles from corner 0: 0-1-2 and
    // 0-2-3.
    SScreenVertex quad[4] = {v(x1, y1, corners[0]), v(x2, y1, corners[1]), v(x2, y2, corners[2]),
                             v(x1, y2, corners[3])};
    g_Direct3d.m_pDevice->SetVertexFormat(Platform::VertexFormat::Screen);
    g_Direct3d.m_pDevice->DrawPrimitiveUP(Platform::Primitive::TriangleFan, 2, quad, sizeof(SScreenVertex));
}

void FillGradient2D(uint32_t leftColor, uint32_t rightColor, int x1, int y1, int x2, int y2, float z) {
    const uint32_t corners[4] = {leftColor, rightColor, rightColor, leftColor};
    FillQuad2D(corners, x1, y1, x2, y2, z);
}

void PrintConsoleText(int x, int y, uint32_t argb, const char* text) {
    if (!g_pConsoleFont)
        return;
    g_pConsoleFont->SetColor(argb);
    // The text goes in as an argument, so a percent sign in it prints as it is.
    g_pConsoleFont->Print(x, y, "%s", text);
}

#include "Ui/UIDraw.h"

#include "Base/Direct3d.h"

void FillGradient2D(uint32_t leftColor, uint32_t rightColor, int x1, int y1, int x2, int y2, float z) {
    if (!g_Direct3d.m_pDevice)
        return;
    auto v = [&](int x, int y, uint32_t c) {
        return SScreenVertex{static_cast<float>(x), static_cast<float>(y), z, 1.0f, c, 0.0f, 0.0f};
    };
    SScreenVertex quad[4] = {v(x1, y1, leftColor), v(x2, y1, rightColor), v(x2, y2, rightColor), v(x1, y2, leftColor)};
    g_Direct3d.m_pDevice->SetVertexFormat(Platform::VertexFormat::Screen);
    g_Direct3d.m_pDevice->DrawPrimitiveUP(Platform::Primitive::TriangleFan, 2, quad, sizeof(SScreenVertex));
}

void PrintConsoleText(int, int, uint32_t, const char*) {}

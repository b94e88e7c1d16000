/*
 * Draws lines, rectangles, circles and tooltip boxes straight from vertices built on the stack.
 * Each shape turns its integer corners into screen vertices and hands them to one helper, which
 * does nothing while there is no device. The device's current states and texture apply.
 */
#include "Base/Draw2D.h"

#include "Base/BitmapFont.h"
#include "Base/Direct3d.h"

namespace {

SScreenVertex V(int x, int y, float z, uint32_t color) {
    return {static_cast<float>(x), static_cast<float>(y), z, 1.0f, color, 0.0f, 0.0f};
}

void Draw(Platform::Primitive type, uint32_t count, const SScreenVertex* v) {
    // The count is in primitives: a strip of n lines reads n + 1 vertices, a fan of n triangles
    // reads n + 2.
    if (g_Direct3d.m_pDevice)
        g_Direct3d.m_pDevice->DrawPrimitiveUP(type, count, v, sizeof(SScreenVertex));
}

void Point(int x, int y, uint32_t color, float z) {
    SScreenVertex v = V(x, y, z, color);
    Draw(Platform::Primitive::PointList, 1, &v);
}

} // namespace

void DrawLine2D(uint32_t color, int x1, int y1, int x2, int y2, float z) {
    SScreenVertex v[3] = {V(x1, y1, z, color), V(x2, y2, z, color), V(x2, y2, z, color)};
    Draw(Platform::Primitive::LineStrip, 2, v);
}

void DrawRect2D(uint32_t color, int x1, int y1, int x2, int y2, float z) {
    SScreenVertex v[5] = {V(x1, y1, z, color), V(x2, y1, z, color), V(x2, y2, z, color), V(x1, y2, z, color),
                          V(x1, y1, z, color)};
    Draw(Platform::Primitive::LineStrip, 4, v);
}

void FillRect2D(uint32_t color, int x1, int y1, int x2, int y2, float z) {
    SScreenVertex v[5] = {V(x1, y1, z, color), V(x2, y1, z, color), V(x2, y2, z, color), V(x1, y2, z, color),
                          V(x1, y1, z, color)};
    // Two triangles cover the box; the third, made of corners 1, 4 and 1 again, has no area.
    Draw(Platform::Primitive::TriangleFan, 3, v);
}

void DrawCircle2D(int radius, uint32_t color, int cx, int cy, float z) {
    int r = radius;
    Point(cx, cy + r, color, z);
    Point(cx + r, cy, color, z);
    Point(cx, cy - r, color, z);
    Point(cx - r, cy, color, z);
    if (r < 1)
        return;
    // Walks one eighth of the circle and mirrors each point eight ways. Radius 3 steps through (1,
    // 3) and (2, 2), then stops.
    int x = 0, y = r;
    int d = 1 - r, deltaE = 3, deltaSE = 5 - 2 * r;
    while (y > x) {
        if (d < 0) {
            d += deltaE;
            deltaE += 2;
            deltaSE += 2;
        } else {
            d += deltaSE;
            deltaE += 2;
            deltaSE += 4;
            --y;
        }
        ++x;
        const int pts[8][2] = {{x, y}, {-x, y}, {x, -y}, {-x, -y}, {y, x}, {-y, x}, {y, -x}, {-y, -x}};
        for (const auto& p : pts)
            Point(cx + p[0], cy + p[1], color, z);
    }
}

void DrawTooltipBox(int x, int y, const char* text) {
    // The text is shown as it is, never used as a format.
    STextSize size;
    if (g_pFontMisc1)
        g_pFontMisc1->GetTextSize(&size, "%s", text ? text : "");
    // The box needs a plain colour, so this comes before the fill.
    ClearCurrentTexture();
    FillRect2D(0xB41E3C80u, x, y, x + size.iWidth + 4, y + size.iHeight, 0.8f);
    if (g_pFontMisc1) {
        g_pFontMisc1->SetColor(CColor(255, 255, 255, 180));
        g_pFontMisc1->Print(x + 2, y + 2, "%s", text ? text : "");
    }
}

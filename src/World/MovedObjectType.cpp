/*
 * Reduces the footprints of a type to two sizes, one from the union of their bounds and one from
 * the part common to them. Each footprint is boxed, the box is merged into both running bounds,
 * and the sizes are then turned into rectangles around the origin. The sizes stay in the type
 * beside the two polygons.
 */
#include "World/MovedObjectType.h"

#include <cstdlib>

CMovedObjectType::CMovedObjectType(std::string_view name) : CBaseType(name) {
    m_iPassClass = 0;
    m_bMovedType = true;
}

CMovedObjectType::~CMovedObjectType() = default;

namespace {
struct SBox {
    int32_t minX, minY, maxX, maxY;
};

// Outer: twice the larger distance of the bounds from their centre. Inner: twice the
// smaller signed distance, so footprints without a common part give zero or less.
int32_t BoxSize(int32_t lo, int32_t hi, bool outer) {
    int32_t c = (lo + hi) / 2;
    if (outer) {
        int32_t a = std::abs(hi - c), b = std::abs(c - lo);
        return 2 * (a > b ? a : b);
    }
    int32_t a = hi - c, b = c - lo;
    return 2 * (a < b ? a : b);
}

void MakeBox(CFloorPolygon& box, int32_t width, int32_t height) {
    box.Clear();
    // BoxSize returns even numbers, so halving its result loses nothing: a width of 24 gives
    // corners at -12 and 12.
    int16_t w = static_cast<int16_t>(width / 2), h = static_cast<int16_t>(height / 2);
    box.InsertVertex(box.m_iCount, static_cast<int16_t>(-w), static_cast<int16_t>(-h));
    box.InsertVertex(box.m_iCount, w, static_cast<int16_t>(-h));
    box.InsertVertex(box.m_iCount, w, h);
    box.InsertVertex(box.m_iCount, static_cast<int16_t>(-w), h);
}
} // namespace

void CMovedObjectType::CalcFootprintBoxes() {
    // The union starts inverted and the common part wider than 16-bit vertices reach, so the first
    // footprint replaces the start values of both.
    SBox u{100000, 100000, -100000, -100000};
    SBox common{-100000, -100000, 100000, 100000};
    for (const CFloorPolygon* p : m_ppFootprints) {
        if (!p || p->m_iCount < 1)
            continue;
        SBox b{p->m_pVertices[0].x, p->m_pVertices[0].y, p->m_pVertices[0].x, p->m_pVertices[0].y};
        for (int i = 1; i < p->m_iCount; ++i) {
            const SPoint16& v = p->m_pVertices[i];
            b.minX = v.x < b.minX ? v.x : b.minX;
            b.minY = v.y < b.minY ? v.y : b.minY;
            b.maxX = v.x > b.maxX ? v.x : b.maxX;
            b.maxY = v.y > b.maxY ? v.y : b.maxY;
        }
        u.minX = b.minX < u.minX ? b.minX : u.minX;
        u.minY = b.minY < u.minY ? b.minY : u.minY;
        u.maxX = b.maxX > u.maxX ? b.maxX : u.maxX;
        u.maxY = b.maxY > u.maxY ? b.maxY : u.maxY;
        // The common part takes the largest minimum and the smallest maximum. X ranges -10 to 10
        // and -4 to 14 give a union of -10 to 14, width 24, and a common part of -4 to 10, width
        // 14.
        common.minX = b.minX > common.minX ? b.minX : common.minX;
        common.minY = b.minY > common.minY ? b.minY : common.minY;
        common.maxX = b.maxX < common.maxX ? b.maxX : common.maxX;
        common.maxY = b.maxY < common.maxY ? b.maxY : common.maxY;
    }
    m_iOuterW = BoxSize(u.minX, u.maxX, true);
    m_iOuterH = BoxSize(u.minY, u.maxY, true);
    m_iInnerW = BoxSize(common.minX, common.maxX, false);
    m_iInnerH = BoxSize(common.minY, common.maxY, false);
    MakeBox(m_OuterBox, m_iOuterW, m_iOuterH);
    MakeBox(m_InnerBox, m_iInnerW, m_iInnerH);
}

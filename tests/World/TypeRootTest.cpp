/*
 * Checks the measures a type derives from its own data: the extents over 16 directions, and the
 * outer and inner boxes around a moved type's footprints. The inputs are set by hand, so the
 * calculating method must be called again after each change before its results are read.
 */
#include <gtest/gtest.h>

#include "Base/FloorPolygon.h"
#include "World/MovedObjectType.h"

namespace {
void SetRect(CFloorPolygon& p, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    p.Clear();
    p.InsertVertex(0, x0, y0);
    p.InsertVertex(1, x1, y0);
    p.InsertVertex(2, x1, y1);
    p.InsertVertex(3, x0, y1);
}
} // namespace

TEST(TypeRoot, DefaultsAndExtents) {
    InitDirectionTable();
    CBaseType type("House01");
    EXPECT_EQ(type.m_pName, "House01");
    EXPECT_EQ(type.m_aiAlong[0], 1);
    EXPECT_EQ(type.m_aiAcross[0], 1);
    EXPECT_EQ(type.m_iPassClass, 7);
    EXPECT_FALSE(type.HasFreeTerrain());
    for (int d = 0; d < 16; ++d) {
        type.m_aiAlong[d] = d == 9 ? 30 : 20;
        type.m_aiAcross[d] = 5 + d;
    }
    type.CalcExtents();
    EXPECT_EQ(type.m_iMinLength, 20);
    EXPECT_EQ(type.m_iMaxLength, 30);
    EXPECT_EQ(type.m_iMinWidth, 5);
    EXPECT_EQ(type.m_iMaxWidth, 20);
    // The squared length follows entry 0 at once, without another CalcExtents: 7 * 7 = 49. The
    // arguments make no difference here.
    type.m_aiAlong[0] = 7;
    EXPECT_EQ(type.GetLengthSquared(), 49);
    EXPECT_EQ(type.GetLengthSquared(123, -5), 49);

    CMovedObjectType moved("F101");
    EXPECT_EQ(moved.m_iPassClass, 0);
    EXPECT_EQ(moved.m_iTypeParamA, 100);
    EXPECT_EQ(moved.m_iTypeParamB, 1500);
    EXPECT_EQ(moved.m_sSymbol, -1);
    EXPECT_EQ(moved.m_iStep, 10);
    EXPECT_FLOAT_EQ(moved.m_fSpeed, 1.0f);
}

TEST(TypeRoot, FootprintBoxes) {
    CMovedObjectType type("F101");
    CFloorPolygon a, b;
    SetRect(a, -20, -10, 30, 10); // centred off the hotspot
    SetRect(b, -10, -15, 10, 25);
    type.m_ppFootprints[0] = &a;
    type.m_ppFootprints[4] = &b;
    type.CalcFootprintBoxes();
    // Union x -20..30: centre 5, the larger distance 25; y -15..25: centre 5, 20.
    EXPECT_EQ(type.m_iOuterW, 50);
    EXPECT_EQ(type.m_iOuterH, 40);
    // Common x -10..10: 20; y -10..10: 20.
    EXPECT_EQ(type.m_iInnerW, 20);
    EXPECT_EQ(type.m_iInnerH, 20);
    ASSERT_EQ(type.m_OuterBox.m_iCount, 4);
    // The box is centred on the hotspot, not on the union's centre at 5: a width of 50 gives -25
    // to 25.
    EXPECT_EQ(type.m_OuterBox.m_pVertices[0].x, -25);
    EXPECT_EQ(type.m_OuterBox.m_pVertices[0].y, -20);
    EXPECT_EQ(type.m_OuterBox.m_pVertices[2].x, 25);
    EXPECT_EQ(type.m_InnerBox.m_pVertices[2].y, 10);

    // Footprints without a common part give an inner box of negative size.
    SetRect(b, 40, 20, 60, 30);
    // In x the overlap would run from 40 to 30, in y from 20 to 10, so neither size is positive.
    type.CalcFootprintBoxes();
    EXPECT_LE(type.m_iInnerW, 0);
    EXPECT_LE(type.m_iInnerH, 0);
    // The polygons are locals that are destroyed before the type, so it must not keep pointers to
    // them.
    type.m_ppFootprints[0] = nullptr;
    type.m_ppFootprints[4] = nullptr;
}

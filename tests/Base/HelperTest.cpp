/*
 * Checks the sixteen-step direction table with its lookups, then plane geometry and path strings.
 * The table is filled at run time, so its tests share a fixture that calls InitDirectionTable
 * first; the others need no setup. Directions run clockwise from straight up, with y growing
 * downwards. Most of the cases sit on borders: sector edges, polygon edges, parallel lines,
 * results beyond an int and buffers that are too small.
 */
#include "Base/Helper.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

class DirectionTable : public ::testing::Test {
protected:
    // Runs before every test of the fixture, so none depends on another having filled the table.
    void SetUp() override { InitDirectionTable(); }
};

TEST_F(DirectionTable, RowsMatchTheReferenceValues) {
    struct Row {
        float dirX, dirY, angleDeg, start, end, xPerY;
    };
    // The directions aren't 22.5 degrees apart. Each sector border lies halfway between
    // neighbouring angles: (0 + 39.639) / 2 = 19.82 and (39.639 + 63.435) / 2 = 51.54. The last
    // column is x divided by y, such as 0.63795 / -0.77008 = -0.82843, with 0 for the level
    // directions, where y is 0.
    const Row ref[16] = {
        {0, -1, 0, 340.18f, 19.82f, 0},
        {0.63795f, -0.77008f, 39.639f, 19.82f, 51.54f, -0.82843f},
        {0.89443f, -0.44721f, 63.435f, 51.54f, 70.87f, -2},
        {0.97922f, -0.20280f, 78.299f, 70.87f, 84.15f, -4.82843f},
        {1, 0, 90, 84.15f, 95.85f, 0},
        {0.97922f, 0.20280f, 101.701f, 95.85f, 109.13f, 4.82843f},
        {0.89443f, 0.44721f, 116.565f, 109.13f, 128.46f, 2},
        {0.63795f, 0.77008f, 140.361f, 128.46f, 160.18f, 0.82843f},
        {0, 1, 180, 160.18f, 199.82f, 0},
        {-0.63795f, 0.77008f, 219.639f, 199.82f, 231.54f, -0.82843f},
        {-0.89443f, 0.44721f, 243.435f, 231.54f, 250.87f, -2},
        {-0.97922f, 0.20280f, 258.299f, 250.87f, 264.15f, -4.82843f},
        {-1, 0, 270, 264.15f, 275.85f, 0},
        {-0.97922f, -0.20280f, 281.701f, 275.85f, 289.13f, 4.82843f},
        {-0.89443f, -0.44721f, 296.565f, 289.13f, 308.46f, 2},
        {-0.63795f, -0.77008f, 320.361f, 308.46f, 340.18f, 0.82843f},
    };
    // 180 divided by pi: the sector borders are stored in radians, while fAngleDeg is compared in
    // degrees as it is.
    const float toDeg = 57.295776f;
    for (int d = 0; d < 16; ++d) {
        SCOPED_TRACE(d);
        const SDirectionRow& r = g_DirectionTable[d];
        EXPECT_NEAR(r.fDirX, ref[d].dirX, 1e-5);
        EXPECT_NEAR(r.fDirY, ref[d].dirY, 1e-5);
        EXPECT_NEAR(r.fAngleDeg, ref[d].angleDeg, 1e-3);
        EXPECT_NEAR(r.fSectorStart * toDeg, ref[d].start, 1e-2);
        EXPECT_NEAR(r.fSectorEnd * toDeg, ref[d].end, 1e-2);
        EXPECT_NEAR(r.fXPerY, ref[d].xPerY, 1e-4);
    }
    // Compared exactly: quarter, half and three-quarter turns must be the floats nearest to the
    // true values.
    EXPECT_EQ(g_DirectionTable[4].fAngle, 1.5707964f);
    EXPECT_EQ(g_DirectionTable[8].fAngle, 3.1415927f);
    EXPECT_EQ(g_DirectionTable[12].fAngle, 4.712389f);
    // Sector 0 runs from 340.18 over north to 19.82, so its start is greater than its end, and a
    // plain "start <= angle < end" can't match it.
    EXPECT_GT(g_DirectionTable[0].fSectorStart, g_DirectionTable[0].fSectorEnd);
}

TEST_F(DirectionTable, DirectionIndexAtSectorBorders) {
    EXPECT_EQ(GetDirectionIndex(0, false), 0);
    // The second argument tells that the angle is in degrees; with false it is in radians.
    EXPECT_EQ(GetDirectionIndex(360, true), 0);
    EXPECT_EQ(GetDirectionIndex(180, true), 8);
    EXPECT_EQ(GetDirectionIndex(-0.1f, false), 0);
    // 7 radians is more than a full turn and isn't wrapped: taken back by 2 pi it would be about
    // 41 degrees, which is direction 1. Angles that no sector matches, NaN among them, end up as
    // 0.
    EXPECT_EQ(GetDirectionIndex(7, false), 0);
    EXPECT_EQ(GetDirectionIndex(NAN, false), 0);
    for (int d = 1; d < 16; ++d) {
        SCOPED_TRACE(d);
        float start = g_DirectionTable[d].fSectorStart;
        // A sector owns its start but not its end: the start gives d, the next smaller float d -
        // 1, and the end already belongs to the following sector, which for 15 is 0.
        EXPECT_EQ(GetDirectionIndex(start, false), d);
        EXPECT_EQ(GetDirectionIndex(std::nextafter(start, 0.0f), false), d - 1);
        EXPECT_EQ(GetDirectionIndex(g_DirectionTable[d].fSectorEnd, false), (d + 1) % 16);
    }
}

TEST_F(DirectionTable, VectorsTurnIntoTheirDirections) {
    EXPECT_EQ(GetDirectionOfVector(0, -1), 0); // straight up gives 360
    // y grows downwards, so (0, 1) points down and gives 8.
    EXPECT_EQ(GetDirectionOfVector(0, 1), 8);
    EXPECT_EQ(GetDirectionOfVector(1, 0), 4);
    EXPECT_EQ(GetDirectionOfVector(-1, 0), 12);
    for (int d = 0; d < 16; ++d)
        EXPECT_EQ(GetDirectionOfVector(g_DirectionTable[d].fDirX, g_DirectionTable[d].fDirY), d) << d;
}

TEST(Geometry, WrapDirection) {
    // Negative input has to wrap upwards: -17 gives 15, where the plain remainder by 16 would be
    // -1. The parameter is 8 bits wide, so 127 is the largest value that can come in.
    const std::pair<int, int> cases[] = {{-1, 15}, {16, 0}, {-16, 0}, {31, 15}, {-17, 15}, {127, 15}, {7, 7}};
    for (auto [in, out] : cases)
        EXPECT_EQ(WrapDirection(static_cast<int8_t>(in)), out) << in;
}

TEST(Geometry, Angles) {
    // A zero vector has no angle; the answer is 0, and no division by its length may turn it into
    // NaN.
    EXPECT_EQ(GetAngleBetween(0, 0, 1, 0), 0);
    EXPECT_NEAR(static_cast<double>(GetAngleBetween(1, 0, 0, 1)), 90.0, 1e-4);
    EXPECT_NEAR(static_cast<double>(GetAngleBetween(1, 0, -1, 0)), 180.0, 1e-4);
    // (1, 1) and (3, 3) round c to 1.00000012 in float: clamped, that is acos(0.999999f), about
    // 0.0816 degrees, not 0; the same below -1.
    EXPECT_NEAR(static_cast<double>(GetAngleBetween(1, 1, 3, 3)), 0.0815647, 1e-4);
    EXPECT_NEAR(static_cast<double>(GetAngleBetween(1, 1, -3, -3)), 179.918434, 1e-4);
    // North is negative y. The zero vector gives 90 here, unlike the 0 of GetAngleBetween.
    EXPECT_NEAR(static_cast<double>(GetAngleFromNorth(0, -5)), 0.0, 1e-6);
    EXPECT_NEAR(static_cast<double>(GetAngleFromNorth(5, 0)), 90.0, 1e-4);
    EXPECT_NEAR(static_cast<double>(GetAngleFromNorth(0, 0)), 90.0, 1e-4);
    EXPECT_FLOAT_EQ(DistanceXY(1, 2, 4, 6), 5.0f);
}

TEST(Geometry, LinesAndSegments) {
    int x = 0, y = 0;
    // Parallel lines have no crossing, so the answer is false.
    EXPECT_FALSE(IntersectLines(0, 0, 10, 0, 0, 5, 10, 5, &x, &y));
    // A caller interested only in whether the lines cross may pass null for both results.
    EXPECT_TRUE(IntersectLines(0, 0, 10, 10, 0, 10, 10, 0, nullptr, nullptr));
    EXPECT_TRUE(IntersectLines(0, 0, 10, 10, 0, 10, 10, 0, &x, &y));
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 5);
    EXPECT_TRUE(IntersectSegments(0, 0, 10, 0, 10, 0, 10, 10, &x, &y)); // shared end point
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 0);
    // Segments on one line count as not crossing even where they overlap, because there is no
    // single point to return.
    EXPECT_FALSE(IntersectSegments(0, 0, 10, 0, 5, 0, 15, 0, &x, &y)); // collinear overlap
    // The second segment's line meets y = 0 at x = -2.5, outside both segments.
    EXPECT_FALSE(IntersectSegments(0, 0, 10, 0, 0, 1, 10, 5, &x, &y));
    const SPoint16 square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_TRUE(IntersectSegmentPolygon(-5, 5, 5, 5, square, 4, &x, &y));
    EXPECT_EQ(x, 0);
    // A segment wholly inside touches no edge, so false doesn't mean it lies outside the polygon.
    EXPECT_FALSE(IntersectSegmentPolygon(2, 2, 8, 8, square, 4, &x, &y));
    EXPECT_FALSE(IntersectSegmentPolygon(2, 2, 8, 8, square, 0, &x, &y));
}

TEST(Geometry, CrossingsOfExtremeLines) {
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    int x = 0, y = 0;
    // Nearly parallel: the lines cross at x = 6e9, beyond an int.
    ASSERT_TRUE(IntersectLines(0, 0, 1, 0, -2000000000, 2, 2000000000, 1, &x, &y));
    // Crossings that don't fit are set to the nearest int limit; the mirrored lines below cross at
    // -6e9 and give the smallest int.
    EXPECT_EQ(x, kMax);
    EXPECT_EQ(y, 0);
    ASSERT_TRUE(IntersectLines(0, 0, 1, 0, 2000000000, 2, -2000000000, 1, &x, &y));
    EXPECT_EQ(x, kMin);
    // Corners at the int limits: the diagonals cross at (-0.5, -0.5), rounded away from zero.
    ASSERT_TRUE(IntersectLines(kMin, kMin, kMax, kMax, kMin, kMax, kMax, kMin, &x, &y));
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    // The same diagonals as segments: the test whether the crossing lies within both has to cope
    // with differences of nearly 2^32.
    ASSERT_TRUE(IntersectSegments(kMin, kMin, kMax, kMax, kMin, kMax, kMax, kMin, &x, &y));
    EXPECT_EQ(x, -1);
    // The short segment runs parallel to the diagonal, one unit beside it.
    EXPECT_FALSE(IntersectSegments(kMin, kMin, kMax, kMax, kMin, kMin + 1, kMin + 2, kMin + 3, &x, &y));
}

TEST(Geometry, PointInPolygonSpanningTheWholeShortRange) {
    // The diagonal edge's differences multiply past an int.
    const SPoint16 tri[] = {{-32768, -32768}, {32767, 32767}, {-32768, 32767}};
    // 65535 * 65535 is 4294836225, about twice the largest int. A wrapped product would change
    // sign and swap inside and outside for points like these two.
    EXPECT_TRUE(IsPointInPolygon(tri, 3, -100, 32000));
    EXPECT_FALSE(IsPointInPolygon(tri, 3, 100, -32000));
}

TEST(Geometry, PointInPolygonEdgeRules) {
    const SPoint16 sq[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The same square in floats, so that both versions are held to the same edge rules.
    const SPointF sqf[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case {
        int x, y;
        bool inside;
    };
    // A point is inside for 0 < x <= 10 and 0 < y <= 10. With such half-open edges a point on the
    // border between two adjoining squares belongs to just one of them.
    const Case cases[] = {
        {5, 5, true},   {5, 0, false},  // upper edge: outside
        {5, 10, true},  {0, 10, false}, // lower edge: inside for left < x <= right
        {10, 10, true}, {0, 5, false},  // left edge outside
        {10, 5, true},                  // right edge inside
        {11, 5, false}, {5, 11, false}, {-1, 5, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsPointInPolygon(sq, 4, c.x, c.y), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(IsPointInPolygonF(sqf, 4, static_cast<float>(c.x), static_cast<float>(c.y)), c.inside);
    }
    EXPECT_FALSE(IsPointInPolygon(sq, 0, 5, 5));
    // A slanted shape: at y = 10 it reaches x = 20, so 9 is inside, but at y = 4 it ends at x = 8,
    // so 15 is not.
    const SPoint16 tri[] = {{0, 0}, {20, 10}, {0, 20}};
    EXPECT_TRUE(IsPointInPolygon(tri, 3, 9, 10));
    EXPECT_FALSE(IsPointInPolygon(tri, 3, 15, 4));
}

TEST(Geometry, NearestSegmentPoints) {
    float x = 0, y = 0;
    EXPECT_FLOAT_EQ(NearestSegmentPointFlat(0, 0, 10, 0, 5, 3, &x, &y), 3.0f);
    EXPECT_FLOAT_EQ(x, 5.0f);
    // The foot of the perpendicular would be at x = -4, before the segment, so the end point (0,
    // 0) is taken: sqrt(16 + 9) = 5.
    EXPECT_FLOAT_EQ(NearestSegmentPointFlat(0, 0, 10, 0, -4, 3, &x, &y), 5.0f); // beyond P1
    EXPECT_FLOAT_EQ(x, 0.0f);
    NearestSegmentPointFlat(10, 20, 10, 20, 3, 4, &x, &y); // zero length
    EXPECT_FLOAT_EQ(x, 3.0f);
    EXPECT_FLOAT_EQ(y, 20.0f);
    NearestSegmentPointFlat(0, 0, 10, 10, 10, 0, &x, &y);
    EXPECT_NEAR(x, 5.0f, 1e-4);
    EXPECT_NEAR(y, 5.0f, 1e-4);
    // Ground metric: y counts double while the point is sought.
    float d = NearestSegmentPoint(0, 0, 10, 10, 10, 0, &x, &y);
    // With y doubled the segment ends at (10, 20), and the foot lies at 10 * 10 / (100 + 400) =
    // 0.2 of its length, which is (2, 2); the flat version above finds (5, 5).
    EXPECT_NEAR(x, 2.0f, 1e-4);
    EXPECT_NEAR(y, 2.0f, 1e-4);
    // The returned distance is the ordinary one between the two points, sqrt(64 + 4), without the
    // doubled y.
    EXPECT_NEAR(d, DistanceXY(10, 0, 2, 2), 1e-4);
}

TEST(Geometry, RectToGridCellsClamps) {
    SGridRange r{};
    RectToGridCells(&r, -10, 100, -5, 40);
    // Negative edges are raised to cell 0, so the range can be used as array indices.
    EXPECT_EQ(r.firstColumn, 0);
    EXPECT_EQ(r.lastColumn, 2);
    EXPECT_EQ(r.firstRow, 0);
    EXPECT_EQ(r.lastRow, 3);
    // With the first pair reversed, all four fields come out at the last cell, 299 and 599. A loop
    // from first to last still visits one valid cell.
    RectToGridCells(&r, 200, 10, 0, 0);
    EXPECT_EQ(r.firstColumn, 299);
    EXPECT_EQ(r.lastColumn, 299);
    EXPECT_EQ(r.firstRow, 599);
    EXPECT_EQ(r.lastRow, 599);
    RectToGridCells(&r, 0, 100000, 0, 100000);
    EXPECT_EQ(r.lastColumn, 299);
    EXPECT_EQ(r.lastRow, 599);
}

TEST(Geometry, PathStrings) {
    char out[16];
    // Both kinds of slash separate directories, mixed in one path; the last of either decides.
    GetFileNameOfPath("c:\\games\\kv2/Data\\fonts/money2.tga", out, sizeof out);
    EXPECT_STREQ(out, "money2.tga");
    GetFileNameOfPath("a/very_long_file_name.tga", out, 8);
    // The size includes the terminating zero, so 8 bytes hold seven characters.
    EXPECT_STREQ(out, "very_lo");
    char path[64] = "data\\cursors/arrow.pcx";
    ReplaceExtension(path, sizeof path, ".tga");
    EXPECT_STREQ(path, "data\\cursors/arrow.tga");
    char noExt[64] = "c:picture";
    ReplaceExtension(noExt, sizeof noExt, ".kbl");
    // Without a dot there is nothing to replace, so the extension is appended.
    EXPECT_STREQ(noExt, "c:picture.kbl");
    char dotted[64] = "my.dir/name";
    ReplaceExtension(dotted, sizeof dotted, ".tga");
    // The dot belongs to a directory and must not be taken for the start of an extension, or the
    // name would be cut to "my.tga".
    EXPECT_STREQ(dotted, "my.dir/name.tga");
    // Null arguments have to be put up with; these two calls pass when they return.
    ReplaceExtension(nullptr, 0, ".tga");
    GetFileNameOfPath(nullptr, out, sizeof out);
}

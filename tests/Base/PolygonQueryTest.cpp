/*
 * Pins down the answers of the floor polygon geometry: segment tests, containment, overlap of two
 * polygons, draw order, nearest edges and corner points. LoadRing gives a polygon with only its
 * 16-bit ring, while Place also moves it and fills the float copy that the float queries work on.
 * Coordinates are screen coordinates with y growing downward. Edge i starts at vertex i, so a
 * Rect, listed from its upper left corner, has edge 0 at the top, 1 on the right, 2 at the bottom
 * and 3 on the left.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <string>

#include "Base/FloorPolygon.h"
#include "Base/PolygonFixtures.h"
#include "Platform/Random.h"

using kv2test::LoadRing;
using kv2test::Place;
using kv2test::Rect;
using kv2test::Reversed;
using kv2test::Ring;

TEST(FloatSegments, MeetCrossAndSide) {
    struct Case {
        const char* name;
        SPointF a1, a2, b1, b2;
        bool meet;
    };
    // Shared ends and touching points count as meeting. Parallel sloped segments half a unit apart
    // still meet, but level ones a full unit apart don't. Vertical segments get rows of their own
    // because they have no finite slope.
    const Case cases[] = {
        {"crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
        {"shared end", {0, 0}, {10, 5}, {10, 5}, {20, 0}, true},
        {"T junction", {0, 0}, {10, 0}, {5, -5}, {5, 0}, true},
        {"apart", {0, 0}, {10, 10}, {0, 1}, {3, 20}, false},
        {"parallel apart", {0, 0}, {10, 5}, {0, 3}, {10, 8}, false},
        {"parallel within a unit", {0, 0}, {10, 5}, {0, 0.5f}, {10, 5.5f}, true},
        {"collinear overlapping", {0, 0}, {10, 10}, {5, 5}, {15, 15}, true},
        {"collinear disjoint", {0, 0}, {4, 4}, {5, 5}, {15, 15}, false},
        {"vertical overlap", {3, 0}, {3, 10}, {3, 10}, {3, 20}, true},
        {"vertical apart", {3, 0}, {3, 9}, {3, 10}, {3, 20}, false},
        {"vertical and sloped", {5, -10}, {5, 10}, {0, 0}, {10, 5}, true},
        {"vertical above sloped", {5, -10}, {5, 2}, {0, 5}, {10, 10}, false},
        {"point on segment", {5, 5}, {5, 5}, {0, 0}, {10, 10}, true},
        {"boxes apart in y only", {0, 0}, {10, 0}, {0, 1}, {10, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SegmentsMeetF(c.a1, c.a2, c.b1, c.b2), c.meet) << c.name;
        // The answer must not depend on which segment is passed first.
        EXPECT_EQ(SegmentsMeetF(c.b1, c.b2, c.a1, c.a2), c.meet) << c.name << " swapped";
    }
    SPointF m;
    ASSERT_TRUE(SegmentMeetPointF({0, 0}, {10, 10}, {0, 10}, {10, 0}, &m));
    EXPECT_FLOAT_EQ(m.x, 5);
    EXPECT_FLOAT_EQ(m.y, 5);
    // At x = 5 the sloped segment from (0, 0) to (10, 5) has reached y = 2.5.
    ASSERT_TRUE(SegmentMeetPointF({5, -10}, {5, 10}, {0, 0}, {10, 5}, &m));
    EXPECT_FLOAT_EQ(m.x, 5);
    EXPECT_FLOAT_EQ(m.y, 2.5f);
    ASSERT_TRUE(SegmentMeetPointF({0, 0}, {10, 10}, {5, 5}, {15, 15}, &m));
    EXPECT_FLOAT_EQ(m.x, 5); // an end of the overlap
    EXPECT_FLOAT_EQ(m.y, 5);

    // Half-open: a's start counts, its end does not.
    EXPECT_TRUE(SegmentCrossPointF({0, 0}, {10, 0}, {0, -5}, {0, 5}, &m));
    EXPECT_FALSE(SegmentCrossPointF({0, 0}, {10, 0}, {10, -5}, {10, 5}, &m));
    ASSERT_TRUE(SegmentCrossPointF({0, 0}, {10, 0}, {4, -5}, {4, 5}, &m));
    EXPECT_FLOAT_EQ(m.x, 4);
    // A probe through the vertex shared by two edges crosses exactly one of them...
    SPointF v{5, 0};
    // Parity counting depends on this: a shared vertex counted twice or not at all would turn
    // inside into outside.
    EXPECT_NE(SegmentsCrossF({0, 0}, {10, 0}, {5, -5}, v), SegmentsCrossF({0, 0}, {10, 0}, v, {5, 5}));
    // ...and touching a tip crosses none or both.
    EXPECT_EQ(SegmentsCrossF({0, 0}, {10, 0}, {2, 5}, v), SegmentsCrossF({0, 0}, {10, 0}, v, {8, 5}));

    // The line is y = x / 2. A point with larger y gives 1 and one with smaller y gives 2; (20,
    // 10) lies on the line but past the end of the segment and gives 5.
    EXPECT_EQ(GetSideOfLine({0, 0}, {10, 5}, {0, 10}), 1);
    EXPECT_EQ(GetSideOfLine({0, 0}, {10, 5}, {0, -10}), 2);
    EXPECT_EQ(GetSideOfLine({0, 0}, {10, 5}, {20, 10}), 5);
}

TEST(PolygonQueries, ParityContainment) {
    CFloorPolygon square, ell, diamond, bare;
    Place(square, Rect(0, 0, 10, 10));
    Place(ell, {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}});
    Place(diamond, {{0, -10}, {10, 0}, {0, 10}, {-10, 0}});
    LoadRing(bare, Rect(0, 0, 10, 10)); // no float copy
    struct Case {
        const CFloorPolygon* p;
        SPointF t;
        bool inside;
    };
    const Case cases[] = {
        {&square, {5, 3}, true},
        {&square, {3, 5}, true},
        {&square, {5, 5}, true}, // the probe runs through the corner (0, 0)
        {&square, {15, 5}, false},
        {&square, {-1, -1}, false},
        {&ell, {15, 5}, true},
        {&ell, {15, 15}, false},
        {&ell, {5, 15}, true},
        // The probe runs through the rightmost vertex after crossing the inside.
        {&diamond, {10011, 10000}, false},
        {&diamond, {0, 0}, true},
        {&bare, {5, 5}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContainsByParity(*c.p, c.t), c.inside) << c.t.x << "," << c.t.y;
    EXPECT_TRUE(IsPointInPolygonF(square, 5, 5));
    // Without the float copy both float tests answer false, while the integer test still works
    // from the 16-bit ring.
    EXPECT_FALSE(IsPointInPolygonF(bare, 5, 5));
    EXPECT_TRUE(IsPointInPolygon(bare, 5, 5));
}

// Overlaps gives 2 when edges meet, 1 when the argument lies inside the caller, and 0 otherwise.
// FindCrossingEdge names an edge of the argument, with -1 for no contact and -2 for one polygon
// inside the other. FindOverlapEdge names an edge of the caller, with -1 for containment and 0 for
// polygons that stay apart, so the codes of the two must not be mixed up.
TEST(PolygonQueries, TwoPolygonAnswers) {
    CFloorPolygon a, sharing, large, small, tip, cornerTouch, far;
    Place(a, Rect(0, 0, 10, 10));
    Place(sharing, Rect(10, 0, 20, 10));
    Place(large, Rect(0, 0, 100, 100));
    Place(small, Rect(40, 40, 60, 60));
    // Bounds touching at x = 10; the polygon itself stays clear of the square...
    Place(tip, {{10, 20}, {20, 0}, {20, 20}});
    // ...or touches it at one point.
    Place(cornerTouch, {{10, 5}, {20, 0}, {20, 10}});
    Place(far, Rect(500, 500, 510, 510));

    EXPECT_TRUE(a.Intersects(sharing));
    EXPECT_GE(a.FindCrossingEdge(sharing), 0);
    EXPECT_EQ(a.Overlaps(sharing), 2);
    EXPECT_GE(a.FindOverlapEdge(sharing), 0);

    EXPECT_TRUE(large.Intersects(small));
    EXPECT_TRUE(small.Intersects(large));
    EXPECT_EQ(large.FindCrossingEdge(small), -2);
    EXPECT_EQ(small.FindCrossingEdge(large), -2);
    EXPECT_EQ(large.FindOverlapEdge(small), -1);
    EXPECT_EQ(small.FindOverlapEdge(large), -1);
    EXPECT_EQ(large.Overlaps(small), 1);
    // Unlike Intersects, Overlaps depends on the direction when one polygon contains the other.
    EXPECT_EQ(small.Overlaps(large), 0);

    EXPECT_TRUE(a.BoundsOverlap(tip));
    // At y = 10, where the square ends, the slanted edge of tip is still at x = 15; only the
    // bounding boxes touch.
    EXPECT_FALSE(a.Intersects(tip));
    EXPECT_EQ(a.FindCrossingEdge(tip), -1);
    EXPECT_EQ(a.Overlaps(tip), 0);
    EXPECT_EQ(a.FindOverlapEdge(tip), 0);
    EXPECT_TRUE(a.Intersects(cornerTouch));
    EXPECT_EQ(a.Overlaps(cornerTouch), 2);
    EXPECT_EQ(a.FindCrossingEdge(cornerTouch), 0); // the edge of cornerTouch starting at (10, 5)
    EXPECT_EQ(a.FindOverlapEdge(cornerTouch), 1);  // the square's right edge

    EXPECT_FALSE(a.Intersects(far));
    EXPECT_EQ(a.FindCrossingEdge(far), -1);
    EXPECT_EQ(a.Overlaps(far), 0);
    EXPECT_EQ(a.FindOverlapEdge(far), 0);
}

TEST(PolygonQueries, OverlapsIsSymmetricForMeetingEdgesAndBounds) {
    // A fixed seed makes every run test the same polygons.
    Platform::SRand(7);
    auto rnd = [](int range) { return Platform::Rand() % range; };
    auto randomRing = [&]() {
        int n = 3 + rnd(6);
        Ring ring;
        // A star-shaped ring around the origin: possibly non-convex, never self-crossing.
        for (int i = 0; i < n; ++i) {
            // Each vertex stays in the first half of its own sector of 1/n turn, so the angles
            // keep rising and the ring can't cross itself.
            double angle = 6.283185307 * (i + rnd(100) / 200.0) / n;
            double r = 5 + rnd(30);
            ring.push_back({static_cast<int16_t>(r * std::cos(angle)), static_cast<int16_t>(r * std::sin(angle))});
        }
        return ring;
    };
    int meets = 0, contained = 0;
    for (int k = 0; k < 3000; ++k) {
        CFloorPolygon a, b;
        // The offsets are multiples of a quarter, which a float holds exactly, so both orders of
        // the call work on the same numbers.
        Place(a, randomRing(), rnd(80) / 4.0f, rnd(80) / 4.0f);
        Place(b, randomRing(), rnd(80) / 4.0f + 0.5f, rnd(80) / 4.0f - 0.25f);
        int ab = a.Overlaps(b), ba = b.Overlaps(a);
        ASSERT_EQ(ab == 2, ba == 2) << k;
        ASSERT_EQ(a.BoundsOverlap(b), b.BoundsOverlap(a)) << k;
        if (ab == 1) {
            ASSERT_EQ(ba, 0) << k; // only b's first vertex is tested, never a inside b
        }
        ASSERT_EQ(a.Intersects(b), b.Intersects(a)) << k;
        meets += ab == 2;
        contained += ab == 1 || ba == 1;
    }
    // Guards against an empty success: the random polygons must really have met and contained each
    // other often enough for the checks above to mean something.
    EXPECT_GT(meets, 100);
    EXPECT_GT(contained, 10);
}

// The result tells which footprint is in front, the one lower on the screen. 10 and 20 mean A and
// B when their x ranges are apart, and 1 and 2 mean A and B when these overlap. A inside B gives
// -1, B inside A gives -2, and an empty polygon gives 0.
TEST(PolygonQueries, CompareDrawOrder) {
    // Footprints apart in x: the isometric separation tests decide.
    struct Case {
        const char* name;
        int bx, by;
        int expected;
    };
    const Case cases[] = {
        {"B down and left", -30, 25, 20}, {"B up and right", 30, -25, 10}, {"B down and right", 20, 20, 20},
        {"B up and left", -30, -30, 10},  {"B level right", 20, 0, 10},
    };
    for (const Case& c : cases) {
        CFloorPolygon a, b;
        Place(a, Rect(0, 0, 10, 10));
        Place(b, Rect(c.bx, c.by, c.bx + 10, c.by + 10));
        EXPECT_EQ(CFloorPolygon::CompareDrawOrder(a, b), c.expected) << c.name;
        int swapped = c.expected == 20 ? 10 : 20;
        // Neither footprint lies lower in the level case, so no mirrored answer is demanded of it.
        if (std::string(c.name) != "B level right") {
            EXPECT_EQ(CFloorPolygon::CompareDrawOrder(b, a), swapped) << c.name;
        }
    }

    // Crossing footprints: the one reaching lower on the probe line is in front.
    CFloorPolygon big, bar, inner;
    Place(big, Rect(0, 0, 20, 20));
    Place(bar, Rect(10, -5, 15, 10));
    // Both cover x 10 to 15; there big reaches down to y = 20 and bar only to 10.
    EXPECT_EQ(CFloorPolygon::CompareDrawOrder(big, bar), 1);
    EXPECT_EQ(CFloorPolygon::CompareDrawOrder(bar, big), 2);

    // One inside the other.
    Place(inner, Rect(5, 5, 8, 8));
    EXPECT_EQ(CFloorPolygon::CompareDrawOrder(inner, big), -1);
    EXPECT_EQ(CFloorPolygon::CompareDrawOrder(big, inner), -2);

    // Overlapping x ranges but bounds apart: the vertical probe decides, ties to B.
    CFloorPolygon upper, lower;
    Place(upper, Rect(0, 0, 10, 10));
    Place(lower, Rect(5, 20, 15, 30));
    // The x ranges share 5 to 10, and lower starts at y = 20, below the end of upper at 10.
    EXPECT_EQ(CFloorPolygon::CompareDrawOrder(upper, lower), 2);
    EXPECT_EQ(CFloorPolygon::CompareDrawOrder(lower, upper), 1);

    CFloorPolygon empty;
    EXPECT_EQ(CFloorPolygon::CompareDrawOrder(empty, big), 0);
}

TEST(PolygonQueries, NearestEdges) {
    CFloorPolygon p, empty;
    Place(p, {{0, 0}, {50, 0}, {100, 0}, {100, 100}, {0, 100}});
    int d = -1;
    // On a tie the lower edge number wins.
    EXPECT_EQ(p.FindNearestEdge(100, 100, &d), 2); // vertex 3 is shared by edges 2 and 3
    EXPECT_EQ(d, 0);
    EXPECT_EQ(p.FindNearestEdge(40, -7, &d), 0);
    EXPECT_EQ(d, 7);
    EXPECT_EQ(p.FindNearestEdge(130, 50, &d), 2);
    EXPECT_EQ(d, 30);
    EXPECT_FLOAT_EQ(p.GetEdgeDistance(130, 50), 30.0f);
    EXPECT_EQ(empty.FindNearestEdge(1, 1, &d), -1);

    SPointF q{};
    EXPECT_EQ(p.GetNearestEdgePoint(50, 130, &q), 30);
    EXPECT_FLOAT_EQ(q.x, 50);
    EXPECT_FLOAT_EQ(q.y, 100);
    // The nearest point is the corner (100, 100). The true distance is about 70.7, and the integer
    // result drops the fraction.
    EXPECT_EQ(p.GetNearestEdgePoint(150, 150, &q), 70);
    EXPECT_FLOAT_EQ(q.x, 100);
    EXPECT_FLOAT_EQ(q.y, 100);
}

TEST(PolygonQueries, NearestVisibleEdge) {
    CFloorPolygon square, cup, empty;
    Place(square, Rect(0, 0, 100, 100));
    EXPECT_EQ(square.FindNearestVisibleEdge(50, 10), 0); // inside: nearest edge
    EXPECT_EQ(square.FindNearestVisibleEdge(95, 50), 1);
    // Outside beyond the corner (100, 100): the edge at that corner that faces the point more.
    EXPECT_EQ(square.FindNearestVisibleEdge(130, 110), 1);
    EXPECT_EQ(square.FindNearestVisibleEdge(110, 130), 2);
    // Every vertex farther than 10000.
    EXPECT_EQ(square.FindNearestVisibleEdge(20000, 20000), -1);
    EXPECT_EQ(empty.FindNearestVisibleEdge(0, 0), -1);

    // A cup open at the top: from below, the inner bottom corners are hidden, so an
    // outer corner is chosen even though the inner ones are nearer.
    Place(cup, {{0, 0}, {10, 0}, {10, 40}, {30, 40}, {30, 0}, {40, 0}, {40, 50}, {0, 50}});
    // From (20, 55) the inner corners (10, 40) and (30, 40) are about 18 away, the outer ones (40,
    // 50) and (0, 50) about 20.6. Edge 6 is the outer bottom edge between those two.
    EXPECT_EQ(cup.FindNearestVisibleEdge(20, 55), 6);
}

// Outside a regular ring the nearest corner is the one the point lies off, and of its
// two edges the one turned toward the point: few corners and many alike.
TEST(PolygonQueries, NearestVisibleEdgeOfRegularRings) {
    for (int n : {6, 12, 31, 32, 33, 40, 64}) {
        const double step = 2.0 * std::acos(-1.0) / n;
        kv2test::Ring ring;
        for (int k = 0; k < n; ++k)
            ring.push_back({static_cast<int16_t>(std::lround(2000 + 1000 * std::cos(k * step))),
                            static_cast<int16_t>(std::lround(2000 + 1000 * std::sin(k * step)))});
        CFloorPolygon polygon;
        Place(polygon, ring);
        // Corners 0 and n - 1 are included because there the edge number wraps round: just before
        // corner 0 lies edge n - 1.
        for (int k : {0, 1, n / 2, n - 1}) {
            // A fifth of a step to either side keeps corner k the nearest one, since the next
            // corner takes over only at half a step. The positive side faces edge k, the negative
            // side the edge before it.
            for (double side : {-0.2, 0.2}) {
                SCOPED_TRACE(::testing::Message() << n << " corners, corner " << k << ", side " << side);
                const double a = (k + side) * step;
                const auto x = static_cast<float>(2000 + 1500 * std::cos(a));
                const auto y = static_cast<float>(2000 + 1500 * std::sin(a));
                EXPECT_EQ(polygon.FindNearestVisibleEdge(x, y), side > 0 ? k : (k + n - 1) % n);
            }
        }
    }
}

// Takes the directions of the edges into and out of a corner. In the rows with a horizontal edge
// followed by a vertical one, the code is the way the corner points: 1 up left, 2 up right, 3 down
// right, 4 down left. So (5, 0) then (0, 1), right and then down, gives 2.
TEST(PolygonQueries, CornerQuadrantTable) {
    struct Row {
        int dx1, dy1, dx2, dy2, code;
    };
    // The signs alone don't decide. After (2, -1), both (-1, 1) and (-3, 1) go left and down, yet
    // the steeper one gives 1 and the flatter one 3. Edges of length zero have a fixed answer too.
    const Row rows[] = {
        {0, -5, -3, 1, 2},
        {0, -5, 3, 1, 1},
        {0, -5, 0, 1, 1},
        {0, 5, -3, 1, 3},
        {0, 5, 3, 1, 4},
        {0, 0, 3, 1, 4},
        {5, 0, 0, -1, 3},
        {5, 0, 0, 1, 2},
        {-5, 0, 0, -1, 4},
        {-5, 0, 0, 1, 1},
        // dx1 > 0, dy1 < 0
        {2, -1, 1, 1, 1},
        {2, -1, 0, 0, 1},
        {2, -1, 1, -1, 3},
        {2, -1, -1, -1, 3},
        {2, -1, -1, 0, 3},
        {2, -1, -1, 1, 1},
        {2, -1, -3, 1, 3},
        {1, -2, 3, -1, 1},
        // dx1 > 0, dy1 > 0
        {2, 1, 1, 1, 2},
        {1, 1, 2, 1, 4},
        {2, 1, 1, 0, 4},
        {2, 1, 1, -1, 4},
        {2, 1, 0, 1, 2},
        {2, 1, -1, 0, 2},
        {2, 1, 0, -1, 4},
        {2, 1, -3, -1, 2},
        {2, 1, -1, -1, 4},
        // dx1 < 0, dy1 < 0
        {-2, -1, 1, -1, 4},
        {-2, -1, 0, 0, 4},
        {-2, -1, 0, 1, 2},
        {-2, -1, 1, 1, 2},
        {-2, -1, 3, 1, 4},
        {-2, -1, -1, 1, 2},
        {-2, -1, -1, 0, 2},
        {-1, -1, -2, -1, 2},
        {-2, -1, -1, -1, 4},
        // dx1 < 0, dy1 > 0
        {-2, 1, -1, -1, 3},
        {-2, 1, 0, 0, 3},
        {-2, 1, 0, 1, 1},
        {-2, 1, -1, 1, 1},
        {-1, 1, -2, 1, 3},
        {-2, 1, 1, 1, 1},
        {-2, 1, 1, 0, 1},
        {-2, 1, 3, -1, 1},
        {-2, 1, 1, -1, 3},
    };
    for (const Row& r : rows)
        EXPECT_EQ(GetCornerQuadrant(r.dx1, r.dy1, r.dx2, r.dy2), r.code)
            << r.dx1 << "," << r.dy1 << " -> " << r.dx2 << "," << r.dy2;
}

TEST(PolygonQueries, CornerPoints) {
    CFloorPolygon square, ell;
    LoadRing(square, Rect(0, 0, 100, 100)); // clockwise on screen
    int x = 0, y = 0;
    // Vertex 1 is (100, 0), the upper right corner. The outside point moves away from the square
    // on both axes, to (110, -10), and the inside point below moves the opposite way.
    ASSERT_TRUE(square.GetCornerPoint(&x, &y, 1, 10, 10, false));
    EXPECT_EQ(x, 110);
    EXPECT_EQ(y, -10);
    ASSERT_TRUE(square.GetCornerPoint(&x, &y, 1, 10, 10, true));
    EXPECT_EQ(x, 90);
    EXPECT_EQ(y, 10);
    ASSERT_TRUE(square.GetCornerPoint(&x, &y, 3, 5, 8, false));
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, 108);
    // The square has vertices 0 to 3; an index past the last is refused.
    EXPECT_FALSE(square.GetCornerPoint(&x, &y, 4, 10, 10, false));

    // At the reflex corner of an L the outside point lies in the notch.
    LoadRing(ell, {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}});
    ASSERT_TRUE(ell.GetCornerPoint(&x, &y, 3, 2, 2, false));
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 12);

    EXPECT_FLOAT_EQ(square.GetBoundsCenter().x, 50);
    CFloorPolygon empty;
    EXPECT_FLOAT_EQ(empty.GetBoundsCenter().x, 0);
    EXPECT_FLOAT_EQ(empty.GetBoundsCenter().y, 0);
}

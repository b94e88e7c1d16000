#include "Movement/Direction.h"
#include "Base/Helper.h"
#include "Movement/Waypoints.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <utility>
#include <vector>

class MoverDirections : public ::testing::Test {
protected:
    void SetUp() override { InitDirectionTable(); }
};

namespace {

// The sector of the heading's rounded angle, as the table's bounds give it.
int SectorOfRoundedAngle(float dx, float dy) {
    float a = dx == 0.0f && dy == 0.0f ? 0.0f : static_cast<float>(GetAngleFromNorthRad(dx, dy));
    const bool west = dx < 0.0f;
    if (west)
        a = 6.2831855f - a;
    for (int d = west ? 8 : 1; d <= (west ? 15 : 8); ++d)
        if (g_DirectionTable[d].fSectorStart <= a && a < g_DirectionTable[d].fSectorEnd)
            return d;
    return 0;
}

} // namespace

TEST_F(MoverDirections, TurningGoesOneStepAndOppositeTurnsClockwise) {
    struct Case {
        int from, to, next;
    };
    const Case cases[] = {{0, 8, 1}, {0, 9, 15}, {8, 0, 9},   {15, 0, 0}, {0, 15, 15},
                          {3, 3, 3}, {4, 12, 5}, {12, 4, 13}, {2, 1, 1},  {-1, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        EXPECT_EQ(TurnOneStep(c.from, c.to), c.next);
    }
    // A full turn from 0 to 8 passes 1..8, from 0 to 9 passes 15..9.
    int d = 0;
    for (int expect = 1; expect <= 8; ++expect)
        EXPECT_EQ(d = TurnOneStep(d, 8), expect);
    d = 0;
    for (int expect = 15; expect >= 9; --expect)
        EXPECT_EQ(d = TurnOneStep(d, 9), expect);
}

TEST_F(MoverDirections, HeadingOnTheAxes) {
    EXPECT_EQ(GetDirectionOfHeading(0, -5), 0);
    EXPECT_EQ(GetDirectionOfHeading(0, 5), 8);
    EXPECT_EQ(GetDirectionOfHeading(0, 0), 0);
    EXPECT_EQ(GetDirectionOfHeading(5, 0), 4);
    EXPECT_EQ(GetDirectionOfHeading(-5, 0), 12);
}

TEST_F(MoverDirections, HeadingAlwaysLiesInItsQuadrant) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> coord(-500.0f, 500.0f);
    for (int i = 0; i < 20000; ++i) {
        float dx = coord(rng), dy = coord(rng);
        if (dx == 0.0f || dy == 0.0f)
            continue;
        int d = GetDirectionOfHeading(dx, dy);
        int lo = dx > 0 ? (dy < 0 ? 1 : 5) : (dy > 0 ? 9 : 13);
        ASSERT_GE(d, lo) << dx << "," << dy;
        ASSERT_LE(d, lo + 2) << dx << "," << dy;
        // The table's own unit vectors give their own directions.
    }
    for (int d = 0; d < 16; ++d)
        EXPECT_EQ(GetDirectionOfHeading(g_DirectionTable[d].fDirX * 10, g_DirectionTable[d].fDirY * 10), d);
}

TEST_F(MoverDirections, ByAngleUsesTheSectorBounds) {
    // Nearly vertical vectors fall into sector 0 and 8, unlike the quadrant rule.
    EXPECT_EQ(GetDirectionByAngleBounds(0, 0, 1, -100), 0);
    EXPECT_EQ(GetDirectionByAngleBounds(0, 0, -1, -100), 0);
    EXPECT_EQ(GetDirectionByAngleBounds(0, 0, 1, 100), 8);
    EXPECT_EQ(GetDirectionByAngleBounds(0, 0, -1, 100), 8);
    for (int d = 0; d < 16; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(
            GetDirectionByAngleBounds(10, 10, 10 + g_DirectionTable[d].fDirX * 50, 10 + g_DirectionTable[d].fDirY * 50),
            d);
        EXPECT_EQ(GetDirectionFromTo(10, 10, 10 + g_DirectionTable[d].fDirX * 50, 10 + g_DirectionTable[d].fDirY * 50),
                  d);
    }
}

// The sector look-up decides most headings without the angle: right beside every
// border, and anywhere else, it gives the sector of the heading's rounded angle.
TEST_F(MoverDirections, ByAngleGivesTheSectorOfTheRoundedAngleAlsoAtTheBorders) {
    auto bySectorOfAngle = [](float dx, float dy) { return SectorOfRoundedAngle(dx, dy); };
    std::vector<std::pair<float, float>> headings;
    for (int d = 0; d < 16; ++d) {
        for (float border : {g_DirectionTable[d].fSectorStart, g_DirectionTable[d].fSectorEnd}) {
            for (int k = -40; k <= 40; ++k) {
                const double t = static_cast<double>(border) + k * 2e-7;
                for (double r : {1.0, 7.5, 100.0, 3000.0})
                    headings.push_back({static_cast<float>(r * std::sin(t)), static_cast<float>(-r * std::cos(t))});
            }
        }
    }
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> coord(-600.0f, 600.0f);
    for (int i = 0; i < 50000; ++i)
        headings.push_back({coord(rng), coord(rng)});
    for (int x = -40; x <= 40; ++x)
        for (int y = -40; y <= 40; ++y)
            headings.push_back({static_cast<float>(x), static_cast<float>(y) * 0.5f});
    for (const auto& [dx, dy] : headings) {
        const float x = 3.0f + dx, y = 5.0f + dy;
        ASSERT_EQ(GetDirectionByAngleBounds(3.0f, 5.0f, x, y), bySectorOfAngle(x - 3.0f, y - 5.0f)) << dx << ", " << dy;
    }
}

// A mover stepping toward a point asks for the sector from each point of its way,
// and ways along a border ask for the same two sectors in turn: every answer is the
// sector of that point's rounded angle, whatever was asked before.
TEST_F(MoverDirections, ByAngleFromEveryPointOfAWayTowardATarget) {
    struct Way {
        float tx, ty;
        double angle; // heading of the start point's offset from the target
        float step;
    };
    std::vector<Way> ways;
    for (int d = 0; d < 16; ++d) {
        for (double border : {static_cast<double>(g_DirectionTable[d].fSectorStart),
                              static_cast<double>(g_DirectionTable[d].fSectorEnd)})
            for (double off : {-3e-7, 0.0, 3e-7})
                ways.push_back({400.0f, 300.0f, border + off, 1.0f});
        ways.push_back({-120.5f, 77.25f, static_cast<double>(g_DirectionTable[d].fAngleDeg) / 57.29577951308232, 2.5f});
    }
    for (const Way& w : ways) {
        SCOPED_TRACE(testing::Message() << "angle " << w.angle << " target " << w.tx << ", " << w.ty);
        // The start lies 500 units from the target, opposite the heading.
        float x = w.tx - static_cast<float>(500.0 * std::sin(w.angle));
        float y = w.ty + static_cast<float>(500.0 * std::cos(w.angle));
        for (int i = 0; i < 400; ++i) {
            const float dx = w.tx - x, dy = w.ty - y;
            const float len = std::sqrt(dx * dx + dy * dy);
            if (len <= w.step)
                break;
            ASSERT_EQ(GetDirectionByAngleBounds(x, y, w.tx, w.ty), SectorOfRoundedAngle(dx, dy)) << "step " << i;
            x += w.step * dx / len;
            y += w.step * dy / len;
        }
    }
}

TEST_F(MoverDirections, SteadyDirectionKeepsTheCurrentOneNearby) {
    // Within 8 units of the target on both axes the current direction stays.
    EXPECT_EQ(GetSteadyDirectionFrom(4, 8, 0, 0, 3, 7), 4);
    // A direction that is no neighbour is taken at once.
    EXPECT_EQ(GetSteadyDirectionFrom(4, 8, 0, 0, 0, 100), 8);
    // A neighbour only past 3 degrees of hysteresis: direction 2 is at 63.4 degrees.
    auto at = [](float deg) {
        float r = deg * 0.017453292f;
        return std::make_pair(100 * std::sin(r), -100 * std::cos(r));
    };
    auto [x1, y1] = at(65.0f);
    EXPECT_EQ(GetSteadyDirectionFrom(2, 3, 0, 0, x1, y1), 2);
    auto [x2, y2] = at(67.0f);
    EXPECT_EQ(GetSteadyDirectionFrom(2, 3, 0, 0, x2, y2), 3);
    auto [x3, y3] = at(61.0f);
    EXPECT_EQ(GetSteadyDirectionFrom(2, 1, 0, 0, x3, y3), 2);
    auto [x4, y4] = at(59.0f);
    EXPECT_EQ(GetSteadyDirectionFrom(2, 1, 0, 0, x4, y4), 1);
    // 15 and 0 have no angle order.
    EXPECT_EQ(GetSteadyDirectionFrom(15, 0, 0, 0, 1, -100), 0);
    EXPECT_EQ(GetSteadyDirectionFrom(0, 15, 0, 0, -1, -100), 15);
}

// The same hysteresis west of north, where the heading is counted on past 180
// degrees: direction 14 lies at 296.6 degrees, 13 and 15 beside it.
TEST_F(MoverDirections, SteadyDirectionHysteresisOnTheWesternHalf) {
    struct Case {
        int current, neighbour;
        float deg;
        int expect;
    };
    const Case cases[] = {
        {14, 15, 300.5f, 15}, {14, 15, 298.5f, 14}, {14, 13, 292.5f, 13}, {14, 13, 294.5f, 14},
        {8, 9, 183.5f, 9},    {8, 9, 181.0f, 8},    {8, 7, 176.5f, 7},    {8, 7, 178.0f, 8},
        {12, 11, 266.0f, 11}, {12, 11, 268.0f, 12}, {12, 13, 273.5f, 13}, {12, 13, 272.0f, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " / " << c.neighbour << " at " << c.deg);
        const double r = c.deg * 0.017453292519943295;
        const float x = static_cast<float>(300 * std::sin(r)), y = static_cast<float>(-300 * std::cos(r));
        EXPECT_EQ(GetSteadyDirectionFrom(c.current, c.neighbour, 40, 60, 40 + x, 60 + y), c.expect);
    }
}

// Over many headings of every direction and both neighbours, a neighbour is taken
// exactly when the heading (degrees clockwise from north) lies more than 3 degrees
// past the current direction's angle toward it; headings within a hair of the
// border are left out, as rounding decides them.
TEST_F(MoverDirections, SteadyDirectionFollowsTheHeadingEverywhere) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> turn(0.0, 360.0), length(9.0, 2000.0);
    int checked = 0;
    for (int i = 0; i < 40000; ++i) {
        const double deg = turn(rng), len = length(rng);
        const float x = static_cast<float>(len * std::sin(deg * 0.017453292519943295));
        const float y = static_cast<float>(-len * std::cos(deg * 0.017453292519943295));
        if (std::abs(static_cast<int>(x)) < 8 && std::abs(static_cast<int>(y)) < 8)
            continue;
        // The heading of the point as it was rounded to floats.
        double heading = std::atan2(static_cast<double>(x), -static_cast<double>(y)) * 57.29577951308232;
        if (heading < 0)
            heading += 360.0;
        if (x == 0.0f)
            continue;
        for (int c = 0; c < 16; ++c) {
            const double own = g_DirectionTable[c].fAngleDeg;
            for (int side : {1, -1}) {
                const int r = c + side;
                if (r < 0 || r > 15)
                    continue;
                const double border = own + 3.0 * side;
                if (std::fabs(heading - border) < 0.01)
                    continue;
                const bool beyond = side > 0 ? heading > border : heading < border;
                SCOPED_TRACE(testing::Message() << "heading " << heading << " from " << c << " to " << r);
                ASSERT_EQ(GetSteadyDirectionFrom(c, r, 500, 700, 500 + x, 700 + y), beyond ? r : c);
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 1000000);
}

TEST_F(MoverDirections, ClampTableForAllSixteenDirections) {
    // Target (0, 0); the point has passed it on both axes in the direction of travel.
    struct Case {
        int dir;
        float x, y;   // passed point
        float ex, ey; // after the clamp
        float nx, ny; // a point not yet there
    };
    const Case cases[] = {
        {0, 5, -1, 0, 0, 5, 1},  {1, 1, -1, 0, 0, -1, 1},  {2, 1, 3, 0, 3, -1, 3},     {3, -2, -1, -2, 0, -1, 1},
        {4, 1, 7, 0, 0, -1, 7},  {5, 1, 1, 0, 0, -1, -1},  {6, 1, -3, 0, -3, -1, -3},  {7, -2, 1, -2, 0, -1, -1},
        {8, 5, 1, 0, 0, 5, -1},  {9, -1, 1, 0, 0, 1, -1},  {10, -1, -3, 0, -3, 1, -3}, {11, 2, 1, 2, 0, 1, -1},
        {12, -1, 7, 0, 0, 1, 7}, {13, -1, -1, 0, 0, 1, 1}, {14, -1, 3, 0, 3, 1, 3},    {15, 2, -1, 2, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        float x = c.x, y = c.y;
        ClampAtTarget(c.dir, &x, &y, 0, 0);
        EXPECT_EQ(x, c.ex);
        EXPECT_EQ(y, c.ey);
        x = c.nx;
        y = c.ny;
        ClampAtTarget(c.dir, &x, &y, 0, 0);
        EXPECT_EQ(x, c.nx);
        EXPECT_EQ(y, c.ny);
    }
}

TEST_F(MoverDirections, ArrivalTestBySector) {
    EXPECT_TRUE(HasReachedPoint(0, 50, -1, 0, 0));
    EXPECT_FALSE(HasReachedPoint(0, 0, 1, 0, 0));
    EXPECT_TRUE(HasReachedPoint(2, 0, 0, 0, 0));
    EXPECT_FALSE(HasReachedPoint(2, 1, 1, 0, 0));
    EXPECT_TRUE(HasReachedPoint(12, -1, 30, 0, 0));
    EXPECT_FALSE(HasReachedPoint(10, -1, -1, 0, 0));
}

TEST(WaypointRing, IndexWrapsBothWays) {
    EXPECT_EQ(WrapWaypointIndex(-1), 24);
    EXPECT_EQ(WrapWaypointIndex(25), 0);
    EXPECT_EQ(WrapWaypointIndex(-26), 24);
    EXPECT_EQ(WrapWaypointIndex(127), 2);
    EXPECT_EQ(WrapWaypointIndex(-128), 22);
    EXPECT_TRUE(IsWaypointRingFull(4, 5));
    EXPECT_TRUE(IsWaypointRingFull(24, 0));
    EXPECT_FALSE(IsWaypointRingFull(5, 5));
    EXPECT_EQ(NextWaypointIndex(24), 0);
}

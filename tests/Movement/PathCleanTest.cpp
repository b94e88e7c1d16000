#include "Movement/PathSearch.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
SPathPoint P(float x, float y, int32_t kind = 0, uint8_t tags = 0) {
    return SPathPoint{x, y, 3, tags, kind, 0, 0, 16, false};
}
} // namespace

TEST(PathCleaning, ADeadEndThatComesBackIsCutByAShortcut) {
    // Root, then out 100 units and back to within 10 units of the root's neighbour.
    std::vector<SPathPoint> pts = {P(0, 0), P(50, 0), P(50, 100), P(60, 100), P(60, 8), P(200, 8)};
    int n = static_cast<int>(pts.size());
    RemovePathLoops(pts.data(), &n, /*car*/ false);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(pts[1].fX, 50);
    EXPECT_EQ(pts[2].fX, 60);
    EXPECT_EQ(pts[2].fY, 8);
    EXPECT_EQ(pts[2].iKind, kNodeShortcut);
    EXPECT_TRUE(pts[2].bChanged);
    EXPECT_EQ(pts[3].fX, 200);
}

TEST(PathCleaning, LoopLimitsDifferForCarsAndPersons) {
    // The way back ends 20 units from an earlier waypoint: a loop for a car only.
    std::vector<SPathPoint> base = {P(0, 0), P(100, 0), P(100, 100), P(120, 100), P(120, 0), P(300, 0)};
    std::vector<SPathPoint> person = base, car = base;
    int np = static_cast<int>(person.size()), nc = static_cast<int>(car.size());
    RemovePathLoops(person.data(), &np, false);
    RemovePathLoops(car.data(), &nc, true);
    EXPECT_EQ(np, 6);
    EXPECT_EQ(nc, 4);
    // A straight run of close waypoints is no loop: the way is not 1.5 times longer.
    std::vector<SPathPoint> straight = {P(0, 0), P(5, 0), P(10, 0), P(14, 0)};
    int ns = 4;
    RemovePathLoops(straight.data(), &ns, false);
    EXPECT_EQ(ns, 4);
    // A split node is never a loop's start.
    std::vector<SPathPoint> split = {P(0, 0, 0, kTagSplit), P(50, 0), P(50, 50), P(5, 5)};
    int nsp = 4;
    RemovePathLoops(split.data(), &nsp, false);
    EXPECT_EQ(nsp, 4);
}

TEST(PathCleaning, AMovedTargetEndsTheWayAtANearWaypoint) {
    std::vector<SPathPoint> pts = {P(0, 0), P(100, 0), P(100, 300), P(300, 300), P(300, 10), P(150, 10)};
    int n = static_cast<int>(pts.size());
    EXPECT_TRUE(TrimPathEnd(pts.data(), &n));
    EXPECT_EQ(n, 2); // ends at (100, 0), 50 units from the moved target
    // A final-turn or circumvention waypoint is not taken, nor a changed end.
    std::vector<SPathPoint> turn = {P(0, 0), P(100, 0, kNodeFinalTurn), P(100, 300), P(300, 300), P(150, 10)};
    int nt = static_cast<int>(turn.size());
    EXPECT_FALSE(TrimPathEnd(turn.data(), &nt));
    pts = {P(0, 0), P(100, 0), P(100, 300), P(150, 10)};
    pts[3].bChanged = true;
    n = 4;
    EXPECT_FALSE(TrimPathEnd(pts.data(), &n));
    // A short way round is kept.
    pts = {P(0, 0), P(100, 0), P(120, 20), P(140, 0)};
    n = 4;
    EXPECT_FALSE(TrimPathEnd(pts.data(), &n));
}

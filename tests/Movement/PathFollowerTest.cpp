#include "Action/ActionArgs.h"
#include "Action/Actions/Action_Go.h"
#include "Action/Actions/MoveActions.h"
#include "Movement/MoverFixture.h"
#include "Movement/PathListNode.h"
#include "Movement/PathSearch.h"
#include "Movement/RoadRoute.h"
#include "Platform/Stream.h"
#include "World/WorldFixture.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using kv2test::MoverType;
using kv2test::TestMover;

namespace {

class PathFollowerBasics : public ::testing::Test {
protected:
    void SetUp() override { InitDirectionTable(); }
    kv2test::ServicesScope services;
    kv2test::WorldScope scope;
    MoverType personType{"Walker", 3, 3, 2.0f, 15};
    MoverType carType{"Car", 20, 8, 4.0f, 12};

    // A mover at (x, y) facing dir with its ring emptied there.
    std::unique_ptr<TestMover> Make(int kind, float x, float y, int dir, float speed) {
        auto m = std::make_unique<TestMover>(kind, kind == kKindCar ? &carType : &personType);
        m->m_fPosX = x;
        m->m_fPosY = y;
        m->m_cActDir = static_cast<int8_t>(dir);
        m->m_fStepSpeed = speed;
        m->UpdateFootprint();
        m->UpdateGridBox();
        m->ResetWaypoints();
        return m;
    }
    static std::unique_ptr<CAction_Go> Move(double x, double y, int32_t flags) {
        auto go = std::make_unique<CAction_Go>(nullptr);
        go->m_dX = x;
        go->m_dY = y;
        go->m_iFlags = flags;
        return go;
    }
};

struct FillCase {
    const char* name;
    int kind;
    int dir;
    float tx, ty;
    int32_t flags;
    // Expected direction and whether the mover moved, for the first three entries.
    int dirs[3];
    bool moved[3];
};

TEST_F(PathFollowerBasics, FillWaypointsTable) {
    const FillCase cases[] = {
        // A person turns on the spot before it walks.
        {"person turns first", kKindPerson, 0, 100, 0, 0, {1, 2, 3}, {false, false, false}},
        // Facing its way, a person walks at once.
        {"person facing", kKindPerson, 4, 100, 0, 0, {4, 4, 4}, {true, true, true}},
        // A car turns while it moves.
        {"car turns moving", kKindCar, 0, 100, 0, 0, {1, 2, 3}, {true, true, true}},
        // Keep direction: no turn, steps along the current direction.
        {"keep direction", kKindPerson, 0, 100, 0, MoveCheckHeading, {0, 0, 0}, {true, true, true}},
        // Steer by angle: the sector of the angle, straight toward the point.
        {"by angle", kKindPerson, 0, 2, -100, MoveStraightLine, {0, 0, 0}, {true, true, true}},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = Make(c.kind, 0, 0, c.dir, 2.0f);
        auto go = Move(c.tx, c.ty, c.flags);
        m->FillWaypoints(go.get());
        EXPECT_EQ(m->m_iWaypointWrite, 24); // a full ring holds 24 entries
        float px = 0, py = 0;
        for (int i = 0; i < 3; ++i) {
            const SWaypoint& w = m->m_Waypoints[i];
            EXPECT_EQ(w.cDir, c.dirs[i]) << i;
            EXPECT_EQ(w.fX != px || w.fY != py, c.moved[i]) << i;
            px = w.fX;
            py = w.fY;
        }
    }
}

TEST_F(PathFollowerBasics, OppositeTargetTurnsClockwiseForEightEntriesThenWalks) {
    auto m = Make(kKindPerson, 50, 50, 4, 2.0f);
    auto go = Move(0, 50, 0); // straight left: direction 12
    m->FillWaypoints(go.get());
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(m->m_Waypoints[i].cDir, 5 + i);
        EXPECT_EQ(m->m_Waypoints[i].fX, 50.0f);
    }
    EXPECT_EQ(m->m_Waypoints[8].cDir, 12);
    EXPECT_FLOAT_EQ(m->m_Waypoints[8].fX, 48.0f);
}

TEST_F(PathFollowerBasics, TargetReachedFillsTheRestAndFullRingWritesNothing) {
    auto m = Make(kKindPerson, 0, 0, 4, 5.0f);
    auto go = Move(12, 0, 0);
    m->FillWaypoints(go.get());
    EXPECT_FLOAT_EQ(m->m_Waypoints[0].fX, 5.0f);
    EXPECT_FLOAT_EQ(m->m_Waypoints[1].fX, 10.0f);
    EXPECT_FLOAT_EQ(m->m_Waypoints[2].fX, 12.0f); // clamped at the target
    for (int i = 3; i < 24; ++i) {
        EXPECT_EQ(m->m_Waypoints[i].fX, 12.0f);
        EXPECT_EQ(m->m_Waypoints[i].cDir, 4);
    }
    const SWaypoint before = m->m_Waypoints[24];
    m->FillWaypoints(go.get());
    EXPECT_EQ(m->m_iWaypointWrite, 24);
    EXPECT_EQ(m->m_Waypoints[24].fX, before.fX);
    // Reading one entry frees one place.
    m->m_iWaypointRead = 1;
    m->FillWaypoints(go.get());
    EXPECT_EQ(m->m_iWaypointWrite, 0);
}

TEST_F(PathFollowerBasics, CarNearItsTargetKeepsItsDirection) {
    auto m = Make(kKindCar, 0, 0, 0, 2.0f);
    // Within 8 units on both axes the car does not turn.
    EXPECT_EQ(m->GetSteadyDirection(0, 0, 0, 7, 7), 0);
    EXPECT_EQ(m->GetSteadyDirection(0, 0, 0, 70, 70), 7);
}

TEST_F(PathFollowerBasics, ABackingCarComparesTheHeadingItselfWithItsDirection) {
    auto m = Make(kKindCar, 0, 0, 4, 2.0f);
    m->m_cMoveFlags |= kMoveReverse;
    // Backing west a little south: the heading turned round is 3, a neighbour of 4
    // and below it; the heading itself (about 259 degrees) is not 3 degrees below the
    // 90 of direction 4, so the car keeps 4.
    ASSERT_EQ(m->GetDirectionTo(0, 0, -100, 20), 3);
    EXPECT_EQ(m->GetSteadyDirection(4, 0, 0, -100, 20), 4);
    // Not a neighbour: taken at once.
    EXPECT_EQ(m->GetSteadyDirection(4, 0, 0, -100, 100), m->GetDirectionTo(0, 0, -100, 100));
}

TEST_F(PathFollowerBasics, ReversingTurnsTheDirectionAndStepsBackwards) {
    auto m = Make(kKindPerson, 0, 0, 12, 3.0f);
    m->m_cMoveFlags |= kMoveReverse;
    EXPECT_EQ(m->GetDirectionTo(0, 0, 10, 0), 12);
    float x = 0, y = 0;
    EXPECT_TRUE(m->StepAlongDirectionClamped(1, 12, &x, &y, 2, 0));
    EXPECT_FLOAT_EQ(x, 2.0f); // backwards along 12 is to the right, clamped at the target
    m->m_fStepSpeed = 0;
    x = 0;
    EXPECT_FALSE(m->StepAlongDirection(1, 4, &x, &y));
    EXPECT_EQ(x, 0.0f);
    m->m_fCurSpeed = 1.0f;
    EXPECT_TRUE(m->StepAlongDirection(2, 4, &x, &y)); // mode 2: the current speed
    EXPECT_FLOAT_EQ(x, -1.0f);
}

TEST_F(PathFollowerBasics, TrailWrapsAfterFortyEntries) {
    auto m = Make(kKindPerson, 0, 0, 0, 1.0f);
    EXPECT_EQ(m->m_iTrailIndex, kTrailEmpty);
    for (int i = 0; i < 40; ++i)
        m->AddTrailPoint(static_cast<uint8_t>(i % 16), static_cast<float>(i), 0, 0, 0);
    EXPECT_EQ(m->m_iTrailIndex, 0);
    EXPECT_EQ(m->m_bTrailFull, 1);
    m->AddTrailPoint(3, 99, 1, 2, 3);
    EXPECT_EQ(m->m_Trail[0].fX, 99.0f);
    EXPECT_EQ(m->m_Trail[0].iDoor, 3);
    EXPECT_EQ(m->m_Trail[1].fX, 1.0f);
    EXPECT_EQ(m->m_iTrailIndex, 1);
}

TEST_F(PathFollowerBasics, SavePositionAndRestore) {
    auto m = Make(kKindPerson, 10, 20, 5, 1.0f);
    m->m_cMoveFlags = kMoveMoving;
    m->SavePosition();
    m->m_fPosX = 99;
    m->m_cActDir = 1;
    m->m_cMoveFlags = 0;
    m->RestorePosition();
    EXPECT_EQ(m->m_fPosX, 10.0f);
    EXPECT_EQ(m->m_cActDir, 5);
    EXPECT_EQ(m->m_cMoveFlags, kMoveMoving);
    EXPECT_EQ(m->m_Footprint.m_iCount, 4);
}

// The append after the moved object's record, byte for byte.
TEST_F(PathFollowerBasics, SaveLayoutWithZeroPadding) {
    auto m = Make(kKindPerson, 10, 20, 5, 1.5f);
    Platform::MemorySink base;
    {
        Platform::BinaryWriter w(base);
        m->CMovedObject::SaveState(w);
    }
    m->m_iWaypointWrite = 3;
    m->m_iWaypointRead = 1;
    m->m_Waypoints[0] = SWaypoint{7, 8, 1.0f, 2.0f};
    m->m_cMoveFlags = kMoveMoving | kMoveFollowsPath | kMoveSearching;
    m->m_fSearchBound = 4.0f;
    m->m_cBlockedWait = 9;
    m->AddTrailPoint(6, 3.75f, -4.5f, 2, 1);
    m->SavePosition();
    Platform::MemorySink all;
    {
        Platform::BinaryWriter w(all);
        ASSERT_TRUE(m->SaveState(w));
    }
    const std::vector<uint8_t>& b = all.Data();
    const size_t o = base.Data().size();
    ASSERT_EQ(b.size(), o + 4 + 4 + 4 + 300 + 1 + 4 + 8 + 1 + 4 + 800 + 1 + 8 + 1 + 1 + 1);
    auto i32 = [&](size_t at) {
        return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
    };
    auto f32 = [&](size_t at) {
        float f;
        std::memcpy(&f, &b[at], 4);
        return f;
    };
    EXPECT_EQ(f32(o), 1.5f);
    EXPECT_EQ(i32(o + 4), 3);
    EXPECT_EQ(i32(o + 8), 1);
    size_t ring = o + 12;
    EXPECT_EQ(b[ring], 7);
    EXPECT_EQ(b[ring + 1], 8);
    EXPECT_EQ(b[ring + 2], 0);
    EXPECT_EQ(b[ring + 3], 0);
    EXPECT_EQ(f32(ring + 4), 1.0f);
    EXPECT_EQ(f32(ring + 8), 2.0f);
    size_t at = ring + 300;
    EXPECT_EQ(b[at], kMoveFollowsPath); // only bit 2 is kept
    EXPECT_EQ(f32(at + 1), 4.0f);
    EXPECT_EQ(b[at + 13], 9);
    EXPECT_EQ(i32(at + 14), 1);
    size_t trail = at + 18;
    EXPECT_EQ(b[trail], 6);
    EXPECT_EQ(b[trail + 1] | b[trail + 2] | b[trail + 3], 0);
    EXPECT_EQ(i32(trail + 4), 3); // the point as int32, cut toward zero
    EXPECT_EQ(i32(trail + 8), -4);
    EXPECT_EQ(i32(trail + 12), 2);
    EXPECT_EQ(i32(trail + 16), 1);
    at = trail + 800;
    EXPECT_EQ(b[at], 0);           // trail not full
    EXPECT_EQ(f32(at + 1), 10.0f); // saved position
    EXPECT_EQ(b[at + 9], 5);       // saved direction
    EXPECT_EQ(b[at + 11], 0);      // no route
}

TEST_F(PathFollowerBasics, LoadRestoresOnlyTheFoundPathBitAndChecksIndices) {
    auto m = Make(kKindPerson, 10, 20, 5, 1.5f);
    m->m_cMoveFlags = kMoveMoving | kMoveFollowsPath;
    m->m_pRoute = new CRoadRoute;
    m->m_pRoute->m_pSavedMove = new SSavedMove;
    m->m_pRoute->m_pSavedMove->fX = 77.0f;
    m->m_pRoute->m_iCandidateCapacity = 2;
    m->m_pRoute->m_iCandidateCount = 1;
    m->m_pRoute->m_pCandidates = new SCandidateEdge[2];
    m->m_pRoute->m_pCandidates[1].fDistance = 5.0f;
    m->m_pRoute->m_pDriveList = new CPathListNode(3, 1.0f, 2.0f, 0);
    m->m_pRoute->m_pDriveList->m_pNext = new CPathListNode(4, 5.0f, 6.0f, 1);
    m->AddTrailPoint(3, 12.5f, 7.25f, 1, 2);
    Platform::MemorySink sink;
    {
        Platform::BinaryWriter w(sink);
        ASSERT_TRUE(m->SaveState(w));
    }
    auto n = Make(kKindPerson, 0, 0, 0, 0);
    n->m_pCurMove = reinterpret_cast<CAction*>(1);
    {
        Platform::MemorySource src(sink.Data());
        Platform::BinaryReader r(src);
        ASSERT_TRUE(n->LoadState(r));
    }
    EXPECT_EQ(n->m_cMoveFlags, kMoveFollowsPath);
    EXPECT_EQ(n->m_iTrailIndex, 1);
    EXPECT_EQ(n->m_Trail[0].fX, 12.0f); // the trail keeps whole units
    EXPECT_EQ(n->m_Trail[0].fY, 7.0f);
    EXPECT_EQ(n->m_Trail[0].iDoor, 2);
    EXPECT_EQ(n->m_pCurMove, nullptr);
    ASSERT_NE(n->m_pRoute, nullptr);
    EXPECT_EQ(n->m_pRoute->m_pSavedMove->fX, 77.0f);
    EXPECT_EQ(n->m_pRoute->m_pCandidates[1].fDistance, 5.0f);
    ASSERT_NE(n->m_pRoute->m_pDriveList, nullptr);
    EXPECT_EQ(n->m_pRoute->m_pDriveList->m_pNext->m_iIndex, 4);

    // A planning under way is not saved.
    m->m_cMoveFlags |= kMoveRouting;
    Platform::MemorySink noRoute;
    {
        Platform::BinaryWriter w(noRoute);
        m->SaveState(w);
    }
    EXPECT_EQ(noRoute.Data().back(), 0);

    // Damaged records: ring index, trail index, route counts, a cut stream.
    auto loadPatched = [&](size_t offsetFromAppend, int32_t value, size_t cut = 0) {
        std::vector<uint8_t> bytes = sink.Data();
        Platform::MemorySink prefix;
        {
            Platform::BinaryWriter w(prefix);
            m->CMovedObject::SaveState(w);
        }
        const size_t at = prefix.Data().size() + offsetFromAppend;
        std::memcpy(&bytes[at], &value, 4);
        if (cut)
            bytes.resize(bytes.size() - cut);
        auto t = Make(kKindPerson, 0, 0, 0, 0);
        Platform::MemorySource src(bytes);
        Platform::BinaryReader r(src);
        const bool ok = t->LoadState(r);
        if (!ok) // a failed record leaves no half-read route behind
            EXPECT_EQ(t->m_pRoute, nullptr);
        return ok;
    };
    EXPECT_FALSE(loadPatched(4, 25));   // write index
    EXPECT_FALSE(loadPatched(8, -1));   // read index
    EXPECT_FALSE(loadPatched(326, 40)); // trail index
    EXPECT_TRUE(loadPatched(326, kTrailEmpty));
    const size_t route = 12 + 300 + 1 + 4 + 8 + 1 + 4 + 800 + 1 + 8 + 1 + 1 + 1;
    EXPECT_FALSE(loadPatched(route + 4, -3));       // overlay capacity
    EXPECT_FALSE(loadPatched(route + 17, 1 << 30)); // candidate capacity
    EXPECT_FALSE(loadPatched(route + 21, 3));       // candidate count above capacity
    EXPECT_FALSE(loadPatched(0, 0, 5));             // cut inside the route lists

    // Points are turned into whole units again when the game is saved: each must be a
    // number near the map, not one near the int32 limit.
    const int32_t nan = std::bit_cast<int32_t>(std::nanf(""));
    const int32_t far = std::bit_cast<int32_t>(3e9f);
    EXPECT_FALSE(loadPatched(0, nan));                // step speed
    EXPECT_FALSE(loadPatched(16, nan));               // a waypoint
    EXPECT_FALSE(loadPatched(334, INT32_MAX - 64));   // a trail point
    EXPECT_FALSE(loadPatched(338, INT32_MIN));        // a trail point
    EXPECT_TRUE(loadPatched(334, 1 << 20));           // the edge of the range
    EXPECT_FALSE(loadPatched(330 + 800 + 1, far));    // the saved position
    EXPECT_FALSE(loadPatched(route + 25, INT32_MAX)); // the route's start node
}

} // namespace

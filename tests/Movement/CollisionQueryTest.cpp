#include "Action/Actions/MoveQueue.h"
#include "Mission/BaseMission.h"
#include "Movement/Direction.h"
#include "Movement/MoverFixture.h"
#include "Movement/StepProbe.h"
#include "Shell/Shell.h"
#include "World/StuffHolder.h"

#include <gtest/gtest.h>

using kv2test::MoverType;
using kv2test::MoverWorld;
using kv2test::StaticObstacles;
using kv2test::TestMover;

namespace {

class CollisionQuery : public ::testing::Test {
protected:
    MoverType personType{"Walker", 3, 3, 2.0f, 15};
    MoverType carType{"Car", 20, 8, 4.0f, 12};
    MoverWorld w;
};

// Units as obstacles: flags x obstacle -> answer and kind.
TEST_F(CollisionQuery, UnitsByFlags) {
    struct Case {
        const char* name;
        int moverKind;
        int moverMode;
        int obstacleKind;
        int obstacleMode; // role or car mode
        bool obstacleMoving;
        bool obstacleLying;
        uint32_t flags;
        uint8_t kind;
    };
    const Case cases[] = {
        {"standing person", kKindPerson, 5, kKindPerson, 0, false, false, 0x12, kHitPerson},
        {"moving person passes with bit 1", kKindPerson, 5, kKindPerson, 0, true, false, 0x12, kHitNone},
        {"moving person blocks without bit 1", kKindPerson, 5, kKindPerson, 0, true, false, 0x10, kHitPerson},
        {"standing car", kKindPerson, 5, kKindCar, 2, false, false, 0x12, kHitCar},
        {"moving car passes with bit 1", kKindCar, 2, kKindCar, 2, true, false, 0x52, kHitNone},
        {"car drives through a civilian", kKindCar, 2, kKindPerson, 0, false, false, 0x52, kHitNone},
        {"but not through a player unit", kKindCar, 2, kKindPerson, 5, false, false, 0x52, kHitPerson},
        {"nor through one lying", kKindCar, 2, kKindPerson, 0, false, true, 0x52, kHitPerson},
        {"without bit 6 a civilian blocks", kKindCar, 2, kKindPerson, 0, false, false, 0x12, kHitPerson},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoverWorld world;
        TestMover* o = world.Add(c.obstacleKind, c.obstacleKind == kKindCar ? &carType : &personType, 100, 100, 4);
        o->mode = c.obstacleMode;
        o->lying = c.obstacleLying;
        if (c.obstacleMoving)
            o->m_cMoveFlags |= kMoveMoving;
        TestMover* m = world.Add(c.moverKind, c.moverKind == kKindCar ? &carType : &personType, 300, 300, 4);
        m->mode = c.moverMode;
        int16_t edge = -1;
        uint8_t kind = 99;
        CBaseObject** h = m->QueryCollision(c.flags, 102, 100, 4, &edge, &kind, nullptr);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(h != nullptr, c.kind != kHitNone);
        if (h)
            EXPECT_EQ(*h, o);
    }
}

TEST_F(CollisionQuery, ShockedPersonBlocksInMissionEleven) {
    kv2test::ServicesScope services;
    TestMover* o = w.Add(kKindPerson, &personType, 100, 100, 4);
    o->SetName("Shocked");
    TestMover* car = w.Add(kKindCar, &carType, 300, 300, 4);
    car->mode = 2;
    int16_t edge;
    uint8_t kind;
    EXPECT_EQ(car->QueryCollision(0x52, 102, 100, 4, &edge, &kind, nullptr), nullptr);
    CBaseMission mission;
    mission.m_iMissionNumber = 11;
    g_pCurrentMission = &mission;
    EXPECT_NE(car->QueryCollision(0x52, 102, 100, 4, &edge, &kind, nullptr), nullptr);
    EXPECT_EQ(kind, kHitPerson);
    g_pCurrentMission = nullptr;
}

TEST_F(CollisionQuery, EdgeOfTheObstacleAndTheStreetSpeed) {
    TestMover* o = w.Add(kKindCar, &carType, 100, 100, 4);
    TestMover* m = w.Add(kKindPerson, &personType, 300, 300, 4);
    int16_t edge = -1;
    uint8_t kind = 0;
    // Approaching from the left: the nearest visible edge of the car is its left one.
    ASSERT_TRUE(m->QueryCollision(0x12, 80, 100, 4, &edge, &kind, nullptr));
    const SPoint16 a = o->m_Footprint.m_pVertices[edge];
    const SPoint16 b = o->m_Footprint.m_pVertices[(edge + 1) % o->m_Footprint.m_iCount];
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.x, 80);
    // Nothing there: the street's value for the mover's class, 100 without a street.
    EXPECT_EQ(m->QueryCollision(0x12, 200, 200, 4, &edge, &kind, nullptr), nullptr);
    EXPECT_EQ(m->m_iSpeedFactor, 100);
    CStuffHolder stuff;
    CTerrain street;
    street.m_aiPassage[0] = 70;
    stuff.m_pStreet = &street;
    g_pStuffHolder = &stuff;
    m->QueryCollision(0x12, 200, 200, 4, &edge, &kind, nullptr);
    EXPECT_EQ(m->m_iSpeedFactor, 70);
    personType.m_iPassClass = 9; // outside the classes: -1
    m->QueryCollision(0x12, 200, 200, 4, &edge, &kind, nullptr);
    EXPECT_EQ(m->m_iSpeedFactor, -1);
    personType.m_iPassClass = 0;
    stuff.m_pStreet = nullptr;
    g_pStuffHolder = nullptr;
}

class MoveProbe : public ::testing::Test {
protected:
    MoverType personType{"Walker", 3, 3, 2.0f, 15};
    MoverType carType{"Car", 20, 8, 4.0f, 12};
    MoverType wallType{"Wall", 200, 10, 0.0f, 10};
    MoverWorld w;
};

// A probe toward the point its go action follows has arrived once it is nearer than the
// action's range, even with a wall before the point; another point, or no range, goes on
// to the wall.
TEST_F(MoveProbe, ArrivesWithinTheGoActionsRangeOfThePointItFollows) {
    struct Case {
        const char* name;
        double followX;
        int32_t range;
        bool arrives;
    };
    const Case cases[] = {
        {"range 150 round the target", 300, 150, true},
        {"range too short to end before the wall", 300, 80, false},
        {"no range", 300, 0, false},
        {"the action follows another point", 310, 150, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoverWorld world;
        TestMover* p = world.Add(kKindPerson, &personType, 100, 200, 4);
        p->m_fStepSpeed = 2.0f;
        world.Add(kKindCar, &wallType, 200, 200, 0);
        SMoveTarget target;
        target.followX = c.followX;
        target.followY = 200;
        target.range = c.range;
        ASSERT_TRUE(QueueGoAction(p, 4, 300, 200, -1, 0, 0, 0.0, 0.0, target));
        SProbeResult r;
        EXPECT_EQ(p->ProbeMove(100, 200, 4, 300, 200, &r, false), c.arrives);
        if (c.arrives) {
            // Nearer than the range, and still short of the wall's near side at 190.
            EXPECT_LT(DistanceXY(p->PoseEntry().fX, p->PoseEntry().fY, 300, 200), 150.0f);
            EXPECT_LT(p->PoseEntry().fX, 190.0f - 3.0f);
        } else {
            ASSERT_NE(r.pHandle, nullptr);
            EXPECT_EQ(r.cKind, kHitCar);
        }
        p->ClearActions();
    }
}

TEST_F(MoveProbe, FreeLineWallAndCircle) {
    TestMover* p = w.Add(kKindPerson, &personType, 100, 200, 4);
    p->m_fStepSpeed = 2.0f;
    SProbeResult r;
    EXPECT_TRUE(p->ProbeMove(100, 200, 4, 300, 260, &r, false));
    EXPECT_EQ(p->m_pProbeBuffer, nullptr);
    EXPECT_EQ(p->m_iWaypointRead, 16); // steps counted up to 16
    // A probe to its own start answers at once.
    EXPECT_TRUE(p->ProbeMove(100, 200, 4, 100, 200, &r, false));

    TestMover* wall = w.Add(kKindCar, &wallType, 200, 200, 0);
    EXPECT_FALSE(p->ProbeMove(100, 200, 4, 300, 200, &r, false));
    ASSERT_NE(r.pHandle, nullptr);
    EXPECT_EQ(*r.pHandle, wall);
    EXPECT_EQ(r.cKind, kHitCar);
    EXPECT_EQ(r.iCode, 0);
    EXPECT_LT(r.fX, 190.0f - 3.0f);
    EXPECT_GT(r.fX, 180.0f);
    EXPECT_EQ(r.fY, 200.0f);
    // The ring ends at the last free pose.
    EXPECT_EQ(p->PoseEntry().fX, r.fX);
    EXPECT_FALSE(p->ProbeMoveForward(100, 200, 4, 300, 200, &r, false));
    EXPECT_EQ(p->m_pProbeBuffer, nullptr);

    // A fast car to a point beside it circles: the same pose comes back after 16 steps.
    wall->SetPosition(-1000, -1000, false, 0);
    TestMover* car = w.Add(kKindCar, &carType, 500, 500, 0);
    car->m_fStepSpeed = 12.0f;
    EXPECT_FALSE(car->ProbeMove(500, 500, 0, 530, 500, &r, false));
    EXPECT_EQ(r.iCode, kProbeCircling);
    EXPECT_TRUE(r.cKind & 0x40);
}

// A mover of the classes that keep inside an area (4 and 5) meets its outline as a
// wall from inside, and an object inside the area as it meets one anywhere: the swept
// boxes of the straight run test the area and the object alike.
TEST_F(MoveProbe, AMoverThatKeepsToAnAreaStopsAtItsOutline) {
    MoverType boatType{"Boat", 3, 3, 2.0f, 15, 4};
    StaticObstacles obstacles(w.scope.world);
    obstacles.Scenery(300, 300, 100, 50, 50);
    TestMover* boat = w.Add(kKindPerson, &boatType, 250, 300, 4);
    boat->m_fStepSpeed = 2.0f;
    SProbeResult r;
    // Inside the area every way is free.
    EXPECT_TRUE(boat->ProbeMove(250, 300, 4, 380, 300, &r, false));
    // Toward a point beyond the east side the run ends at the outline (x = 400).
    EXPECT_FALSE(boat->ProbeMove(250, 300, 4, 450, 300, &r, false));
    EXPECT_EQ(r.cKind & 0x3f, kHitArea);
    EXPECT_LT(r.fX, 400.0f - 3.0f);
    EXPECT_GT(r.fX, 385.0f);
    EXPECT_EQ(r.fY, 300.0f);
    // An object in the area on the way stops the run before it.
    CObject* crate = obstacles.Object(340, 300, 5, 5, 0);
    EXPECT_FALSE(boat->ProbeMove(250, 300, 4, 380, 300, &r, false));
    ASSERT_NE(r.pHandle, nullptr);
    EXPECT_EQ(*r.pHandle, crate);
    EXPECT_EQ(r.cKind & 0x3f, kHitObject);
    EXPECT_LT(r.fX, 335.0f - 3.0f);
    EXPECT_GT(r.fX, 320.0f);
}

TEST_F(MoveProbe, TurningIntoAWallStartsACircumvention) {
    // A car that must turn right while a wall stands just to its right.
    TestMover* car = w.Add(kKindCar, &carType, 100, 300, 0);
    car->m_fStepSpeed = 4.0f;
    w.Add(kKindCar, &wallType, 135, 300, 0);
    SProbeResult r;
    // Blocked while turning: a circumvention record starts at the last free pose.
    EXPECT_FALSE(car->ProbeMove(100, 300, 0, 400, 260, &r, false));
    EXPECT_EQ(r.iCode, kProbeUnderWay);
    EXPECT_EQ(r.cKind & 0xc0, 0xc0);
    ASSERT_NE(car->m_pProbeBuffer, nullptr);
    const float sx = r.fX, sy = r.fY;
    // The next probe goes on with the record: the turn is free at that point now.
    EXPECT_FALSE(car->ProbeMove(100, 300, 0, 400, 260, &r, false));
    EXPECT_EQ(r.iCode, kProbeStraight);
    EXPECT_EQ(r.fX, sx);
    EXPECT_EQ(r.fY, sy);
    EXPECT_EQ(r.cSecondDir, TurnOneStep(r.cDir, 4));
    EXPECT_EQ(car->m_pProbeBuffer, nullptr);
    car->DeleteProbeRecord();
}

} // namespace

namespace {

TEST_F(MoveProbe, ACircumventionWithoutAWayWalksThroughItsPhasesAndGivesUp) {
    // A car shut in between four walls, facing up, that wants to face right.
    TestMover* car = w.Add(kKindCar, &carType, 300, 300, 0);
    car->m_fStepSpeed = 4.0f;
    w.Add(kKindCar, &wallType, 300 - 25, 300, 0);
    w.Add(kKindCar, &wallType, 300 + 25, 300, 0);
    w.Add(kKindCar, &wallType, 300, 190, 4);
    w.Add(kKindCar, &wallType, 300, 410, 4);
    auto* rec = new CStepProbe;
    rec->fStartX = rec->fX = 300;
    rec->fStartY = rec->fY = 300;
    rec->cDir = rec->cBaseDir = 0;
    rec->cWantDir = 4;
    rec->fTargetX = 500;
    rec->fTargetY = 300;
    rec->iPhase = 1;
    car->m_pProbeBuffer = rec;
    EXPECT_FALSE(car->StepProbe(false));
    EXPECT_EQ(rec->iState, kStepUnderWay);
    EXPECT_EQ(rec->iPhase, 2);
    std::vector<int> phases;
    for (int i = 0; i < 5000 && car->m_pProbeBuffer && rec->iState != kStepGaveUp; ++i) {
        EXPECT_FALSE(car->StepProbe(false));
        if (phases.empty() || phases.back() != rec->iPhase)
            phases.push_back(rec->iPhase);
    }
    EXPECT_EQ(rec->iState, kStepGaveUp);
    // Ahead, back, the slides, ahead and back without limit, then the sweeps.
    const std::vector<int> all = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    EXPECT_EQ(phases, all);
    // In search mode the record is dropped instead.
    rec->iState = 0;
    rec->iPhase = 13;
    rec->iCounter = 1;
    rec->cSweepDir = 15;
    rec->cFlags |= kProbeSearchMode;
    for (int i = 0; i < 1000 && car->m_pProbeBuffer; ++i)
        car->StepProbe(false);
    EXPECT_EQ(car->m_pProbeBuffer, nullptr);
}

} // namespace

namespace {

TEST_F(CollisionQuery, TerrainsOfObjectsHousesAndScenery) {
    struct Case {
        const char* name;
        int kind;       // of the obstacle
        int32_t value;  // its terrain's value for every class
        uint8_t answer; // kind answered
        int32_t speed;  // speed factor afterwards (-2: not checked)
    };
    const Case cases[] = {
        {"object that blocks", kKindObject, 0, kHitObject, 100},
        {"object that slows", kKindObject, 50, kHitNone, 50},
        {"object that does not hinder", kKindObject, 100, kHitNone, 100},
        {"house that blocks", kKindHouse, 0, kHitHouse, 100},
        {"house whose value is not 0", kKindHouse, 50, kHitNone, 100},
        {"scenery that blocks", kKindVObject, 0, kHitScenery, -2},
        {"scenery that slows", kKindVObject, 40, kHitNone, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoverWorld world;
        StaticObstacles obstacles(world.scope.world);
        CBaseObject* o = c.kind == kKindObject  ? static_cast<CBaseObject*>(obstacles.Object(200, 200, 20, 10, c.value))
                         : c.kind == kKindHouse ? static_cast<CBaseObject*>(obstacles.House(200, 200, 20, 10, c.value))
                                                : obstacles.Scenery(200, 200, 20, 10, c.value);
        TestMover* m = world.Add(kKindPerson, &personType, 500, 500, 4);
        int16_t edge = -1;
        uint8_t kind = 99;
        CBaseObject** h = m->QueryCollision(0x12, 205, 200, 4, &edge, &kind, nullptr);
        EXPECT_EQ(kind, c.answer);
        EXPECT_EQ(h ? *h : nullptr, c.answer ? o : nullptr);
        if (c.speed != -2)
            EXPECT_EQ(m->m_iSpeedFactor, c.speed);
        // Apart from it the street (none here) gives full speed.
        m->QueryCollision(0x12, 400, 400, 4, &edge, &kind, nullptr);
        EXPECT_EQ(m->m_iSpeedFactor, 100);
    }
}

TEST_F(CollisionQuery, TheSmallestTerrainValueWins) {
    StaticObstacles obstacles(w.scope.world);
    obstacles.Object(200, 200, 20, 10, 60);
    obstacles.Object(210, 200, 20, 10, 30);
    obstacles.Scenery(205, 200, 30, 20, 45);
    TestMover* m = w.Add(kKindPerson, &personType, 500, 500, 4);
    int16_t edge;
    uint8_t kind;
    EXPECT_EQ(m->QueryCollision(0x12, 205, 200, 4, &edge, &kind, nullptr), nullptr);
    EXPECT_EQ(m->m_iSpeedFactor, 30);
    // A blocking object answers the smallest value met before it.
    obstacles.Object(205, 203, 4, 4, 0);
    EXPECT_NE(m->QueryCollision(0x12, 205, 200, 4, &edge, &kind, nullptr), nullptr);
    EXPECT_EQ(kind, kHitObject);
    EXPECT_LE(m->m_iSpeedFactor, 100);
}

TEST_F(CollisionQuery, APersonInsideAHouseKeepsToItsArea) {
    StaticObstacles obstacles(w.scope.world);
    CHouse* house = obstacles.House(300, 300, 60, 40, 0, 40, 20);
    // Another house nearby never blocks a person inside the first one.
    obstacles.House(380, 300, 15, 40, 0);
    class Inside : public TestMover {
    public:
        using TestMover::TestMover;
        const SHouseLink* GetHouseLink() const override { return &link; }
        SHouseLink link;
    };
    auto* p = new Inside(kKindPerson, &personType);
    p->m_fPosX = 300;
    p->m_fPosY = 300;
    p->m_iLayer = 2;
    p->link.house = house->m_ppHandle;
    p->link.houseId = house->m_iId;
    p->UpdateFootprint();
    p->UpdateGridBox();
    w.scope.world.InsertIntoTable(kKindPerson, p);
    w.scope.world.RegisterObject(p->m_ppHandle);
    int16_t edge;
    uint8_t kind = 99;
    EXPECT_EQ(p->QueryCollision(0x12, 310, 305, 4, &edge, &kind, nullptr), nullptr);
    EXPECT_EQ(kind, kHitNone);
    // Leaving the area (the door box of 40 x 20 around the house's origin).
    EXPECT_EQ(p->QueryCollision(0x12, 339, 305, 4, &edge, &kind, nullptr), house->m_ppHandle);
    EXPECT_EQ(kind, kHitArea);
}

} // namespace

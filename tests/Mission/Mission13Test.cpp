// Mission 13 played on its own level: the start on the game screen, the rooms and their doors,
// the inside shown while a unit stands within the border, the ways through the rooms and the
// parliament's doors, the tank before and after the wall, the win, the losses, the score and
// the savegame block.
#include "Mission/Mission13.h"
#include "Action/Action.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionServices.h"
#include "Skill/MissionRunSkills.h"
#include "Skill/MoveSkills.h"
#include "Skill/PoliceSkills.h"
#include "Skill/Skill.h"
#include "Skill/SkillRegistry.h"
#include "Units/Car/Car.h"
#include "Units/House/House.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/BaseType.h"
#include "World/Environment.h"
#include "World/WaitPoint.h"
#include "support/MissionPlay.h"
#include "writers/SampleMission13.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// Plays mission 13 on a generated level, partly by reading the actions a skill queues and partly
// by running ticks until units have carried them out. SetUp puts a function in place of the global
// order point so that a Go order leads to the fixture's own point, and TearDown puts the old one
// back. Start must succeed before the room and president helpers are used, because they read the
// current mission. Room numbers in code count from 0 while the texts count from 1, so index 10 is
// room 11.
class Mission13Play : public kv2test::MissionPlayTest {
protected:
    void SetUp() override {
        SetUpMission(kv2w::WriteMission13Types, "mission13", kv2w::Mission13Level(), true, 13);
        // Kept before it is replaced, as TearDown needs it. The new function holds a pointer to
        // this fixture and must not stay in the global after the test.
        oldOrder = g_SkillServices.orderPoint;
        g_SkillServices.orderPoint = [this] { return order; };
    }
    void TearDown() override {
        // Put back before the base class takes the rest down, while the fixture the replacement
        // refers to is still whole.
        g_SkillServices.orderPoint = oldOrder;
        MissionPlayTest::TearDown();
    }

    CMission13* Start() { return harness.Start(new CMission13) ? M() : nullptr; }
    CMission13* M() const { return GetCurrentMissionAs<CMission13>(13); }
    // The cast gives null for an empty handle or for something that is not a house, which the
    // start test checks for all 24 rooms.
    CHouse* Room(int i) const { return dynamic_cast<CHouse*>(M()->m_aRooms[static_cast<size_t>(i)].hHouse.Object()); }
    CPerson* President() const { return AsPerson(M()->m_hPresident.Object()); }
    // Rooms lie six to a row: the remainder gives the column and the quotient in RoomCentreY the
    // row. Index 10 is column 4 of row 1. The added 60 and 40 lead from a room's origin to its
    // centre.
    static float RoomCentreX(int i) { return kv2w::kMission13RoomX0 + (i % 6) * kv2w::kMission13RoomDX + 60.0f; }
    static float RoomCentreY(int i) { return kv2w::kMission13RoomY0 + (i / 6) * kv2w::kMission13RoomDY + 40.0f; }
    // A unit standing in a room as a walk through its door leaves it.
    CPerson* UnitInRoom(int room) {
        CPerson* p = MakePerson("Policeman", RoomCentreX(room), RoomCentreY(room));
        if (p) {
            // The house is set first and the position after it, so the unit ends up at the room's
            // centre wherever entering the house may have put it.
            p->SetInHouse(Room(room)->m_ppHandle);
            p->SetPosition(RoomCentreX(room), RoomCentreY(room), false, 0);
        }
        return p;
    }

    SSkillPoint order;
    std::function<SSkillPoint()> oldOrder;
};

TEST_F(Mission13Play, StartsOnTheGameScreenWithItsRoomsDoorsAndInsideHidden) {
    CMission13* m = Start();
    ASSERT_TRUE(m);
    EXPECT_TRUE(harness.boxes.boxes.empty());
    EXPECT_STREQ(m->GetTitle(), "Putschversuch der Fallschirmj\xe4ger-Eliteeinheit!");
    EXPECT_EQ(m->m_iBudget, 0);
    EXPECT_EQ(m->m_iCDTrack, 2);
    // The page change is looked for among the recorded calls. With a budget of 0 there is nothing
    // to buy, so the mission goes straight to the game screen.
    EXPECT_NE(std::find(harness.calls.begin(), harness.calls.end(), std::string("setPage 3")), harness.calls.end())
        << "no mission control";
    EXPECT_EQ(m->m_iRoomCount, 24);
    for (int i = 0; i < 24; ++i) {
        ASSERT_TRUE(Room(i)) << i;
        EXPECT_EQ(Room(i)->m_iLayer, 3);
        EXPECT_FALSE(Room(i)->m_bVisible) << "the inside starts hidden";
    }
    // The links show the plan of the rooms: index 9 has a door on both sides, index 10 leads back
    // to 9 alone, and index 5 closes the first row.
    EXPECT_EQ(m->m_aRooms[9].iLinkCount, 2) << "room 10 opens to 9 and 11";
    // Asserted and not just expected, since the next line reads the first link.
    ASSERT_EQ(m->m_aRooms[10].iLinkCount, 1) << "room 11 opens only to room 10";
    EXPECT_EQ(m->m_aRooms[10].aLinks[0].iRoom, 9);
    EXPECT_EQ(m->m_aRooms[5].iLinkCount, 1) << "the end of a row";
    EXPECT_TRUE(m->m_hParliament.Object()->m_bVisible);
    EXPECT_EQ(m->m_iGangsterCount, 2);
    EXPECT_EQ(m->m_iInteriorObjectCount, 2) << "the \"ding\" and the carpet";
    EXPECT_EQ(President()->m_iLayer, 3);
    EXPECT_EQ(m->m_iTankStartX, kv2w::kMission13TankX);
    EXPECT_TRUE(m->m_bTankGuarding);
}

// Without a budget nothing can be sent: the level brings the task force, marksmen and
// policemen who can lead the president out, beyond the guarding tank's reach of 600.
TEST_F(Mission13Play, TheTaskForceStandsReadyOutOfTheTanksReach) {
    CMission13* m = Start();
    ASSERT_TRUE(m);
    // Two seconds of play, in which a tank that could reach the task force would already have
    // started on it.
    Run(40);
    const CSkill* lead = GetSkillOf<CSkill_CatchCivilian>();
    int shooters = 0, leaders = 0;
    CObjectTable<CBaseObject>& persons = harness.World().Persons();
    for (int32_t i = 0; i < persons.GetHighWater(); ++i) {
        // The cast also gives null for an empty slot, which the test below skips together with
        // persons of other roles.
        auto* p = dynamic_cast<CPerson*>(persons.At(i));
        if (!p || p->m_iRole != kRolePlayer)
            continue;
        SCOPED_TRACE(p->m_pType->m_pName);
        EXPECT_FALSE(p->IsInjured());
        EXPECT_EQ(p->m_iLayer, 0);
        // The straight distance to the tank's start point must be over 600, the reach it has while
        // guarding.
        EXPECT_GT(std::hypot(p->m_fPosX - kv2w::kMission13TankX, p->m_fPosY - kv2w::kMission13TankY), 600.0f);
        EXPECT_FALSE(m->IsInsideParliament(p->m_ppHandle));
        bool leads = false;
        // Compared by pointer: the skill a unit lists must be the same object that the registry
        // lookup gave.
        for (int32_t k = 0; k < p->m_iSkillCount; ++k)
            leads = leads || p->GetSkill(k) == lead;
        // A comparison counts as 0 or 1 when added, so both sums count units.
        shooters += p->m_pType->m_pName == "Shooter";
        leaders += leads;
    }
    EXPECT_EQ(shooters, 2);
    EXPECT_EQ(leaders, 2) << "policemen lead the president away";
    EXPECT_TRUE(m->m_bTankGuarding);
    EXPECT_FALSE(Ended(false));
}

// The same unit goes in and out again, so the test covers showing the inside as well as hiding it
// and bringing the outer building back.
TEST_F(Mission13Play, TheInsideIsShownWhileAUnitStandsWithinTheBorder) {
    CMission13* m = Start();
    ASSERT_TRUE(m);
    CPerson* unit = MakePerson("Policeman", 400, 1500);
    ASSERT_TRUE(unit);
    Run(2);
    EXPECT_FALSE(m->m_bInteriorShown);
    // Layer 3 is the one the rooms and the president are on. The unit gets the layer and a
    // position within the border before the next tick looks at it.
    unit->m_iLayer = 3;
    unit->SetPosition(1600, 1200, false, 0);
    Run(1);
    EXPECT_TRUE(m->m_bInteriorShown);
    EXPECT_FALSE(m->m_hParliament.Object()->m_bVisible);
    EXPECT_TRUE(m->m_hSockelA.Object()->m_bVisible && m->m_hSockelB.Object()->m_bVisible);
    // The first and last room stand for the whole list, which would show a loop that stops short.
    EXPECT_TRUE(Room(0)->m_bVisible && Room(23)->m_bVisible);
    for (const SObjectHandle& h : m->m_pGangsters)
        EXPECT_TRUE(h.Object()->m_bVisible);
    for (const SObjectHandle& h : m->m_pInteriorObjects)
        EXPECT_TRUE(h.Object()->m_bVisible);
    // Layer and position both go back, as the unit is to be outside in every respect.
    unit->m_iLayer = 0;
    unit->SetPosition(400, 1500, false, 0);
    Run(1);
    EXPECT_FALSE(m->m_bInteriorShown);
    EXPECT_TRUE(m->m_hParliament.Object()->m_bVisible);
    EXPECT_FALSE(Room(0)->m_bVisible);
    EXPECT_FALSE(President()->m_bVisible);
}

// The walks the room skills and the Go order queue: the last action names the door taken.
TEST_F(Mission13Play, RoutesThroughTheRoomsAndTheParliamentsDoors) {
    // No tick is run in this test. It reads the queued actions right after Apply, so the routes
    // are checked without waiting for the walks.
    CMission13* m = Start();
    ASSERT_TRUE(m);
    const CSkill* enter = GetSkillOf<CSkill_M13_EnterHouse>();
    ASSERT_TRUE(enter);

    // Into room 11 from room 3: out of room 3, into room 10, then through the door 10 to 11.
    CPerson* a = UnitInRoom(2);
    ASSERT_TRUE(a);
    ASSERT_TRUE(a->HasSkill(enter));
    ASSERT_TRUE(enter->CanApply(Room(10)->m_ppHandle, a->m_ppHandle));
    ASSERT_TRUE(enter->Apply(Room(10)->m_ppHandle, a->m_ppHandle));
    // The last action must be a door between rooms and not an entrance from outside, because room
    // 11 can be reached through room 10 alone.
    EXPECT_EQ(a->GetLastActionNumber(), kActM13EnterBuilding);
    EXPECT_FALSE(enter->CanApply(Room(2)->m_ppHandle, a->m_ppHandle)) << "already inside room 3";

    // Between neighbours: straight through the door.
    CPerson* b = UnitInRoom(0);
    ASSERT_TRUE(enter->Apply(Room(1)->m_ppHandle, b->m_ppHandle));
    EXPECT_EQ(b->GetLastActionNumber(), kActM13EnterBuilding);

    // Out of room 11 toward room 6: through room 10 and out of its entrance, then into room 6.
    CPerson* c = UnitInRoom(10);
    ASSERT_TRUE(enter->Apply(Room(5)->m_ppHandle, c->m_ppHandle));
    bool leaves = false;
    // The whole queue is searched, since the place of this action depends on how many steps come
    // before it.
    for (int i = 0; i < c->GetActionCount(); ++i)
        leaves = leaves || c->GetAction(i)->m_iNumber == kActLeaveHouse;
    EXPECT_TRUE(leaves) << "out of room 10's entrance";
    // Two actions come before the door itself, so the third in the queue is the first passage.
    EXPECT_EQ(c->GetAction(2)->m_iNumber, kActM13EnterBuilding) << "first the door from 11 into 10";

    // A Go order across the border: in through "pdoor_a", out through "pdoor_b".
    const CSkill* go = GetSkillOf<CSkill_Go>();
    ASSERT_TRUE(go);
    CPerson* d = MakePerson("Policeman", 1600, 1700);
    // The replaced order point hands this target to the Go skill. The unit stands at y 1700
    // outside and the target at y 1000 lies inside, so the way has to cross the border.
    order = {1600, 1000};
    ASSERT_TRUE(go->Apply(nullptr, d->m_ppHandle));
    bool in = false;
    for (int i = 0; i < d->GetActionCount(); ++i)
        in = in || d->GetAction(i)->m_iNumber == kActM13EnterParliament;
    EXPECT_TRUE(in);
    CPerson* e = MakePerson("Policeman", 1600, 1000);
    // MakePerson gets just a position here, so the layer of the inside is set by hand before the
    // order leads back out to y 1700.
    e->m_iLayer = 3;
    order = {1600, 1700};
    ASSERT_TRUE(go->Apply(nullptr, e->m_ppHandle));
    bool out = false;
    for (int i = 0; i < e->GetActionCount(); ++i)
        out = out || e->GetAction(i)->m_iNumber == kActM13LeaveParliament;
    EXPECT_TRUE(out);
}

// Calls the placing itself without a walk, which leaves the mission's choice of room and door as
// the thing tested.
TEST_F(Mission13Play, ThroughADoorThePersonStandsInTheNextRoom) {
    CMission13* m = Start();
    ASSERT_TRUE(m);
    CPerson* p = UnitInRoom(9);
    ASSERT_TRUE(p);
    // From room 10 into room 11. The person must then belong to the new house and be on layer 2,
    // the layer for being inside one.
    m->PlacePersonInRoom(p->m_ppHandle, 9, 10);
    EXPECT_EQ(p->GetHouse(), Room(10));
    EXPECT_EQ(p->m_iLayer, 2);
    // Rooms 11 and 12 have no door between them, so the call must leave the person where it is and
    // not put it in a room it could not have entered.
    m->PlacePersonInRoom(p->m_ppHandle, 10, 11);
    EXPECT_EQ(p->GetHouse(), Room(10)) << "room 12 has no door back to room 11";
}

TEST_F(Mission13Play, AUnitWalksThroughTheDoorIntoTheNextRoomAndBack) {
    CMission13* m = Start();
    ASSERT_TRUE(m);
    const CSkill* enter = GetSkillOf<CSkill_M13_EnterHouse>();
    ASSERT_TRUE(enter);
    CPerson* p = UnitInRoom(0);
    ASSERT_TRUE(p);
    // The door of a room that leads into the other: where a person stands coming through it.
    auto doorOf = [&](int room, int to) {
        // Looks through the links of the room that is entered, because the arrival point is stored
        // with the door on that side.
        const CMission13::SRoom& r = m->m_aRooms[static_cast<size_t>(room)];
        for (int k = 0; k < r.iLinkCount; ++k)
            if (r.aLinks[static_cast<size_t>(k)].iRoom == to)
                return r.aLinks[static_cast<size_t>(k)];
        return CMission13::SRoomLink{};
    };
    // The way back starts where the first walk ended, so the second pass also shows that a person
    // placed by a door can walk on from there.
    for (int from : {0, 1}) {
        const int to = 1 - from;
        SCOPED_TRACE(from == 0 ? "room 1 to room 2" : "room 2 back to room 1");
        ASSERT_TRUE(enter->CanApply(Room(to)->m_ppHandle, p->m_ppHandle));
        ASSERT_TRUE(enter->Apply(Room(to)->m_ppHandle, p->m_ppHandle));
        // Both parts are needed: the house can change while the person still has steps left, and a
        // position read then would not be the final one.
        EXPECT_LT(Run(800, [&] { return p->GetHouse() == Room(to) && p->GetActionCount() == 0; }), 800)
            << "at " << p->m_fPosX << "," << p->m_fPosY;
        const CMission13::SRoomLink arrival = doorOf(to, from);
        ASSERT_EQ(arrival.iRoom, from) << "a door back";
        // Put at that door, or, where the wall is in the way, on a free spot within 200 of it.
        const float dx = p->m_fPosX - static_cast<float>(arrival.iX), dy = p->m_fPosY - static_cast<float>(arrival.iY);
        EXPECT_LE(dx * dx + dy * dy, 200.0f * 200.0f) << "at " << p->m_fPosX << "," << p->m_fPosY;
        // 60 to either side of the centre is the half width of a room, so the free spot may not
        // lie in a neighbouring one.
        EXPECT_LE(std::abs(p->m_fPosX - RoomCentreX(to)), 60.0f) << "within the room's width";
        EXPECT_EQ(p->m_iLayer, 2) << "inside a house";
        EXPECT_FALSE(enter->CanApply(Room(to)->m_ppHandle, p->m_ppHandle)) << "already in there";
    }
    EXPECT_TRUE(m->m_bInteriorShown) << "a unit inside the border shows the inside";
}

TEST_F(Mission13Play, TheTankGuardsUntilTheWallFallsAndThenDrivesOff) {
    CMission13* m = Start();
    ASSERT_TRUE(m);
    CCar* tank = dynamic_cast<CCar*>(m->m_hTank.Object());
    ASSERT_TRUE(tank);
    // Strayed more than 20 units: back to the start point first.
    tank->SetPosition(kv2w::kMission13TankX + 30, kv2w::kMission13TankY, false, 0);
    Run(1);
    EXPECT_EQ(tank->GetActionNumber(), kActGo);
    // The drive just given would otherwise still be in the queue and hide what the tank decides
    // next.
    tank->ClearActions();
    tank->SetPosition(kv2w::kMission13TankX, kv2w::kMission13TankY, false, 0);
    // 500 is chosen to lie between the two reaches: within the 600 of the guarding tank and beyond
    // the 400 it has after the wall has fallen. The same unit therefore shows both.
    CPerson* unit = MakePerson("Policeman", kv2w::kMission13TankX + 500, kv2w::kMission13TankY);
    ASSERT_TRUE(unit);
    Run(1);
    EXPECT_EQ(tank->GetLastActionNumber(), kActShoot) << "guarding: after a unit within 600";

    // The truck explodes beside the wall.
    tank->ClearActions();
    CBaseObject* truck = m->m_hTruck.Object();
    ASSERT_TRUE(truck);
    // The mission is not told about the wall; it has to notice the explosion of the truck by
    // itself within 50 ticks.
    truck->AddAction(4, kActExplode);
    EXPECT_LT(Run(50, [&] { return !m->m_bTankGuarding; }), 50);
    EXPECT_STREQ(AsThing(m->m_hWall.Object())->m_pType->m_pName.c_str(), "Mauer_destroyed");
    EXPECT_EQ(tank->GetActionNumber(), kActGo) << "to \"tank_target\"";
    // Without the drive to the target the tank is free to choose again, so a missing shot is due
    // to the distance and not to a busy tank.
    tank->ClearActions();
    Run(1);
    EXPECT_NE(tank->GetLastActionNumber(), kActShoot) << "500 away is beyond 400 now";
    // Now 300 away, within 400. Two queued actions leave no room for a drive, in contrast to a
    // tank that goes after its target.
    unit->SetPosition(kv2w::kMission13TankX + 300, kv2w::kMission13TankY, false, 0);
    Run(1);
    EXPECT_EQ(tank->GetActionCount(), 2) << "turn and shoot, without driving";
    EXPECT_EQ(tank->GetLastActionNumber(), kActShoot);
}

TEST_F(Mission13Play, ThePresidentLedAwayWinsAndASaveWithAUnitInARoomChangesNothing) {
    CMission13* m = Start();
    ASSERT_TRUE(m);
    CPerson* unit = UnitInRoom(3);
    ASSERT_TRUE(unit);
    Run(3);
    EXPECT_TRUE(m->m_bInteriorShown);
    // Taken with a unit inside a room and the inside shown, so the comparison covers both states.
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(13));
    // Everything below must read the loaded mission, so the old pointer is replaced at once.
    m = M();
    ASSERT_TRUE(m);
    EXPECT_EQ(harness.Image(), before) << "a save and load changes nothing";
    EXPECT_EQ(m->m_iRoomCount, 24) << "the rooms found again";
    EXPECT_EQ(m->m_aRooms[10].iLinkCount, 1);
    // These must be valid again after the load, or the next tick and the next order through the
    // doors would have nothing to work with.
    EXPECT_TRUE(m->m_pDoorOutside && m->m_pDoorInside && m->m_pTankTarget && m->m_hBorder);
    EXPECT_EQ(m->FindRoom(Room(3)->m_ppHandle), 3);
    // The loaded mission runs on for two ticks and must not count as won before the president has
    // been led away.
    Run(2);
    EXPECT_FALSE(Ended(true));

    CPerson* police = MakePerson("Policeman", President()->m_fPosX + 30, President()->m_fPosY);
    ASSERT_TRUE(police);
    // The president is on layer 3 from the start, so the policeman standing 30 beside him is put
    // on the same layer.
    police->m_iLayer = President()->m_iLayer;
    const CSkill* lead = GetSkillOf<CSkill_CatchCivilian>();
    ASSERT_TRUE(lead->Apply(m->m_hPresident.slot, police->m_ppHandle));
    // Less than 400 means the win came while the policeman led him; 400 would mean that the time
    // ran out.
    EXPECT_LT(Run(400, [&] { return Ended(true); }), 400);
    EXPECT_FALSE(Ended(false));
}

TEST_F(Mission13Play, EachLossHasItsTextAndTheLimitsHold) {
    struct Case {
        const char* what;
        bool lost;
        const char* text;
    };
    // The pairs mark the limits: 20 burning objects or 8 burning houses are still allowed, 21 or 9
    // lose. Below the limit the failure text stays at its default.
    for (const Case& c : {Case{"injured", true, "Der Pr\xe4sident wurde verletzt"},
                          Case{"objects-21", true, "Der Brand ist ausser Kontrolle geraten"},
                          Case{"houses-9", true, "Der Brand ist ausser Kontrolle geraten"},
                          Case{"objects-20", false, "Unbekannt"}, Case{"houses-8", false, "Unbekannt"}}) {
        SCOPED_TRACE(c.what);
        harness.calls.clear();
        CMission13* m = Start();
        ASSERT_TRUE(m);
        // Made a string so that == compares the characters; between two char pointers it would
        // compare addresses.
        const std::string what = c.what;
        if (what == "injured")
            President()->m_bInjured = 1;
        else if (what == "objects-21" || what == "objects-20")
            m->BurningObjects = what == "objects-21" ? 21 : 20;
        else
            m->BurningHouses = what == "houses-9" ? 9 : 8;
        // Asked without running a tick, so the counters just written are the ones judged.
        EXPECT_EQ(m->IsFailed(), c.lost);
        EXPECT_STREQ(m->GetFailureText(), c.text);
        EndCurrentMission();
    }
}

TEST_F(Mission13Play, TheScoreCountsTimeUnitsAndVehicles) {
    struct Case {
        int32_t minutes, dead, cars, score;
    };
    CMission13* m = Start();
    ASSERT_TRUE(m);
    // From 20 to 35 minutes the score drops from 50 to 20, two points a minute. At that rate 50
    // minutes would come to minus 10, and the expected 0 shows that it does not go below zero.
    for (const Case& c : {Case{20, 0, 0, 50}, Case{35, 0, 0, 20}, Case{10, 2, 1, 35}, Case{50, 0, 0, 0}}) {
        // Minutes to ticks at 20 a second: 35 minutes are 42000.
        m->m_iTicks = c.minutes * 60 * 20;
        m->DeadTaskforce = c.dead;
        m->DestroyedApplicationVehicles = c.cars;
        EXPECT_EQ(m->GetScore(), c.score) << c.minutes << " minutes";
    }
}

} // namespace

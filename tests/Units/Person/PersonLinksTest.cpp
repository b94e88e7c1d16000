/*
 * Checks what a person can do and what he is tied to: skills by type and role, lead pairs, houses
 * and cars. The tests set up the links by hand, call one method and then read the skill names or
 * the queue of actions it left. No test here runs Update, so queued actions are examined and not
 * carried out. A link is a handle together with an id, and a lead pair needs one on each side.
 * Houses and cars are passed by their slot in the world's table, so they must be entered there
 * first.
 */
#include "Action/Actions/HouseActions.h"
#include "Units/Person/PersonFixture.h"
#include "support/HookMission.h"

#include "Action/MoveAction.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "World/Material.h"

namespace kv2test {
namespace {

class PersonLinks : public PersonTest {
protected:
    // Keeps the order of the set, so comparing the result with a list checks the order of the
    // skills as well as their presence.
    static std::vector<std::string> Names(const std::vector<SPersonSkill>& set) {
        std::vector<std::string> names;
        for (const SPersonSkill& s : set)
            names.push_back(s.name);
        return names;
    }
    static bool Has(const std::vector<std::string>& names, const char* name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    // A house with its entrance 40 below its draw origin facing up, and two doors.
    CHouse* House(float x, float y) {
        // The house holds a bare pointer to this type, so the fixture owns it for the whole test.
        // A second call would destroy the type of the first house, hence one house per test.
        m_pHouseType = std::make_unique<CHouseType>("Haus");
        m_pHouseType->m_sEntranceX = 0;
        m_pHouseType->m_sEntranceY = 40;
        m_pHouseType->m_iEntranceDir = 0;
        m_pHouseType->m_DoorData.resize(2);
        m_pHouseType->m_DoorData[0].m_Point = {0, 20};
        m_pHouseType->m_DoorData[0].m_iDir = 0;
        m_pHouseType->m_DoorData[1].m_Point = {30, 0};
        m_pHouseType->m_DoorData[1].m_iDir = 4;
        auto* house = new CHouse();
        house->m_pType = m_pHouseType.get();
        house->m_fDrawX = x;
        house->m_fDrawY = y;
        // The slot in the table is the handle that SetInHouse and EnterHouse take, so the house
        // cannot be used by persons before this step.
        const int32_t slot = m_pWorld->InsertIntoTable(kKindHouse, house);
        house->m_ppHandle = m_pWorld->GetSlot(kKindHouse, slot);
        return house;
    }
    // Gives -1, -1 when the action is not a move, which no expected target here matches, so a
    // wrong queue shows up as a failed comparison and not as a crash.
    static SPointF GoTarget(const CBaseObject* o, int i) {
        const auto* move = dynamic_cast<const CMoveAction*>(o->GetAction(i));
        return move ? SPointF{static_cast<float>(move->m_dX), static_cast<float>(move->m_dY)} : SPointF{-1, -1};
    }
    std::unique_ptr<CHouseType> m_pHouseType;
};

TEST_F(PersonLinks, SkillsByType) {
    const std::vector<std::string> standard = {"CSkill_Go",         "CSkill_EnterCar",         "CSkill_GoInHouse",
                                               "CSkill_EnterHouse", "CSkill_EnterLockedHouse", "CSkill_Decontaminate"};
    // The extra skills go behind the six standard ones, in the order given, because the comparison
    // below is sensitive to order.
    auto with = [&](std::initializer_list<const char*> extra) {
        std::vector<std::string> v = standard;
        v.insert(v.end(), extra.begin(), extra.end());
        return v;
    };
    struct Case {
        const char* type;
        int32_t role;
        std::vector<std::string> skills;
    } cases[] = {
        {"RescueDog", kRolePlayer, {}},
        {"FirefighterHose",
         kRolePlayer,
         {"CSkill_GoWithHose", "CSkill_DropEquipment", "CSkill_Extinguish", "CSkill_CoolDown"}},
        {"FirefightersWithSafetyNet", kRolePlayer, {"CSkill_Go", "CSkill_EnterCar", "CSkill_Evacuate"}},
        {"Doctor", kRolePlayer, with({"CSkill_HealInjured"})},
        {"Sniper", kRolePlayer, with({"CSkill_SniperShoot", "CSkill_SniperTarget", "CSkill_SniperRelease"})},
        {"Firefighter3Axe", kRolePlayer, with({"CSkill_DropEquipment", "CSkill_BreakHouseWithAxe"})},
        {"Civil - Man1", kRolePlayer, standard},
        {"Doctor", kRoleCivilian, {}},
        {"Policeman", kRoleHostile, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " role " + std::to_string(c.role));
        EXPECT_EQ(Names(Make(c.type, c.role, 500, 500)->GetSkillSet()), c.skills);
    }
    // For these long sets only the size is checked, so a skill exchanged for another would not be
    // noticed here.
    EXPECT_EQ(Names(Make("Firefighter", kRolePlayer, 500, 500)->GetSkillSet()).size(), 17u);
    EXPECT_EQ(Names(Make("Policeman", kRolePlayer, 500, 500)->GetSkillSet()).size(), 16u);
}

TEST_F(PersonLinks, SetupSkillsTakesTheSkillsThatExistWithTheirSounds) {
    // The two addresses serve only to be told apart and must never be followed. The lookup knows
    // just these two names and returns null for the rest.
    CSkill* go = reinterpret_cast<CSkill*>(0x1000);
    CSkill* car = reinterpret_cast<CSkill*>(0x2000);
    g_WorldServices.findSkill = [&](const char* name) -> CSkill* {
        const std::string_view n = name;
        return n == "CSkill_Go" ? go : n == "CSkill_EnterCar" ? car : nullptr;
    };
    int missionSkills = 0;
    auto mission = std::make_unique<kv2test::HookMission>();
    mission->addMissionSkills = [&](CBaseObject**) { ++missionSkills; };
    CPerson* p = Make("Doctor", kRolePlayer, 500, 500);
    // Making the person already sets up his skills. Of the Doctor's seven names five are not found
    // and take up no slot, so the two found ones stand at 0 and 1, each with its own sounds.
    ASSERT_EQ(p->m_iSkillCount, 2);
    EXPECT_EQ(p->GetSkill(0), go);
    EXPECT_EQ(p->m_aiSoundCount[0], 6);
    EXPECT_EQ(p->m_aiSounds[0][0], 10);
    EXPECT_EQ(p->m_aiSounds[0][5], 15);
    EXPECT_EQ(p->GetSkill(1), car);
    EXPECT_EQ(p->m_aiSoundCount[1], 2);
    EXPECT_EQ(missionSkills, 0) << "only while a mission is current";
    // The mission is handed to the fixture first, as the global takes its pointer from there;
    // after the move the local one is null. Only with the global set does SetupSkills ask the
    // mission for its skills.
    m_pMission = std::move(mission);
    g_pCurrentMission = m_pMission.get();
    p->SetupSkills();
    EXPECT_EQ(missionSkills, 1);
}

// The leader's type decides, and both persons of the pair get the same answer: led by a policeman
// even a civilian has CSkill_EnterCar, and led by a firefighter he has the two ladder skills.
TEST_F(PersonLinks, LeadPairsGetTheLinkedSet) {
    struct Case {
        const char* leader;
        bool enterCar;
        bool ladder;
    } cases[] = {{"Policeman", true, false},
                 {"Shooter", true, false},
                 {"Firefighter", false, true},
                 {"Firefighter2", false, true},
                 {"Doctor", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leader);
        CPerson* leader = Make(c.leader, kRolePlayer, 500, 500);
        CPerson* led = Make("Civil - Man1", kRoleCivilian, 520, 500);
        // Both directions are set, since each person looks for the pair through his own link: the
        // leader through m_hLed, the led one through m_hLeader.
        SetHandle(led->m_ppHandle, leader->m_hLed, leader->m_iLedId);
        SetHandle(leader->m_ppHandle, led->m_hLeader, led->m_iLeaderId);
        for (CPerson* p : {leader, led}) {
            const std::vector<std::string> names = Names(p->GetSkillSet());
            EXPECT_EQ(Has(names, "CSkill_EnterCar"), c.enterCar);
            EXPECT_EQ(Has(names, "CSkill_F106GoUp"), c.ladder);
            EXPECT_EQ(Has(names, "CSkill_F106GoDown"), c.ladder);
            EXPECT_TRUE(Has(names, "CSkill_Unlink"));
            EXPECT_TRUE(Has(names, "CSkill_Decontaminate"));
        }
    }
    CPerson* hose = Make("FirefighterHose", kRolePlayer, 900, 500);
    CPerson* led = Make("Civil - Man1", kRoleCivilian, 920, 500);
    SetHandle(led->m_ppHandle, hose->m_hLed, hose->m_iLedId);
    SetHandle(hose->m_ppHandle, led->m_hLeader, led->m_iLeaderId);
    // A leader with a hose is the exception to the rule in the loop above: his linked set lacks
    // CSkill_Decontaminate.
    EXPECT_FALSE(Has(Names(hose->GetSkillSet()), "CSkill_Decontaminate"));
}

TEST_F(PersonLinks, ReleaseLeadEndsThePairFromEitherSide) {
    CPerson* police = Make("Policeman", kRolePlayer, 500, 500);
    CPerson* walker = Make("Civil - Man1", kRoleWalker, 520, 500);
    // The walker gets a path and a state other than 2, so that the change to 2 after the release
    // can be seen.
    walker->m_iPath = 0;
    walker->m_iPathState = 0;
    walker->m_bSelected = 1;
    walker->m_dwLastCry = 77;
    SetHandle(walker->m_ppHandle, police->m_hLed, police->m_iLedId);
    SetHandle(police->m_ppHandle, walker->m_hLeader, walker->m_iLeaderId);
    int rebuilt = 0;
    g_EnvironmentHooks.rebuildSelection = [](uint8_t) {};
    // Called on the led person, yet it clears the links of both. Only the walker gets a waiting
    // action; the policeman's queue stays empty.
    walker->ReleaseLead(true);
    (void)rebuilt;
    EXPECT_EQ(police->GetLed(), nullptr);
    EXPECT_EQ(walker->GetLeader(), nullptr);
    EXPECT_EQ(walker->m_bSelected, 0);
    EXPECT_EQ(walker->m_dwLastCry, 0u);
    EXPECT_EQ(Queue(walker), std::vector<int32_t>{kActWait});
    EXPECT_EQ(walker->m_iPathState, 2) << "a walker takes up its path again";
    EXPECT_EQ(police->GetActionCount(), 0);
    // Nothing happens without a link.
    walker->ReleaseLead(true);
    // Still the one action from the first release: the second call finds no leader and queues
    // nothing.
    EXPECT_EQ(walker->GetActionCount(), 1);
}

TEST_F(PersonLinks, RevertToBaseType) {
    struct Case {
        const char* from;
        const char* to;
    } cases[] = {{"FirefighterAxe", "Firefighter"},
                 {"Firefighter2Hose", "Firefighter2"},
                 {"Civil - Man1WG", "Civil - Man1"},
                 {"RescueDogTrainerWithDog", "RescueDogTrainer"},
                 {"Doctor", "Doctor"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        // The plain type has to exist before the person can change to it. Doctor has no ending to
        // lose, so he keeps his type.
        Type(c.to);
        CPerson* p = Make(c.from, kRolePlayer, 500, 500);
        p->RevertToBaseType();
        EXPECT_EQ(p->GetPersonType()->m_pName, c.to);
        // The animation must change along with the type, or the person would go on showing a
        // picture that belongs to the old one.
        EXPECT_EQ(p->m_pActAnim, p->GetPersonType()->m_pStand);
    }
}

// With setting 2 the person walks to the entrance, turns and enters by action 41. With setting 1
// he stops after the turn unless force is given. Door 1 adds a second walk, a turn and action 45
// behind the entering.
TEST_F(PersonLinks, EnterHouseQueuesByEntrySetting) {
    CHouse* house = House(1000, 1000);
    struct Case {
        int32_t setting;
        bool force;
        int32_t door;
        std::vector<int32_t> queue;
    } cases[] = {{2, false, 0, {kActGo, kActTurn, 41}},
                 {1, false, 0, {kActGo, kActTurn}},
                 {1, true, 0, {kActGo, kActTurn, 41}},
                 {2, false, 1, {kActGo, kActTurn, 41, kActGo, kActTurn, 45}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.setting) + (c.force ? " forced" : "") + " door " + std::to_string(c.door));
        house->m_iEntry = c.setting;
        CPerson* p = Make("Firefighter", kRolePlayer, 1200, 1200);
        p->EnterHouse(house->m_ppHandle, c.door, c.force);
        EXPECT_EQ(Queue(p), c.queue);
        // The walk point: the entrance stepped back by half the width plus 4, from direction 8.
        const SPointF walk = GoTarget(p, 0);
        EXPECT_NEAR(walk.x, 1000.0f, 0.01f);
        // The entrance lies 40 below the draw origin of 1000, which gives 1040. Half a width of 4
        // plus 4 makes the 8 by which the walk point is moved.
        EXPECT_NEAR(walk.y, 1040.0f + 8.0f * g_DirectionTable[8].fDirY, 0.01f);
        // The unforced case with setting 1 has only two actions, so there is no entering action to
        // look at.
        if (c.queue.size() > 2) {
            auto* enter = dynamic_cast<CAction_EnterHouse*>(p->GetAction(2));
            ASSERT_NE(enter, nullptr);
            EXPECT_EQ(enter->m_iX, 1000);
        }
    }
}

TEST_F(PersonLinks, APersonInAHouseIsInItsListHeatedByItDrawnInItAndLeftBehindByBlood) {
    CHouse* house = House(1000, 1000);
    m_pHouseType->m_apPictures[kInStandard] = std::make_unique<CBankSprite>(1);
    CMaterial material;
    // Much smaller than the distance at which the two persons were made, so the heat they receive
    // below cannot come from the ordinary radius.
    material.m_iHeatRadius = 10;
    m_pHouseType->m_pMaterial = &material;
    CPerson* unit = Make("Firefighter", kRolePlayer, 1200, 1200);
    CPerson* civil = Make("Civil - Man1", kRoleCivilian, 1300, 1300);
    // The order matters for the checks that follow: the civilian goes in first, then the unit, and
    // because new entries are put in front the unit ends up at index 0.
    civil->SetInHouse(house->m_ppHandle);
    EXPECT_EQ(house->m_bInterior, 0) << "a civilian alone does not open the house";
    unit->SetInHouse(house->m_ppHandle);
    EXPECT_EQ(unit->m_iLayer, 2);
    ASSERT_EQ(house->m_Links.size(), 2u);
    EXPECT_EQ(house->m_Links[0].ppHandle, unit->m_ppHandle) << "put in front";
    EXPECT_EQ(house->m_Links[0].iKind, kKindPerson);
    EXPECT_EQ(house->m_bInterior, 1) << "a player unit inside shows the interior";
    unit->SetHouseDoor(3);
    EXPECT_EQ(house->m_Links[0].iDoor, 3);
    EXPECT_EQ(unit->m_iDoor, 3);

    // A burning house hands 18/30 of its heat to every person inside, however far.
    house->m_iHeat = 3000;
    house->AffectNeighbours();
    // 3000 * 18 / 30 = 1800. The heat is not shared out: each person inside gets the whole amount.
    EXPECT_EQ(unit->m_aEscape[3].weight, 1800);
    EXPECT_EQ(civil->m_aEscape[3].weight, 1800);
    // The opened house draws them from its list.
    EXPECT_EQ(m_pWorld->SortOverlayList(house->m_Links), 2);

    // Blood of a person inside lies in the house at the person's door.
    CPersonType* type = civil->GetPersonType();
    CObjectType* blood = ObjectType("Blut01", "Blood");
    // Every slot is filled with the same type, so the result does not depend on which one
    // CreateBloodPuddle takes.
    for (CObjectType*& b : type->m_pBloodType)
        b = blood;
    // The puddle takes its door from the person, so the door is set first; the new entry is then
    // expected with door 1.
    civil->SetHouseDoor(1);
    civil->CreateBloodPuddle();
    ASSERT_EQ(house->m_Links.size(), 3u);
    EXPECT_EQ(house->m_Links[0].iKind, kKindObject);
    EXPECT_EQ(house->m_Links[0].iDoor, 1);
    for (CObjectType*& b : type->m_pBloodType)
        b = nullptr;

    unit->SetInHouse(nullptr);
    EXPECT_EQ(unit->m_iLayer, 0);
    // Three entries less the unit leave the civilian and the puddle, neither of which holds the
    // interior open.
    EXPECT_EQ(house->m_Links.size(), 2u);
    EXPECT_EQ(house->m_bInterior, 0) << "the last player unit left: outside graphics again";
    house->m_bKeepInterior = 1;
    // The flag does not open the house by itself in this test, so the interior is switched on by
    // hand. What is checked is that a person leaving does not switch it off again.
    house->SetInterior(true);
    civil->SetInHouse(nullptr);
    EXPECT_EQ(house->m_bInterior, 1) << "the house's own flag keeps it open";
    EXPECT_EQ(house->m_Links.size(), 1u) << "the puddle stays";
}

TEST_F(PersonLinks, LeaveHouseWithABlockedExitStillWalksToTheLastPointTried) {
    CHouse* house = House(1000, 1000);
    // The shape is large enough that even the point 400 away from the entrance lies inside it, so
    // no exit point that is tried can be free.
    std::unique_ptr<CFloorPolygon> wall = MakeBox(900, 900);
    SetShape(*m_pCarType, *wall);
    CBaseObject** car = m_pWorld->CreateCar(m_pCarType.get(), 1, 1000, 1040, 0);
    ASSERT_NE(car, nullptr);
    CPerson* p = Make("Firefighter", kRolePlayer, 1000, 1000);
    p->SetInHouse(house->m_ppHandle);
    EXPECT_EQ(p->m_iLayer, 2);
    p->m_iLayer = 0; // meets the car outside
    p->LeaveHouse();
    ASSERT_EQ(Queue(p), (std::vector<int32_t>{kActGo, kActTurn, 42}));
    // The points are tried outwards from the entrance at 1040 along direction 0, the way the house
    // faces, and 400 is the last distance. The walk and the leaving action must agree on it; the
    // action holds it cut to an integer.
    const float last = 1040.0f + 400.0f * g_DirectionTable[0].fDirY;
    auto* leave = dynamic_cast<CAction_LeaveHouse*>(p->GetAction(2));
    ASSERT_NE(leave, nullptr);
    EXPECT_EQ(leave->m_aiValues[1], TruncToInt(last));
    EXPECT_NEAR(GoTarget(p, 0).y, last, 0.01f);

    // Through a second door first.
    CPerson* q = Make("Firefighter", kRolePlayer, 1000, 1000);
    q->SetInHouse(house->m_ppHandle);
    // From a second door the way out is longer: walk, turn and action 45 come before the usual
    // walk, turn and 42. The door number stays 1 because these actions are only queued.
    q->m_iDoor = 1;
    q->LeaveHouse();
    EXPECT_EQ(Queue(q), (std::vector<int32_t>{kActGo, kActTurn, 45, kActGo, kActTurn, 42}));
    EXPECT_EQ(q->m_iDoor, 1);
    q->SetInHouse(nullptr);
    EXPECT_EQ(q->GetHouse(), nullptr);
    EXPECT_EQ(q->m_iLayer, 0);
}

TEST_F(PersonLinks, BoardCarApproachesByTheExitSets) {
    CCarType type("F101x");
    SetShape(type, *m_pCarShape);
    type.m_iCrew = 2;
    type.m_ExitSets[0].bPresent = true;
    type.m_ExitSets[0].iMode = 0;
    CBaseObject** car = m_pWorld->CreateCar(&type, 2, 2000, 2000, 4);
    CPerson* one = Make("Firefighter", kRolePlayer, 1900, 2000);
    one->BoardCar(car);
    // A set with mode 0 gives a walk, a turn and action 5. Once a set with mode 3 is present as
    // well, the next person gets kActGoNearest and no turn. With no set present nothing is queued.
    EXPECT_EQ(Queue(one), (std::vector<int32_t>{kActGo, kActTurn, 5}));
    type.m_ExitSets[1].bPresent = true;
    type.m_ExitSets[1].iMode = 3;
    CPerson* two = Make("Firefighter", kRolePlayer, 1900, 2000);
    two->BoardCar(car);
    EXPECT_EQ(Queue(two), (std::vector<int32_t>{kActGoNearest, 5}));
    type.m_ExitSets[0].bPresent = type.m_ExitSets[1].bPresent = false;
    CPerson* none = Make("Firefighter", kRolePlayer, 1900, 2000);
    none->BoardCar(car);
    EXPECT_EQ(none->GetActionCount(), 0);
    // The car was made from a type that is local to this test, so it has to go before that type
    // does.
    m_pWorld->DeleteCar(car, false);
}

TEST_F(PersonLinks, FreeSpotsAndLyingPlaces) {
    CPerson* p = Make("Civil - Man1", kRoleCivilian, 1000, 1000);
    float x = 1000, y = 1000;
    ASSERT_TRUE(p->FindFreeSpot(15, &x, &y, 100));
    EXPECT_NEAR(x, 1004.0f, 0.01f) << "the first ring at half the width, angle 0";
    EXPECT_NEAR(y, 1000.0f, 0.01f);
    // The coordinates are both the start of the search and its result, so they are put back to
    // 1000 after the first call moved x to 1004.
    x = y = 1000;
    EXPECT_FALSE(p->FindFreeSpot(0, &x, &y, 100));

    // A type without width finds nothing and ends.
    CPersonType* thin = Type("Thin");
    // The first ring lies at half the width, so a width of 0 gives a ring without radius, and the
    // search must give up where it could otherwise go on without getting anywhere.
    thin->m_iMaxWidth = 0;
    CPerson* t = Make("Thin", kRoleCivilian, 2000, 1000);
    EXPECT_FALSE(t->FindFreeSpot(15, &x, &y, 100));

    // The direction starts at 5 so that the 0 found afterwards is known to come from the call.
    int32_t lx = 1000, ly = 1000, dir = 5;
    ASSERT_TRUE(p->FindLayPlace(&lx, &ly, &dir, 23, 15));
    EXPECT_EQ(lx, 1000);
    EXPECT_EQ(dir, 0);
    EXPECT_EQ(p->m_pActAnim, p->GetPersonType()->m_pStand) << "the animation is restored";
    CPersonType* noLay = Type("NoLay");
    // Without a lying animation there is nothing to fit into the place, and the call returns false
    // even on open ground.
    noLay->m_pLay = nullptr;
    EXPECT_FALSE(Make("NoLay", kRoleCivilian, 3000, 1000)->FindLayPlace(&lx, &ly, &dir, 23, 15));
}

} // namespace
} // namespace kv2test

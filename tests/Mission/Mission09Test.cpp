// Mission 9 played on its own level: the bollards and ropes before the landing, the
// landing after ten minutes with its thunder, removals and injuries, mission control with
// the second briefing, the gondola and the crew's walk, the small zeppelin's ropes and its
// flight, the win, the losses, the score and the savegame block.
#include "Mission/Mission09.h"
#include "Action/Action.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionServices.h"
#include "Platform/Stream.h"
#include "Screens/MissionControl/BriefingPanel.h"
#include "Skill/EquipmentSkills.h"
#include "Skill/FireSkills.h"
#include "Skill/MissionRunSkills.h"
#include "Skill/SkillRegistry.h"
#include "Skill/VehicleSkills.h"
#include "Sound/SoundManager.h"
#include "Units/Car/Car.h"
#include "Units/Fire.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/Environment.h"
#include "World/VObject.h"
#include "World/WaitPoint.h"
#include "support/MissionPlay.h"
#include "support/SavedFieldLoad.h"
#include "writers/SampleBase.h"
#include "writers/SampleMission09.h"

#include <cstdint>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// SetUp opens these paths in the voice counter, and the tests then compare how often each was
// played. A new hint tested here needs its path in that list as well.
constexpr const char* kReinforcements = "audio/voice/hints/Verstaerkung1.wav";
constexpr const char* kLandingArea = "audio/voice/hints/M09_Landeflaeche1.wav";
constexpr const char* kMoreBollards = "audio/voice/messages/Landepoller1.wav";
constexpr const char* kReady = "audio/voice/messages/LandungBereit1.wav";

// A plain global rather than a fixture member, because flashView is a bare function pointer and
// the lambda put there can therefore capture nothing, not even this. SetUp resets it so that
// counts do not carry over between tests.
int g_iFlashes = 0;

// Plays the mission on its sample level through the shared harness. The helpers bring it to a
// wanted stage (Land, then OpenGondola, then LoosenRopes) by real ticks and skill orders, so a
// test can begin where its subject begins. The pattern EXPECT_LT(Run(n, condition), n) means the
// condition came true before the limit of n ticks ran out; a result equal to n means it did not.
class Mission09Play : public kv2test::MissionPlayTest {
protected:
    void SetUp() override {
        SetUpMission(kv2w::WriteMission09Types, "mission09", kv2w::Mission09Level(), true, 9);
        // A fatal assertion or a skip inside a called function returns only from that function, so
        // the outcome has to be asked for here before going on without a level.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(voices.Open({kReinforcements, kLandingArea, kMoreBollards, kReady}));
        // The hook table is global and outlives the test. The old pointer is kept so that TearDown
        // can put it back, otherwise later tests would go on counting flashes here.
        m_pOldFlash = g_EnvironmentHooks.flashView;
        g_iFlashes = 0;
        g_EnvironmentHooks.flashView = [] { ++g_iFlashes; };
    }
    void TearDown() override {
        g_EnvironmentHooks.flashView = m_pOldFlash;
        MissionPlayTest::TearDown();
    }

    CMission09* Start() { return harness.Start(new CMission09) ? M() : nullptr; }
    // Looks the mission up afresh on each call. A save and load calls for a new lookup, so
    // conditions handed to Run use M() instead of a pointer held from before.
    CMission09* M() const { return GetCurrentMissionAs<CMission09>(9); }
    // The landing on the next tick.
    void Land() {
        // With the timer at 1 the next tick brings the landing without playing the 12000 ticks
        // before it. m_iTicks is not moved forward by this, so a test that depends on the elapsed
        // time sets it by hand.
        M()->m_iLandingTimer = 1;
        Run(1);
        ASSERT_EQ(M()->m_iPhase, 1);
    }
    // An injured civilian who waits for the ambulance keeps the mission from being won.
    CPerson* HoldTheWin() {
        // This works only after the landing: before it an injured civilian loses the mission at
        // once, as the first case of EachLossHasItsText shows. TakeAwayInjured lifts the hold
        // again.
        CPerson* p = MakePerson("Civil - Man1", 400, 2400, kRoleCivilian);
        if (!p)
            return nullptr;
        p->m_iScreenId = kGameScreenId;
        p->Injure(false, false, false);
        return p;
    }
    // Compares the whole recorded string, argument included, so "hold 1" does not count "hold 0".
    // Clear harness.calls first when only the calls from a certain step on matter.
    int Calls(const std::string& what) const {
        return static_cast<int>(std::count(harness.calls.begin(), harness.calls.end(), what));
    }
    CObject* Thing(const SObjectHandle& h) const { return AsThing(h.Object()); }
    // Walks the table up to its high-water mark and passes over empty slots and objects of other
    // names. The name is compared as it is now: a bollard loses the name "poller" once it is set
    // down, so tests fetch their list first and keep using the pointers.
    std::vector<CObject*> Named(const char* name) {
        std::vector<CObject*> list;
        CObjectTable<CBaseObject>& objects = harness.World().Objects();
        for (int32_t i = 0; i < objects.GetHighWater(); ++i)
            if (CObject* o = AsThing(objects.At(i)); o && o->m_pName == name)
                list.push_back(o);
        return list;
    }
    // A unit applies a skill to the target as the player orders it.
    void Order(const CSkill* skill, CBaseObject* target, CBaseObject* unit) {
        ASSERT_TRUE(skill && target && unit);
        ASSERT_TRUE(skill->CanApply(target->m_ppHandle, unit->m_ppHandle)) << skill->GetName();
        ASSERT_TRUE(skill->Apply(target->m_ppHandle, unit->m_ppHandle));
    }
    // Needs a landed zeppelin, since before that the gondola is not in the level. The firefighter
    // starts 60 pixels right of and below the wait point, so he still has to walk there and work.
    // With the left half intact, m_iSmallState is 1 afterwards and the crew is out.
    void OpenGondola() {
        CMission09* m = M();
        CPerson* shears =
            MakePerson("FirefighterShears", kv2w::kMission09GondolaPointX + 60, kv2w::kMission09GondolaPointY + 60);
        ASSERT_TRUE(shears);
        const CSkill* open = GetSkillOf<CSkill_M09_OpenGondel>();
        ASSERT_TRUE(shears->HasSkill(open)) << "the shears firefighter's mission skill";
        Order(open, m->m_hGondola.Object(), shears);
        EXPECT_LT(Run(1500, [&] { return M()->m_bGondolaOpened != 0; }), 1500);
    }
    // One firefighter does both ropes in turn. Between them the skill must refuse the first
    // mooring but still accept the second, which shows that the two flags are kept apart.
    void LoosenRopes() {
        CMission09* m = M();
        CPerson* ff = MakePerson("Firefighter", kv2w::kMission09SmallAX, kv2w::kMission09MooringY + 80);
        ASSERT_TRUE(ff);
        const CSkill* loosen = GetSkillOf<CSkill_M09_LoosenRope>();
        ASSERT_TRUE(ff->HasSkill(loosen));
        Order(loosen, m->m_hSmallA.Object(), ff);
        EXPECT_LT(Run(800, [&] { return M()->m_bRopeALoosened != 0; }), 800);
        EXPECT_FALSE(loosen->CanApply(m->m_hSmallA.slot, ff->m_ppHandle)) << "loosened already";
        Order(loosen, m->m_hSmallB.Object(), ff);
        EXPECT_LT(Run(800, [&] { return M()->m_bRopeBLoosened != 0; }), 800);
        EXPECT_EQ(m->m_hSmallRopeA.Object()->m_iLayer, 3);
        EXPECT_FALSE(m->m_hSmallRopeB.Object()->m_bVisible);
    }

    kv2test::VoiceCounter voices;
    void (*m_pOldFlash)() = nullptr;
};

// The game runs 20 ticks to the second, so 12000 ticks are ten minutes. Each event is checked one
// tick early and again on its own tick, which pins the exact moment.
TEST_F(Mission09Play, TheFieldWaitsTenMinutesWithThunderFiveSecondsBeforeTheLanding) {
    CMission09* m = Start();
    ASSERT_TRUE(m);
    EXPECT_TRUE(harness.boxes.boxes.empty());
    EXPECT_STREQ(m->GetTitle(), "Landung der Hindenburg 2!");
    EXPECT_STREQ(m->GetVideoName(), "novideo");
    EXPECT_EQ(m->m_iCDTrack, 5);
    EXPECT_EQ(m->m_iMoney, 5000);
    EXPECT_EQ(m->m_iLandingTimer, 12000);
    EXPECT_EQ(m->m_iCountdown, 18000);
    EXPECT_TRUE(m->m_bCountdownOn);
    EXPECT_EQ(m->m_iRopeCount, 4);
    EXPECT_EQ(m->m_iHoleCount, 4);
    EXPECT_EQ(m->m_iCrewCount, 3);
    EXPECT_EQ(m->m_iHeinzCount, 1);
    for (const SObjectHandle* h : {&m->m_hZepLeft, &m->m_hZepRight, &m->m_hGondola}) {
        ASSERT_TRUE(h->Object());
        EXPECT_EQ(h->Object()->m_iLayer, 3) << "not in the level yet";
        EXPECT_FALSE(h->Object()->m_bVisible);
    }
    for (int32_t i = 0; i < m->m_iCrewCount; ++i) {
        ASSERT_TRUE(m->m_Crew[i].Object());
        EXPECT_EQ(m->m_Crew[i].Object()->m_iLayer, 3) << "in the closed gondola";
    }
    EXPECT_EQ(m->m_hHangar.Object()->m_pType->m_pName, "Hangar02");

    // A bystander on the field from the start: the hint at 500 seconds.
    ASSERT_TRUE(
        MakePerson("Civil - Man1", kv2w::kMission09ZoneLeft + 100, kv2w::kMission09ZoneTop + 30, kRoleCivilian));
    // The steps add up to the events: 8399 + 1 = 8400 (420 s, reinforcements), + 1599 + 1 = 10000
    // (500 s, landing area), + 1899 + 1 = 11900 (595 s, thunder), + 99 + 1 = 12000 (landing).
    // Changing one Run shifts the checks that follow it.
    EXPECT_EQ(Run(8399), 8399);
    EXPECT_EQ(voices.Played(kReinforcements), 0);
    Run(1);
    EXPECT_EQ(voices.Played(kReinforcements), 1) << "at 420 seconds with no more than 6 vehicles";
    Run(1599);
    EXPECT_EQ(voices.Played(kLandingArea), 0);
    Run(1);
    EXPECT_EQ(voices.Played(kLandingArea), 1);
    Run(11899 - 10000);
    EXPECT_FALSE(m->m_bThunderDone);
    EXPECT_EQ(g_iFlashes, 0);
    Run(1);
    EXPECT_TRUE(m->m_bThunderDone);
    EXPECT_EQ(g_iFlashes, 1) << "the white flash with the thunder";
    Run(99);
    EXPECT_EQ(m->m_iPhase, 0);
    Run(1);
    EXPECT_EQ(m->m_iTicks, 12000);
    EXPECT_EQ(m->m_iPhase, 1) << "after exactly 12000 ticks";
    EXPECT_EQ(g_iFlashes, 1);
    EXPECT_FALSE(Ended(false));
}

TEST_F(Mission09Play, TheReinforcementHintWaitsWhileMoreThanSixVehiclesAreOnTheField) {
    CMission09* m = Start();
    ASSERT_TRUE(m);
    std::vector<CCar*> cars;
    // Seven cars are one more than the hint allows. The clock is set to 8399, so the three ticks
    // below pass 8400 without the hint. Deleting one car leaves six, and the hint then comes on
    // the next tick: it stays pending instead of being lost when its moment passes.
    for (int i = 0; i < 7; ++i)
        cars.push_back(MakeCar("F101", 300 + 120 * i, 2450, 4));
    m->m_iTicks = 8400 - 1;
    Run(3);
    EXPECT_FALSE(m->m_bReinforcementHintDone);
    harness.World().DeleteCar(cars.back()->m_ppHandle, false);
    Run(1);
    EXPECT_TRUE(m->m_bReinforcementHintDone);
}

// The object's name carries the bollard's state: "poller" can be loaded and set down, "deadpoller"
// stands in a hole and can take a rope, "polleralarm" has its rope and refuses another. The test
// follows one bollard through these steps with real orders and reports the rest by direct calls.
TEST_F(Mission09Play, BollardsGoIntoTheHolesAndEachTakesOneRope) {
    CMission09* m = Start();
    ASSERT_TRUE(m);
    const std::vector<CObject*> bollards = Named("poller");
    const std::vector<CObject*> holes = Named("loch");
    ASSERT_EQ(bollards.size(), 4u);
    ASSERT_EQ(holes.size(), 4u);
    CCar* loader = MakeCar("F110", kv2w::kMission09HoleX[0], kv2w::kMission09PollerY + 90, 0);
    ASSERT_TRUE(loader);
    const CSkill* unload = GetSkillOf<CSkill_M09_UnloadPoller>();
    EXPECT_FALSE(loader->HasSkill(unload)) << "only the loaded loader";
    Order(GetSkillOf<CSkill_LoadUp>(), bollards[0], loader);
    EXPECT_LT(Run(600, [&] { return loader->m_hCarried.Object() == bollards[0]; }), 600);
    ASSERT_TRUE(loader->HasSkill(unload));
    // Refused: a target that is no recorded hole.
    EXPECT_FALSE(unload->CanApply(bollards[1]->m_ppHandle, loader->m_ppHandle));
    EXPECT_FALSE(unload->CanApply(m->m_Ropes[0].slot, loader->m_ppHandle));
    // Refused: a load that is no "poller".
    bollards[0]->SetName("kiste");
    EXPECT_FALSE(unload->CanApply(holes[0]->m_ppHandle, loader->m_ppHandle));
    // The capital letter is deliberate: the order below is accepted with it, so the load's name is
    // compared without regard to case. "kiste" above shows that the name, not the object's type,
    // decides.
    bollards[0]->SetName("Poller");
    Order(unload, holes[0], loader);
    EXPECT_LT(Run(900, [&] { return bollards[0]->m_pName == "deadpoller"; }), 900);
    EXPECT_EQ(bollards[0]->m_iLayer, 0);
    EXPECT_EQ(IntX(*bollards[0]), IntX(*holes[0]));
    EXPECT_EQ(bollards[0]->m_abFlags[2], 0) << "stays in its hole";
    EXPECT_EQ(voices.Played(kMoreBollards), 1);
    EXPECT_EQ(voices.Played(kReady), 0);

    CPerson* ff = MakePerson("Firefighter", kv2w::kMission09HoleX[0] + 40, kv2w::kMission09HoleY + 60);
    ASSERT_TRUE(ff);
    const CSkill* knot = GetSkillOf<CSkill_M09_KnotRope>();
    ASSERT_TRUE(ff->HasSkill(knot));
    EXPECT_FALSE(knot->CanApply(bollards[1]->m_ppHandle, ff->m_ppHandle)) << "not set down";
    Order(knot, bollards[0], ff);
    // The index is looked up before the ticks run, while the rope is still untied, so the
    // condition below watches the rope nearest to this bollard. A negative index would mean that
    // none was found. Frame 1 is the picture of a tied rope.
    const int32_t rope = m->FindNearestRope(IntX(*bollards[0]), IntY(*bollards[0]));
    ASSERT_GE(rope, 0);
    EXPECT_LT(Run(900, [&] { return Thing(M()->m_Ropes[rope])->m_iFrame == 1; }), 900);
    EXPECT_EQ(bollards[0]->m_pName, "polleralarm");
    EXPECT_FALSE(knot->CanApply(bollards[0]->m_ppHandle, ff->m_ppHandle)) << "one rope to a bollard";

    // The last bollard set down says the field is ready.
    for (size_t i = 1; i + 1 < bollards.size(); ++i) {
        m->OnPollerPlaced(bollards[i]->m_ppHandle);
        EXPECT_EQ(voices.Played(kMoreBollards), static_cast<int>(i) + 1);
    }
    m->OnPollerPlaced(bollards.back()->m_ppHandle);
    EXPECT_EQ(voices.Played(kReady), 1);
    EXPECT_FALSE(Ended(false));
}

// Sets out one witness for each rule of the landing before it happens: things under the hull,
// people and cars near and far in the inner area, others in the outer area, and a walker away from
// both. One tick then decides all their fates.
TEST_F(Mission09Play, TheLandingClearsTheGroundHurtsAroundItAndHandsOverToMissionControl) {
    CMission09* m = Start();
    ASSERT_TRUE(m);
    CEnvironment& world = harness.World();
    CPerson* under = MakePerson("Civil - Man1", kv2w::kMission09ZepLeftX, kv2w::kMission09ZepY, kRoleCivilian);
    CCar* carUnder = MakeCar("F101", kv2w::kMission09ZepRightX, kv2w::kMission09ZepY, 4);
    std::vector<CObject*> bollards = Named("poller");
    std::vector<CObject*> holes = Named("loch");
    // A bollard and a hole are both moved under the left half. They show the difference the
    // landing makes: the standing bollard is removed, the flat hole stays.
    bollards[0]->SetPosition(kv2w::kMission09ZepLeftX + 100, kv2w::kMission09ZepY, false, 0);
    holes[0]->SetPosition(kv2w::kMission09ZepLeftX - 100, kv2w::kMission09ZepY, false, 0);
    const int bottom = kv2w::kMission09ZepY + kv2w::kMission09ZepHalfY;
    CPerson* near = MakePerson("Civil - Man1", kv2w::kMission09ZepRightX, bottom + 25, kRoleCivilian);
    CPerson* far =
        MakePerson("Civil - Man1", kv2w::kMission09ZoneLeft + 10, kv2w::kMission09ZoneBottom - 10, kRoleCivilian);
    CPerson* light =
        MakePerson("Civil - Man1", kv2w::kMission09Zone2Left + 50, kv2w::kMission09Zone2Top + 40, kRoleCivilian);
    CPerson* walker = MakePerson("Civil - Man1", 400, 2400, kRoleWalker);
    CPerson* unit = MakePerson("Firefighter", kv2w::kMission09ZoneRight - 20, kv2w::kMission09ZoneTop + 20);
    CCar* carFar = MakeCar("F101", kv2w::kMission09ZoneLeft + 60, kv2w::kMission09ZoneBottom - 30, 4);
    CCar* carLight = MakeCar("F101", kv2w::kMission09Zone2Right - 70, kv2w::kMission09Zone2Bottom - 50, 4);
    ASSERT_TRUE(under && carUnder && near && far && light && walker && unit && carFar && carLight);
    walker->m_iPath = 0;
    // The ids are taken now because the landing deletes these units, and their pointers must not
    // be read afterwards. The gone lambda searches the tables by id.
    const int32_t underId = under->m_iId, carUnderId = carUnder->m_iId, bollardId = bollards[0]->m_iId;
    // Drops what was recorded during the start, so the counts of exactly one below belong to the
    // landing.
    harness.calls.clear();
    Land();

    // Money and budget rise together by 35000 to 40000. The score takes what was spent as budget
    // less money, so the grant itself changes nothing there.
    EXPECT_EQ(m->m_iMoney, 5000 + 35000);
    EXPECT_EQ(m->m_iBudget, 5000 + 35000);
    EXPECT_EQ(m->m_iCountdown, 0);
    EXPECT_FALSE(m->m_bCountdownOn);
    for (int32_t i = 0; i < m->m_iRopeCount; ++i) {
        ASSERT_TRUE(m->m_Ropes[i].Object());
        EXPECT_EQ(m->m_Ropes[i].Object()->m_iLayer, 3);
    }
    // Under the zeppelin: gone without being counted.
    auto gone = [&](CObjectTable<CBaseObject>& table, int32_t id) {
        for (int32_t i = 0; i < table.GetHighWater(); ++i)
            if (table.At(i) && table.At(i)->m_iId == id)
                return false;
        return true;
    };
    EXPECT_TRUE(gone(world.Persons(), underId));
    EXPECT_TRUE(gone(world.Cars(), carUnderId));
    EXPECT_TRUE(gone(world.Objects(), bollardId));
    EXPECT_FALSE(gone(world.Objects(), holes[0]->m_iId)) << "a flat object stays";
    EXPECT_EQ(m->DeadCivils, 0);
    EXPECT_EQ(m->DestroyedCivilCars + m->DestroyedApplicationVehicles, 0);
    for (const SObjectHandle* h : {&m->m_hHangar, &m->m_hSmallZeppelin})
        EXPECT_TRUE(h->Object()) << "the hangar and the small zeppelin stay";
    for (const SObjectHandle* h : {&m->m_hZepLeft, &m->m_hZepRight, &m->m_hGondola}) {
        ASSERT_TRUE(h->Object());
        EXPECT_EQ(h->Object()->m_iLayer, 0);
        EXPECT_TRUE(h->Object()->m_bVisible);
    }
    EXPECT_EQ(m->m_hZepRight.Object()->m_iFireState, 1);
    EXPECT_EQ(m->m_hZepLeft.Object()->m_iFireState, 0);
    EXPECT_EQ(m->BurningObjects, 1);
    EXPECT_EQ(m->m_hHangar.Object()->m_pType->m_pName, "Hangar03");

    // Hurt by nearness to the burning half; lightly in the outer area.
    EXPECT_TRUE(near->m_bInjured);
    // Energy here is the harm value times 15000. At 25 pixels from the burning half the harm lies
    // above 90 and up to 100, so the energy is between 1350000 and 1500000. At the far corner it
    // sinks to its floor of 10, which gives 150000, the same amount the outer area deals.
    EXPECT_GT(near->m_iEnergy, 90 * 15000);
    EXPECT_LE(near->m_iEnergy, 100 * 15000);
    EXPECT_EQ(far->m_iEnergy, 10 * 15000) << "at least 10";
    EXPECT_EQ(light->m_iEnergy, 150000);
    EXPECT_TRUE(unit->m_bInjured) << "units are hurt the same way";
    EXPECT_EQ(carFar->m_iEnergy, 10 * 15000);
    EXPECT_EQ(carLight->m_iEnergy, 150000);
    // The walker was put on path 0 and stood where the landing hurts nobody. He still loses role
    // and path, so the change to a civilian does not depend on being hit.
    EXPECT_EQ(walker->m_iRole, kRoleCivilian);
    EXPECT_EQ(walker->m_iPath, -1);
    EXPECT_FALSE(walker->m_bInjured);

    EXPECT_EQ(Calls("setPage 4"), 1);
    EXPECT_EQ(Calls("hold 1"), 1) << "held until the player goes back";
    EXPECT_EQ(Calls("reloadMissionTexts 9"), 1);
    // The hook is a pointer that may be unset, so it is asserted before the call below.
    ASSERT_TRUE(g_MissionInSecondPhase) << "the program's own wiring";
    EXPECT_TRUE(g_MissionInSecondPhase(*m)) << "the second briefing";
    // The burning half does not burn out by itself: the fire has to be fought.
    EXPECT_EQ(Run(400, [&] { return Ended(true) || Ended(false); }), 400);
    EXPECT_NE(m->m_hZepRight.Object()->m_iFireState, 0);
}

// The burning half is put out the way a player can: firefighters take hoses from the
// equipment truck, plug them into the field's hydrants and spray from there, out of the
// fire's heat.
TEST_F(Mission09Play, HosesFromTheFieldsHydrantsPutOutTheBurningHalf) {
    CMission09* m = Start();
    ASSERT_TRUE(m);
    Land();
    CObject* hull = Thing(m->m_hZepRight);
    ASSERT_TRUE(hull);
    ASSERT_NE(hull->m_iFireState, 0);
    const std::vector<CObject*> hydrants = Named("hydrant");
    ASSERT_EQ(hydrants.size(), 2u) << "two hydrants south of the field";
    CCar* truck = MakeCar("F102", 2050, 1900, 4);
    ASSERT_TRUE(truck);
    const CSkill* fetch = GetSkillOf<CSkill_GetHoseFromCar>();
    const CSkill* plug = GetSkillOf<CSkill_PlugHose>();
    const CSkill* spray = GetSkillOf<CSkill_Extinguish>();
    // A person's equipment is seen in the type. The same CPerson goes from Firefighter to
    // FirefighterCarryHose to FirefighterHose, so the pointers stay usable while the type's name
    // tells how far each has come.
    const auto typed = [&](const std::vector<CPerson*>& persons, const char* name) {
        return std::all_of(persons.begin(), persons.end(), [&](CPerson* p) { return p->m_pType->m_pName == name; });
    };
    // One after the other at the truck's equipment door, each off to a hydrant with his hose.
    std::vector<CPerson*> crew;
    for (int i = 0; i < 4; ++i) {
        CPerson* ff = MakePerson("Firefighter", 1900.0f + 80.0f * static_cast<float>(i), 1980);
        ASSERT_TRUE(ff);
        Order(fetch, truck, ff);
        EXPECT_LT(Run(600, [&] { return typed({ff}, "FirefighterCarryHose"); }), 600) << "carries a hose";
        // The division by two spreads the four hoses evenly: firefighters 0 and 1 go to the first
        // hydrant, 2 and 3 to the second.
        Order(plug, hydrants[static_cast<size_t>(i / 2)], ff);
        EXPECT_LT(Run(600, [&] { return typed({ff}, "FirefighterHose"); }), 600) << "plugged in";
        crew.push_back(ff);
    }
    Run(40);
    for (CPerson* ff : crew) {
        EXPECT_TRUE(ff->HasSkill(spray)) << "a plugged-in hose sprays";
        Order(spray, hull, ff);
    }
    EXPECT_LT(Run(12000, [&] { return hull->m_iFireState == 0; }), 12000) << "four hoses beat the fire";
    EXPECT_LE(m->BurningObjects, 0);
    for (CPerson* ff : crew)
        EXPECT_FALSE(ff->IsInjured()) << "the hydrants lie outside the fire's heat";
    EXPECT_EQ(m->m_hZepLeft.Object()->m_iFireState, 0) << "the left half never caught fire";
}

// Two firefighters sent to the equipment truck together: the first to get his hose
// stands at the door with it, and the second still gets one.
TEST_F(Mission09Play, AHoseCarrierAtTheDoorLeavesTheNextFetchItsHose) {
    CMission09* m = Start();
    ASSERT_TRUE(m);
    Land();
    CCar* truck = MakeCar("F102", 2050, 1900, 4);
    ASSERT_TRUE(truck);
    const CSkill* fetch = GetSkillOf<CSkill_GetHoseFromCar>();
    std::vector<CPerson*> crew;
    for (int i = 0; i < 2; ++i) {
        CPerson* ff = MakePerson("Firefighter", 1900.0f + 80.0f * static_cast<float>(i), 1980);
        ASSERT_TRUE(ff);
        crew.push_back(ff);
    }
    const auto carrying = [](CPerson* p) { return p->m_pType->m_pName == "FirefighterCarryHose"; };
    // One after the other, and both at once.
    Order(fetch, truck, crew[0]);
    ASSERT_LT(Run(600, [&] { return carrying(crew[0]); }), 600);
    Run(40);
    // Taken after 40 further ticks, when the first man has come to rest. Exact equality at the end
    // then shows that he was not pushed aside or sent off to let the second reach the door.
    const float x = crew[0]->m_fPosX, y = crew[0]->m_fPosY;
    Order(fetch, truck, crew[1]);
    EXPECT_LT(Run(600, [&] { return carrying(crew[1]); }), 600) << crew[1]->m_fPosX << "," << crew[1]->m_fPosY;
    EXPECT_EQ(crew[0]->m_fPosX, x);
    EXPECT_EQ(crew[0]->m_fPosY, y);
}

// The harm falls from 100 at the burning half's edge to 10 at the zone's fourth corner, so the
// distance between those two sets the scale. The test checks both ends and then makes that
// distance zero.
TEST_F(Mission09Play, TheHarmNeverDividesByZero) {
    CMission09* m = Start();
    ASSERT_TRUE(m);
    CVObject* zone = dynamic_cast<CVObject*>(*m->m_pDeathZone);
    ASSERT_TRUE(zone && zone->m_Outline.m_iCount == 4);
    const int bottom = kv2w::kMission09ZepY + kv2w::kMission09ZepHalfY;
    EXPECT_EQ(m->LandingHarm(kv2w::kMission09ZepRightX, bottom), 100) << "at the burning half";
    EXPECT_EQ(m->LandingHarm(kv2w::kMission09ZoneLeft, kv2w::kMission09ZoneBottom), 10) << "at the fourth corner";
    // The fourth corner on the zeppelin's own edge gives no scale.
    zone->m_Outline.m_pVertices[3] = {kv2w::kMission09ZepRightX, static_cast<int16_t>(bottom)};
    for (int y : {bottom, bottom + 50, bottom + 200})
        EXPECT_EQ(m->LandingHarm(kv2w::kMission09ZepRightX, y), 10) << y;
}

TEST_F(Mission09Play, GondolaCrewAndRopesWinAndASaveInTheSecondPhaseChangesNothing) {
    CMission09* m = Start();
    ASSERT_TRUE(m);
    Land();
    // With the fires out and no rope loosened the mission would count as won, so the injured
    // civilian keeps it running until the crew's walk has been played.
    ASSERT_TRUE(HoldTheWin());
    EXPECT_LT(PutOutFires(600), 600);
    // 20 minutes of 60 seconds at 20 ticks, or 24000. Land skipped the wait, so the clock is set
    // by hand to give the score a real playing time to compare across the save.
    m->m_iTicks = 20 * 60 * 20;
    const int32_t score = m->GetScore();

    // The image is compared byte for byte, but it does not reach everything: the budget, the score
    // and the pointers to level pieces are checked on their own. The mission has to be fetched
    // again after the load before m is used.
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(19));
    m = M();
    ASSERT_TRUE(m);
    EXPECT_EQ(harness.Image(), before) << "a save and load changes nothing";
    EXPECT_EQ(m->m_iBudget, 5000 + 35000) << "the landing's money counts in the budget again";
    EXPECT_EQ(m->GetScore(), score);
    EXPECT_TRUE(m->m_pGondolaPoint && m->m_pDeathZone && m->m_pDeathZone2 && m->m_pCrewPath);

    OpenGondola();
    EXPECT_EQ(Thing(m->m_hGondola)->m_iFrame, 1);
    EXPECT_EQ(m->m_iSmallState, 1);
    const CWaitPoint& wp = *m->m_pGondolaPoint;
    for (int32_t i = 0; i < m->m_iCrewCount; ++i) {
        const CBaseObject* crew = m->m_Crew[i].Object();
        ASSERT_TRUE(crew);
        EXPECT_EQ(crew->m_iLayer, 0);
        EXPECT_LT(std::hypot(crew->m_fPosX - wp.m_iX, crew->m_fPosY - wp.m_iY), 151.0) << "out at the wait point";
    }
    // Both ropes loosened before the crew is aboard: the win waits for the crew.
    LoosenRopes();
    // Taking the injured away removes the last other obstacle, so the missing win can only come
    // from the crew. The assertion on m_iSmallState makes sure they have not already arrived,
    // which would make the check worthless.
    TakeAwayInjured();
    Run(3);
    EXPECT_FALSE(Ended(true));
    ASSERT_LT(m->m_iSmallState, 2) << "the crew should still be on its way";
    EXPECT_LT(Run(4000, [&] { return M()->m_iSmallState == 2; }), 4000) << "the crew walks to the small zeppelin";
    for (int32_t i = 0; i < m->m_iCrewCount; ++i)
        EXPECT_EQ(m->m_Crew[i].Object()->m_iLayer, 3) << "aboard";
    EXPECT_LT(Run(2, [&] { return Ended(true); }), 2) << "won once the crew is aboard";
    EXPECT_FALSE(Ended(false));
}

TEST_F(Mission09Play, WithBothRopesLoosenedTheSmallZeppelinFliesOffTheMap) {
    CMission09* m = Start();
    ASSERT_TRUE(m);
    Land();
    // State 2 (crew aboard) and both rope flags together start the flight, so they are set
    // directly instead of playing the walk. The same values also satisfy the win, which is why an
    // injured civilian is needed here.
    m->m_iSmallState = 2;
    m->m_bRopeALoosened = m->m_bRopeBLoosened = 1;
    ASSERT_TRUE(HoldTheWin());
    EXPECT_LT(PutOutFires(600), 600);
    CBaseObject* small = m->m_hSmallZeppelin.Object();
    const float x = small->m_fPosX, y = small->m_fPosY;
    Run(1);
    EXPECT_EQ(small->m_iLayer, 4);
    EXPECT_EQ(m->m_hSmallShadow.Object()->m_iLayer, 3);
    EXPECT_EQ(small->m_fPosX, x - 4);
    EXPECT_EQ(small->m_fPosY, y + 2);
    // The zeppelin moves 4 pixels left and 2 down on a tick. At that pace 2000 ticks cover 8000
    // pixels, ample to get past x = -300, where state 3 ends the flight.
    EXPECT_LT(Run(2000, [&] { return M()->m_iSmallState == 3; }), 2000);
    EXPECT_LT(small->m_fPosX, -300.0f);
    EXPECT_FALSE(Ended(false));
}

TEST_F(Mission09Play, ACrewMemberWhoLeftTheWorldIsNotWaitedFor) {
    CMission09* m = Start();
    ASSERT_TRUE(m);
    Land();
    ASSERT_TRUE(HoldTheWin());
    EXPECT_LT(PutOutFires(600), 600);
    OpenGondola();
    ASSERT_EQ(m->m_iSmallState, 1);
    // Leaves a handle in the crew list whose person no longer exists. If boarding needed the full
    // count of three, state 2 could not be reached.
    harness.World().DeletePerson(m->m_Crew[0].slot, false);
    const kv2w::LevelFile level = kv2w::Mission09Level();
    const SPoint16 last = level.paths[0].points.back();
    for (int32_t i = 1; i < m->m_iCrewCount; ++i) {
        // The walk is cancelled before the move, otherwise its remaining steps would lead them
        // away again. They are set 10 pixels below the path's last point, so being near the end is
        // enough to board.
        m->m_Crew[i].Object()->ClearActions();
        m->m_Crew[i].Object()->SetPosition(last.x, last.y + 10, false, 0);
    }
    EXPECT_LT(Run(20, [&] { return M()->m_iSmallState == 2; }), 20);
}

TEST_F(Mission09Play, TheCrewComesOutInjuredOnceTheLeftHalfIsLost) {
    CMission09* m = Start();
    ASSERT_TRUE(m);
    Land();
    // The lost flag is set by hand because no tick runs between the fire and the opening.
    // OnBreakOpen is called directly with no unit. The crew then comes out injured and the state
    // stays 0, so nobody sets off for the small zeppelin.
    m->m_bZepLeftLost = 1;
    Thing(m->m_hZepLeft)->Ignite(false);
    m->OnBreakOpen(nullptr, m->m_hGondola.slot);
    EXPECT_EQ(m->m_iSmallState, 0);
    EXPECT_TRUE(m->m_bGondolaOpened);
    for (int32_t i = 0; i < m->m_iCrewCount; ++i) {
        const CPerson* crew = AsPerson(m->m_Crew[i].Object());
        ASSERT_TRUE(crew);
        EXPECT_TRUE(crew->m_bInjured);
        EXPECT_EQ(crew->m_iEnergy, 500000);
    }
    EXPECT_LT(Run(3, [&] { return Ended(false); }), 3);
    EXPECT_STREQ(m->GetFailureText(), "Der Brand ist ausser Kontrolle geraten");
}

TEST_F(Mission09Play, EachLossHasItsText) {
    struct Case {
        const char* what;
        bool landed;
        const char* text;
    };
    for (const Case& c : {Case{"injured civilian", false, "Es hat zuviele Verletzte gegeben"},
                          Case{"burning object", false, "Der Brand ist ausser Kontrolle geraten"},
                          Case{"small zeppelin burning", true, "Der zweite Zeppelin hat Feuer gefangen"},
                          Case{"small zeppelin gone", true, "Der zweite Zeppelin hat Feuer gefangen"},
                          Case{"left half burning", true, "Der Brand ist ausser Kontrolle geraten"},
                          Case{"left half gone", true, "Der Brand ist ausser Kontrolle geraten"},
                          Case{"6 dead civilians", true, "Es hat zuviele Tote gegeben"},
                          Case{"5 dead units", true, "Es hat zuviele Tote gegeben"}}) {
        SCOPED_TRACE(c.what);
        harness.calls.clear();
        CMission09* m = Start();
        ASSERT_TRUE(m);
        if (c.landed) {
            Land();
            ASSERT_TRUE(HoldTheWin()) << "an injured civilian is no loss after the landing";
            EXPECT_LT(PutOutFires(600), 600);
        }
        // A control run before the trigger: the prepared scene must not be lost already, or the
        // failure below would prove nothing about the case.
        Run(2);
        EXPECT_FALSE(Ended(false));
        // The label also picks the trigger. A new case without its own branch would land in the
        // last else and be tested as dead units.
        const std::string what = c.what;
        if (what == "injured civilian") {
            ASSERT_TRUE(HoldTheWin());
        } else if (what == "burning object") {
            Named("poller")[0]->Ignite(false);
        } else if (what == "small zeppelin burning") {
            Thing(m->m_hSmallZeppelin)->Ignite(false);
        } else if (what == "small zeppelin gone") {
            harness.World().DeleteObject(m->m_hSmallZeppelin.slot);
        } else if (what == "left half burning") {
            Thing(m->m_hZepLeft)->Ignite(false);
        } else if (what == "left half gone") {
            harness.World().DeleteObject(m->m_hZepLeft.slot);
        } else if (what == "6 dead civilians") {
            // Both death limits are tried from either side: five civilians pass and six lose, four
            // units pass and five lose.
            m->DeadCivils = 5;
            Run(2);
            EXPECT_FALSE(Ended(false)) << "five are not too many";
            m->DeadCivils = 6;
        } else {
            m->DeadTaskforce = 4;
            Run(2);
            EXPECT_FALSE(Ended(false)) << "four are not too many";
            m->DeadTaskforce = 5;
        }
        EXPECT_LT(Run(20, [&] { return Ended(false); }), 20);
        EXPECT_STREQ(m->GetFailureText(), c.text);
        // Clears the stage for the next round, which starts a fresh mission, so damage and
        // counters do not carry over.
        EndCurrentMission();
    }
}

TEST_F(Mission09Play, TheWinWaitsForTheCrewOnlyOnceBothRopesAreLoosened) {
    struct Case {
        int32_t state;
        uint8_t ropeA, ropeB;
        bool won;
    };
    CMission09* m = Start();
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->IsAccomplished()) << "never before the landing";
    Land();
    EXPECT_LT(PutOutFires(600), 600);
    // The rule in the table: with at most one rope loosened the crew does not matter, and with
    // both loosened the state must be 2 or more. So 1, 1, 1 is not won while 1, 0, 1 is, because
    // there the small zeppelin is still moored.
    for (const Case& c : {Case{0, 0, 0, true}, Case{0, 1, 0, true}, Case{1, 0, 1, true}, Case{1, 1, 1, false},
                          Case{0, 1, 1, false}, Case{2, 1, 1, true}, Case{3, 1, 1, true}}) {
        SCOPED_TRACE(c.state * 100 + c.ropeA * 10 + c.ropeB);
        m->m_iSmallState = c.state;
        m->m_bRopeALoosened = c.ropeA;
        m->m_bRopeBLoosened = c.ropeB;
        EXPECT_EQ(m->IsAccomplished(), c.won);
    }
    // Back to a state that wins, so that the injured unit alone is the reason for the refusal
    // below.
    m->m_iSmallState = 0;
    m->m_bRopeALoosened = m->m_bRopeBLoosened = 0;
    m->CurrentInjuredTaskforce = 1;
    EXPECT_FALSE(m->IsAccomplished()) << "an injured unit is still there";
}

TEST_F(Mission09Play, AMissingLevelPieceStopsTheStart) {
    struct Case {
        const char* name;
        const char* message;
    };
    for (const Case& c :
         {Case{"kleiner", "Can't find object \"kleiner\""}, Case{"smallshadow", "Can't find object \"smallshadow\""},
          Case{"gondela_wp", "Can't find waitpoint \"gondela_wp\""}, Case{"hangar", "Can't find object \"hangar\""},
          Case{"deathzone2", "Can't find vobject \"deathzone2\""}, Case{"crewpath", "Can't find path \"crewpath\""},
          Case{"smallrope_b", "Can't find object \"smallrope_b\""}}) {
        SCOPED_TRACE(c.name);
        kv2w::LevelFile level = kv2w::Mission09Level();
        // The name is removed from each of the four lists, so one loop serves objects, wait
        // points, vobjects and paths. The type lists are then rebuilt to match what is left, so
        // the start fails on the missing piece and not on a level at odds with itself.
        std::erase_if(level.objects, [&](const kv2w::ObjectRecord& o) { return o.name == c.name; });
        std::erase_if(level.waitPoints, [&](const kv2w::WaitPointRecord& w) { return w.name == c.name; });
        std::erase_if(level.vobjects, [&](const kv2w::VObjectRecord& v) { return v.name == c.name; });
        std::erase_if(level.paths, [&](const kv2w::PathRecord& p) { return p.name == c.name; });
        level.types = kv2w::TypeListsOf(level);
        ASSERT_TRUE(harness.WriteLevel("mission09", level));
        // Only the first box is read below, so boxes from the round before must be gone.
        harness.boxes.boxes.clear();
        EXPECT_FALSE(harness.Start(new CMission09));
        ASSERT_FALSE(harness.boxes.boxes.empty());
        EXPECT_NE(harness.boxes.boxes.front().text.find(c.message), std::string::npos)
            << harness.boxes.boxes.front().text;
        EndCurrentMission();
    }
}

TEST_F(Mission09Play, ABlockWithCountsBeyondItsListsIsRefused) {
    struct Case {
        const char* what;
        int32_t phase, ropes, holes, crew, heinz, state;
        bool loads;
    };
    ASSERT_TRUE(Start());
    // Each list is tried at its limit and beyond: 16 ropes, 16 holes, 6 crew, 4 heinz and state 3
    // load, while one more of each is refused, as are a negative count and phase 2. A count past
    // its list would otherwise write outside the array.
    for (const Case& c : {Case{"before the landing", 0, 4, 4, 3, 1, 0, true},
                          Case{"full lists", 1, 16, 16, 6, 4, 3, true}, Case{"17 ropes", 0, 17, 4, 3, 1, 0, false},
                          Case{"17 holes", 0, 4, 17, 3, 1, 0, false}, Case{"holes negative", 0, 4, -1, 3, 1, 0, false},
                          Case{"7 crew", 1, 4, 4, 7, 1, 1, false}, Case{"5 heinz", 1, 4, 4, 3, 5, 1, false},
                          Case{"crew state 4", 1, 4, 4, 3, 1, 4, false}, Case{"phase 2", 2, 4, 4, 3, 1, 0, false}}) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes =
            kv2w::Mission09BlockBytes(c.phase, c.ropes, c.holes, c.crew, c.heinz, c.state);
        CMission09 loaded;
        loaded.Setup();
        Platform::MemorySource source(bytes.data(), bytes.size());
        Platform::BinaryReader in(source);
        EXPECT_EQ(loaded.Load(in), c.loads);
        if (c.loads) {
            EXPECT_EQ(loaded.m_iRopeCount, c.ropes);
            // The budget follows the phase: a block from after the landing gives 5000 + 35000 =
            // 40000, one from before it 5000.
            EXPECT_EQ(loaded.m_iBudget, c.phase == 1 ? 5000 + 35000 : 5000);
        }
    }
}

TEST(Mission09, ScoreCountsTimeMoneyDeadAndDestroyedVehicles) {
    struct Case {
        int32_t minutes, spent, deadUnits, deadCivils, cars, score;
    };
    // Thirty minutes, 27000 spent and four dead civilians cost nothing. Past 30 minutes the cases
    // fit two points a minute: 40 minutes lose 20, 55 lose 50. A fifth dead civilian costs 20, two
    // destroyed cars 30. Negative counts add no points, and the last case, with far more losses
    // than points, stops at 0.
    for (const Case& c :
         {Case{30, 27000, 0, 0, 0, 100}, Case{10, 0, 0, 4, 0, 100}, Case{10, 0, 0, 5, 0, 80},
          Case{40, 27000, 0, 0, 0, 80}, Case{55, 27000, 0, 0, 0, 50}, Case{20, 27000 + 2600, 1, 0, 0, 70},
          Case{20, 27000, 0, 0, 2, 70}, Case{20, 0, -3, -2, -1, 100}, Case{80, 60000, 2, 9, 3, 0}}) {
        SCOPED_TRACE(c.minutes * 1000 + c.spent);
        CMission09 m;
        m.m_iBudget = 40000;
        m.m_iMoney = 40000 - c.spent;
        // A minute is 60 seconds of 20 ticks, hence 1200.
        m.m_iTicks = c.minutes * 1200;
        m.DeadTaskforce = c.deadUnits;
        m.DeadCivils = c.deadCivils;
        m.DestroyedCivilCars = c.cars;
        EXPECT_EQ(m.GetScore(), c.score);
    }
}

TEST(Mission09, IsMadeByTheFactory) {
    CBaseMission* m = CreateMission(9);
    ASSERT_TRUE(m);
    EXPECT_TRUE(dynamic_cast<CMission09*>(m));
    EXPECT_EQ(m->m_iMissionNumber, 9);
    // The mission was only created and not started, so the test still owns it and has to delete
    // it.
    delete m;
}

TEST_F(Mission09Play, ALandingTimerTheGameNeverHoldsIsRefused) {
    CMission09* m = Start();
    ASSERT_TRUE(m);
    struct Case {
        const char* what;
        // A pointer to member names the field to alter in the saved data, so another saved field
        // could join the table without new code. For the timer both ends, 0 and 12000, load, and
        // the values one step outside them do not.
        int32_t CMission09::*field;
        int32_t value;
        bool loads;
    } cases[] = {
        {"at the start", &CMission09::m_iLandingTimer, 12000, true},
        {"landed", &CMission09::m_iLandingTimer, 0, true},
        {"below 0", &CMission09::m_iLandingTimer, -1, false},
        {"at the int floor", &CMission09::m_iLandingTimer, INT32_MIN, false},
        {"past the start", &CMission09::m_iLandingTimer, 12001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kv2test::LoadsWithSaved(*m, c.field, c.value), c.loads);
    }
}

} // namespace

// Mission 23 played on its own level: the crane's loading cycle and its travel lengths, the
// end of loading with the signal guard at the switch and the train's departure, the crane
// switch that takes the satellite container off again, the win in the container, the watch
// alarm, the radio set, the replaced signal guard, the aircraft over the yard, the losses,
// the score and the savegame block.
#include "Mission/Mission23.h"
#include "Action/Action.h"
#include "Mission/MissionServices.h"
#include "Platform/Stream.h"
#include "Skill/MissionRunSkills.h"
#include "Skill/ObjectMissionSkills.h"
#include "Skill/SkillRegistry.h"
#include "Units/Car/Car.h"
#include "Units/House/House.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/Environment.h"
#include "World/HelpSys.h"
#include "World/WaitPoint.h"
#include "support/MissionPlay.h"
#include "support/SavedFieldLoad.h"
#include "writers/SampleMission23.h"

#include <cstdint>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

// Fixture for the tests below. Start() builds the mission on the written level, the helpers turn
// its handles into units, and Run() advances the game tick by tick until a condition holds. A test
// holds the mission by plain pointer, so after a savegame load it has to fetch the pointer again
// through M().
class Mission23Play : public kv2test::MissionPlayTest {
protected:
    // Writes the types and the level but does not start the mission, so a test can still replace
    // the level file before it calls Start().
    void SetUp() override { SetUpMission(kv2w::WriteMission23Types, "mission23", kv2w::Mission23Level(), true, 23); }

    // Null when the mission aborts its start, which is why the tests assert the result before they
    // touch a field.
    CMission23* Start() { return harness.Start(new CMission23) ? M() : nullptr; }
    CMission23* M() const { return GetCurrentMissionAs<CMission23>(23); }
    static CPerson* P(const SObjectHandle& h) { return AsPerson(h.Object()); }
    static CObject* O(const SObjectHandle& h) { return AsThing(h.Object()); }
    // Ticks the crane spends in its current motion.
    int MotionTicks(CMission23& m) {
        // The motion is remembered by value first; the count ends on the tick it changes. A result
        // of 2000 means it never did.
        const int32_t motion = m.m_iCraneMotion;
        return Run(2000, [&] { return m.m_iCraneMotion != motion; });
    }
    // The crane fetches the next container at once.
    void FetchNow(CMission23& m) { m.m_iCraneTimer = 1; }
    // Ticks until the crane state is reached.
    int UntilCraneState(CMission23& m, int32_t state, int limit = 3000) {
        // Gives back the ticks used. A result equal to the limit means the state was not reached,
        // so callers that depend on the state assert a value below it.
        return Run(limit, [&] { return m.m_iCraneState == state; });
    }
    // The unit works the target with the skill through its own actions.
    bool Work(const CSkill* skill, CBaseObject** target, CPerson* unit) {
        // Apply only hands the unit its actions; the effect comes while these run, so the helper
        // waits for the action list to empty. False means the skill refused the target or the unit
        // was still busy after 1500 ticks.
        if (!skill->CanApply(target, unit->m_ppHandle) || !skill->Apply(target, unit->m_ppHandle))
            return false;
        return Run(1500, [&] { return unit->GetActionCount() == 0; }) < 1500;
    }
};

TEST_F(Mission23Play, StartsWithItsListsTheCraneAtRestAndTheWagonSpotsHidden) {
    CMission23* m = Start();
    ASSERT_TRUE(m);
    // Checked before the fields so that a complaint during the start shows up with its text.
    EXPECT_TRUE(harness.boxes.boxes.empty()) << harness.boxes.boxes.front().text;
    // The umlauts are single bytes written as hex escapes. Such an escape runs on as long as hex
    // digits follow; the r after each one here ends it.
    EXPECT_STREQ(m->GetTitle(), "Aufkl\xe4rungssatellit abgest\xfcrzt!");
    EXPECT_STREQ(m->GetVideoName(), "mi23");
    EXPECT_EQ(m->m_iCDTrack, 3);
    EXPECT_EQ(m->m_iMoney, 100000);
    EXPECT_EQ(m->m_iSignalCount, 1);
    EXPECT_EQ(m->m_iEntranceGuardCount, kv2w::kMission23EntranceGuards);
    EXPECT_EQ(m->m_iHouseGuardCount, kv2w::kMission23HouseGuards);
    EXPECT_EQ(m->m_iHideGangsterCount, kv2w::kMission23HideGangsters);
    EXPECT_EQ(m->m_iWatchCount, kv2w::kMission23WatchPoints);
    EXPECT_EQ(m->m_iContainerCount, kv2w::kMission23Containers);
    // Later tests address the satellite container directly as entry 2, so they depend on this
    // index.
    EXPECT_EQ(m->m_iSatelliteIndex, 2);
    EXPECT_TRUE(m->m_aContainers[2].bSatellite);
    EXPECT_EQ(m->m_iWagonSpotCount, kv2w::kMission23WagonSpots);
    // Slots below the high water mark can be empty, hence the null check before the name is
    // compared.
    auto& objects = harness.World().Objects();
    for (int32_t i = 0; i < objects.GetHighWater(); ++i)
        if (CBaseObject* o = objects.At(i); o && o->m_pName == "dummycont") {
            EXPECT_EQ(o->m_iLayer, 3);
            EXPECT_FALSE(o->m_bVisible);
        }
    // 20 ticks make a second: 5200 / 20 = 260 s until the first container is fetched.
    EXPECT_EQ(m->m_iCraneTimer, 5200);
    // -1 stands for no container, since 0 is a valid index into the container list.
    EXPECT_EQ(m->m_iTargetContainer, -1);
    EXPECT_EQ(m->m_iHookedContainer, -1);
    EXPECT_EQ(O(m->m_hCraneClaw)->m_iFrame, 11) << "the claw's last frame: the hook up";
    EXPECT_EQ(O(m->m_hCraneClaw)->m_iPlayMode, 0);
    EXPECT_FALSE(P(m->m_hSignalGuard)->m_bBleeds);
    EXPECT_EQ(m->m_iTrainState, 0);
}

// Takes one needed piece out of the level per case and expects the start to stop with a single
// message that names it.
TEST_F(Mission23Play, AMissingPieceStopsTheStartWithItsMessage) {
    struct Case {
        const char* message;
        std::function<void(kv2w::LevelFile&)> change;
    };
    // The returned function outlives this call, so it keeps the name pointer by value. That works
    // because the names are string literals, which live as long as the program.
    auto dropPerson = [](const char* name) {
        return [name](kv2w::LevelFile& l) {
            std::erase_if(l.persons, [&](const kv2w::LevelPerson& p) { return p.record.name == name; });
        };
    };
    auto dropObject = [](const char* name) {
        return [name](kv2w::LevelFile& l) {
            std::erase_if(l.objects, [&](const kv2w::ObjectRecord& o) { return o.name == name; });
        };
    };
    auto dropWait = [](const char* name) {
        return [name](kv2w::LevelFile& l) {
            std::erase_if(l.waitPoints, [&](const kv2w::WaitPointRecord& w) { return w.name == name; });
        };
    };
    // The message quotes the name the mission looks for. The path is renamed rather than removed:
    // the level still has a path there, but the search by name must fail.
    const Case cases[] = {
        {"Can't find person \"signal_guard\"", dropPerson("signal_guard")},
        {"Can't find object \"switch_01\"", dropObject("switch_01")},
        {"Can't find waitpoint \"signalspawn\"", dropWait("signalspawn")},
        {"Can't find waitpoint \"deadpoint\"", dropWait("deadpoint")},
        {"Can't find object \"craneswitch\"", dropObject("craneswitch")},
        {"Can't find person \"guard_wt\"", dropPerson("guard_wt")},
        {"Can't find path \"kabel\"", [](kv2w::LevelFile& l) { l.paths[0].name = "strom"; }},
        {"Can't find waitpoint \"houseguard_wp\"", dropWait("houseguard_wp")},
        {"Can't find waitpoint \"entrance_wp\"", dropWait("entrance_wp")},
        {"Can't find object \"crane_runningcat\"", dropObject("crane_runningcat")},
        {"Can't find object \"crane_claw\"", dropObject("crane_claw")},
        {"Can't find object \"train_a\"", dropObject("train_a")},
        {"Can't find object \"train_f\"", dropObject("train_f")},
        {"Can't find vobject \"helicheck\"", [](kv2w::LevelFile& l) { l.vobjects.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A fresh level per case, so removals don't add up and the message can only come from this
        // case's piece.
        kv2w::LevelFile level = kv2w::Mission23Level();
        c.change(level);
        ASSERT_TRUE(harness.WriteLevel("mission23", level));
        harness.boxes.boxes.clear();
        EXPECT_FALSE(harness.Start(new CMission23)) << "the start is aborted";
        // Exactly one box: the start ends at the missing piece and doesn't go on to report others.
        ASSERT_EQ(harness.boxes.boxes.size(), 1u);
        EXPECT_NE(harness.boxes.boxes.front().text.find(c.message), std::string::npos)
            << harness.boxes.boxes.front().text;
        // The aborted mission is ended before the next case writes its level and starts again.
        EndCurrentMission();
    }
}

// Checks the length of the crane's way to a container by counting the ticks of its first motion,
// then compares the distance covered with that count.
TEST_F(Mission23Play, TheCraneTravelsByTheContainersAlreadyLoaded) {
    CMission23* m = Start();
    ASSERT_TRUE(m);
    // Steps along the track: 61, 56, 51, 46 with 0 to 3 containers loaded, 61 from 4 on; after
    // the alarm (count - loaded) x 60 + 1 to the satellite container.
    struct Case {
        int32_t containers, loaded;
        bool rush;
        int steps;
    };
    // Worked through: 2 loaded gives 61 - 2 x 5 = 51 steps, while 4 loaded is back at 61. After
    // the alarm, 1 of 3 loaded gives (3 - 1) x 60 + 1 = 121.
    const Case cases[] = {{3, 0, false, 61}, {3, 1, false, 56}, {3, 2, false, 51}, {4, 3, false, 46},
                          {5, 4, false, 61}, {6, 5, false, 61}, {3, 1, true, 121}, {3, 0, true, 181}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loaded << " of " << c.containers << (c.rush ? " after the alarm" : ""));
        // Counts above the level's three are simply written in. Only the loaded marks of those
        // entries are set, and the case is over once the crane has arrived above its container.
        m->m_iContainerCount = c.containers;
        for (int32_t i = 0; i < c.containers; ++i)
            m->m_aContainers[i].bLoaded = i < c.loaded ? 1 : 0;
        // This mark doubles as the sign that the crane is to go straight for the satellite
        // container; it is set while that container still stands in the yard.
        m->m_bSatelliteLoaded = c.rush;
        // Clears the target left by the case before, so this run starts without one.
        m->m_iTargetContainer = -1;
        m->SetCraneState(1);
        const float x = O(m->m_hCraneLeft)->m_fPosX;
        EXPECT_EQ(MotionTicks(*m), c.steps);
        EXPECT_EQ(m->m_iCraneMotion, 5) << "the hook goes down next";
        // For 61 steps that is -2 x 0.894 x 61, about -109 in x. The tolerance grows with the
        // steps because rounding adds up along the way.
        EXPECT_NEAR(O(m->m_hCraneLeft)->m_fPosX - x, -2.0f * 0.894f * c.steps, 0.05f * c.steps)
            << "twice the step of direction 14";
    }
}

// Follows a whole undisturbed loading: the first cycle in detail, a save between two cycles, the
// remaining containers, then the signal and the departure that loses the mission.
TEST_F(Mission23Play, LoadingRunsOneContainerACycleUntilTheSatelliteIsAboardAndTheTrainLeaves) {
    CMission23* m = Start();
    ASSERT_TRUE(m);
    // Stops one tick short of 5200 so that the next single tick proves the exact moment of the
    // fetch.
    Run(5199);
    EXPECT_EQ(m->m_iCraneState, 0) << "the first container is fetched 260 s after the start";
    Run(1);
    EXPECT_EQ(m->m_iCraneState, 1);
    // Which container comes first is read from the mission, and the checks that follow use this
    // index rather than a fixed one.
    const int32_t first = m->m_iTargetContainer;
    ASSERT_GE(first, 0);
    // A container being fetched is drawn at level -2; once set down on the wagon it is at level 1,
    // as checked further down.
    EXPECT_EQ(m->m_aContainers[first].hHouse.Object()->m_cDrawLevel, -2);

    // Across to the train in 90 steps, down, and back; the container stands on the nearest
    // wagon spot and counts as loaded.
    ASSERT_LT(UntilCraneState(*m, 2), 3000);
    // Target and hook are separate fields: the target is chosen when the crane sets out, the hook
    // holds the container on the way to the train.
    EXPECT_EQ(m->m_iHookedContainer, first);
    EXPECT_EQ(MotionTicks(*m), 90);
    ASSERT_LT(UntilCraneState(*m, 0), 3000)
        << "first " << first << " state " << m->m_iCraneState << " motion " << m->m_iCraneMotion << " claw "
        << O(m->m_hCraneClaw)->m_iFrame << " mode " << O(m->m_hCraneClaw)->m_iPlayMode << " sat "
        << int(m->m_bSatelliteLoaded) << " c0 " << m->m_aContainers[0].hHouse.Object()->m_pName
        << int(m->m_aContainers[0].bSatellite) << m->m_aContainers[2].hHouse.Object()->m_pName
        << m->m_aContainers[0].hHouse.Object()->m_fPosX << "," << m->m_aContainers[0].hHouse.Object()->m_fPosY << " c2 "
        << m->m_aContainers[2].hHouse.Object()->m_fPosX << "," << m->m_aContainers[2].hHouse.Object()->m_fPosY
        << " claw " << O(m->m_hCraneClaw)->m_fPosX << "," << O(m->m_hCraneClaw)->m_fPosY;
    // 5400 / 20 = 270 s, counted from the crane's return and not from the previous fetch.
    EXPECT_EQ(m->m_iCraneTimer, 5400) << "each further container 270 s after the crane came back";
    const CBaseObject* house = m->m_aContainers[first].hHouse.Object();
    EXPECT_TRUE(m->m_aContainers[first].bLoaded);
    EXPECT_EQ(house->m_cDrawLevel, 1);
    EXPECT_EQ(house->m_iHeight, 0);
    bool onSpot = false;
    // The container may stand on whichever spot was nearest, so it is compared with the whole
    // list, in whole pixels because its own position is a float.
    for (int32_t i = 0; i < m->m_iWagonSpotCount; ++i)
        onSpot = onSpot || (IntX(*house) == m->m_aWagonSpots[i].x && IntY(*house) == m->m_aWagonSpots[i].y);
    EXPECT_TRUE(onSpot);
    EXPECT_TRUE(
        IsPointInPolygon(AsHouse(m->m_aContainers[first].hHouse.Object())->m_aDoors[0], IntX(*house), IntY(*house)))
        << "its door went along: units going in find it there";

    // Save and load between two containers: nothing changes.
    Run(20);
    // The 20 ticks put the save in the middle of the countdown, with the timer at 5380. The image
    // after the load must match this one byte for byte.
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(5));
    EXPECT_EQ(harness.Image(), before);
    // The load sets up a new mission object; the old pointer must not be used from here on.
    m = M();
    ASSERT_TRUE(m);

    // The rest until loading ends, which it does with the satellite container aboard.
    for (int i = 0; i < 3 && m->m_iCraneState != 5; ++i) {
        FetchNow(*m);
        // State 1 has to be reached first. The crane is still in state 0 here, so the wait on the
        // next line would otherwise be over before the cycle began.
        UntilCraneState(*m, 1, 5);
        Run(3000, [&] { return m->m_iCraneState == 0 || m->m_iCraneState == 5; });
    }
    ASSERT_EQ(m->m_iCraneState, 5);
    EXPECT_TRUE(m->m_bSatelliteLoaded);
    EXPECT_EQ(m->m_iTrainState, 1);
    EXPECT_TRUE(m->m_bCraneSwitchUsable);
    CPerson* guard = P(m->m_hSignalGuard);
    EXPECT_EQ(guard->GetLastActionNumber(), kActUseObject) << "the signal guard goes to the switch";

    // He sets the signal to go: the train leaves with its load and the crane switch is locked.
    ASSERT_LT(Run(1500, [&] { return m->m_iTrainState == 2; }), 1500);
    EXPECT_TRUE(m->m_bSignalSet);
    EXPECT_EQ(O(m->m_aSignals[0])->m_iFrame, 1) << "the light shows go";
    EXPECT_FALSE(m->m_bCraneSwitchUsable);
    // Positions are taken once the train is under way, so a single tick shows one full step: 6 x
    // 0.894 = 5.364 to the left for train and container alike.
    const float trainX = O(m->m_hTrain[5])->m_fPosX;
    const float satelliteX = m->m_aContainers[2].hHouse.Object()->m_fPosX;
    Run(1);
    EXPECT_NEAR(O(m->m_hTrain[5])->m_fPosX - trainX, -6.0f * 0.894f, 0.01f);
    EXPECT_NEAR(m->m_aContainers[2].hHouse.Object()->m_fPosX - satelliteX, -6.0f * 0.894f, 0.01f)
        << "a loaded container moves with the train";
    ASSERT_LT(Run(1000, [&] { return Ended(false); }), 1000) << "the agents are away with the satellite";
}

// The rescue by crane switch: it has to be worked after loading ends but before the signal is set,
// because the departure locks it.
TEST_F(Mission23Play, TheCraneSwitchTakesTheSatelliteOffAgainAndHoldsTheTrain) {
    CMission23* m = Start();
    ASSERT_TRUE(m);
    // Beside the switch: he is there before the signal guard is at his.
    CPerson* police = MakePerson("Policeman", kv2w::kMission23CraneSwitchX - 24, kv2w::kMission23CraneSwitchY + 12);
    ASSERT_TRUE(police);
    const CSkill* crane = GetSkillOf<CSkill_M23_UseCrane>();
    EXPECT_FALSE(crane->CanApply(m->m_hCraneSwitch.slot, police->m_ppHandle)) << "not while loading";

    // The satellite container loaded first.
    m->m_bSatelliteLoaded = 1;
    m->m_iTargetContainer = 2;
    m->SetCraneState(1);
    ASSERT_LT(UntilCraneState(*m, 5, 3000), 3000);
    EXPECT_TRUE(m->m_aContainers[2].bLoaded);
    EXPECT_EQ(m->m_iTrainState, 1);
    // Confirms that the signal guard has not won the race; with the signal set, the train would
    // leave and the switch would refuse.
    EXPECT_FALSE(m->m_bSignalSet);
    ASSERT_TRUE(crane->CanApply(m->m_hCraneSwitch.slot, police->m_ppHandle));
    ASSERT_TRUE(Work(crane, m->m_hCraneSwitch.slot, police));
    EXPECT_EQ(m->m_iTrainState, 4) << "held";
    EXPECT_FALSE(m->m_bCraneSwitchUsable);
    EXPECT_FALSE(m->m_aContainers[2].bLoaded);
    // States from 7 up belong to the unloading run, which ends in state 6. A comparison with a
    // single state would depend on how far the crane got while the policeman finished his action.
    EXPECT_GE(m->m_iCraneState, 7);

    ASSERT_LT(UntilCraneState(*m, 6, 3000), 3000);
    EXPECT_FALSE(m->m_bSatelliteLoaded);
    EXPECT_FALSE(m->m_aContainers[2].bLoaded);
    const float trainX = O(m->m_hTrain[0])->m_fPosX;
    // The guard keeps the order he got when loading ended; holding the train doesn't call him
    // back.
    ASSERT_LT(Run(1500, [&] { return m->m_bSignalSet != 0; }), 1500) << "the signal guard sets go all the same";
    Run(20);
    // Exact comparison of floats is right here: a train that isn't moved keeps the very same
    // value.
    EXPECT_EQ(O(m->m_hTrain[0])->m_fPosX, trainX) << "a held train stays, signal or not";
    EXPECT_EQ(m->m_iCraneState, 6) << "final";
}

// The win depends on the house a unit is in, not on where the container is: here it still stands
// in the yard, with no loading done.
TEST_F(Mission23Play, AUnitInTheSatelliteContainerWinsWhereverItStands) {
    CMission23* m = Start();
    ASSERT_TRUE(m);
    CPerson* police = MakePerson("Policeman", 2000, 1300);
    ASSERT_TRUE(police);
    police->SetInHouse(m->m_aContainers[0].hHouse.slot);
    Run(2);
    EXPECT_FALSE(m->m_bSatelliteReached) << "another container";
    // He leaves the first container before entering the next, so he is never entered in two
    // houses.
    police->SetInHouse(nullptr);
    police->SetInHouse(m->m_aContainers[2].hHouse.slot);
    Run(2);
    EXPECT_TRUE(Ended(true));
}

// The alarm has two stages: house guards at once, hidden gangsters when the alarm timer runs out.
TEST_F(Mission23Play, TheWatchAlarmSendsTheHouseGuardsAndThirtySecondsLaterTheHiddenGangsters) {
    CMission23* m = Start();
    ASSERT_TRUE(m);
    Run(5);
    EXPECT_FALSE(m->m_bAlarm);
    // Placed 20 to the side, which shows that the watch point reacts to a unit near it and not
    // just on it.
    ASSERT_TRUE(MakePerson("Policeman", kv2w::kMission23WatchX + 20, kv2w::kMission23WatchY));
    Run(1);
    ASSERT_TRUE(m->m_bAlarm);
    EXPECT_TRUE(m->m_bHouseGuardsSent);
    // 600 ticks at 20 a second are the 30 s. The 599 + 1 ticks below pin the end of the timer to
    // the tick.
    EXPECT_EQ(m->m_iAlarmTimer, 600);
    for (int32_t i = 0; i < m->m_iHouseGuardCount; ++i)
        EXPECT_EQ(P(m->m_aHouseGuards[i])->GetLastActionNumber(), kActGo);
    for (int32_t i = 0; i < m->m_iHideGangsterCount; ++i)
        EXPECT_EQ(P(m->m_aHideGangsters[i])->GetActionCount(), 0);
    Run(599);
    EXPECT_FALSE(m->m_bHideGangstersSent);
    Run(1);
    EXPECT_TRUE(m->m_bHideGangstersSent);
    for (int32_t i = 0; i < m->m_iHideGangsterCount; ++i)
        EXPECT_EQ(P(m->m_aHideGangsters[i])->GetLastActionNumber(), kActGo);

    // The radio order after the alarm: no message, but the radio set is used up.
    g_pHelpSys->m_pMessage.reset();
    CPerson* police = MakePerson("Policeman", 100, 100);
    // Calls the mission's handler directly, so the outcome doesn't hang on the skill's own check
    // or on a walk across the level.
    m->OnObjectUsed(police->m_ppHandle, m->m_hRadioGuard.slot);
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(m->m_hRadioGuard.Object()->m_pName, "xxx");
}

// The radio set used before any alarm: the order empties the house, and the set works a single
// time.
TEST_F(Mission23Play, TheRadioSetOrdersTheHouseGuardsAlongTheCableOnce) {
    CMission23* m = Start();
    ASSERT_TRUE(m);
    CPerson* guardWt = P(m->m_hRadioGuard);
    // He starts a little way off the radio guard, so using the set goes through his own actions.
    CPerson* police = MakePerson("Policeman", guardWt->m_fPosX - 60, guardWt->m_fPosY + 60);
    ASSERT_TRUE(police);
    const CSkill* radio = GetSkillOf<CSkill_M23_UseRadioSet>();
    ASSERT_TRUE(Work(radio, m->m_hRadioGuard.slot, police));
    EXPECT_EQ(Message(), "Alle runter vom Gel\xe4nde!");
    EXPECT_TRUE(m->m_bHouseGuardsSent);
    // The new name marks the set as used; from then on the skill refuses it.
    EXPECT_EQ(guardWt->m_pName, "xxx");
    EXPECT_FALSE(radio->CanApply(m->m_hRadioGuard.slot, police->m_ppHandle));
    for (int32_t i = 0; i < m->m_iHouseGuardCount; ++i) {
        const CPerson* g = P(m->m_aHouseGuards[i]);
        EXPECT_GE(g->GetActionCount(), 1);
        EXPECT_EQ(g->GetLastActionNumber(), kActGo);
    }
    // The alarm afterwards sends nobody else out of the house; the hidden gangsters still follow.
    MakePerson("Policeman", kv2w::kMission23WatchX, kv2w::kMission23WatchY);
    // One tick to raise the alarm and 600 for its timer.
    Run(601);
    EXPECT_TRUE(m->m_bAlarm);
    EXPECT_TRUE(m->m_bHideGangstersSent);
}

TEST_F(Mission23Play, TheRadioGuardFleesOnceAnEntranceGuardIsDown) {
    CMission23* m = Start();
    ASSERT_TRUE(m);
    Run(3);
    EXPECT_FALSE(m->m_bRadioGuardFled);
    // One entrance guard is enough; the others stay unhurt.
    P(m->m_aEntranceGuards[1])->InjureCritically();
    Run(1);
    EXPECT_TRUE(m->m_bRadioGuardFled);
    EXPECT_TRUE(P(m->m_hRadioGuard)->m_bAlarmed) << "he walks his escape path";
}

// Covers both ways to lose the signal guard, injury and removal from the world. The handle in the
// mission must point to a new man after one tick, since the train's departure depends on him.
TEST_F(Mission23Play, ASignalGuardPutOutOfActionIsReplacedAndLaidAtTheDeadPoint) {
    CMission23* m = Start();
    ASSERT_TRUE(m);
    CPerson* old = P(m->m_hSignalGuard);
    // Kept as a number, because the mission's handle will refer to somebody else after the next
    // tick.
    const int32_t oldId = old->m_iId;
    old->InjureCritically();
    Run(1);
    ASSERT_NE(m->m_hSignalGuard.id, oldId);
    CPerson* man = P(m->m_hSignalGuard);
    ASSERT_TRUE(man);
    EXPECT_EQ(man->GetPersonType()->m_pName, "Mercenary");
    EXPECT_EQ(man->m_iRole, 4);
    EXPECT_FALSE(man->m_bBleeds);
    EXPECT_LT(DistanceXY(man->m_fPosX, man->m_fPosY, kv2w::kMission23SpawnX, kv2w::kMission23SpawnY), 200.0f);
    EXPECT_EQ(man->GetDirection(), 4) << "the spawn point's direction";
    // Two actions in this order: he waits first and then walks, so he doesn't set off the moment
    // he appears.
    ASSERT_EQ(man->GetActionCount(), 2);
    EXPECT_EQ(man->GetActionNumber(), kActWait);
    EXPECT_EQ(man->GetLastActionNumber(), kActGo);
    EXPECT_EQ(old->m_pName, "deadguard");
    EXPECT_LT(DistanceXY(old->m_fPosX, old->m_fPosY, kv2w::kMission23DeadX, kv2w::kMission23DeadY), 200.0f);

    // One gone from the world is replaced too.
    const int32_t secondId = man->m_iId;
    man->m_iScreenId = kGameScreenId;
    harness.World().DeletePerson(m->m_hSignalGuard.slot, false);
    Run(1);
    // The injured guard could still be moved and renamed; here there is no old person left, and
    // the replacement must work without one.
    EXPECT_NE(m->m_hSignalGuard.id, secondId);
    EXPECT_TRUE(m->m_hSignalGuard.IsValid());
}

TEST_F(Mission23Play, AReplacementThatCannotBeMadeIsReportedOnceAndNotTriedAgain) {
    // No "Mercenary" in the level and none on disk: the type cannot be loaded when needed.
    kv2w::LevelFile level = kv2w::Mission23Level();
    // The type has to vanish from the level as well as from disk; a person of that type in the
    // level would already have it loaded.
    for (kv2w::LevelPerson& p : level.persons)
        if (p.record.type == "Mercenary")
            p.record.type = "Civil - Man1";
    ASSERT_TRUE(harness.WriteLevel("mission23", level));
    std::remove((harness.Game() + "/Persons/Mercenary.kpt").c_str());
    CMission23* m = Start();
    ASSERT_TRUE(m);
    harness.boxes.boxes.clear();
    CPerson* guard = P(m->m_hSignalGuard);
    ASSERT_TRUE(guard);
    guard->InjureCritically();
    // The guard stays down for all 20 ticks, so a mission that tried again each tick would pile up
    // boxes.
    Run(20);
    // The type loader's own message, then the mission's, and nothing more.
    ASSERT_EQ(harness.boxes.boxes.size(), 2u);
    EXPECT_NE(harness.boxes.boxes.back().text.find("replacement signal guard"), std::string::npos)
        << harness.boxes.boxes.back().text;
    EXPECT_EQ(P(m->m_hSignalGuard), guard) << "the injured guard stays the signal guard";
}

// An aircraft is noticed only when it is in the air over the yard: the same machine at the same
// place has no effect until its layer changes.
TEST_F(Mission23Play, AnAircraftOverTheYardSoundsTheAlarmAndTheAgentsFetchTheSatellite) {
    CMission23* m = Start();
    ASSERT_TRUE(m);
    CCar* heli = MakeCar("F301", 1800, 1200, 0);
    ASSERT_TRUE(heli);
    Run(2);
    EXPECT_FALSE(m->m_bHeliSeen) << "on the ground";
    heli->m_iLayer = 4;
    Run(1);
    EXPECT_TRUE(m->m_bHeliSeen);
    EXPECT_TRUE(m->m_bAlarmSounded);
    // The crane sets out at once, although its first fetch was still thousands of ticks away, and
    // picks the satellite ahead of the other containers.
    EXPECT_EQ(m->m_iCraneState, 1);
    EXPECT_EQ(m->m_iTargetContainer, 2);
    EXPECT_TRUE(m->m_bSatelliteLoaded) << "set in advance";
    EXPECT_EQ(P(m->m_hSignalGuard)->GetLastActionNumber(), kActUseObject);
}

TEST_F(Mission23Play, LossesTextsAndScore) {
    CMission23* m = Start();
    ASSERT_TRUE(m);
    struct Fail {
        int32_t train, injured, dead;
        bool failed;
        const char* text;
    };
    // The limits lie between the rows: 6 injured and 2 dead are still allowed, 7 or 3 are not.
    // Train state 3 loses the mission, while 4, the held train, does not.
    const Fail fails[] = {
        {3, 0, 0, true, "Angenten sind mit dem Satellit entkommen"},
        {0, 7, 0, true, "Es hat zuviele Verletzte gegeben"},
        {0, 6, 2, false, "Unbekannt"},
        {0, 0, 3, true, "Es hat zuviele Tote gegeben"},
        {4, 0, 0, false, "Unbekannt"},
    };
    for (const Fail& f : fails) {
        SCOPED_TRACE(f.text);
        m->m_iTrainState = f.train;
        m->InjuredTaskforce = f.injured;
        m->DeadTaskforce = f.dead;
        EXPECT_EQ(m->IsFailed(), f.failed);
        EXPECT_STREQ(m->GetFailureText(), f.text);
    }
    struct Score {
        int32_t ticks, spent, injured, dead, score;
    };
    // Time gives 110 less 4 per full minute of 1200 ticks. Money gives 50 at 5100 spent and one
    // point less or more per 138, cut to whole points: (50000 - 5100) / 138 = 325. An injured man
    // costs 5, a dead one 20. The last row has 1199 ticks over and still counts 25 minutes: 10 +
    // 50 = 60.
    const Score scores[] = {
        {0, 0, 0, 0, 100},           // 110 + 86, limited
        {25 * 1200, 0, 0, 0, 96},    // 10 + 86: nothing spent gives 50 + 36
        {20 * 1200, 6480, 0, 0, 70}, // 30 + 40
        {25 * 1200, 5100, 2, 1, 30}, // 10 + 50 - 10 - 20
        {40 * 1200, 50000, 0, 0, 0}, // -50 + (50 - 325)
        {25 * 1200 + 1199, 5100, 0, 0, 60},
    };
    for (const Score& s : scores) {
        SCOPED_TRACE(testing::Message() << s.ticks << " ticks, " << s.spent << " spent");
        m->m_iTicks = s.ticks;
        // The score works from the money left, so the spending is taken off the budget.
        m->m_iMoney = m->m_iBudget - s.spent;
        m->InjuredTaskforce = s.injured;
        m->DeadTaskforce = s.dead;
        EXPECT_EQ(m->GetScore(), s.score);
    }
}

TEST_F(Mission23Play, ALoadRefusesAMissingLevelPieceAndStatesOutOfRange) {
    CMission23* m = Start();
    ASSERT_TRUE(m);
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    ASSERT_TRUE(m->Save(out));
    {
        // The untouched save is the control: it must load, which shows that the refusals below
        // come from the changed value alone.
        CMission23 copy;
        Platform::BinaryReader in = Platform::BinaryReader::FromMemory(sink.Data().data(), sink.Data().size());
        EXPECT_TRUE(copy.Load(in));
        EXPECT_EQ(copy.m_iWatchCount, 2) << "collected again";
        EXPECT_EQ(copy.m_iContainerCount, 3);
    }
    // Motion 2 lies between the motions 0 and 5 that occur, so an upper limit alone would let it
    // pass. Container 3 of 3 is one past the last index, 2. The renamed wait point comes last
    // because nothing undoes it.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"crane state 12", [&] { m->m_iCraneState = 12; }},
        {"motion 2", [&] { m->m_iCraneMotion = 2; }},
        {"hooked container 3 of 3", [&] { m->m_iHookedContainer = 3; }},
        {"train state 5", [&] { m->m_iTrainState = 5; }},
        {"no deadpoint", [&] { harness.World().FindWaitPoint("deadpoint")->m_pName = "gone"; }},
    };
    for (const auto& [what, change] : cases) {
        SCOPED_TRACE(what);
        const CMission23 saved;
        // Puts the four fields back to valid values so that a case carries only its own fault.
        m->m_iCraneState = 0, m->m_iCraneMotion = 0, m->m_iHookedContainer = -1, m->m_iTrainState = 0;
        change();
        Platform::MemorySink bad;
        Platform::BinaryWriter w(bad);
        ASSERT_TRUE(m->Save(w));
        CMission23 copy;
        Platform::BinaryReader in = Platform::BinaryReader::FromMemory(bad.Data().data(), bad.Data().size());
        EXPECT_FALSE(copy.Load(in));
        // A refused load must not leave the bad value behind: an index of 3 with three containers
        // would reach past the list.
        EXPECT_LT(copy.m_iHookedContainer, copy.m_iContainerCount) << "left at values the script runs on";
        EXPECT_LE(copy.m_iCraneState, 11);
    }
}

TEST_F(Mission23Play, ACraneTimerTheGameNeverHoldsIsRefused) {
    CMission23* m = Start();
    ASSERT_TRUE(m);
    struct Case {
        const char* what;
        // A pointer to member lets the table name the field, so a row for another int32_t field
        // needs no new code.
        int32_t CMission23::*field;
        int32_t value;
        bool loads;
    } cases[] = {
        {"at its start", &CMission23::m_iCraneTimer, 5400, true},
        {"out", &CMission23::m_iCraneTimer, 0, true},
        {"below 0", &CMission23::m_iCraneTimer, -1, false},
        {"at the int floor", &CMission23::m_iCraneTimer, INT32_MIN, false},
        {"past its start", &CMission23::m_iCraneTimer, 5401, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kv2test::LoadsWithSaved(*m, c.field, c.value), c.loads);
    }
}

} // namespace

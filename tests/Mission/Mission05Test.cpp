// Mission 5 played on its own level: the fires fed until the switch is turned, "Bumm" at
// ten minutes, the worker who has to leave once, the losses, the score and the
// savegame block with its id-then-index form.
#include "Mission/Mission05.h"
#include "Action/Action.h"
#include "Base/Config.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionServices.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Skill/MoveSkills.h"
#include "Skill/ObjectMissionSkills.h"
#include "Skill/PoliceSkills.h"
#include "Skill/SkillRegistry.h"
#include "Units/Car/Car.h"
#include "Units/Fire.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/Environment.h"
#include "World/HelpSys.h"
#include "support/MissionPlay.h"
#include "writers/SampleBase.h"
#include "writers/SampleMission05.h"

#include <cstdint>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Plays mission 5 tick by tick on its sample level, 20 ticks to the second, and checks when it is
// won or lost. The win needs three things together: the supply off, the worker gone and the fires
// out. TurnSwitch, WorkerLeaves and PutOutFires bring these about, and the tests call them in
// differing orders and look at Ended between them. Long waits are cut short by writing
// m_iIgnitionCountdown or a counter by hand. After a load the mission has to be fetched again
// through M(), and the savegame and score tests also use CMission05 objects that are not the
// running mission.
class Mission05Play : public kv2test::MissionPlayTest {
protected:
    void SetUp() override { SetUpMission(kv2w::WriteMission05Types, "mission05", kv2w::Mission05Level(), true, 5); }

    // Hands the new mission to the harness and returns what M() then finds, so one null check in a
    // test covers a failed start as well as a current mission of another kind.
    CMission05* Start() { return harness.Start(new CMission05) ? M() : nullptr; }
    CMission05* M() const { return GetCurrentMissionAs<CMission05>(5); }
    // A slot is a pointer to a table entry. Both a null slot and an empty entry come back as null,
    // so callers can test the result once.
    static CBaseObject* At(CBaseObject** slot) { return slot ? *slot : nullptr; }
    // A missing object counts as not burning. An all_of over a group with a hole in it therefore
    // fails the expectation instead of reading through null.
    static bool Burns(CBaseObject** slot) { return At(slot) && At(slot)->m_iFireState != 0; }
    static bool AnyBurns(const std::vector<CBaseObject**>& group) {
        return std::any_of(group.begin(), group.end(), Burns);
    }
    // The supply off as a firefighter turns the switch.
    void TurnSwitch() {
        CMission05* m = M();
        CPerson* ff = MakePerson("Firefighter", kv2w::kMission05SwitchX + 40, kv2w::kMission05SwitchY + 60);
        // ASSERT_ macros return from the function they stand in, which is why this helper is void.
        // A failure here ends TurnSwitch and not the calling test.
        ASSERT_TRUE(ff);
        const CSkill* turn = GetSkillOf<CSkill_M05_Switch>();
        ASSERT_TRUE(ff->HasSkill(turn)) << "a firefighter's mission skill";
        // The switch is kept as a bare slot, while the worker and "Bumm" are handles with slot and
        // id, so it goes into Apply as it is.
        ASSERT_TRUE(turn->Apply(m->m_hSwitch, ff->m_ppHandle));
        // Half a minute of game time for the short walk and the turning. Run gives back its limit
        // if the condition does not come true, so a result below 600 means the supply went off in
        // time.
        EXPECT_LT(Run(600, [&] { return M()->m_bOilSupplyOff != 0; }), 600);
        EXPECT_FALSE(turn->CanApply(M()->m_hSwitch, ff->m_ppHandle)) << "turned once";
    }
    // Shortcut for the ride in the police car: the person is deleted from the world. The mission
    // notices on a later tick, so run at least one before looking at m_bWorkerGone or the win.
    void WorkerLeaves() {
        CMission05* m = M();
        ASSERT_TRUE(m->m_hWorker.IsValid());
        harness.World().DeletePerson(m->m_hWorker.slot, false);
    }
};

TEST_F(Mission05Play, StartsWithItsGroupsAndFeedsTheOilUntilTheSwitch) {
    CMission05* m = Start();
    ASSERT_TRUE(m);
    EXPECT_TRUE(harness.boxes.boxes.empty());
    EXPECT_STREQ(m->GetTitle(), "Ölpipeline in Flammen!");
    EXPECT_EQ(m->m_iMoney, 20000);
    EXPECT_EQ(m->m_iCDTrack, 4);
    EXPECT_EQ(m->m_ppTanks.size(), 3u);
    EXPECT_EQ(m->m_ppPipes.size(), 4u);
    EXPECT_EQ(m->m_ppOil.size(), 3u);
    EXPECT_EQ(m->m_ppPlants.size(), 1u);
    // Ten minutes at 1200 ticks each.
    EXPECT_EQ(m->m_iIgnitionCountdown, 12000);
    Run(3);
    for (CBaseObject** slot : m->m_ppOil) {
        // The feeding shows in these two values: while the supply is on, the patches hold this
        // energy and a heat of 5000. The end of the test uses the heat to see that feeding has
        // stopped.
        EXPECT_EQ(At(slot)->m_iEnergy, 12000000);
        EXPECT_EQ(At(slot)->m_iHeat, 5000);
    }
    EXPECT_LT(Run(100, [&] { return std::all_of(m->m_ppOil.begin(), m->m_ppOil.end(), Burns); }), 100);
    // No tick passes between the two checks, so the pipe sections must have caught fire no later
    // than the last oil patch.
    EXPECT_TRUE(std::all_of(m->m_ppPipes.begin(), m->m_ppPipes.end(), Burns));
    // Water puts a patch out for a moment only: the oil lights it again.
    CBaseObject* patch = At(m->m_ppOil[0]);
    // Negative heat at the patch's own position stands for the water. The amount is far above the
    // 5000 fed in, so one dose is enough.
    ReceiveHeat(*patch, patch->m_fPosX, patch->m_fPosY, -1000000);
    Run(1);
    EXPECT_EQ(patch->m_iFireState, 0);
    EXPECT_LT(Run(20, [&] { return patch->m_iFireState != 0; }), 20) << "fed again";

    TurnSwitch();
    EXPECT_EQ(Message(), "Die Ölzufuhr ist jetzt abgeschaltet");
    EXPECT_EQ(At(m->m_ppPlants[0])->m_iPlayMode, 3);
    // Taken after the switch is turned, because the firefighter's walk itself uses up ticks of the
    // countdown.
    const int32_t countdown = m->m_iIgnitionCountdown;
    Run(5);
    EXPECT_EQ(m->m_iIgnitionCountdown, countdown) << "nothing runs once the supply is off";
    EXPECT_LT(PutOutFires(200), 200) << "now the fires go out";
    // With the supply on, the patch would have been set back to 5000.
    EXPECT_NE(At(m->m_ppOil[0])->m_iHeat, 5000);
}

TEST_F(Mission05Play, TheSwitchBeforeTenMinutesWinsOnceTheWorkerIsOutAndTheFiresAreOut) {
    CMission05* m = Start();
    ASSERT_TRUE(m);
    Run(40);
    TurnSwitch();
    // Saved with the supply off and the fires still burning: the block comes back as it was.
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(11));
    // The load makes the old pointer useless; the mission that is current now has to be asked for.
    m = M();
    ASSERT_TRUE(m);
    EXPECT_EQ(harness.Image(), before) << "a save and load changes nothing";
    EXPECT_TRUE(m->m_bOilSupplyOff);
    EXPECT_EQ(m->m_ppOil.size(), 3u) << "the groups built again";
    EXPECT_LT(PutOutFires(200), 200);
    // Supply off and fires out are two of the three conditions. Five ticks without a win show that
    // the third one counts.
    Run(5);
    EXPECT_FALSE(Ended(true)) << "the worker is still there";
    WorkerLeaves();
    EXPECT_LT(Run(5, [&] { return Ended(true); }), 5);
    EXPECT_FALSE(Ended(false));
}

TEST_F(Mission05Play, BummGoesUpAtTenMinutesUnlessTheSupplyIsOff) {
    for (bool switched : {false, true}) {
        SCOPED_TRACE(switched ? "switched off" : "still on");
        harness.calls.clear();
        CMission05* m = Start();
        ASSERT_TRUE(m);
        if (switched)
            TurnSwitch();
        // Set after TurnSwitch, which may take up to 600 ticks and would run a short countdown
        // out. From 3, the two ticks below leave 1 and no fire; the following three carry it past
        // 0. With the supply off it stays at 3.
        m->m_iIgnitionCountdown = 3;
        CBaseObject* bumm = m->m_hBumm.Object();
        ASSERT_TRUE(bumm);
        Run(2);
        EXPECT_EQ(bumm->m_iFireState, 0) << "not before the countdown ends";
        Run(3);
        // One line for both rounds: "Bumm" burns exactly when the switch was not turned.
        EXPECT_EQ(bumm->m_iFireState != 0, !switched);
        EndCurrentMission();
    }
}

TEST_F(Mission05Play, TheSwitchAfterBummHasCaughtFireStillLetsTheFiresBePutOut) {
    CMission05* m = Start();
    ASSERT_TRUE(m);
    m->m_iIgnitionCountdown = 2;
    EXPECT_LT(Run(20, [&] { return m->m_hBumm.Object()->m_iFireState != 0; }), 20);
    EXPECT_LT(m->m_iIgnitionCountdown, 0) << "it runs on below 0";
    // The supply is still on here, so two more ticks must lower the count by 2 although the
    // ignition is over.
    const int32_t after = m->m_iIgnitionCountdown;
    Run(2);
    EXPECT_EQ(m->m_iIgnitionCountdown, after - 2);
    EXPECT_EQ(m->m_hBumm.Object()->m_iFireState != 0, true);
    TurnSwitch();
    WorkerLeaves();
    // Supply off and worker gone, so the fire at "Bumm" and what else still burns is what holds
    // the win back. A burning tank or plant would have lost the mission instead.
    Run(2);
    EXPECT_FALSE(Ended(true)) << "a burning object other than a tank or the plant only delays the win";
    EXPECT_FALSE(Ended(false));
    EXPECT_LT(PutOutFires(200), 200);
    EXPECT_LT(Run(5, [&] { return Ended(true); }), 5);
}

TEST_F(Mission05Play, OnceTheSupplyIsOffTheOilBurnsOnSmallAndSparesAnEngineParkedBeside) {
    CMission05* m = Start();
    ASSERT_TRUE(m);
    EXPECT_LT(Run(100, [&] { return std::all_of(m->m_ppOil.begin(), m->m_ppOil.end(), Burns); }), 100);
    // "Bumm" is not among the seven, as its countdown has barely begun.
    EXPECT_EQ(m->BurningObjects, 7) << "three oil patches and four pipe sections";
    // An engine with 50 units between its footprint and a patch's.
    CBaseObject* patch = At(m->m_ppOil[1]);
    // Made well away from the fire first, because its length is needed to work out the final
    // place.
    CCar* engine = MakeCar("F101", patch->m_fPosX, patch->m_fPosY + 300, 4);
    ASSERT_TRUE(engine);
    // Centre to centre: half of either length plus the 50 between. Lengths of 100 and 200 would
    // give 50 + 100 + 50 = 200.
    const float gap = static_cast<float>(patch->GetMaxLength() / 2 + engine->GetMaxLength() / 2 + 50);
    engine->SetPosition(patch->m_fPosX, patch->m_fPosY + gap, false, 0);
    // Makes sure that SetPosition did not shift the engine. At another distance the unchanged
    // health below would prove nothing about this gap.
    ASSERT_EQ(engine->m_fPosY, patch->m_fPosY + gap);
    const int32_t health = engine->m_iEnergy;
    // A handle instead of the raw pointer: should the engine be destroyed during the 400 ticks,
    // Object() can report that, while the pointer would dangle.
    SObjectHandle engineHandle;
    engineHandle.slot = engine->m_ppHandle;
    engineHandle.id = engine->m_iId;
    TurnSwitch();
    WorkerLeaves();
    Run(400);
    // The list holds pointers so that the mission's own groups are walked and not copies of them.
    for (const std::vector<CBaseObject**>* group : {&m->m_ppOil, &m->m_ppPipes}) {
        for (CBaseObject** slot : *group) {
            SCOPED_TRACE(At(slot)->m_pName);
            EXPECT_EQ(At(slot)->m_iFireState, 1) << "still a small fire twenty seconds after the switch";
        }
    }
    ASSERT_TRUE(engineHandle.Object()) << "the engine is still there";
    EXPECT_EQ(engineHandle.Object()->m_iEnergy, health) << "a small fire hands no heat on";
    EXPECT_FALSE(Ended(true)) << "the oil still burns";
    EXPECT_LT(PutOutFires(200), 200);
    EXPECT_LT(Run(5, [&] { return Ended(true); }), 5);
}

// The long way that WorkerLeaves cuts short: caught, led, put into the car and driven off. The
// steps build on one another, since the worker boards only once he has a leader and the flag is
// set only when the car has left with him.
TEST_F(Mission05Play, APolicemanLeadsTheWorkerToHisCarWhichTakesHimAway) {
    CMission05* m = Start();
    ASSERT_TRUE(m);
    CPerson* worker = AsPerson(m->m_hWorker.Object());
    ASSERT_TRUE(worker);
    CPerson* policeman = MakePerson("Policeman", worker->m_fPosX - 60, worker->m_fPosY + 40);
    CCar* car = MakeCar("F301", worker->m_fPosX - 250, worker->m_fPosY + 150, 4);
    ASSERT_TRUE(policeman && car);
    const CSkill* lead = GetSkillOf<CSkill_CatchCivilian>();
    ASSERT_TRUE(policeman->HasSkill(lead));
    // Skills take the target first and the acting unit second. Here the worker is the target; for
    // boarding below he is the one who acts.
    ASSERT_TRUE(lead->CanApply(m->m_hWorker.slot, policeman->m_ppHandle)) << "the worker may be led away";
    ASSERT_TRUE(lead->Apply(m->m_hWorker.slot, policeman->m_ppHandle));
    ASSERT_LT(Run(400, [&] { return worker->m_hLeader.Object() == policeman; }), 400)
        << "the policeman takes him along";
    // Led by a policeman, the worker boards the police car.
    const CSkill* board = GetSkillOf<CSkill_EnterCar>();
    ASSERT_TRUE(worker->HasSkill(board));
    ASSERT_TRUE(board->Apply(car->m_ppHandle, worker->m_ppHandle));
    ASSERT_LT(Run(600, [&] { return worker->m_iLayer == 1; }), 600) << "the worker sits in the car";
    const CSkill* home = GetSkillOf<CSkill_ReturnToBase>();
    // The car is both target and actor, as it drives itself home.
    ASSERT_TRUE(home->Apply(car->m_ppHandle, car->m_ppHandle));
    // The limits up to here add up to 400 + 600 + 3000 = 4000 ticks, and the switch adds 600 at
    // most. That stays well below the 12000 of the countdown, so "Bumm" does not interfere.
    EXPECT_LT(Run(3000, [&] { return m->m_bWorkerGone != 0; }), 3000) << "the car leaves with him";
    TurnSwitch();
    EXPECT_LT(PutOutFires(200), 200);
    EXPECT_LT(Run(5, [&] { return Ended(true); }), 5);
}

TEST_F(Mission05Play, AGameLoadedFromAnotherScreensWorldStillFeedsTheOil) {
    CMission05* m = Start();
    ASSERT_TRUE(m);
    ASSERT_TRUE(SaveGame("start", false, "harness"));
    {
        // The main menu's load panel asks with its own world current.
        CCurrentWorldScope menu(nullptr);
        // No world is current during this call, so the groups have to be gathered from the world
        // being loaded. Taken from the current one they would come out empty and nothing would be
        // fed.
        ASSERT_TRUE(LoadGame("start", false));
    }
    m = M();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->m_ppOil.size(), 3u);
    EXPECT_EQ(m->m_ppPipes.size(), 4u);
    EXPECT_EQ(m->m_ppTanks.size(), 3u);
    EXPECT_EQ(m->m_ppPlants.size(), 1u);
    // Right sizes alone would not show that the slots belong to the running world; oil that
    // catches fire does.
    EXPECT_LT(Run(100, [&] { return std::all_of(m->m_ppOil.begin(), m->m_ppOil.end(), Burns); }), 100);
    EXPECT_EQ(m->BurningObjects, 7);
}

TEST_F(Mission05Play, EachLossHasItsText) {
    struct Case {
        const char* what;
        const char* text;
    };
    for (const Case& c :
         {Case{"death", "Es hat Tote gegeben"}, Case{"unit", "Es hat Tote gegeben"},
          Case{"Anlage", "Die Förderanlage ist in Brand geraten"},
          Case{"Tank", "Einer der Öltanks ist in Brand geraten"}, Case{"buero", "Ein Gebäude hat Feuer gefangen"}}) {
        SCOPED_TRACE(c.what);
        // Drops what the last round recorded, so its loss is not taken for one of this round.
        harness.calls.clear();
        CMission05* m = Start();
        ASSERT_TRUE(m);
        // Two ticks without a loss first, so the one seen later comes from the change made below.
        Run(2);
        EXPECT_FALSE(Ended(false));
        const std::string what = c.what;
        if (what == "death") {
            m->DeadCivils = 1;
        } else if (what == "unit") {
            m->DeadTaskforce = 1;
        } else {
            // Houses are looked up separately from objects, and "buero" is the one house among the
            // cases.
            CBaseObject** slot = what == "buero" ? harness.World().FindHouse(what) : harness.World().FindObject(what);
            ASSERT_TRUE(At(slot));
            ReceiveHeat(**slot, (*slot)->m_fPosX, (*slot)->m_fPosY, 1000000);
        }
        EXPECT_LT(Run(5, [&] { return Ended(false); }), 5);
        EXPECT_STREQ(m->GetFailureText(), c.text);
        // Ended here because the loop starts a new mission on its next round.
        EndCurrentMission();
    }
}

TEST_F(Mission05Play, TheWorkerHasToLeaveOnlyOnceAndASaveKeepsThat) {
    CMission05* m = Start();
    ASSERT_TRUE(m);
    // Kept before the deletion, to prove below that the newcomer really got the same slot.
    CBaseObject** workerSlot = m->m_hWorker.slot;
    WorkerLeaves();
    Run(1);
    EXPECT_TRUE(m->m_bWorkerGone);
    // A new person in the worker's old slot is not the worker.
    CPerson* other = MakePerson("Civil - Man1", kv2w::kMission05WorkerX, kv2w::kMission05WorkerY, kRoleCivilian);
    ASSERT_TRUE(other);
    // Precondition of the test: in another slot the new person could not be mistaken for the
    // worker in the first place.
    EXPECT_EQ(other->m_ppHandle, workerSlot);
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(13));
    m = M();
    ASSERT_TRUE(m);
    EXPECT_EQ(harness.Image(), before);
    EXPECT_TRUE(m->m_bWorkerGone);
    // The lost worker is written as id -1 with no index behind it, and the flag is what tells the
    // loaded mission that he has already left.
    EXPECT_FALSE(m->m_hWorker.IsValid()) << "saved as the single -1";
    TurnSwitch();
    EXPECT_LT(PutOutFires(200), 200);
    EXPECT_LT(Run(5, [&] { return Ended(true); }), 5);
}

TEST_F(Mission05Play, MissingLevelPiecesAreOnlyReportedAndTheirRulesSkipped) {
    struct Case {
        const char* name;
        const char* line;
    };
    for (const Case& c : {Case{"Arbeiter", "Person 'Arbeiter' missing!"},
                          Case{"switch_1", "Object 'switch_1' missing!"}, Case{"Tank", "No tank-objects found"},
                          Case{"Pipe", "No pipeline found"}, Case{"Bumm", "Object 'Bumm' missing!"}}) {
        SCOPED_TRACE(c.name);
        kv2w::LevelFile level = kv2w::Mission05Level();
        // A name may belong to an object or a person, so both lists are searched; the one without
        // it stays as it is.
        std::erase_if(level.objects, [&](const kv2w::ObjectRecord& o) { return o.name == c.name; });
        std::erase_if(level.persons, [&](const kv2w::LevelPerson& p) { return p.record.name == c.name; });
        // The type lists have to match what is left in the level, so they are worked out again
        // after the removal.
        level.types = kv2w::TypeListsOf(level);
        ASSERT_TRUE(harness.WriteLevel("mission05", level));
        // A report from the round before must not be found again in this one.
        harness.console.lines.clear();
        CMission05* m = Start();
        ASSERT_TRUE(m) << "the start goes on";
        EXPECT_NE(std::find(harness.console.lines.begin(), harness.console.lines.end(), c.line),
                  harness.console.lines.end());
        // From 2, four ticks go past the moment of ignition, which must also pass quietly in the
        // round where "Bumm" is missing.
        m->m_iIgnitionCountdown = 2;
        Run(4);
        // Reports a use of something other than the switch, with no unit named.
        m->OnObjectUsed(nullptr, m->m_hBumm.slot);
        ASSERT_TRUE(M());
        EXPECT_FALSE(m->m_bOilSupplyOff) << "only the switch turns the supply off";
        EndCurrentMission();
    }
}

TEST_F(Mission05Play, TheBlockTakesTheIndexOnlyAfterAnIdOtherThanMinusOne) {
    // The loaded objects below are not the running mission, but their slots and groups come from
    // this world, so a level has to be up first.
    ASSERT_TRUE(Start());
    struct Case {
        const char* name;
        int32_t sw, workerId, workerIndex, bummId, bummIndex;
        bool ok;
    };
    // An index of 0 is a valid place, as the worker's shows; what marks "nobody" is the id -1. The
    // last two cases hold indices that are refused, which makes Load return false.
    for (const Case& c : {Case{"both", 3, 17, 0, 9, 5, true}, Case{"worker -1", 3, -1, 0, 9, 5, true},
                          Case{"switch -1", -1, 17, 0, -1, 0, true}, Case{"switch 12000", 12000, 17, 0, 9, 5, false},
                          Case{"worker 1000", 0, 17, 1000, 9, 5, false}}) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes =
            kv2w::Mission05BlockBytes(c.sw, c.workerId, c.workerIndex, c.bummId, c.bummIndex);
        Platform::MemorySource source(bytes);
        Platform::BinaryReader in(source);
        CMission05 loaded;
        EXPECT_EQ(loaded.Load(in), c.ok);
        if (!c.ok)
            continue;
        // Guards the changing length. With "worker -1" the block is one number shorter than with
        // "both"; a reader that took an index regardless would use the next field for it.
        EXPECT_TRUE(in.AtEnd()) << "nothing left over";
        CObjectTable<CBaseObject>& objects = harness.World().Objects();
        // The switch is stored as a plain index without an id, so here -1 itself means no switch.
        EXPECT_EQ(loaded.m_hSwitch, c.sw < 0 ? nullptr : objects.Slot(c.sw));
        EXPECT_EQ(loaded.m_hWorker.id, c.workerId);
        EXPECT_EQ(loaded.m_hWorker.slot, c.workerId < 0 ? nullptr : harness.World().Persons().Slot(c.workerIndex));
        EXPECT_EQ(loaded.m_hBumm.id, c.bummId);
        EXPECT_EQ(loaded.m_hBumm.slot, c.bummId < 0 ? nullptr : objects.Slot(c.bummIndex));
        // The sample block holds 7200, a mission four minutes old.
        EXPECT_EQ(loaded.m_iIgnitionCountdown, 12000 - 4800);
        EXPECT_TRUE(loaded.m_bWorkerGone);
        EXPECT_FALSE(loaded.m_bOilSupplyOff);
        EXPECT_EQ(loaded.m_ppTanks.size(), 3u) << "the groups built again from the world";
    }
}

TEST(Mission05, ScoreAndFactory) {
    struct Case {
        int32_t minutes, spentAbove, destroyed, score;
    };
    for (const Case& c : {Case{10, 0, 0, 100}, Case{20, 3480, 1, 45}, Case{0, 0, 0, 100}, Case{40, 50 * 87, 0, 0},
                          Case{25, -870, 2, 45}}) {
        SCOPED_TRACE(testing::Message() << c.minutes << " min, " << c.spentAbove << " above");
        CMission05 m;
        m.m_iBudget = 20000;
        // spentAbove counts from 15650 spent. The second case has 3480 above, 19130 in total,
        // which leaves 870; the fourth has 50 * 87 = 4350 above, which leaves exactly 0.
        m.m_iMoney = 20000 - 15650 - c.spentAbove;
        m.m_iTicks = c.minutes * 1200;
        m.DestroyedApplicationVehicles = c.destroyed;
        EXPECT_EQ(m.GetScore(), c.score);
    }
    // The factory hands over a raw pointer that this test owns and deletes at the end.
    CBaseMission* made = CreateMission(5);
    ASSERT_TRUE(dynamic_cast<CMission05*>(made));
    ASSERT_TRUE(made->Setup());
    EXPECT_STREQ(made->GetLevelName(), "mission05");
    EXPECT_STREQ(made->GetVideoName(), "mi05");
    delete made;
}

TEST_F(Mission05Play, TheIgnitionCountdownRunsOnBelowZeroAndRestsAtTheIntFloor) {
    CMission05* m = Start();
    ASSERT_TRUE(m);
    // From INT32_MIN + 1 the first tick reaches the floor and the other two must leave it there,
    // as a further step down would overflow a signed int. A count loaded as 0 goes to -3 without a
    // fire: ignition belongs to the countdown arriving at 0 from above.
    const struct {
        int32_t loaded, after;
    } cases[] = {{0, -3}, {-1, -4}, {INT32_MIN + 1, INT32_MIN}, {INT32_MIN, INT32_MIN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loaded);
        m->m_iIgnitionCountdown = c.loaded;
        Run(3);
        EXPECT_EQ(m->m_iIgnitionCountdown, c.after);
        EXPECT_EQ(m->m_hBumm.Object()->m_iFireState, 0) << "no ignition past 0";
    }
}

} // namespace

// Mission 1 played on its own level: the trapped driver, the signal, the second train
// and its crash, the hints, the score and the savegame block.
#include "Mission/Mission01.h"
#include "Action/Action.h"
#include "Base/Config.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionServices.h"
#include "Platform/Audio.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Shell/Shell.h"
#include "Skill/BulldozerSkill.h"
#include "Skill/Mission01Skills.h"
#include "Skill/SkillRegistry.h"
#include "Sound/Sample.h"
#include "Sound/SoundManager.h"
#include "Sound/WaveCache.h"
#include "Units/Car/Car.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/Environment.h"
#include "World/HelpSys.h"
#include "World/TypeHolder.h"
#include "support/AudioSupport.h"
#include "support/MissionPlay.h"
#include "support/SavedFieldLoad.h"
#include "writers/SampleMission01.h"
#include "writers/WaveWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The voice counter is opened on these paths and asked by them, so each must match the file name
// the mission plays.
constexpr const char* kHorn = "audio/trainhorn.wav";
constexpr const char* kSwitchClick = "audio/schalter1.wav";
constexpr const char* kSignalHint = "audio/voice/hints/M01_Signal1.wav";
constexpr const char* kWreckHint = "audio/voice/hints/Verletzt_Wrack1.wav";
constexpr const char* kStopVoice = "audio/voice/messages/Haltesignal1.wav";

// A game tick is 50 ms: a second is 20 ticks.
constexpr int32_t kSecond = 20;

class Mission01Play : public kv2test::MissionPlayTest {
protected:
    void SetUp() override {
        SetUpMission(kv2w::WriteMission01Types, "mission01", kv2w::Mission01Level(), false);
        // A fatal failure or a skip inside SetUpMission leaves only that function, so it has to be
        // asked for here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(voices.Open({kHorn, kSwitchClick, kSignalHint, kWreckHint, kStopVoice}));
    }

    // Returns null on a failed start instead of asserting, because ASSERT macros need a void
    // function; each test asserts on the pointer itself. The tests use the returned pointer only
    // until a load or a new start replaces the mission.
    CMission01* Start() {
        auto* m = new CMission01;
        if (!harness.Start(m))
            return nullptr;
        return m;
    }
    // The mission now current (a load makes a new object).
    CMission01* M() const { return GetCurrentMissionAs<CMission01>(1); }

    int Played(const char* file) const { return voices.Played(file); }
    // Hides the base version and changes the argument order: the role comes before the position
    // here. The qualified name is needed, since a plain call would find this function again.
    CPerson* MakePerson(const char* type, int32_t role, float x, float y) {
        return MissionPlayTest::MakePerson(type, x, y, role, 6);
    }
    // Looks the wreck up through the current mission's handle on each call, so it also finds the
    // new object after a load. A mission must be current, as M() is not checked.
    CObject* Wreck() const { return AsThing(M()->m_hLandrover.Object()); }
    CPerson* Driver() const { return AsPerson(M()->m_hDriver.Object()); }
    // Lets the second train go on the next tick.
    void TrainDue() { M()->m_iTrainCountdown = 1; }

    kv2test::VoiceCounter voices;
};

TEST_F(Mission01Play, StartsWithTheDriverTrappedAndTheTrainDueIn500Seconds) {
    CMission01* m = Start();
    ASSERT_TRUE(m);
    // The message after << is evaluated only when the check fails, that is, when there is a box,
    // so front() is not called on an empty list.
    EXPECT_TRUE(harness.boxes.boxes.empty()) << harness.boxes.boxes.front().text;
    EXPECT_STREQ(m->GetTitle(), "Unfall an unbeschranktem Bahnübergang!");
    EXPECT_EQ(m->m_iMoney, 5000);
    for (const SObjectHandle* h : {&m->m_hLandrover, &m->m_hTrain1A, &m->m_hTrain1B, &m->m_hTrain2A, &m->m_hTrain2B,
                                   &m->m_hTrain2C, &m->m_hTrain2D, &m->m_hSwitch, &m->m_hSignal1, &m->m_hSignal2,
                                   &m->m_hEngineDriver, &m->m_hCrashExplosion, &m->m_hDriver})
        EXPECT_TRUE(h->IsValid());
    EXPECT_EQ(m->m_hEngineDriver.Object()->m_pText, "Lokführer");
    CPerson* driver = Driver();
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->m_pText, "Autofahrer");
    EXPECT_TRUE(driver->IsInjured());
    EXPECT_EQ(driver->m_iLayer, 1);
    EXPECT_EQ(driver->m_sHealthLoss, 5);
    // The driver is listed as currently injured but left out of InjuredCivils, because a single
    // count there makes IsFailed true and would lose the mission at once.
    EXPECT_EQ(m->InjuredCivils, 0) << "the trapped driver does not lose the mission";
    EXPECT_EQ(m->CurrentInjuredCivils, 1);
    // Signal 1 at frame 1 with signal 2 at frame 0 is the setting that lets trains pass; throwing
    // the switch swaps the two frames.
    EXPECT_EQ(AsThing(m->m_hSignal1.Object())->m_iFrame, 1);
    EXPECT_EQ(AsThing(m->m_hSignal2.Object())->m_iFrame, 0);
    // 500 seconds at 20 ticks each are 10000, and the 100 ticks run below bring it to 9900, one
    // for each tick.
    EXPECT_EQ(m->m_iTrainCountdown, 10000);
    EXPECT_TRUE(m->CanOpenLandrover());
    Run(100);
    EXPECT_TRUE(harness.calls.back() != "endMission 0") << "nothing loses the mission by itself";
    EXPECT_EQ(m->m_iTrainCountdown, 9900);
}

TEST_F(Mission01Play, MissingLevelObjectsAreReportedAndTheMissionRunsOn) {
    kv2w::LevelFile level = kv2w::Mission01Level();
    std::erase_if(level.objects, [](const kv2w::ObjectRecord& o) {
        return o.name == "Landrover" || o.name == "train_2_b" || o.name == "switch_1" || o.name == "signal_1";
    });
    level.persons.clear();
    // The type lists are built again from the reduced level, so that they match the objects that
    // are left.
    level.types = kv2w::TypeListsOf(level);
    ASSERT_TRUE(harness.WriteLevel("mission01", level));
    CMission01* m = Start();
    ASSERT_TRUE(m) << "a missing object does not stop the start";
    // The texts are joined so that the test does not depend on the order in which the missing
    // objects are reported.
    std::string texts;
    for (const auto& box : harness.boxes.boxes)
        texts += box.text + "\n";
    for (const char* want : {"Mission01: Can't find object \"Landrover\"", "Mission01: Can't find object \"train_2_b\"",
                             "Mission01: Can't find object \"switch_1\"", "Mission01: Can't find object \"signal_1\"",
                             "Mission01: Can't find person \"man23\""})
        EXPECT_NE(texts.find(want), std::string::npos) << want << " in\n" << texts;
    // Every operation copes with what is missing; the train runs through the empty crossing.
    m->WarnWreckBlocked(m->m_hTrain1A.slot, nullptr);
    m->OnBreakOpen(nullptr, m->m_hTrain1A.slot);
    // With no switch found, using some other object must not be taken for using the switch, so the
    // signal stays as it was.
    m->OnObjectUsed(nullptr, m->m_hTrain1A.slot);
    EXPECT_FALSE(m->m_bSignalStop);
    EXPECT_TRUE(m->CanOpenLandrover());
    TrainDue();
    const float x = m->m_hTrain2A.Object()->m_fPosX;
    Run(50);
    ASSERT_TRUE(M());
    EXPECT_EQ(M()->m_iTrainState, 1);
    // The train runs towards smaller x, and covering more than 500 in 50 ticks means over 10 a
    // tick on average.
    EXPECT_LT(M()->m_hTrain2A.Object()->m_fPosX, x - 500);
    ASSERT_TRUE(harness.SaveAndLoad(7));
    ASSERT_TRUE(M());
    // A handle that was never filled comes back from the savegame still invalid instead of
    // pointing at some other object.
    EXPECT_FALSE(M()->m_hSwitch.IsValid());
    Run(5);
    EXPECT_EQ(M()->m_iTrainState, 1);
}

TEST_F(Mission01Play, AFirefighterSetsTheSignalToStopWhichHoldsTheCountdown) {
    CMission01* m = Start();
    ASSERT_TRUE(m);
    CPerson* ff = MakePerson("Firefighter", kRolePlayer, 3560, 3040);
    ASSERT_TRUE(ff);
    const CSkill* skill = GetSkillOf<CSkill_M01_SwitchSignal>();
    ASSERT_TRUE(skill);
    EXPECT_STREQ(skill->GetLabel(), "Haltesignal auf STOPP stellen");
    EXPECT_FALSE(skill->CanApply(m->m_hLandrover.slot, ff->m_ppHandle));
    ASSERT_TRUE(skill->Apply(m->m_hSwitch.slot, ff->m_ppHandle));
    // The order queues two actions: the walk to the switch is the current one and the use of it
    // the last, so the signal changes only on arrival.
    ASSERT_EQ(ff->GetActionNumber(), kActGoNearest);
    ASSERT_EQ(ff->GetLastActionNumber(), kActUseObject);
    // Run stops as soon as the condition holds and gives the ticks used, so a result equal to the
    // limit means that it never came true. The other waits in these tests rely on the same rule.
    EXPECT_LT(Run(800, [&] { return m->m_bSignalStop != 0; }), 800) << "the firefighter reaches the switch";
    EXPECT_EQ(Message(), "Signal geschaltet!");
    EXPECT_EQ(AsThing(m->m_hSignal1.Object())->m_iFrame, 0);
    EXPECT_EQ(AsThing(m->m_hSignal2.Object())->m_iFrame, 1);
    EXPECT_EQ(Played(kStopVoice), 1);
    EXPECT_EQ(Played(kSwitchClick), 1);

    const int32_t held = m->m_iTrainCountdown;
    Run(300);
    EXPECT_EQ(m->m_iTrainCountdown, held) << "the stop signal holds the countdown";
    // Calls the mission's handler directly to save a second walk. Each use toggles the signal, so
    // this one sets it free again.
    m->OnObjectUsed(ff->m_ppHandle, m->m_hSwitch.slot);
    EXPECT_FALSE(m->m_bSignalStop);
    EXPECT_EQ(AsThing(m->m_hSignal1.Object())->m_iFrame, 1);
    EXPECT_EQ(Played(kStopVoice), 1) << "the voice only for the stop";
    EXPECT_EQ(Played(kSwitchClick), 2);
    Run(10);
    EXPECT_EQ(m->m_iTrainCountdown, held - 10) << "it goes on from the held value";
}

TEST_F(Mission01Play, TheHornSoundsOnceWhenAThousandTicksAreLeft) {
    CMission01* m = Start();
    ASSERT_TRUE(m);
    // Two ticks bring 1003 to 1001, still silent; the third reaches 1000 and sounds the horn.
    m->m_iTrainCountdown = 1003;
    Run(2);
    EXPECT_EQ(Played(kHorn), 0);
    Run(1);
    EXPECT_EQ(m->m_iTrainCountdown, 1000);
    EXPECT_EQ(Played(kHorn), 1);
    // Stop and release just after the horn check that a resumed countdown does not sound it again.
    // The 5 ticks at stop do not count, so the 100 after the release end at 900.
    m->OnObjectUsed(nullptr, m->m_hSwitch.slot);
    Run(5);
    m->OnObjectUsed(nullptr, m->m_hSwitch.slot);
    Run(100);
    EXPECT_EQ(Played(kHorn), 1);
    EXPECT_EQ(m->m_iTrainCountdown, 900);
}

TEST_F(Mission01Play, TheHintsComeAt180And300Seconds) {
    CMission01* m = Start();
    ASSERT_TRUE(m);
    // The signal hint waits while the signal is at stop.
    m->m_iTicks = 180 * kSecond - 2;
    // The counter goes from 3598 to 3599, one tick short of the 3600 at which the hint falls due.
    Run(1);
    EXPECT_EQ(Played(kSignalHint), 0);
    m->OnObjectUsed(nullptr, m->m_hSwitch.slot);
    Run(20);
    EXPECT_EQ(Played(kSignalHint), 0);
    // By now the counter is well past 3600, so the hint must test for "at least" and not for the
    // exact tick; otherwise a signal at stop on tick 3600 would swallow it for good.
    m->OnObjectUsed(nullptr, m->m_hSwitch.slot);
    Run(1);
    EXPECT_EQ(Played(kSignalHint), 1);
    m->m_iTicks = 300 * kSecond - 2;
    // 300 seconds are tick 6000: this run ends on 5999 and must stay silent, and the next 40 ticks
    // pass the mark.
    Run(1);
    EXPECT_EQ(Played(kWreckHint), 0);
    Run(40);
    EXPECT_EQ(Played(kWreckHint), 1);
    EXPECT_EQ(Played(kSignalHint), 1) << "each hint once";
}

TEST_F(Mission01Play, TheWreckHintNeverComesOnceTheWreckIsOpen) {
    CMission01* m = Start();
    ASSERT_TRUE(m);
    // The cut works without a person, so the test can open the wreck without sending a
    // firefighter.
    m->OnBreakOpen(nullptr, m->m_hLandrover.slot);
    m->m_iTicks = 300 * kSecond - 2;
    Run(40);
    EXPECT_EQ(Played(kWreckHint), 0);
    // The flag stays clear as well, so the hint was held back and not merely played without sound.
    EXPECT_FALSE(m->m_bWreckHintPlayed);
}

TEST_F(Mission01Play, CuttingTheWreckOpenFreesTheDriverAndClearingTheSceneWins) {
    CMission01* m = Start();
    ASSERT_TRUE(m);
    // Holds the train countdown, so the walks and the waiting below cannot run into the crash,
    // however long they take.
    m->OnObjectUsed(nullptr, m->m_hSwitch.slot); // the signal at stop
    CObject* wreck = Wreck();
    // On the far side of the wreck, where the shears are used.
    CPerson* ff = MakePerson("Firefighter", kRolePlayer, wreck->m_fPosX + 100, wreck->m_fPosY + 80);
    ASSERT_TRUE(ff);
    CCarType* loaderType = g_pTypeHolder->LoadCarType("F101", kOnDemand);
    CBaseObject** loader = harness.World().CreateCar(loaderType, 2, wreck->m_fPosX - 400, wreck->m_fPosY, 4);
    ASSERT_TRUE(loader && *loader);
    const CSkill* open = GetSkillOf<CSkill_M01_OpenLandrover>();
    const CSkill* load = GetSkillOf<CSkill_M01_LoadUpLandrover>();
    ASSERT_TRUE(open && load);
    EXPECT_FALSE(open->CanApply(m->m_hLandrover.slot, loader)) << "the shears need a person";
    EXPECT_FALSE(load->CanApply(m->m_hLandrover.slot, loader)) << "only once it is open";
    ASSERT_TRUE(open->Apply(m->m_hLandrover.slot, ff->m_ppHandle));
    // Frame 1 of the wreck is its opened picture. The driver's release, the end of
    // CanOpenLandrover and the loader's permission go with it and are checked next.
    EXPECT_LT(Run(1200, [&] { return wreck->m_iFrame == 1; }), 1200) << "the shears cut it open";
    CPerson* driver = Driver();
    ASSERT_TRUE(driver);
    // The trapped driver was on layer 1 and linked to another object; being freed means layer 0
    // and no link.
    EXPECT_EQ(driver->m_iLayer, 0);
    EXPECT_EQ(driver->m_ppLink, nullptr);
    EXPECT_FALSE(m->CanOpenLandrover());
    EXPECT_FALSE(open->CanApply(m->m_hLandrover.slot, ff->m_ppHandle));
    EXPECT_TRUE(load->CanApply(m->m_hLandrover.slot, loader));
    ASSERT_TRUE(load->Apply(m->m_hLandrover.slot, loader));
    EXPECT_EQ((*loader)->GetActionNumber(), kActGoNearest);
    // A second cut changes nothing.
    const float x = driver->m_fPosX, y = driver->m_fPosY;
    m->OnBreakOpen(ff->m_ppHandle, m->m_hLandrover.slot);
    EXPECT_EQ(driver->m_fPosX, x);
    EXPECT_EQ(driver->m_fPosY, y);
    // The blocked loader's warning names only the wreck.
    g_pHelpSys->ClearMessage();
    m->WarnWreckBlocked(m->m_hSwitch.slot, loader);
    EXPECT_NE(Message(), "Weg zum Fahrzeugwrack ist blockiet!");
    m->WarnWreckBlocked(m->m_hLandrover.slot, loader);
    EXPECT_EQ(Message(), "Weg zum Fahrzeugwrack ist blockiet!");

    // The paramedics take the driver, the police the engine driver, the loader the wreck.
    harness.World().DeletePerson(m->m_hDriver.slot, false);
    // The mission judges its result in its tick, so one tick has to follow each removal before the
    // answer counts. All three must be gone, the driver, the engine driver and the wreck, and
    // their order here leaves the wreck as the last thing missing for the win.
    Run(1);
    EXPECT_FALSE(m->IsAccomplished());
    harness.World().DeletePerson(m->m_hEngineDriver.slot, false);
    Run(1);
    EXPECT_FALSE(m->IsAccomplished()) << "the wreck is still there";
    harness.World().DeleteObject(m->m_hLandrover.slot);
    Run(1);
    EXPECT_TRUE(Ended(true));
    EXPECT_FALSE(Ended(false));
}

// Ordered from the road on the near side, as the vehicles arrive: the stand point lies
// beside the wreck's far edge, so the walk must go round it.
TEST_F(Mission01Play, AFirefighterFromTheNearSideWalksRoundTheWreckAndCutsItOpen) {
    CMission01* m = Start();
    ASSERT_TRUE(m);
    CObject* wreck = Wreck();
    CPerson* ff = MakePerson("Firefighter", kRolePlayer, wreck->m_fPosX - 580, wreck->m_fPosY - 10);
    ASSERT_TRUE(ff);
    const CSkill* open = GetSkillOf<CSkill_M01_OpenLandrover>();
    ASSERT_TRUE(open && open->Apply(m->m_hLandrover.slot, ff->m_ppHandle));
    // The limit is 1600 ticks instead of 1200 because this walk starts 580 away and leads round
    // the wreck.
    EXPECT_LT(Run(1600, [&] { return wreck->m_iFrame == 1; }), 1600)
        << "stuck at " << ff->m_fPosX << "," << ff->m_fPosY;
    EXPECT_EQ(AsPerson(M()->m_hDriver.Object())->m_iLayer, 0) << "the driver is out";
}

TEST_F(Mission01Play, TheTrainIntoTheWreckLosesAtExplosionFrame9) {
    CMission01* m = Start();
    ASSERT_TRUE(m);
    TrainDue();
    // State 2 means the train has hit something and stands; state 1 is the running train and 0 the
    // wait for the countdown.
    EXPECT_LT(Run(200, [&] { return m->m_iTrainState == 2; }), 200);
    const CObject* explosion = AsThing(m->m_hCrashExplosion.Object());
    ASSERT_TRUE(explosion);
    // The explosion waits at x -450 until it is needed, so these coordinates show that the crash
    // moved it to the crossing.
    EXPECT_EQ(explosion->m_fPosX, 4220.0f);
    EXPECT_EQ(explosion->m_fPosY, 2910.0f);
    EXPECT_LT(explosion->m_iFrame, 9);
    // The loss is delayed on purpose of the picture: state 2 alone is not a failure until the
    // explosion reaches frame 9.
    EXPECT_FALSE(m->IsFailed()) << "not before frame 9";
    const float lead = m->m_hTrain2A.Object()->m_fPosX;
    EXPECT_LT(Run(400, [&] { return Ended(false); }), 400);
    EXPECT_GE(explosion->m_iFrame, 9);
    EXPECT_STREQ(m->GetFailureText(), "Ein Zug hat die Unfallstelle gerammt");
    // An exact comparison of floats is right here, because a standing train must not have its
    // position touched at all.
    EXPECT_EQ(m->m_hTrain2A.Object()->m_fPosX, lead) << "the train stands";
}

TEST_F(Mission01Play, TheTrainOverAPersonInjuresItAndStopsAtAVehicle) {
    // Down the line between the second train and the crossing: 2 across for 1 down.
    const float x = kv2w::kMission01WreckX + 400, y = kv2w::kMission01WreckY + 200;
    {
        // The inner block ends the life of m and walker before the second start, which replaces
        // the mission they belong to.
        CMission01* m = Start();
        ASSERT_TRUE(m);
        CPerson* walker = MakePerson("Civil - Man1", kRoleCivilian, x, y);
        ASSERT_TRUE(walker);
        TrainDue();
        EXPECT_LT(Run(200, [&] { return Ended(false); }), 200);
        EXPECT_TRUE(walker->IsInjured());
        EXPECT_STREQ(M()->GetFailureText(), "Es hat zuviele Verletzte gegeben");
    }
    // The call list still holds the first mission's end, so it is emptied before the second one
    // starts.
    harness.calls.clear();
    CMission01* m = Start();
    ASSERT_TRUE(m);
    CCarType* type = g_pTypeHolder->LoadCarType("Civil - Car1", kOnDemand);
    CBaseObject** car = harness.World().CreateCar(type, 1, x, y, 2);
    ASSERT_TRUE(car && *car);
    TrainDue();
    // A vehicle stops the train in the same state 2 as the wreck does, so the state alone does not
    // tell the two apart; the explosion's position does.
    EXPECT_LT(Run(200, [&] { return m->m_iTrainState == 2; }), 200);
    const float lead = m->m_hTrain2A.Object()->m_fPosX;
    Run(20);
    EXPECT_EQ(m->m_hTrain2A.Object()->m_fPosX, lead) << "stopped at the vehicle";
    // The explosion is still at its waiting place, so the stop did not start the crash sequence
    // that loses the mission.
    EXPECT_EQ(m->m_hCrashExplosion.Object()->m_fPosX, -450.0f) << "the wreck was not hit";
}

TEST_F(Mission01Play, ADeathLosesTheMission) {
    CMission01* m = Start();
    ASSERT_TRUE(m);
    // The driver starts with a health loss of 5, so 10 points of energy are used up well within
    // the 100 ticks.
    Driver()->m_iEnergy = 10; // the trapped driver bleeds to death
    EXPECT_LT(Run(100, [&] { return Ended(false); }), 100);
    EXPECT_STREQ(m->GetFailureText(), "Es hat zuviele Tote gegeben");
}

TEST_F(Mission01Play, ASaveWhileTheTrainRunsLoadsTheSameAndTheCrashFollows) {
    CMission01* m = Start();
    ASSERT_TRUE(m);
    TrainDue();
    // A few ticks put the train on its way, so the savegame holds a moving train and not just the
    // start of the level.
    Run(5);
    ASSERT_EQ(m->m_iTrainState, 1);
    // The ids are copied now because the load replaces the mission object; from then on m may only
    // be compared, not read.
    const int32_t driverId = m->m_hDriver.id, wreckId = m->m_hLandrover.id, signalId = m->m_hSignal1.id;
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(7));
    ASSERT_TRUE(M());
    EXPECT_NE(M(), m);
    // Comparing whole images catches any saved value that the load fails to bring back, not only
    // the ids checked below.
    EXPECT_EQ(harness.Image(), before) << "a save and load changes nothing";
    EXPECT_EQ(M()->m_iTrainState, 1);
    EXPECT_EQ(M()->m_hDriver.id, driverId);
    EXPECT_EQ(M()->m_hLandrover.id, wreckId);
    EXPECT_EQ(M()->m_hSignal1.id, signalId) << "every id is kept";
    EXPECT_TRUE(M()->m_hSignal1.IsValid());
    // The condition tests M() first, as it is asked again after each tick and the mission may be
    // gone by then.
    EXPECT_LT(Run(200, [&] { return M() && M()->m_iTrainState == 2; }), 200);
    EXPECT_LT(Run(400, [&] { return Ended(false); }), 400);
}

TEST_F(Mission01Play, ABlockWithoutTheTrainStateTakesItFromTheCountdown) {
    CMission01* m = Start();
    ASSERT_TRUE(m);
    for (int32_t countdown : {0, 17}) {
        SCOPED_TRACE(countdown);
        m->m_iTrainCountdown = countdown;
        // State 2 is written on purpose: the expected answers are 1 and 0, so neither can have
        // come from the saved state.
        m->m_iTrainState = 2;
        Platform::MemorySink sink;
        Platform::BinaryWriter out(sink);
        ASSERT_TRUE(m->Save(out));
        std::vector<uint8_t> bytes = sink.Data();
        // The state is the last value of the block, so cutting the end off leaves everything
        // before it readable.
        bytes.resize(bytes.size() - 12); // marker, version, state
        Platform::MemorySource source(bytes);
        Platform::BinaryReader in(source);
        CMission01 loaded;
        ASSERT_TRUE(loaded.Load(in));
        // A countdown of 0 means the train had already left, so the state becomes 1; with 17 ticks
        // to go it is still waiting, so 0.
        EXPECT_EQ(loaded.m_iTrainState, countdown == 0 ? 1 : 0);
        // A state outside 0 to 2 fails the block.
        std::vector<uint8_t> bad = sink.Data();
        // Changing the last byte is enough to push the state out of its range, with the marker and
        // version before it left intact.
        bad.back() = 7;
        Platform::MemorySource badSource(bad);
        Platform::BinaryReader badIn(badSource);
        EXPECT_FALSE(loaded.Load(badIn));
    }
}

TEST_F(Mission01Play, ABlockWithANegativeTrainCountdownIsRefused) {
    CMission01* m = Start();
    ASSERT_TRUE(m);
    // The countdown only runs down to 0, so a negative one is damage; at the int32 limit
    // the next tick's step would overflow.
    for (auto [countdown, loads] : {std::pair{500 * 20, true}, {0, true}, {-1, false}, {INT32_MIN, false}}) {
        SCOPED_TRACE(countdown);
        // Takes the field as a member pointer, so the helper can put the value in for the saving
        // alone. The accepted 0 next to the refused -1 pins the limit exactly.
        EXPECT_EQ(kv2test::LoadsWithSaved(*m, &CMission01::m_iTrainCountdown, countdown), loads);
    }
}

TEST(Mission01, ScoreAndFailureTexts) {
    struct ScoreCase {
        int32_t minutes, spent, score;
    };
    // The rows fit two halves of up to 50 points, one for time and one for money. With 11 minutes
    // and 2697 spent, 45 + 49 give 94; after 20 minutes the time half is gone, and with all 5000
    // spent the money half is.
    for (const ScoreCase& c :
         {ScoreCase{5, 2650, 100}, ScoreCase{5, 1000, 100}, ScoreCase{11, 2697, 94}, ScoreCase{20, 0, 50},
          ScoreCase{25, 2650, 50}, ScoreCase{5, 5000, 50}, ScoreCase{19, 4999, 6}, ScoreCase{19, 5000, 5}}) {
        SCOPED_TRACE(testing::Message() << c.minutes << " min, " << c.spent << " spent");
        CMission01 m;
        m.m_iBudget = 5000;
        m.m_iMoney = 5000 - c.spent;
        // Minutes become ticks at 60 * 20 each, so 11 minutes are 13200.
        m.m_iTicks = c.minutes * 60 * 20;
        EXPECT_EQ(m.GetScore(), c.score);
    }
    struct TextCase {
        // A pointer to member lets one loop raise a different counter in each row; each text is
        // shared by two counters.
        int32_t CMissionCounters::*counter;
        const char* text;
    };
    for (const TextCase& c :
         {TextCase{&CMissionCounters::DeadCivils, "Es hat zuviele Tote gegeben"},
          TextCase{&CMissionCounters::DeadTaskforce, "Es hat zuviele Tote gegeben"},
          TextCase{&CMissionCounters::InjuredCivils, "Es hat zuviele Verletzte gegeben"},
          TextCase{&CMissionCounters::InjuredTaskforce, "Es hat zuviele Verletzte gegeben"},
          TextCase{&CMissionCounters::DestroyedCivilCars, "Es hat zuviele zerstörte Fahrzeuge gegeben"},
          TextCase{&CMissionCounters::DestroyedApplicationVehicles, "Es hat zuviele zerstörte Fahrzeuge gegeben"}}) {
        SCOPED_TRACE(c.text);
        CMission01 m;
        EXPECT_FALSE(m.IsFailed());
        EXPECT_STREQ(m.GetFailureText(), "Unbekannt");
        // A single casualty or wreck is enough to fail; there is no allowance.
        m.*c.counter = 1;
        EXPECT_TRUE(m.IsFailed());
        EXPECT_STREQ(m.GetFailureText(), c.text);
    }
    CMission01 m;
    m.InjuredRole3 = 1;
    EXPECT_FALSE(m.IsFailed()) << "role-3 injuries do not count";
}

TEST(Mission01, TheFactoryMakesItAndTheSoundsAreTheTrainsOwn) {
    CBaseMission* m = CreateMission(1);
    ASSERT_TRUE(dynamic_cast<CMission01*>(m));
    // Setup has to run before the level and video names are read, as a mission gets them there.
    ASSERT_TRUE(m->Setup());
    EXPECT_STREQ(m->GetLevelName(), "mission01");
    EXPECT_STREQ(m->GetVideoName(), "mi01");
    EXPECT_EQ(m->m_iCDTrack, 2);
    // The factory hands over ownership, so the caller deletes the mission.
    delete m;
    // Sounds are looked up by their row in the table, so a row inserted or removed further up
    // would shift these two and show here.
    EXPECT_STREQ(g_aSoundTable[94].pattern, "audio/trainhorn.wav");
    EXPECT_STREQ(g_aSoundTable[96].pattern, "audio/schalter1.wav");
}

} // namespace

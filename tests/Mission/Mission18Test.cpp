// Mission 18 played on its own level: the siege at the bank's entrance, the talks and the
// demand, the escape vehicle, the robbers through the tunnel and out on patrol, the catch,
// the losses, the score and the savegame block.
#include "Mission/Mission18.h"
#include "Action/Action.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionServices.h"
#include "Platform/Stream.h"
#include "Skill/MissionRunSkills.h"
#include "Skill/SkillRegistry.h"
#include "Skill/WreckMissionSkills.h"
#include "Units/Car/Car.h"
#include "Units/House/House.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/Environment.h"
#include "World/HelpSys.h"
#include "support/MissionPlay.h"
#include "support/SavedFieldLoad.h"
#include "writers/SampleMission18.h"

#include <cstdint>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The umlauts in the expected texts are single-byte codes, so the comparisons are byte for byte
// and an editor that saves this text as UTF-8 can't alter them.
constexpr const char* kWarning = "Los weg, sonst t\xF6ten wir eine Geisel!";
constexpr const char* kShot = "Ihr habt es nicht anders gewollt!";
constexpr const char* kShotDead = "Die Geiseln wurden erschossen";

// The tests follow m_iState: 0 is the siege, 1 the psychologist at the entrance, 2 the demand
// made, 3 the car handed over, 4 the robbers in the tunnel, 5 the robbers out on patrol. m_iResult
// stays 0 while the mission is open, 7 is the catch, and the values 2 to 6 checked here are
// losses. The robbers are held in two lists, m_pEugen and m_pManfred, and the siege does not treat
// them alike.
class Mission18Play : public kv2test::MissionPlayTest {
protected:
    void SetUp() override { SetUpMission(kv2w::WriteMission18Types, "mission18", kv2w::Mission18Level(), true, 3); }

    // Gives null when the start fails, so a test has to assert the pointer before using it.
    CMission18* Start() { return harness.Start(new CMission18) ? M() : nullptr; }
    // Looks the mission up afresh on each call. After SaveAndLoad a test must ask again here
    // instead of using the pointer it got from Start.
    CMission18* M() const { return GetCurrentMissionAs<CMission18>(18); }
    static CPerson* P(const SObjectHandle& h) { return AsPerson(h.Object()); }
    // A unit put at the bank's entrance.
    CPerson* AtEntrance(const char* type) {
        CPerson* unit = MakePerson(type, kv2w::kMission18EntranceX, kv2w::kMission18EntranceY + 60);
        unit->SetPosition(kv2w::kMission18EntranceX, kv2w::kMission18EntranceY, false, 0);
        return unit;
    }
    // The spot is far enough from the entrance that the mission no longer counts the unit as
    // standing there: the warning timer drops to 0 on the next tick.
    void Away(CBaseObject* unit) { unit->SetPosition(600, 1500, false, 0); }
    // The demand made: the psychologist at the entrance, then his talk to the bank.
    void Demand(CMission18& m) {
        CPerson* psychologist = AtEntrance("Psychologist");
        // One tick is needed for the mission to notice him and go to state 1. A talk in state 0
        // would only be rebuffed and make no demand.
        Run(1);
        ASSERT_EQ(m.m_iState, 1);
        m.OnTalk(psychologist->m_ppHandle, m.m_hBank.slot);
        ASSERT_EQ(m.m_iState, 2);
        Away(psychologist);
    }
    // The F307 parked at "escapecar_wp".
    CCar* HandOver() { return MakeCar("F307", kv2w::kMission18EscapeCarX, kv2w::kMission18EscapeCarY, 4); }
    // To the mission an arrest is a robber who has vanished from the world: a loss in the siege, a
    // step towards the catch in state 5. The handle must still lead to a person, so call this once
    // for each robber.
    void Arrest(const SObjectHandle& robber) {
        robber.Object()->m_iScreenId = kGameScreenId;
        harness.World().DeletePerson(robber.slot, false);
    }
};

TEST_F(Mission18Play, StartsWithTheSiege) {
    CMission18* m = Start();
    ASSERT_TRUE(m);
    EXPECT_TRUE(harness.boxes.boxes.empty()) << harness.boxes.boxes.front().text;
    // The literal is split because a hex escape takes in every hex digit that follows: without the
    // break, the "be" after \xFC would become part of the character code.
    EXPECT_STREQ(m->GetTitle(), "Bank\xFC"
                                "berfall mit Geiselnahme!");
    EXPECT_STREQ(m->GetVideoName(), "mi18");
    EXPECT_EQ(m->m_iMoney, 12000);
    EXPECT_EQ(m->m_iCDTrack, 7);
    // The game runs 1200 ticks a minute, so 36000 ticks are the 30 minutes the robbers give before
    // any demand.
    EXPECT_EQ(m->m_iDeadline, 36000);
    EXPECT_EQ(m->m_pHostages.size(), size_t(kv2w::kMission18Hostages));
    EXPECT_EQ(m->m_pEugen.size(), size_t(kv2w::kMission18Eugens));
    EXPECT_EQ(m->m_pManfred.size(), size_t(kv2w::kMission18Manfreds));
    EXPECT_EQ(P(m->m_pEugen[0])->m_pText, "Entflohener");
    EXPECT_EQ(P(m->m_pManfred[1])->m_pText, "Entflohener");
    const CHouse* bank = AsHouse(m->m_hBank.Object());
    EXPECT_EQ(bank->m_iEntry, kHouseClosed);
    EXPECT_FALSE(bank->m_bInterior);
    EXPECT_TRUE(m->SpareBool54());
    CPerson* unit = MakePerson("Policeman", 600, 1500);
    // Units made after the start get the mission's skills by type: the tunnel is open to a
    // policeman, while the talk belongs to the psychologist.
    EXPECT_TRUE(unit->HasSkill(GetSkillOf<CSkill_M18_EnterTunnel>()));
    EXPECT_FALSE(unit->HasSkill(GetSkillOf<CSkill_M18_PsychologistSpeak>()));
    EXPECT_TRUE(MakePerson("Psychologist", 600, 1560)->HasSkill(GetSkillOf<CSkill_M18_PsychologistSpeak>()));
    Run(10);
    // The deadline loses one per tick from the first tick on: 36000 - 10 = 35990.
    EXPECT_EQ(m->m_iDeadline, 35990);
    EXPECT_EQ(m->m_iResult, 0);
}

TEST_F(Mission18Play, AMissingPieceIsSaidAndStopsTheStart) {
    struct Case {
        const char* name;
        const char* message;
    };
    // Hostages and robbers share one message, so two cases expect the same text. Each of the other
    // pieces has a message of its own.
    for (const Case& c :
         {Case{"thebank", "Can't find \"thebank\""}, Case{"hostage", "Missing some Hostages, Eugen or Manfred"},
          Case{"eugen", "Missing some Hostages, Eugen or Manfred"}, Case{"tunnel_entrance", "Missing tunnel entrance"},
          Case{"tunnel_exit", "Missing tunnel exit"}, Case{"escapecar_wp", "Can't find escapecar waitpoint"},
          Case{"bankentrance", "Can't find bankentrance waitpoint"},
          Case{"escapepoint", "Can't find waitpoint \"escapepoint\""}}) {
        SCOPED_TRACE(c.name);
        kv2w::LevelFile level = kv2w::Mission18Level();
        // The name is erased from persons, objects and wait points alike. It is found in the list
        // it belongs to, and the other passes leave their lists as they were.
        std::erase_if(level.persons, [&](const kv2w::LevelPerson& p) { return p.record.name == c.name; });
        std::erase_if(level.objects, [&](const kv2w::ObjectRecord& o) { return o.name == c.name; });
        std::erase_if(level.waitPoints, [&](const kv2w::WaitPointRecord& w) { return w.name == c.name; });
        // The bank is renamed instead of erased, so the level keeps its house and only the lookup
        // by name fails.
        if (std::string(c.name) == "thebank")
            level.houses.front().name = "otherbank";
        // The type lists are worked out again from the level as it now stands, since a removed
        // piece may have been the last of its type.
        level.types = kv2w::TypeListsOf(level);
        ASSERT_TRUE(harness.WriteLevel("mission18", level));
        harness.boxes.boxes.clear();
        EXPECT_FALSE(harness.Start(new CMission18));
        // Exactly one message shows that the start stops at the first missing piece and does not
        // go on to look for the others.
        ASSERT_EQ(harness.boxes.boxes.size(), 1u);
        EXPECT_NE(harness.boxes.boxes.front().text.find(c.message), std::string::npos)
            << harness.boxes.boxes.front().text;
        // Even a start that failed has to be ended before the next case writes its level and
        // starts again.
        EndCurrentMission();
    }
}

// Surplus robbers don't stop the start as a missing piece does. Six kept and two messages mean
// eight persons named "manfred" in the level.
TEST_F(Mission18Play, ALevelWithMoreRobbersOfANameThanTheListHoldsKeepsSix) {
    ASSERT_TRUE(harness.WriteLevel("mission18", kv2w::Mission18Level(6)));
    CMission18* m = Start();
    ASSERT_TRUE(m) << "the start goes on";
    EXPECT_EQ(m->m_pManfred.size(), 6u);
    ASSERT_EQ(harness.boxes.boxes.size(), 2u) << "one message for each person left out";
    EXPECT_NE(harness.boxes.boxes.front().text.find("Too many persons \"manfred\" (6 kept)"), std::string::npos)
        << harness.boxes.boxes.front().text;
    Run(2);
    // The world's image is taken before saving and compared after loading, so any field the
    // savegame drops or changes shows up, not just the list's size.
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(4));
    EXPECT_EQ(harness.Image(), before);
    EXPECT_EQ(M()->m_pManfred.size(), 6u);
}

TEST_F(Mission18Play, TheEntranceWarnsAUnitAndShootsOnThe230thTick) {
    CMission18* m = Start();
    ASSERT_TRUE(m);
    CPerson* unit = AtEntrance("Policeman");
    Run(1);
    EXPECT_EQ(Message(), kWarning);
    EXPECT_EQ(m->m_iWarnings, 1);
    EXPECT_EQ(m->m_iWarningTimer, 229) << "230 ticks, the first gone with the warning's tick";
    EXPECT_NE(P(m->m_pManfred[0])->GetActionCount(), 0) << "the robbers come out";
    // Leaving in time resets the timer; the next unit gets a new warning.
    Run(100);
    Away(unit);
    Run(1);
    EXPECT_EQ(m->m_iWarningTimer, 0);
    unit->SetPosition(kv2w::kMission18EntranceX, kv2w::kMission18EntranceY, false, 0);
    Run(1);
    EXPECT_EQ(m->m_iWarnings, 2);
    // Run returns the ticks it took to meet the condition. The warning's own tick was the first of
    // the 230, which leaves 229. Elsewhere a return value below the limit means the condition was
    // met in time.
    EXPECT_EQ(Run(300, [&] { return m->m_iResult != 0; }), 229) << "on the 230th tick counted from the warning's";
    EXPECT_EQ(m->m_iResult, 5);
    EXPECT_EQ(Message(), kShot);
    EXPECT_LT(Run(3, [&] { return Ended(false); }), 3);
    EXPECT_STREQ(m->GetFailureText(), kShotDead);
}

// The warnings count over the whole siege and leaving does not take them back. Three intrusions
// are each warned, and the fourth brings result 5 on its first tick, without the 230 ticks of
// grace.
TEST_F(Mission18Play, TheFourthIntrusionDrawsShotsAtOnce) {
    CMission18* m = Start();
    ASSERT_TRUE(m);
    CPerson* unit = AtEntrance("Policeman");
    for (int i = 1; i <= 3; ++i) {
        Run(1);
        EXPECT_EQ(m->m_iWarnings, i);
        Away(unit);
        Run(1);
        // Puts the unit back for the next round. After the third round it is left standing at the
        // entrance, so the single tick below is the fourth intrusion.
        unit->SetPosition(kv2w::kMission18EntranceX, kv2w::kMission18EntranceY, false, 0);
    }
    // Clears the old text, so the message read afterwards must come from the fourth intrusion.
    g_pHelpSys->m_pMessage.reset();
    Run(1);
    EXPECT_EQ(m->m_iResult, 5);
    EXPECT_EQ(Message(), kShot) << "no warning";
}

TEST_F(Mission18Play, APsychologistIsLetInAndShieldsAnF307IsIgnored) {
    CMission18* m = Start();
    ASSERT_TRUE(m);
    CCar* car = MakeCar("F307", kv2w::kMission18EntranceX, kv2w::kMission18EntranceY, 4);
    ASSERT_TRUE(car);
    Run(3);
    EXPECT_EQ(m->m_iWarnings, 0) << "an F307";
    EXPECT_EQ(m->m_iState, 0);
    // The car leaves before the persons come, so what follows is due to them alone.
    car->SetPosition(600, 1500, false, 0);
    CPerson* psychologist = AtEntrance("Psychologist");
    CPerson* unit = MakePerson("Policeman", 600, 1600);
    unit->SetPosition(kv2w::kMission18EntranceX + 10, kv2w::kMission18EntranceY, false, 0);
    // The entrance check goes by the order in the person table. The psychologist must be made
    // before the policeman to be found first, so swapping the two creations would break this test.
    ASSERT_LT(psychologist->m_iTableIndex, unit->m_iTableIndex);
    Run(3);
    EXPECT_EQ(m->m_iState, 1);
    EXPECT_EQ(m->m_iWarnings, 0) << "the first unit found is judged";
    // With the psychologist gone, the policeman, who has stood there all along, becomes the first
    // unit found and is warned.
    Away(psychologist);
    Run(1);
    EXPECT_EQ(m->m_iWarnings, 1);
}

// The same talk has a different effect by state: a rebuff in 0, the demand in 1, the rebuff again
// in 2, and silence from the bank in 3.
TEST_F(Mission18Play, TalksByState) {
    CMission18* m = Start();
    ASSERT_TRUE(m);
    CPerson* psychologist = MakePerson("Psychologist", 600, 1500);
    m->OnTalk(psychologist->m_ppHandle, m->m_hBank.slot);
    EXPECT_EQ(Message(), "Schnauze, her mit dem Fluchtwagen!");
    EXPECT_EQ(m->m_iState, 0);
    // The talk as the skill sends the psychologist, in state 1.
    m->m_iState = 1;
    ASSERT_TRUE(GetSkillOf<CSkill_M18_PsychologistSpeak>()->Apply(m->m_hBank.slot, psychologist->m_ppHandle));
    EXPECT_LT(Run(2000, [&] { return m->m_iState == 2; }), 2000);
    EXPECT_EQ(Message(), "In 10 Minuten ein Fluchtfahrzeug, sonst ...");
    EXPECT_TRUE(m->m_bCountdownOn);
    // The countdown starts at 12000 ticks, 10 minutes at 1200 a minute. The margin of 10 allows
    // for ticks that pass between the talk and this check.
    EXPECT_GT(m->m_iCountdown, 12000 - 10);
    Run(5);
    const int32_t countdown = m->m_iCountdown;
    const int32_t deadline = m->m_iDeadline;
    // A "manfred" robber answers for the bank, so talking to him gives the same reply as talking
    // to the house.
    m->OnTalk(psychologist->m_ppHandle, m->m_pManfred[1].slot);
    EXPECT_EQ(Message(), "Schnauze, her mit dem Fluchtwagen!");
    EXPECT_EQ(m->m_iCountdown, countdown) << "not restarted";
    Run(5);
    EXPECT_EQ(m->m_iDeadline, deadline) << "the 30 minutes stop with the demand";
    g_pHelpSys->m_pMessage.reset();
    // Neither an "eugen" robber nor a hostage answers. The message was cleared just before, so an
    // empty text proves that both talks did nothing.
    m->OnTalk(psychologist->m_ppHandle, m->m_pEugen[0].slot);
    m->OnTalk(psychologist->m_ppHandle, m->m_pHostages[0].slot);
    EXPECT_EQ(Message(), "") << "another target";
    m->m_iState = 3;
    m->OnTalk(psychologist->m_ppHandle, m->m_hBank.slot);
    EXPECT_EQ(Message(), "Da drinnen r\xFChrt sich nichts!");
}

TEST_F(Mission18Play, LossesByResult) {
    struct Case {
        const char* what;
        std::function<void(CMission18&)> set;
        int32_t result;
        const char* text;
    };
    const Case cases[] = {
        {"a robber leads a person during the talks",
         [this](CMission18& m) {
             Demand(m);
             P(m.m_pManfred[0])->m_hLed = SHeldHandle(m.m_pHostages[0].slot);
         },
         2, "Es hat zuviele Verletzte gegeben"},
        {"the 30 minutes out", [](CMission18& m) { m.m_iDeadline = 3; }, 3, "Es hat zuviele Verletzte gegeben"},
        {"the 10 minutes out",
         [this](CMission18& m) {
             Demand(m);
             m.m_iCountdown = 3;
         },
         4, kShotDead},
        {"a robber harmed in the siege", [](CMission18& m) { P(m.m_pManfred[1])->m_iEnergy = 999999; }, 5, kShotDead},
        {"a robber led away in the siege",
         [this](CMission18& m) {
             CPerson* police = MakePerson("Policeman", 600, 1500);
             P(m.m_pManfred[0])->m_hLeader = SHeldHandle(police->m_ppHandle);
         },
         5, kShotDead},
        {"a robber gone in the siege", [this](CMission18& m) { Arrest(m.m_pManfred[0]); }, 5, kShotDead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ended relies on what the harness has recorded, so the record is emptied before each
        // case; the end of an earlier case must not count for this one.
        harness.calls.clear();
        CMission18* m = Start();
        ASSERT_TRUE(m);
        c.set(*m);
        EXPECT_LT(Run(10, [&] { return m->m_iResult != 0; }), 10);
        EXPECT_EQ(m->m_iResult, c.result);
        // A loss takes two steps: first the result is set, then a later check ends the mission.
        EXPECT_LT(Run(3, [&] { return Ended(false); }), 3) << "at the next check";
        EXPECT_STREQ(m->GetFailureText(), c.text);
        EndCurrentMission();
    }
}

TEST_F(Mission18Play, LossesByTheCounters) {
    struct Case {
        const char* what;
        std::function<void(CMission18&)> set;
        bool lost;
        const char* text;
    };
    // These losses come from the casualty counters and not from m_iResult. The limits differ: one
    // dead civilian or hostage is enough, while two dead units are still accepted and the third
    // loses. With no loss the failure text is "Unbekannt".
    const Case cases[] = {
        {"a dead civilian", [](CMission18& m) { m.DeadCivils = 1; }, true, "Es hat zuviele Tote gegeben"},
        {"two dead units", [](CMission18& m) { m.DeadTaskforce = 2; }, false, "Unbekannt"},
        {"three dead units", [](CMission18& m) { m.DeadTaskforce = 3; }, true, "Es hat zuviele Tote gegeben"},
        {"an injured hostage", [](CMission18& m) { m.InjuredRole3 = 1; }, true, "Es hat zuviele Verletzte gegeben"},
        {"a dead hostage", [](CMission18& m) { m.DeadRole3 = 1; }, true, "Es hat zuviele Tote gegeben"},
        {"two dead robbers", [](CMission18& m) { m.DeadGangsters = 2; }, true, "Es hat zuviele Tote gegeben"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        harness.calls.clear();
        CMission18* m = Start();
        ASSERT_TRUE(m);
        c.set(*m);
        Run(2);
        EXPECT_EQ(Ended(false), c.lost);
        EXPECT_STREQ(m->GetFailureText(), c.text);
        EndCurrentMission();
    }
}

TEST_F(Mission18Play, TheWinPsychologistDemandEscapeCarTunnelExitAndCatch) {
    CMission18* m = Start();
    ASSERT_TRUE(m);
    Demand(*m);
    Run(3);
    EXPECT_EQ(m->m_iState, 2) << "the F307 is not there yet";
    CCar* car = HandOver();
    ASSERT_TRUE(car);
    // Accepts any state from 3 on, so the test does not depend on how quickly the robbers move on
    // after the handover.
    EXPECT_LT(Run(5, [&] { return m->m_iState >= 3; }), 5);
    EXPECT_FALSE(m->m_bCountdownOn);
    EXPECT_EQ(m->m_iCountdown, 0);
    EXPECT_EQ(car->m_iMode, 1) << "the car is the robbers' now";
    EXPECT_EQ(m->m_hEscapeCar.Object(), car);
    EXPECT_EQ(AsHouse(m->m_hBank.Object())->m_iEntry, kHouseOpen);
    EXPECT_TRUE(m->SpareBool54());

    EXPECT_LT(Run(1500, [&] { return m->m_iState == 4; }), 1500) << "every robber goes into the tunnel";
    // In the tunnel a robber stays in the world, hidden on layer 3 in mode 1. On coming out he is
    // visible again on layer 0 in mode 4.
    for (const SObjectHandle& h : m->m_pEugen) {
        EXPECT_EQ(P(h)->m_iLayer, 3);
        EXPECT_FALSE(P(h)->m_bVisible);
        EXPECT_EQ(P(h)->m_iMode, 1);
    }
    // A save with the robbers in the tunnel changes nothing.
    Run(100);
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(8));
    m = M();
    ASSERT_TRUE(m);
    EXPECT_EQ(harness.Image(), before);

    // 80 s at 20 ticks a second are 1600 ticks. At least 100 have passed already, so the state
    // must change before the limit.
    EXPECT_LT(Run(1600, [&] { return m->m_iState == 5; }), 1600) << "80 s in the tunnel";
    EXPECT_TRUE(m->m_bEscapeStarted);
    for (const SObjectHandle& h : m->m_pManfred) {
        const CPerson* robber = P(h);
        EXPECT_TRUE(robber->m_bVisible);
        EXPECT_EQ(robber->m_iLayer, 0);
        EXPECT_EQ(robber->m_iMode, 4) << "on patrol";
        EXPECT_LT(std::abs(robber->m_fPosX - kv2w::kMission18ExitX), 100);
        EXPECT_LT(std::abs(robber->m_fPosY - kv2w::kMission18ExitY), 100);
    }
    // Caught: two arrested, one lying injured, one arrested later.
    Arrest(m->m_pEugen[0]);
    Arrest(m->m_pManfred[0]);
    // An injured robber counts as caught for the result, but the win is held back until he has
    // been taken away.
    P(m->m_pEugen[1])->SetInjured(true, 500000);
    Run(3);
    EXPECT_EQ(m->m_iResult, 0) << "one robber is still free";
    Arrest(m->m_pManfred[1]);
    Run(2);
    EXPECT_EQ(m->m_iResult, 7);
    EXPECT_FALSE(Ended(true)) << "an injured robber is still in the world";
    TakeAwayInjured();
    EXPECT_LT(Run(5, [&] { return Ended(true); }), 5);
    EXPECT_FALSE(Ended(false));
}

// The tunnel must not wait for robbers who can't come. With one "eugen" arrested and the other led
// away, the two "manfred" robbers alone bring the mission to states 4 and 5.
TEST_F(Mission18Play, ARobberGoneOrLedCountsAsThroughTheTunnel) {
    CMission18* m = Start();
    ASSERT_TRUE(m);
    Demand(*m);
    CPerson* police = MakePerson("Policeman", 600, 1500);
    // Before the car: the siege checks only the "manfred" robbers.
    P(m->m_pEugen[1])->m_hLeader = SHeldHandle(police->m_ppHandle);
    Arrest(m->m_pEugen[0]);
    ASSERT_TRUE(HandOver());
    EXPECT_LT(Run(1500, [&] { return m->m_iState == 4; }), 1500);
    EXPECT_LT(Run(1700, [&] { return m->m_iState == 5; }), 1700);
    Arrest(m->m_pManfred[0]);
    Arrest(m->m_pManfred[1]);
    Run(2);
    EXPECT_EQ(m->m_iResult, 0) << "the led robber is still in the world unhurt";
    // Being led is not yet being caught. Only when he leaves the world is the last robber
    // accounted for and the result becomes 7.
    Arrest(m->m_pEugen[1]);
    Run(2);
    EXPECT_EQ(m->m_iResult, 7);
}

TEST_F(Mission18Play, ATunnelTimeOutsideItsCountFailsTheLoad) {
    CMission18* m = Start();
    ASSERT_TRUE(m);
    // Both ends of the range load: 0 and the full 1600 ticks. One step outside on either side is
    // refused, as is the lowest int.
    for (const auto& [timer, loads] : {std::pair{0, true}, std::pair{1600, true}, std::pair{-1, false},
                                       std::pair{INT32_MIN, false}, std::pair{1601, false}}) {
        SCOPED_TRACE(timer);
        m->m_iEugenTunnelTimer[0] = timer;
        Platform::MemorySink sink;
        Platform::BinaryWriter out(sink);
        ASSERT_TRUE(m->Save(out));
        Platform::MemorySource source(sink.Data());
        Platform::BinaryReader in(source);
        // The block is read into a separate mission while the level is still loaded, so its wait
        // points can be found and only the timer decides the outcome.
        CMission18 loaded;
        EXPECT_EQ(loaded.Load(in), loads);
    }
}

TEST_F(Mission18Play, ARobberAtTheEscapePointLoses) {
    CMission18* m = Start();
    ASSERT_TRUE(m);
    // Jumps straight to the patrol state. A single robber at the escape point is enough for the
    // loss, wherever the others are.
    m->m_iState = 5;
    m->m_pManfred[0].Object()->SetPosition(kv2w::kMission18EscapeX, kv2w::kMission18EscapeY, false, 0);
    Run(1);
    EXPECT_EQ(m->m_iResult, 6);
    EXPECT_LT(Run(3, [&] { return Ended(false); }), 3);
    EXPECT_STREQ(m->GetFailureText(), kShotDead);
}

TEST_F(Mission18Play, AUnitFollowsThroughTheTunnel) {
    CMission18* m = Start();
    ASSERT_TRUE(m);
    // The bank is opened by hand because the handover of the car, which normally opens it, is
    // skipped here.
    AsHouse(m->m_hBank.Object())->m_iEntry = kHouseOpen;
    m->m_iState = 5;
    CPerson* unit = MakePerson("Policeman", kv2w::kMission18EntranceX - 200, kv2w::kMission18EntranceY + 60);
    ASSERT_TRUE(GetSkillOf<CSkill_M18_EnterTunnel>()->Apply(m->m_hTunnelEntrance.slot, unit->m_ppHandle));
    EXPECT_LT(Run(800, [&] { return !unit->m_bVisible; }), 800) << "into the bank and the tunnel";
    EXPECT_EQ(unit->GetActionNumber(), kActM18EnterTunnel);
    // The unit stays hidden for the length of the tunnel. The limit of 1700 leaves 100 ticks over
    // the robbers' 1600.
    EXPECT_LT(Run(1700, [&] { return unit->m_bVisible != 0; }), 1700);
    EXPECT_EQ(unit->m_iLayer, 0);
    // The way led through the bank, so the unit must also have been released from the house and
    // not just shown again.
    EXPECT_FALSE(unit->GetHouse());
    EXPECT_LT(std::abs(unit->m_fPosX - kv2w::kMission18ExitX), 100);
    EXPECT_EQ(unit->GetActionNumber(), kActGo) << "it steps away from the exit";
}

// Runs without a level, as the score needs only the mission's own fields.
TEST(Mission18, ScoreAndTheBlockChecks) {
    struct ScoreCase {
        int32_t minutes, spent, deadUnits, score;
    };
    // The first case is 15 * 1200 = 18000 ticks with 12000 - 5450 = 6550 left, and scores 100. The
    // third is quicker and cheaper and still scores 100. Long play, high spending and a dead unit
    // bring the second down to 35.
    for (const ScoreCase& c : {ScoreCase{15, 5450, 0, 100}, ScoreCase{60, 10000, 1, 35}, ScoreCase{3, 3000, 0, 100}}) {
        SCOPED_TRACE(testing::Message() << c.minutes << " min, " << c.spent << " spent");
        CMission18 m;
        m.m_iBudget = 12000;
        m.m_iMoney = 12000 - c.spent;
        m.m_iTicks = c.minutes * 1200;
        m.DeadTaskforce = c.deadUnits;
        EXPECT_EQ(m.GetScore(), c.score);
    }
    // A count below 0 or beyond the list's room of 6 fails the load; outside a world the
    // wait points are missing, which fails it after the counts.
    for (auto [hostages, eugens, failed] :
         {std::tuple{2, 2, false}, std::tuple{7, 2, true}, std::tuple{-1, 2, true}, std::tuple{2, 7, true}}) {
        SCOPED_TRACE(testing::Message() << hostages << " " << eugens);
        const std::vector<uint8_t> bytes = kv2w::Mission18BlockBytes(2, hostages, eugens);
        Platform::MemorySource source(bytes);
        Platform::BinaryReader in(source);
        CMission18 loaded;
        // Load returns false in all four cases, so this alone says nothing about the counts. The
        // reader's Failed flag tells a refused count from the missing wait points.
        EXPECT_FALSE(loaded.Load(in));
        EXPECT_EQ(in.Failed(), failed);
    }
    CBaseMission* made = CreateMission(18);
    ASSERT_TRUE(dynamic_cast<CMission18*>(made));
    ASSERT_TRUE(made->Setup());
    EXPECT_STREQ(made->GetLevelName(), "mission18");
    delete made;
}

TEST_F(Mission18Play, ATimerOrWarningTheGameNeverHoldsIsRefused) {
    CMission18* m = Start();
    ASSERT_TRUE(m);
    struct Case {
        const char* what;
        // A pointer to member lets one table cover fields of the same type: each row names the
        // field, the value to save in it and whether the load may accept it.
        int32_t CMission18::*field;
        int32_t value;
        bool loads;
    } cases[] = {
        {"deadline at its start", &CMission18::m_iDeadline, 36000, true},
        {"deadline below 0", &CMission18::m_iDeadline, -1, false},
        {"deadline past its start", &CMission18::m_iDeadline, 36001, false},
        {"warning timer at its start", &CMission18::m_iWarningTimer, 230, true},
        {"warning timer below 0", &CMission18::m_iWarningTimer, INT32_MIN, false},
        {"warning timer past its start", &CMission18::m_iWarningTimer, 231, false},
        {"shot delay", &CMission18::m_iFailDelay, 32, true},
        {"fail delay below 0", &CMission18::m_iFailDelay, -1, false},
        {"fail delay past the shot's", &CMission18::m_iFailDelay, 33, false},
        {"the last warning", &CMission18::m_iWarnings, 4, true},
        {"warnings below 0", &CMission18::m_iWarnings, -1, false},
        {"warnings at the int limit", &CMission18::m_iWarnings, INT32_MAX, false},
        {"escape started at the day's last second", &CMission18::m_iEscapeStartSeconds, 86399, true},
        {"escape started before the day", &CMission18::m_iEscapeStartSeconds, INT32_MIN, false},
        {"escape started after the day", &CMission18::m_iEscapeStartSeconds, 86400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kv2test::LoadsWithSaved(*m, c.field, c.value), c.loads);
    }
}

} // namespace

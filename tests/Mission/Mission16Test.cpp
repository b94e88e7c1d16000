// Mission 16 played on its own level: the gas turned off in time, the house exploding
// after its countdown, the escaped prisoner caught or getting away, the losses, the
// hints, the score and the savegame block.
#include "Mission/Mission16.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionServices.h"
#include "Skill/ObjectMissionSkills.h"
#include "Skill/PoliceSkills.h"
#include "Skill/SkillRegistry.h"
#include "Sound/SoundManager.h"
#include "Units/Fire.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/Environment.h"
#include "World/HeldHandle.h"
#include "World/WaitPoint.h"
#include "support/MissionPlay.h"
#include "support/SavedFieldLoad.h"
#include "writers/SampleBase.h"
#include "writers/SampleMission16.h"

#include <cstdint>
#include <gtest/gtest.h>

#include <string>

namespace {

// Plays mission 16 on a sample level tick by tick and reads the outcome from the mission's own
// fields. SetUp prepares the level, Start puts a new mission on it, and M, Gangster and the two
// helpers work on the mission that is current, so Start has to come before them. The tests bring
// an event about through skills, or shorten the wait by writing counters and positions, and then
// let Run advance the game. A Run with a condition counts as successful when its result stays
// below the limit passed to it. Tests that loop over cases end the mission after each round, while
// the score and factory tests need no level.
class Mission16Play : public kv2test::MissionPlayTest {
protected:
    void SetUp() override { SetUpMission(kv2w::WriteMission16Types, "mission16", kv2w::Mission16Level(), true, 16); }

    // Returns the mission as the game holds it, or null when the start is refused, which is why
    // the tests assert the result before using it. The tests do not delete the mission handed over
    // here.
    CMission16* Start() { return harness.Start(new CMission16) ? M() : nullptr; }
    // Looked up on each call instead of kept in the fixture, so it still gives the right mission
    // after a savegame has been loaded.
    CMission16* M() const { return GetCurrentMissionAs<CMission16>(16); }
    CPerson* Gangster() const { return AsPerson(M()->m_hGangster.Object()); }
    // The gas off as a firefighter works the switch.
    void TurnGasOff() {
        // A failed ASSERT leaves this helper but not the test that called it, so the caller goes
        // on with the gas still on.
        CMission16* m = M();
        CPerson* ff = MakePerson("Firefighter", kv2w::kMission16SwitchX + 40, kv2w::kMission16SwitchY + 60);
        ASSERT_TRUE(ff);
        const CSkill* turn = GetSkillOf<CSkill_M16_SwitchGasSupply>();
        ASSERT_TRUE(ff->HasSkill(turn)) << "a firefighter's mission skill";
        ASSERT_TRUE(turn->CanApply(m->m_hSwitch.slot, ff->m_ppHandle));
        // Apply gives the order, and the gas goes off later when the firefighter has worked the
        // switch, so the flag is awaited for up to 600 ticks.
        ASSERT_TRUE(turn->Apply(m->m_hSwitch.slot, ff->m_ppHandle));
        EXPECT_LT(Run(600, [&] { return M()->m_bGasOff != 0; }), 600);
        EXPECT_FALSE(turn->CanApply(M()->m_hSwitch.slot, ff->m_ppHandle)) << "the switch answers to \"xxx\" now";
    }
    void SetShedOnFire() {
        // The look-up gives a slot that points to the object, so both the slot and what it holds
        // are checked before use.
        CBaseObject** shed = harness.World().FindObject("schuppen");
        ASSERT_TRUE(shed && *shed);
        // The heat is far more than a small source would give, yet the fire state is awaited over
        // some ticks and not expected at once.
        ReceiveHeat(**shed, (*shed)->m_fPosX, (*shed)->m_fPosY, 1000000);
        EXPECT_LT(Run(50, [&] { return (*shed)->m_iFireState != 0; }), 50);
    }
};

TEST_F(Mission16Play, GasOffPrisonerArrestedAndFiresOutWinsAndASaveChangesNothing) {
    CMission16* m = Start();
    ASSERT_TRUE(m);
    EXPECT_TRUE(harness.boxes.boxes.empty());
    EXPECT_STREQ(m->GetTitle(), "Gasexplosion!");
    EXPECT_EQ(m->m_iMoney, 16000);
    EXPECT_EQ(m->m_iCDTrack, 3);
    // Counted in ticks, at 20 a second: 10000 ticks are 500 seconds, or 8 minutes 20 seconds.
    EXPECT_EQ(m->m_iExplosionCountdown, 10000);
    EXPECT_EQ(m->m_iHouseX, kv2w::kMission16HouseX);
    EXPECT_EQ(m->m_iHouseY, kv2w::kMission16HouseY);
    CBaseObject* house = m->m_hHouseExplosion.Object();
    ASSERT_TRUE(house);
    EXPECT_EQ(house->m_fPosX, -50.0f) << "waits off the map";
    EXPECT_EQ(house->m_iPlayMode, 0);
    ASSERT_TRUE(Gangster());
    SetShedOnFire();
    Run(20);
    EXPECT_EQ(m->m_iExplosionCountdown < 10000, true);

    TurnGasOff();
    EXPECT_EQ(Message(), "Gas abgestellt!");
    EXPECT_STREQ(m->m_hSwitch.Object()->GetName(), "xxx");
    const int32_t countdown = m->m_iExplosionCountdown;
    Run(5);
    EXPECT_EQ(m->m_iExplosionCountdown, countdown) << "stopped with the gas off";

    // Saved with the gas off, the shed burning and the prisoner about.
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(17));
    // The pointer is fetched anew, since the loaded mission need not be the object m pointed to
    // before.
    m = M();
    ASSERT_TRUE(m);
    EXPECT_EQ(harness.Image(), before) << "a save and load changes nothing";
    EXPECT_TRUE(m->m_bGasOff);
    EXPECT_TRUE(m->m_pEscapePoint) << "found again by name";
    ASSERT_TRUE(Gangster());

    // The fires go out first, so the free prisoner is the one thing left that can hold back the
    // win checked below.
    EXPECT_LT(PutOutFires(300), 300);
    Run(3);
    EXPECT_FALSE(Ended(true)) << "the prisoner is still free";
    // Takes the prisoner out of the world without a death. A dead one would raise DeadGangsters,
    // and a single one loses this mission.
    harness.World().DeletePerson(m->m_hGangster.slot, false);
    EXPECT_LT(Run(5, [&] { return Ended(true); }), 5);
    EXPECT_FALSE(Ended(false));
}

TEST_F(Mission16Play, TheSwitchClicksAndTheWarningPlaysOnlyForTheFirstUse) {
    // Opened before the mission starts, so that sounds from the first tick on are counted.
    kv2test::VoiceCounter voices;
    ASSERT_TRUE(voices.Open({"audio/schalter3.wav", "audio/voice/messages/Explosionsgefahr1.wav"}));
    CMission16* m = Start();
    ASSERT_TRUE(m);
    TurnGasOff();
    EXPECT_EQ(voices.Played("audio/schalter3.wav"), 1);
    EXPECT_EQ(voices.Played("audio/voice/messages/Explosionsgefahr1.wav"), 1);
    // Called directly, because the skill no longer accepts the switch after its first use and
    // could not bring about a second one.
    m->SwitchGasOff();
    EXPECT_EQ(voices.Played("audio/schalter3.wav"), 1) << "the gas is off already";
    EXPECT_EQ(voices.Played("audio/voice/messages/Explosionsgefahr1.wav"), 1);
}

TEST_F(Mission16Play, APolicemanArrestsThePrisonerWhoThenWearsTheArrestedLook) {
    CMission16* m = Start();
    ASSERT_TRUE(m);
    CPerson* police = MakePerson("Policeman", kv2w::kMission16GangsterX + 40, kv2w::kMission16GangsterY);
    ASSERT_TRUE(police);
    const CSkill* arrest = GetSkillOf<CSkill_CatchGangster>();
    ASSERT_TRUE(arrest->CanApply(m->m_hGangster.slot, police->m_ppHandle));
    ASSERT_TRUE(arrest->Apply(m->m_hGangster.slot, police->m_ppHandle));
    // The arrest is complete when the prisoner has the policeman as his leader. The policeman has
    // to reach him first, hence the wait.
    EXPECT_LT(Run(400, [&] { return Gangster()->GetLeader() == police; }), 400);
    ASSERT_TRUE(Gangster()->GetPersonType());
    EXPECT_STREQ(Gangster()->GetPersonType()->m_pName.c_str(), "MafiosoArrested");
    // Led away he has not escaped, even through "escapepoint".
    Gangster()->SetPosition(kv2w::kMission16EscapeX, kv2w::kMission16EscapeY, false, 0);
    // Three ticks on the very spot where a free prisoner would lose the mission show that being
    // led protects him.
    Run(3);
    EXPECT_FALSE(Ended(false));
}

TEST_F(Mission16Play, EachLossHasItsText) {
    struct Case {
        const char* what;
        const char* text;
    };
    for (const Case& c : {Case{"escape", "Gangster ist entkommen"}, Case{"civil", "Es hat zuviele Tote gegeben"},
                          Case{"unit", "Es hat zuviele Tote gegeben"}, Case{"gangster", "Es hat zuviele Tote gegeben"},
                          Case{"injured", "Es hat zuviele Verletzte gegeben"},
                          Case{"explosion", "Das Nachbarhaus der Polizeiwache ist explodiert"}}) {
        SCOPED_TRACE(c.what);
        // Emptied so that nothing recorded in the round before can satisfy a check in this one.
        harness.calls.clear();
        CMission16* m = Start();
        ASSERT_TRUE(m);
        // Two quiet ticks show that the mission is not lost by itself, so the loss below comes
        // from the change made here.
        Run(2);
        EXPECT_FALSE(Ended(false));
        const std::string what = c.what;
        // The prisoner is put 20 units from the point, well within its radius of 80. For the
        // deaths and injuries a count of 1 is enough, as this mission tolerates none of them.
        if (what == "escape")
            Gangster()->SetPosition(kv2w::kMission16EscapeX + 20, kv2w::kMission16EscapeY, false, 0);
        else if (what == "civil")
            m->DeadCivils = 1;
        else if (what == "unit")
            m->DeadTaskforce = 1;
        else if (what == "gangster")
            m->DeadGangsters = 1;
        else if (what == "injured")
            m->InjuredGangsters = 1;
        else
            m->m_iExplosionCountdown = 3;
        // The limit has to cover the slowest case, the explosion: 3 ticks of countdown and then
        // the animation up to frame 9.
        EXPECT_LT(Run(200, [&] { return Ended(false); }), 200);
        EXPECT_STREQ(m->GetFailureText(), c.text);
        EndCurrentMission();
    }
}

TEST_F(Mission16Play, TheHouseExplodesAtTheCountdownsEndAndCountsOnlyFromFrameNine) {
    CMission16* m = Start();
    ASSERT_TRUE(m);
    // Two ticks are left: the first brings the countdown to 1 and nothing happens, the second
    // brings it to 0 and the house explodes in that same tick.
    m->m_iExplosionCountdown = 2;
    Run(1);
    EXPECT_FALSE(m->m_bExploded);
    Run(1);
    EXPECT_TRUE(m->m_bExploded);
    EXPECT_EQ(m->m_iExplosionCountdown, 0);
    const CObject* house = AsThing(m->m_hHouseExplosion.Object());
    ASSERT_TRUE(house);
    // The house waited at x -50 until now. The explosion moves it to the place kept in m_iHouseX
    // and m_iHouseY and starts its animation.
    EXPECT_EQ(house->m_fPosX, float(kv2w::kMission16HouseX)) << "back on its place";
    EXPECT_EQ(house->m_fPosY, float(kv2w::kMission16HouseY));
    EXPECT_EQ(house->m_iPlayMode, 3);
    EXPECT_FALSE(Ended(false)) << "not before frame 9";
    EXPECT_LT(Run(200, [&] { return Ended(false); }), 200);
    EXPECT_GE(house->m_iFrame, 9);
    // The switch does nothing once the house is gone.
    m->OnObjectUsed(nullptr, m->m_hSwitch.slot);
    EXPECT_FALSE(m->m_bGasOff);
}

TEST_F(Mission16Play, APrisonerLedOrLeadingInsideTheEscapePointHasNotEscaped) {
    CMission16* m = Start();
    ASSERT_TRUE(m);
    CPerson* police = MakePerson("Policeman", kv2w::kMission16EscapeX, kv2w::kMission16EscapeY + 30);
    ASSERT_TRUE(police);
    CPerson* prisoner = Gangster();
    prisoner->SetPosition(kv2w::kMission16EscapeX, kv2w::kMission16EscapeY, false, 0);
    // Each round sets one of the two handles and clears it again, so that either link is shown to
    // be enough by itself.
    for (bool led : {true, false}) {
        SCOPED_TRACE(led ? "led" : "leading");
        (led ? prisoner->m_hLeader : prisoner->m_hLed) = SHeldHandle(police->m_ppHandle);
        // True means "not escaped" and not merely "outside": he stands on the point, but a
        // prisoner tied to somebody does not count as free.
        EXPECT_TRUE(m->IsGangsterOutsideEscapePoint());
        (led ? prisoner->m_hLeader : prisoner->m_hLed) = SHeldHandle();
    }
    EXPECT_FALSE(m->IsGangsterOutsideEscapePoint()) << "walking free inside";
    // Just outside the radius of 80 he has not escaped either.
    prisoner->SetPosition(kv2w::kMission16EscapeX + 81, kv2w::kMission16EscapeY, false, 0);
    EXPECT_TRUE(m->IsGangsterOutsideEscapePoint());
}

TEST_F(Mission16Play, TheGasHintWaitsForSevenMinutesAndNeverPlaysWithTheGasOff) {
    for (bool off : {false, true}) {
        SCOPED_TRACE(off ? "gas off" : "gas on");
        CMission16* m = Start();
        ASSERT_TRUE(m);
        if (off)
            TurnGasOff();
        // Seven minutes are 420 * 20 = 8400 ticks. From 8398 one tick leads to 8399, still too
        // early, and three more pass the mark. It is set after TurnGasOff, whose own ticks would
        // otherwise shift the clock.
        m->m_iTicks = 420 * 20 - 2;
        Run(1);
        EXPECT_FALSE(m->m_bGasHintPlayed);
        Run(3);
        EXPECT_EQ(m->m_bGasHintPlayed != 0, !off);
        EndCurrentMission();
    }
}

TEST_F(Mission16Play, AMissingLevelPieceStopsTheStart) {
    struct Case {
        const char* name;
        const char* message;
    };
    for (const Case& c :
         {Case{"gangster_1", "Can't find person \"gangster_1\""}, Case{"switch_1", "Can't find object \"switch_1\""},
          Case{"house_explo", "Can't find object \"house_explo\""},
          Case{"escapepoint", "Can'f find waitpoint \"escapepoint\""}}) {
        SCOPED_TRACE(c.name);
        kv2w::LevelFile level = kv2w::Mission16Level();
        // The name may belong to an object, a waitpoint or a person, so it is removed from all
        // three lists; the lists without it stay as they are.
        std::erase_if(level.objects, [&](const kv2w::ObjectRecord& o) { return o.name == c.name; });
        std::erase_if(level.waitPoints, [&](const kv2w::WaitPointRecord& w) { return w.name == c.name; });
        std::erase_if(level.persons, [&](const kv2w::LevelPerson& p) { return p.record.name == c.name; });
        // Rebuilt after the removal, so that the type lists fit the level that is left.
        level.types = kv2w::TypeListsOf(level);
        ASSERT_TRUE(harness.WriteLevel("mission16", level));
        harness.boxes.boxes.clear();
        EXPECT_FALSE(harness.Start(new CMission16));
        ASSERT_FALSE(harness.boxes.boxes.empty());
        EXPECT_NE(harness.boxes.boxes.front().text.find(c.message), std::string::npos)
            << harness.boxes.boxes.front().text;
        EndCurrentMission();
    }
}

TEST(Mission16, ScoreCountsTimeMoneyAndDestroyedVehicles) {
    struct Case {
        int32_t minutes, spent, civilCars, taskforceCars, score;
    };
    // The expected scores fit 50 points for time, 50 for money and a loss of 15 a vehicle: at 0
    // minutes with nothing spent, four vehicles leave 100 - 60 = 40. A count of -3 must not lift
    // the score above 100.
    for (const Case& c : {Case{10, 10700, 0, 0, 100}, Case{25, 11760, 1, 0, 50}, Case{40, 30000, 0, 0, 0},
                          Case{5, 5000, 0, -3, 100}, Case{0, 0, 2, 2, 40}}) {
        SCOPED_TRACE(c.minutes);
        // A mission without a level is enough, since the score is worked out from the fields set
        // here.
        CMission16 m;
        m.m_iBudget = 16000;
        m.m_iMoney = 16000 - c.spent;
        m.m_iTicks = c.minutes * 1200;
        m.DestroyedCivilCars = c.civilCars;
        m.DestroyedApplicationVehicles = c.taskforceCars;
        EXPECT_EQ(m.GetScore(), c.score);
    }
    // Money and counts from a savegame at the int32 limits: 50 time points, money
    // points 0 or 50, and the penalty takes everything.
    struct Limit {
        int32_t money, civilCars, score;
    };
    // Money of -2147483000 means 16000 + 2147483000 = 2147499000 spent, more than an int32 holds.
    // The last case puts INT32_MAX into both vehicle counts, so their sum does not fit either.
    for (const Limit& c : {Limit{-2147483000, 0, 50}, Limit{INT32_MAX, 0, 100}, Limit{16000, INT32_MAX, 0}}) {
        SCOPED_TRACE(c.money);
        CMission16 m;
        m.m_iBudget = 16000;
        m.m_iMoney = c.money;
        m.m_iTicks = 10 * 1200;
        m.DestroyedCivilCars = c.civilCars;
        m.DestroyedApplicationVehicles = c.civilCars;
        EXPECT_EQ(m.GetScore(), c.score);
    }
}

TEST(Mission16, IsMadeByTheFactory) {
    // The test owns the mission the factory returns and deletes it at the end.
    CBaseMission* m = CreateMission(16);
    ASSERT_TRUE(m);
    EXPECT_TRUE(dynamic_cast<CMission16*>(m));
    delete m;
}

TEST_F(Mission16Play, AnExplosionCountdownTheGameNeverHoldsIsRefused) {
    CMission16* m = Start();
    ASSERT_TRUE(m);
    struct Case {
        const char* what;
        // A pointer to member, so that a row can name the field whose saved value is replaced.
        int32_t CMission16::*field;
        int32_t value;
        bool loads;
    } cases[] = {
        {"at its start", &CMission16::m_iExplosionCountdown, 10000, true},
        {"out", &CMission16::m_iExplosionCountdown, 0, true},
        {"below 0", &CMission16::m_iExplosionCountdown, -1, false},
        {"at the int floor", &CMission16::m_iExplosionCountdown, INT32_MIN, false},
        {"past its start", &CMission16::m_iExplosionCountdown, 10001, false},
    };
    // The accepted range includes both ends: 0 and 10000 load, while -1 and 10001 are refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kv2test::LoadsWithSaved(*m, c.field, c.value), c.loads);
    }
}

} // namespace

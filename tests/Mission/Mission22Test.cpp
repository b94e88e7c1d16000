// Mission 22 played on its own level: the reactor switched off, the consulate refused
// until the shafts were tried, the code, the shafts opened and the missiles disarmed; the
// radiation, the meltdown, the missiles' explosion, the score and the savegame block.
#include "Mission/Mission22.h"
#include "Action/Action.h"
#include "Base/Config.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionServices.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Skill/MoveSkills.h"
#include "Skill/ObjectMissionSkills.h"
#include "Skill/SkillRegistry.h"
#include "Units/House/House.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/Environment.h"
#include "World/HelpSys.h"
#include "World/VObject.h"
#include "support/MissionPlay.h"
#include "writers/SampleBase.h"
#include "writers/SampleMission22.h"

#include <cstdint>
#include <gtest/gtest.h>

#include <string>

namespace {

// Plays mission 22 on a generated level along its one order of steps: reactor off, torpedo switch
// tried in vain, code fetched from the consulate, shafts opened, missiles disarmed. Two counters
// press on the player: the meltdown countdown falls while the reactor runs, and the burn counter
// rises while the submarine is on fire. Tests either let units work the objects through their
// skills or call the mission's handlers directly, then read its fields and the last message.
// Score, saved block and factory are checked without a level.
class Mission22Play : public kv2test::MissionPlayTest {
protected:
    void SetUp() override { SetUpMission(kv2w::WriteMission22Types, "mission22", kv2w::Mission22Level(), true, 11); }

    // Null when the start fails; otherwise the mission that is current afterwards, looked up again
    // through M().
    CMission22* Start() { return harness.Start(new CMission22) ? M() : nullptr; }
    CMission22* M() const { return GetCurrentMissionAs<CMission22>(22); }
    // A protected firefighter beside an object, with the mission's skills.
    CPerson* UnitBeside(const SObjectHandle& h, float dy = 40) {
        const CBaseObject* o = h.Object();
        return o ? MakePerson("Firefighter3", o->m_fPosX, o->m_fPosY + dy) : nullptr;
    }
    // The unit works the object with its skill, and the use is done.
    bool Use(const CSkill* skill, const SObjectHandle& target, CPerson* unit, const std::function<bool()>& done) {
        // Apply takes the target first and the unit second. If it refuses, no tick is run; if it
        // accepts, the use has less than 1200 ticks, one minute of play, to show its effect.
        return skill->Apply(target.slot, unit->m_ppHandle) && Run(1200, done) < 1200;
    }
    static CObject* Thing(const SObjectHandle& h) { return AsThing(h.Object()); }
};

// The missiles are armed from the first tick though nobody can see them; they appear only when the
// shafts are opened.
TEST_F(Mission22Play, StartsWithTheReactorRunningAndTheMissilesHidden) {
    CMission22* m = Start();
    ASSERT_TRUE(m);
    EXPECT_TRUE(harness.boxes.boxes.empty()) << harness.boxes.boxes.front().text;
    EXPECT_STREQ(m->GetTitle(), "Brand an Bord eines 'Goliath'-Atom-U-Boots!");
    EXPECT_EQ(m->m_iMoney, 32500);
    EXPECT_EQ(m->m_iCDTrack, 3);
    EXPECT_EQ(m->m_iMissileCount, kv2w::kMission22Missiles);
    for (int32_t i = 0; i < m->m_iMissileCount; ++i) {
        EXPECT_EQ(m->m_MissileArmed[i], 1);
        EXPECT_FALSE(m->m_Missiles[i].Object()->m_bVisible);
    }
    EXPECT_TRUE(m->m_hConsulate.IsValid());
    EXPECT_TRUE(m->m_hReactor.IsValid());
    EXPECT_TRUE(m->m_hSubmarine.IsValid());
    EXPECT_NE(m->m_hSubmarine.Object()->m_iFireState, 0) << "the submarine burns";
    EXPECT_TRUE(m->m_bReactorOn);
    // 18000 ticks at 1200 a minute give the player 15 minutes.
    EXPECT_EQ(m->m_iMeltdownCountdown, 18000);
    // Ten ticks move both counters by ten, one down and one up, which shows that each changes by
    // one per tick.
    Run(10);
    EXPECT_EQ(m->m_iMeltdownCountdown, 17990);
    EXPECT_EQ(m->m_iSubmarineBurnTicks, 10);
}

// A missing object is reported in one box, but the mission still starts, unlike mission 21. The
// rules therefore have to cope with handles that hold nothing.
TEST_F(Mission22Play, AMissingLevelObjectIsSaidAndTheStartGoesOn) {
    struct Case {
        const char* name;
        const char* message;
    };
    for (const Case& c :
         {Case{"Konsulat", "Can't find house \"Konsulat\""},
          Case{"ReaktorSwitch", "Can't find object \"ReaktorSwitch\""},
          Case{"TorpedoSwitch", "Can't find object \"TorpedoSwitch\""}, Case{"Silos", "Can't find object \"Silos\""},
          Case{"Reaktor", "Can't find scenery \"Reaktor\""},
          Case{"uboot", "Can't find object of type \"Submarine3\""}}) {
        SCOPED_TRACE(c.name);
        kv2w::LevelFile level = kv2w::Mission22Level();
        // The name can stand in any of three lists, so all three are searched; the scenery and the
        // house are not among the objects.
        std::erase_if(level.objects, [&](const kv2w::ObjectRecord& o) { return o.name == c.name; });
        std::erase_if(level.houses, [&](const kv2w::HouseRecord& h) { return h.name == c.name; });
        std::erase_if(level.vobjects, [&](const kv2w::VObjectRecord& v) { return v.name == c.name; });
        // Built again after the removal, so that the type lists fit the smaller level.
        level.types = kv2w::TypeListsOf(level);
        ASSERT_TRUE(harness.WriteLevel("mission22", level));
        // Boxes from the round before would spoil the count of exactly one.
        harness.boxes.boxes.clear();
        CMission22* m = Start();
        ASSERT_TRUE(m) << "the start goes on";
        ASSERT_EQ(harness.boxes.boxes.size(), 1u);
        EXPECT_NE(harness.boxes.boxes.front().text.find(c.message), std::string::npos)
            << harness.boxes.boxes.front().text;
        // Every rule runs on what is there.
        CPerson* unit = MakePerson("Firefighter3", 1500, 900);
        // Goes through both branches of the switch: first without the code, then, after the
        // consulate, with it. In the rounds where switch or consulate is missing, the same calls
        // run with an empty handle.
        m->OnObjectUsed(unit->m_ppHandle, m->m_hTorpedoSwitch.slot);
        m->OnAction41(m->m_hConsulate.slot, unit->m_ppHandle);
        m->OnObjectUsed(unit->m_ppHandle, m->m_hTorpedoSwitch.slot);
        Run(3);
        // Saving has to work with empty handles too, and the loaded game must give the same bytes.
        const std::vector<uint8_t> before = harness.Image();
        ASSERT_TRUE(harness.SaveAndLoad(2));
        EXPECT_EQ(harness.Image(), before);
        EndCurrentMission();
    }
}

// Walks the whole path to the win and checks at each step that the next one was closed before. New
// units are made beside each target, so long walks do not use up the time limits.
TEST_F(Mission22Play, TheWinReactorOffCodeAfterTheTryShaftsOpenMissilesDisarmed) {
    CMission22* m = Start();
    ASSERT_TRUE(m);
    CPerson* unit = UnitBeside(m->m_hReactorSwitch);
    ASSERT_TRUE(unit);
    ASSERT_TRUE(unit->HasSkill(GetSkillOf<CSkill_M22_Switch>())) << "a unit of the player gets the mission's skills";
    EXPECT_TRUE(unit->HasSkill(GetSkillOf<CSkill_M22_Disarm>()));
    EXPECT_TRUE(unit->HasSkill(GetSkillOf<CSkill_M22_SwitchTorpedo>()));

    ASSERT_TRUE(Use(GetSkillOf<CSkill_M22_Switch>(), m->m_hReactorSwitch, unit, [&] { return !m->m_bReactorOn; }));
    EXPECT_EQ(Message(), "Der Reaktor ist jetzt ausgeschaltet.");
    // Kept to compare after five more ticks: switching off stops the countdown where it is and
    // does not reset it.
    const int32_t held = m->m_iMeltdownCountdown;
    Run(5);
    EXPECT_EQ(m->m_iMeltdownCountdown, held) << "the countdown holds";

    // The consulate has nothing for a unit that has not tried the shafts.
    CSkill* enter = GetSkillOf<CSkill_EnterHouse>();
    // CanApplySkill takes the unit before the target, the reverse of Apply. A refusal also shows
    // the message that the next line reads.
    EXPECT_FALSE(m->CanApplySkill(enter, unit->m_ppHandle, m->m_hConsulate.slot));
    EXPECT_EQ(Message(), "Sie haben keinen Grund, das Konsulat zu betreten!");
    // The rule looks at the skill as well as the house: only entering is refused.
    EXPECT_TRUE(m->CanApplySkill(GetSkillOf<CSkill_M22_Switch>(), unit->m_ppHandle, m->m_hConsulate.slot))
        << "another skill";
    unit = UnitBeside(m->m_hTorpedoSwitch);
    // Success here means the failed try: the flag is set, the shafts stay shut, and the consulate
    // opens to the player because of it.
    ASSERT_TRUE(Use(GetSkillOf<CSkill_M22_SwitchTorpedo>(), m->m_hTorpedoSwitch, unit,
                    [&] { return m->m_bTriedWithoutCode != 0; }));
    // Split after \xe4 and \xf6, as the letters that follow, "c" and "f", are hex digits and would
    // be drawn into the escape.
    EXPECT_EQ(Message(), "Ohne Code k\xf6nnen die Raketensch\xe4"
                         "chte nicht ge\xf6"
                         "ffnet werden.");
    EXPECT_FALSE(m->m_bSilosOpen);
    EXPECT_TRUE(m->CanApplySkill(enter, unit->m_ppHandle, m->m_hConsulate.slot));
    unit = UnitBeside(m->m_hConsulate, 100);
    // The unit really walks into the house here; further down the handler is called directly for
    // the second visit.
    ASSERT_TRUE(enter->Apply(m->m_hConsulate.slot, unit->m_ppHandle));
    EXPECT_LT(Run(3000, [&] { return m->m_bCodeKnown != 0; }), 3000) << "the unit walks in";
    EXPECT_EQ(Message(), "Der Code f\xfcr das Waffencontrolterminal lautet 5370.");
    // With the old message gone, an empty text afterwards proves that nothing new was said.
    g_pHelpSys->m_pMessage.reset();
    m->OnAction41(m->m_hConsulate.slot, unit->m_ppHandle);
    EXPECT_EQ(Message(), "") << "the code is given once";
    unit = UnitBeside(m->m_hTorpedoSwitch);
    ASSERT_TRUE(
        Use(GetSkillOf<CSkill_M22_SwitchTorpedo>(), m->m_hTorpedoSwitch, unit, [&] { return m->m_bSilosOpen != 0; }));
    // Opening the shafts makes the silos and all missiles visible together, so that units can get
    // at them.
    EXPECT_TRUE(m->m_hSilos.Object()->m_bVisible);
    for (const SObjectHandle& missile : m->m_Missiles)
        EXPECT_TRUE(missile.Object()->m_bVisible);

    const CSkill* disarm = GetSkillOf<CSkill_M22_Disarm>();
    for (int32_t i = 0; i < m->m_iMissileCount; ++i) {
        SCOPED_TRACE(i);
        unit = UnitBeside(m->m_Missiles[i], 70);
        // The flag of this one missile is the condition, so a missile disarmed out of turn would
        // not pass for it.
        ASSERT_TRUE(Use(disarm, m->m_Missiles[i], unit, [&] { return m->m_MissileArmed[i] == 0; }));
        EXPECT_FALSE(m->m_Missiles[i].Object()->m_bVisible) << "hidden once disarmed";
        EXPECT_EQ(Message(), "Rakete entsch\xe4rft!");
    }
    g_pHelpSys->m_pMessage.reset();
    m->OnObjectUsed(unit->m_ppHandle, m->m_Missiles[0].slot);
    EXPECT_EQ(Message(), "") << "a disarmed missile stays as it is";

    // All missiles are disarmed, yet the win waits until the fire is out and the injured are gone;
    // the next two steps remove these last obstacles.
    Run(2);
    EXPECT_FALSE(Ended(true)) << "the submarine still burns, sailors are hurt";
    Thing(m->m_hSubmarine)->Extinguish();
    TakeAwayInjured();
    EXPECT_LT(Run(5, [&] { return Ended(true); }), 5);
    EXPECT_FALSE(Ended(false));
    // Disarming clears flags but leaves the count alone, so indexes stay valid to the end.
    EXPECT_EQ(m->m_iMissileCount, kv2w::kMission22Missiles);
}

// Exposure falls with the square of the distance and adds up over the ticks; at 10000 the person
// is contaminated. Protected units take none even at the centre.
TEST_F(Mission22Play, TheReactorContaminatesTheUnprotectedWithin1024) {
    CMission22* m = Start();
    ASSERT_TRUE(m);
    // The centre is a member of CVObject, so the base pointer has to be cast first; the distances
    // below are measured from it.
    const CVObject* reactor = dynamic_cast<const CVObject*>(m->m_hReactor.Object());
    ASSERT_TRUE(reactor);
    const float x = float(reactor->m_iCenterX), y = float(reactor->m_iCenterY);
    struct Case {
        const char* type;
        float distance;
        // At 512 half the range is left, and 500 times a quarter is 125. At 1000 the formula gives
        // about 0.27, cut to 0; 1100 lies outside the range.
        int32_t perTick;
    };
    // 500 × ((1024 − d) / 1024)², truncated.
    const Case cases[] = {{"Firefighter", 0, 500},
                          {"Firefighter", 512, 125},
                          {"Firefighter", 1000, 0},
                          {"Firefighter", 1100, 0},
                          {"Firefighter3", 0, 0}};
    std::vector<CPerson*> persons;
    for (const Case& c : cases) {
        persons.push_back(MakePerson(c.type, x + c.distance, y + 300.0f));
        ASSERT_TRUE(persons.back());
    }
    // Placed off the quay's middle so that the distances hold: moved there without the test.
    for (size_t i = 0; i < persons.size(); ++i) {
        persons[i]->SetPosition(x + cases[i].distance, y, false, 0);
        // Without orders nobody walks off, so the distances still hold when the exposure is read.
        persons[i]->ClearActions();
    }
    // Exactly one tick, so the total exposure equals the amount per tick.
    Run(1);
    for (size_t i = 0; i < persons.size(); ++i) {
        SCOPED_TRACE(testing::Message() << cases[i].type << " at " << cases[i].distance);
        EXPECT_EQ(persons[i]->m_iExposure, cases[i].perTick);
    }
    // 500 a tick reach 10000 after 20 ticks. The person at 512 has only 2500 by then, so the count
    // of contaminated units is 1.
    EXPECT_LT(Run(30, [&] { return persons[0]->m_cContamination == 1; }), 30);
    EXPECT_EQ(persons[0]->m_iExposure, 10000);
    EXPECT_EQ(m->m_iTicks, 20) << "contaminated after 20 ticks at the reactor";
    EXPECT_EQ(m->CurrentRadioActiveContaminatedTaskforce, 1);
    EXPECT_EQ(persons[4]->m_iExposure, 0) << "protected";

    // Switching off works without a unit as well.
    m->OnObjectUsed(nullptr, m->m_hReactorSwitch.slot);
    const int32_t exposure = persons[1]->m_iExposure;
    Run(5);
    EXPECT_EQ(persons[1]->m_iExposure, exposure) << "no radiation once the reactor is off";
}

TEST_F(Mission22Play, LossesMeltdownDeadCivilianAndTheMissiles) {
    struct Case {
        const char* what;
        // A std::function rather than a plain pointer, because one of the cases captures the
        // fixture to reach the world.
        std::function<void(CMission22&)> set;
        // Ticks allowed until the loss. The missiles need more than the two ticks left on their
        // counter, since the explosions have to run their course first.
        int32_t ticks;
        const char* text;
    };
    const Case cases[] = {
        {"meltdown", [](CMission22& m) { m.m_iMeltdownCountdown = 3; }, 3, "Es ist zu einer Kernschmelze gekommen"},
        {"a dead civilian",
         [this](CMission22&) {
             auto& persons = harness.World().Persons();
             // Goes over the person table up to its high-water mark; a slot without a person gives
             // null and is passed over.
             for (int32_t i = 0; i < persons.GetHighWater(); ++i)
                 if (CPerson* p = AsPerson(persons.At(i));
                     p && p->m_iRole == kRoleCivilian && p->m_iMedicalState == 0) {
                     p->m_iScreenId = kGameScreenId;
                     harness.World().DeletePerson(persons.Slot(i), true);
                     // One dead civilian is enough for the loss, so the search stops at the first
                     // match.
                     return;
                 }
         },
         1, "Es sind zu viele Menschen ums Leben gekommen"},
        {"the missiles", [](CMission22& m) { m.m_iSubmarineBurnTicks = 5998; }, 60, "Die Raketen sind explodiert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the calls of the round before, so that its loss is not taken for this one.
        harness.calls.clear();
        CMission22* m = Start();
        ASSERT_TRUE(m);
        Run(2);
        c.set(*m);
        // Setting the state alone ends nothing; the loss comes only once ticks run.
        EXPECT_FALSE(Ended(false));
        EXPECT_LE(Run(c.ticks + 1, [&] { return Ended(false); }), c.ticks + 1);
        EXPECT_TRUE(Ended(false));
        EXPECT_STREQ(m->GetFailureText(), c.text);
        EndCurrentMission();
    }
}

// When the burn counter reaches 6000, every missile still armed is set off, and the mission is
// lost only after those missiles are gone. A disarmed one takes no part and stays in the world.
TEST_F(Mission22Play, AfterSixThousandBurnTicksTheArmedMissilesExplodeTogether) {
    CMission22* m = Start();
    ASSERT_TRUE(m);
    m->OnObjectUsed(nullptr, m->m_Missiles[1].slot);
    ASSERT_EQ(m->m_MissileArmed[1], 0);
    m->m_iSubmarineBurnTicks = 5998;
    Run(1);
    // -1 stands for no action; one tick from 5998 gives 5999, one short of the limit.
    EXPECT_EQ(m->m_Missiles[0].Object()->GetActionNumber(), -1) << "5999: not yet";
    EXPECT_FALSE(m->IsFailed());
    m->m_iSubmarineBurnTicks = 6000;
    // The call does more than ask: with the counter at 6000 it starts the explosions, as the
    // checks after it show without a tick in between. It has to come before them, and it still
    // answers false because the missiles exist.
    EXPECT_FALSE(m->IsFailed()) << "the missiles are still there";
    EXPECT_EQ(m->m_Missiles[0].Object()->GetActionNumber(), kActExplode);
    EXPECT_EQ(m->m_Missiles[2].Object()->GetActionNumber(), kActExplode);
    EXPECT_NE(m->m_Missiles[1].Object()->GetActionNumber(), kActExplode) << "disarmed";
    // The flag is cleared as the missile is set off, so it is not set off a second time.
    EXPECT_EQ(m->m_MissileArmed[0], 0);
    EXPECT_LT(Run(60, [&] { return Ended(false); }), 60);
    // The handle turns invalid once the exploded missile has left the world; this is what the loss
    // waits for.
    EXPECT_FALSE(m->m_Missiles[0].IsValid());
    EXPECT_TRUE(m->m_Missiles[1].IsValid());
}

// The failed try, the rescued sailor and a disarmed missile are all set before saving, so each of
// them has to survive the load.
TEST_F(Mission22Play, ASaveAfterTheFailedTryKeepsTheConsulateOpen) {
    CMission22* m = Start();
    ASSERT_TRUE(m);
    m->OnObjectUsed(nullptr, m->m_hTorpedoSwitch.slot);
    ASSERT_TRUE(m->m_bTriedWithoutCode);
    // Sets the flag for the rescued sailor, checked after the load; the handler uses neither
    // argument here.
    m->OnAction95(nullptr, nullptr);
    m->OnObjectUsed(nullptr, m->m_Missiles[2].slot);
    // These 20 ticks are the ones missing from the countdown in the last check.
    Run(20);
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(4));
    CMission22* loaded = M();
    ASSERT_TRUE(loaded);
    EXPECT_NE(loaded, m);
    EXPECT_EQ(harness.Image(), before) << "a save and load changes nothing";
    EXPECT_TRUE(loaded->m_bTriedWithoutCode);
    EXPECT_TRUE(loaded->m_bSailorRescued);
    CPerson* unit = UnitBeside(loaded->m_hTorpedoSwitch);
    // Shows the saved flag at work: the rule for the consulate reads it and lets the unit in.
    EXPECT_TRUE(loaded->CanApplySkill(GetSkillOf<CSkill_EnterHouse>(), unit->m_ppHandle, loaded->m_hConsulate.slot));
    EXPECT_EQ(loaded->m_MissileArmed[2], 0);
    // The stored id has to match the object found through the handle, or the missile would not be
    // known as the mission's own.
    EXPECT_EQ(loaded->m_MissileIds[0], loaded->m_Missiles[0].Object()->m_iId);
    EXPECT_TRUE(loaded->m_hReactor.IsValid()) << "found again";
    EXPECT_TRUE(loaded->m_hSubmarine.IsValid());
    EXPECT_EQ(loaded->m_iMeltdownCountdown, m->kMeltdownTicks - 20);
}

TEST(Mission22, ScoreAndTheBlockChecks) {
    struct ScoreCase {
        int32_t minutes, spent, score;
    };
    // 50 points each for time and money. 30 minutes cost 25 points, 25 minutes none. 4000 spent
    // above 22500 takes 20 points, one for each 200, which leaves 80. Spending less than 22500
    // brings nothing extra.
    for (const ScoreCase& c : {ScoreCase{10, 22500, 100}, ScoreCase{10, 10000, 100}, ScoreCase{30, 22500, 75},
                               ScoreCase{25, 22500 + 20 * 200, 80}, ScoreCase{40, 40000, 0}}) {
        SCOPED_TRACE(testing::Message() << c.minutes << " min, " << c.spent << " spent");
        CMission22 m;
        m.m_iBudget = 32500;
        // The score works from the money left, so the sum spent is turned into budget minus spent.
        m.m_iMoney = 32500 - c.spent;
        m.m_iTicks = c.minutes * 1200;
        EXPECT_EQ(m.GetScore(), c.score);
    }
    // A count below 0 or past the object table fails the load; a block without the
    // trailer takes the flags as cleared.
    for (auto [missiles, written, trailer, ok] : {std::tuple{3, 3, true, true}, std::tuple{3, 3, false, true},
                                                  std::tuple{0, -1, true, false}, std::tuple{2, 12001, true, false}}) {
        SCOPED_TRACE(testing::Message() << missiles << " " << written << " " << trailer);
        // The count written into the block is separate from the number of missiles in it, so a
        // false count such as -1 or 12001 can be tried.
        const std::vector<uint8_t> bytes = kv2w::Mission22BlockBytes(missiles, written, trailer);
        Platform::MemorySource source(bytes);
        Platform::BinaryReader in(source);
        CMission22 loaded;
        EXPECT_EQ(loaded.Load(in), ok);
        // A refused count also puts the reader itself into the failed state, so both answers have
        // to agree.
        EXPECT_EQ(in.Failed(), !ok);
        if (ok) {
            EXPECT_EQ(loaded.m_iMissileCount, missiles);
            EXPECT_EQ(loaded.m_bTriedWithoutCode, trailer ? 1 : 0);
        }
    }
    CBaseMission* made = CreateMission(22);
    ASSERT_TRUE(dynamic_cast<CMission22*>(made));
    ASSERT_TRUE(made->Setup());
    EXPECT_STREQ(made->GetLevelName(), "mission22");
    EXPECT_STREQ(made->GetVideoName(), "mi22");
    // Made by the factory and not passed to the harness, so it has to be deleted here.
    delete made;
}

// Both counters stop at their ends and do not wrap. Three ticks from 5998 give 6000 and not 6001,
// and the int limits stay as they are, while 5 simply falls to 2.
TEST_F(Mission22Play, TheMeltdownAndBurnCountersRestAtTheirBounds) {
    const struct {
        int32_t meltdown, burn, meltdownAfter, burnAfter;
    } cases[] = {{5, 5998, 2, 6000}, {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.meltdown);
        CMission22* m = Start();
        ASSERT_TRUE(m);
        // With the reactor off the countdown would stand still, and the first case could not get
        // from 5 to 2.
        ASSERT_TRUE(m->m_bReactorOn);
        m->m_iMeltdownCountdown = c.meltdown;
        m->m_iSubmarineBurnTicks = c.burn;
        Run(3);
        EXPECT_EQ(m->m_iMeltdownCountdown, c.meltdownAfter);
        EXPECT_EQ(m->m_iSubmarineBurnTicks, c.burnAfter);
        EndCurrentMission();
    }
}

} // namespace

/*
 * Runs persons through damage, injury, death, healing and contamination and compares health,
 * medical state, mission counters and sounds with worked numbers. Most tests make a person, write
 * pressure into the slots of m_aEscape or call SetInjured or Injure, and let Update turn that into
 * a new m_iEnergy. Health runs up to 1000000, so 10000 is one per cent. Sounds are read back from
 * the console text, which is why the fixture puts its own sound manager into the global pointer
 * for the length of each test. The counter tests need StartMission before the first injury, since
 * they read m_pMission.
 */
#include "Units/Person/PersonFixture.h"

#include "Platform/Clock.h"
#include "Sound/SoundManager.h"
#include "Units/Object/Object.h"
#include "support/TestSupport.h"

#include <cctype>

namespace kv2test {
namespace {

class PersonHealth : public PersonTest {
protected:
    void SetUp() override {
        PersonTest::SetUp();
        // The old pointer is kept and put back in TearDown, because m_Sound dies with the fixture
        // and the global would otherwise point at a destroyed manager.
        m_pOldSound = g_pSoundManager;
        g_pSoundManager = &m_Sound;
    }
    void TearDown() override {
        g_pSoundManager = m_pOldSound;
        PersonTest::TearDown();
    }
    // What the persons played through the sound manager, as sound-table rows in order:
    // without a device or wave files it names each file it could not load.
    std::vector<int32_t> Sounds() const {
        static const std::string kReport = "CSoundManager: Could not load ";
        std::vector<int32_t> rows;
        for (const std::string& line : console.lines) {
            // Lines without the report are other console output and are passed over, so a test may
            // print anything else without changing the list of rows.
            const size_t at = line.find(kReport);
            if (at == std::string::npos)
                continue;
            std::string file = line.substr(at + kReport.size());
            // The comparison below is exact, so a line end left on the name would make every row
            // miss. The cast is needed because isspace is undefined for negative char values.
            while (!file.empty() && std::isspace(static_cast<unsigned char>(file.back())))
                file.pop_back();
            // A row's pattern can stand for several files, so numbers 0 to 2 are tried. The first
            // matching row wins and ends the search, which gives at most one row per line; a file
            // that fits no row is dropped.
            for (int32_t row = 0; row < kSoundTableSize; ++row)
                if (FormatPattern(g_aSoundTable[row].pattern, 0) == file ||
                    FormatPattern(g_aSoundTable[row].pattern, 1) == file ||
                    FormatPattern(g_aSoundTable[row].pattern, 2) == file) {
                    rows.push_back(row);
                    break;
                }
        }
        return rows;
    }
    // Empties the whole capture, not just the sound reports. Sounds reads from the start of the
    // capture each time, so a test that wants to hear one event alone must call this before it.
    void ClearSounds() { console.lines.clear(); }
    // Both bounds are inclusive. One row in the range is enough, and an empty list gives false.
    bool SoundIn(int lo, int hi) const {
        const std::vector<int32_t> rows = Sounds();
        return std::any_of(rows.begin(), rows.end(), [&](int s) { return s >= lo && s <= hi; });
    }

    ConsoleCapture console;
    CSoundManager m_Sound;
    CSoundManager* m_pOldSound = nullptr;
};

// Each row is one Update. Water of 300 with a divisor of 3 costs 100, and with a divisor of 0 it
// costs the full 300. Heat counts only above 1500: 1600 leaves 100, which costs an uninjured
// person 100 / 3 = 33. An injured person loses 20 per tick by himself, and the same heat adds only
// 11. Care of 300 on 999990 would pass the maximum, so the result stops at 1000000. INT32_MIN less
// 30 would wrap to a large positive number if it were not held at the limit, and the person would
// stay up.
TEST_F(PersonHealth, HealthStepTable) {
    struct Case {
        const char* what;
        bool injured;
        int32_t health;
        int16_t divisor;
        int32_t slot0, slot2, slot3, slot4;
        int32_t health2;
        bool injured2;
    } cases[] = {
        {"a shot that does not fell", false, 1000000, 3, 0, 0, 0, 300000, 700000, false},
        {"blows in slot 0", false, 1000000, 3, 5000, 0, 0, 0, 995000, false},
        {"water divided by k", false, 1000000, 3, 0, 300, 0, 0, 999900, false},
        {"water with a divisor of 0", false, 1000000, 0, 0, 300, 0, 0, 999700, false},
        {"heat above tolerance, uninjured", false, 1000000, 3, 0, 0, 1600, 0, 1000000 - 33, false},
        {"heat at tolerance does nothing", false, 1000000, 3, 0, 0, 1500, 0, 1000000, false},
        {"heat above tolerance, injured", true, 500000, 3, 0, 0, 1600, 0, 500000 - 20 - 11, true},
        {"injured loses its rate", true, 500000, 3, 0, 0, 0, 0, 499980, true},
        {"care in slot 0 heals, capped", true, 999990, 3, -300, 0, 0, 0, 1000000, true},
        // A level's health in hundredths saturates at the int32 limits when scaled; a felled
        // person starts its injured state at full health.
        {"blows at the int32 floor fell", false, INT32_MIN, 3, 30, 0, 0, 0, 1000000, true},
        {"heat on an injured person at the int32 floor", true, INT32_MIN, 3, 0, 0, 1600, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case text is part of the type name, so each case gets a type of its own and its
        // divisor cannot carry over into the next one.
        CPersonType* type = Type(std::string("Civil - Man1 ") + c.what);
        type->m_sDamageDivisor = c.divisor;
        CPerson* p = Make(type->m_pName, kRoleCivilian, 500, 500);
        if (c.injured)
            p->SetInjured(true, c.health);
        // Written after SetInjured so that the update starts from exactly the number in the table.
        // SetInjured does not simply store what it is given: for a person who is not injured it
        // sets full health.
        p->m_iEnergy = c.health;
        p->m_aEscape[0].weight = c.slot0;
        p->m_aEscape[2].weight = c.slot2;
        p->m_aEscape[3].weight = c.slot3;
        p->m_aEscape[4].weight = c.slot4;
        p->Update();
        EXPECT_EQ(p->m_iEnergy, c.health2);
        EXPECT_EQ(p->m_bInjured != 0, c.injured2);
        EXPECT_EQ(p->m_aEscape[4].weight, 0) << "pushes last one tick";
    }
}

// A shot of 300000 leaves 700000 of full health and brings a cry from rows 74 to 76. The same shot
// on 250000 fells the person, brings rows 85 to 86 instead and raises the loss rate by half, from
// 20 to 30.
TEST_F(PersonHealth, AShotCriesOrFellsAndTheFatalShotRaisesTheLossRate) {
    CPerson* hit = Make("Civil - Man1", kRoleCivilian, 500, 500);
    hit->m_aEscape[4].weight = 300000;
    hit->Update();
    EXPECT_EQ(hit->m_iEnergy, 700000);
    EXPECT_TRUE(SoundIn(74, 76));

    // The first person's cry is still in the capture and would break the check below that a felled
    // person does not give it.
    ClearSounds();
    CPerson* felled = Make("Civil - Man1", kRoleCivilian, 700, 500);
    felled->m_iEnergy = 250000;
    felled->m_aEscape[4].weight = 300000;
    felled->Update();
    EXPECT_EQ(felled->m_bInjured, 1);
    EXPECT_EQ(felled->m_sHealthLoss, 30);
    EXPECT_FALSE(SoundIn(74, 76));
    EXPECT_TRUE(SoundIn(85, 86));

    CPerson* odd = Make("Civil - Man1", kRoleCivilian, 900, 500);
    // An odd rate shows the rounding: 21 and a half of it make 31.5, and the result is 32, not 31.
    odd->m_sHealthLoss = 21;
    odd->m_iEnergy = 10;
    odd->m_aEscape[4].weight = 100;
    odd->Update();
    EXPECT_EQ(odd->m_sHealthLoss, 32);

    // Animals and rescue dogs make no sound.
    ClearSounds();
    CPerson* dog = Make("RescueDog", kRolePlayer, 500, 900);
    dog->m_aEscape[4].weight = 1000;
    dog->Update();
    CPerson* cow = Make("Animal - Cow", kRoleAnimal, 700, 900);
    // The dog is merely hit, while the cow has 10 left and takes 1000, so both the cry and the
    // fall are covered for silence.
    cow->m_iEnergy = 10;
    cow->m_aEscape[4].weight = 1000;
    cow->Update();
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(PersonHealth, DeathIsCountedOnceInTheTickHealthFallsBelowOnePercent) {
    StartMission();
    CPerson* p = Make("Civil - Man1", kRoleCivilian, 500, 500);
    // One tick costs 20, so 10019 becomes 9999, the first value below 10000. Starting at 10020
    // would leave 10000, which still counts as state 4.
    p->SetInjured(true, 10019);
    EXPECT_EQ(m_pMission->CurrentInjuredCivils, 1);
    p->Update();
    EXPECT_EQ(p->m_iEnergy, 9999);
    EXPECT_EQ(m_pMission->DeadCivils, 1);
    EXPECT_EQ(m_pMission->CurrentDeadCivils, 1);
    EXPECT_EQ(m_pMission->CurrentInjuredCivils, 0);
    EXPECT_EQ(p->m_iMedicalState, 5);
    // 9999 at 20 a tick is used up after 500 updates. The remaining ones show that health stays at
    // 0 and that a dead person is not counted again.
    for (int i = 0; i < 600; ++i)
        p->Update();
    EXPECT_EQ(p->m_iEnergy, 0);
    EXPECT_EQ(m_pMission->DeadCivils, 1);
}

// Each limit is tested with the value just below it, and the limit itself belongs to the better
// state: 109999 is state 4, 110000 is state 3. Without the injured flag the health is not looked
// at, so even 0 gives state 0.
TEST_F(PersonHealth, MedicalStatesByHealth) {
    struct Case {
        bool injured;
        int32_t health;
        int32_t state;
    } cases[] = {{false, 0, 0},     {true, 0, 5},      {true, 9999, 5},   {true, 10000, 4},  {true, 109999, 4},
                 {true, 110000, 3}, {true, 159999, 3}, {true, 160000, 2}, {true, 309999, 2}, {true, 310000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        EXPECT_EQ(CPerson::MedicalStateFor(c.injured, c.health), c.state);
    }
}

TEST_F(PersonHealth, InjuriesAndDeathsCountByRole) {
    StartMission();
    struct Case {
        int32_t role;
        // Pointers to members let one loop read a different pair of counters for each role: the
        // first is the running total, the second the number injured at the moment.
        int32_t CMissionCounters::*injured;
        int32_t CMissionCounters::*current;
    } cases[] = {{kRoleCivilian, &CMissionCounters::InjuredCivils, &CMissionCounters::CurrentInjuredCivils},
                 {kRoleWalker, &CMissionCounters::InjuredCivils, &CMissionCounters::CurrentInjuredCivils},
                 {kRoleVictim, &CMissionCounters::InjuredRole3, &CMissionCounters::CurrentInjuredRole3},
                 {kRoleHostile, &CMissionCounters::InjuredGangsters, &CMissionCounters::CurrentInjuredGangsters},
                 {kRolePlayer, &CMissionCounters::InjuredTaskforce, &CMissionCounters::CurrentInjuredTaskforce}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        // Counters start afresh for every role. Civilians and walkers share theirs, so without
        // this the walker would find 2 instead of 1.
        StartMission();
        CPerson* p = Make("Civil - Man1", c.role, 500, 500);
        p->Injure(false, false, false);
        EXPECT_EQ((*m_pMission).*(c.injured), 1);
        EXPECT_EQ((*m_pMission).*(c.current), 1);
        // The flag makes the next update the moment of death, without waiting for health to run
        // down. The person then leaves the current count.
        p->m_bDying = 1;
        p->Update(); // dies
        EXPECT_EQ(p->m_iMedicalState, 5);
        EXPECT_EQ((*m_pMission).*(c.current), 0);
    }
    StartMission();
    CPerson* animal = Make("Animal - Cow", kRoleAnimal, 500, 500);
    animal->Injure(false, false, false);
    animal->SetInjured(true, 0);
    EXPECT_EQ(m_pMission->InjuredCivils + m_pMission->DeadCivils + m_pMission->CurrentDeadCivils, 0);

    // The dead of role 3 have their own total but share the current-dead counter.
    CPerson* victim = Make("Civil - Man1", kRoleVictim, 800, 500);
    victim->SetInjured(true, 0);
    EXPECT_EQ(m_pMission->DeadRole3, 1);
    EXPECT_EQ(m_pMission->DeadCivils, 0);
    EXPECT_EQ(m_pMission->CurrentDeadCivils, 1);
}

// A team is one person on the map but several in the counters. The net team adds 3 to
// InjuredTaskforce and leaves three injured persons of type Firefighter; the paramedics add 2
// more, which makes 5. The types they turn into are registered before Injure is called.
TEST_F(PersonHealth, TeamsFallAsSeveralPersonsAndCarriersSetDownWhatTheyCarry) {
    StartMission();
    Type("Firefighter");
    CPerson* net = Make("FirefightersWithSafetyNet", kRolePlayer, 1000, 1000);
    net->Injure(false, false, false);
    EXPECT_EQ(m_pMission->InjuredTaskforce, 3);
    int injuredFirefighters = 0;
    // The table can have empty slots below its high-water mark. The cast gives null for those, so
    // they are skipped.
    for (int i = 0; i < m_pWorld->Persons().GetHighWater(); ++i)
        if (auto* p = dynamic_cast<CPerson*>(m_pWorld->Persons().At(i)))
            injuredFirefighters += p->m_bInjured && p->GetPersonType()->m_pName == "Firefighter";
    EXPECT_EQ(injuredFirefighters, 3);

    Type("Paramedic");
    CPerson* carrier = Make("ParamedicWithInjured", kRolePlayer, 2000, 1000);
    CPerson* carried = Make("Civil - Man1", kRoleCivilian, 2000, 1000);
    // The carrying is set up by hand: a handle and id on the carrier, and layer and flag on the
    // carried person. Injure has to undo both sides, or the civilian would stay on layer 1, tied
    // to a carrier who is down.
    SetHandle(carried->m_ppHandle, carrier->m_hCarried, carrier->m_iCarriedId);
    carried->m_iLayer = 1;
    carried->m_bBeingCarried = 1;
    carrier->Injure(false, false, false);
    EXPECT_EQ(carrier->GetPersonType()->m_pName, "Paramedic");
    EXPECT_EQ(carrier->m_hCarried, nullptr);
    EXPECT_EQ(carried->m_bBeingCarried, 0);
    EXPECT_EQ(carried->m_iLayer, 0);
    EXPECT_EQ(m_pMission->InjuredTaskforce, 5) << "the paramedic team falls as two";
}

TEST_F(PersonHealth, AMotherLeavesHerPramOnlyInTheFourDiagonals) {
    ObjectType("pushcar_02", "Misc");
    const int before = m_pWorld->Objects().GetHighWater();
    // The last argument of Make is the direction. Facing 4 adds no object, and facing 2 adds one,
    // which shows as the high-water mark rising by one.
    Make("Civil - Mother", kRoleCivilian, 500, 500, 4)->Injure(false, true, false);
    EXPECT_EQ(m_pWorld->Objects().GetHighWater(), before);
    Make("Civil - Mother", kRoleCivilian, 900, 500, 2)->Injure(false, true, false);
    EXPECT_EQ(m_pWorld->Objects().GetHighWater(), before + 1);
}

TEST_F(PersonHealth, FallsEndInLyingOrInDisappearing) {
    StartMission();
    CPerson* p = Make("Civil - Man1", kRoleCivilian, 500, 500);
    p->Injure(false, true, false);
    EXPECT_EQ(p->m_pActAnim, p->GetPersonType()->m_pFallDown);
    EXPECT_EQ(p->m_iPlayMode, 3);
    // Putting the animation on its last frame lets a single update end the fall, and the person
    // goes over to the lying animation.
    p->m_iFrame = 2; // last frame
    p->Update();
    EXPECT_EQ(p->m_pActAnim, p->GetPersonType()->m_pLay);

    CPerson* swimmer = Make("Civil - Drowning01", kRoleInWater, 900, 500);
    swimmer->Injure(false, false, false);
    swimmer->m_iFrame = 2;
    swimmer->Update();
    // A person in the water does not lie down at the end of the fall. He is counted dead and
    // queued to disappear, whereas the prisoner below is queued for that by Injure itself, before
    // any update.
    EXPECT_EQ(Queue(swimmer), std::vector<int32_t>{kActDisappearSilently});
    EXPECT_EQ(m_pMission->DeadCivils, 1);

    CPerson* prisoner = Make("MercenaryPrison", kRoleCivilian, 1300, 500);
    prisoner->Injure(false, false, false);
    EXPECT_EQ(Queue(prisoner), std::vector<int32_t>{kActDisappearSilently});
    EXPECT_EQ(m_pMission->InjuredCivils, 2) << "the prisoner is not counted";
}

TEST_F(PersonHealth, InvulnerablePersonsAreLeftAlone) {
    CPerson* p = Make("Civil - Man1", kRoleCivilian, 500, 500);
    p->m_bInvulnerable = 1;
    p->m_aEscape[0].weight = 500000;
    p->m_aEscape[3].weight = 900000;
    // The pushes are cleared although they take no health, so they cannot pile up and strike once
    // the flag is removed. SetInjured respects the flag too.
    p->Update();
    EXPECT_EQ(p->m_iEnergy, 1000000);
    EXPECT_EQ(p->m_iMedicalState, 0);
    p->SetInjured(true, 0);
    EXPECT_EQ(p->m_bInjured, 0);
    EXPECT_EQ(p->m_aEscape[0].weight, 0);
}

// The selection panel shows the heart monitor for a patient from the update that finds
// him critical (below 11 per cent, or to revive) until he is well again.
TEST_F(PersonHealth, TheHeartMonitorComesWithACriticalStateAndGoesWhenThePersonIsWell) {
    struct Step {
        bool injured;
        int32_t health;
        bool monitor;
    };
    // The steps of a case act on one person, because the flag depends on what came before: 110020
    // alone does not bring the monitor, but 150000, also state 3, keeps it after 100000 has
    // brought it.
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"lightly injured", {{true, 500000, false}, {true, 300000, false}}},
        {"state 3 is not yet critical", {{true, 110020, false}}},
        {"state 4", {{true, 109000, true}}},
        {"to revive", {{true, 0, true}}},
        {"healed back to state 3 keeps it", {{true, 100000, true}, {true, 150000, true}}},
        {"revived keeps it", {{true, 0, true}, {true, 150000, true}}},
        {"well again loses it", {{true, 100000, true}, {false, 1000000, false}}},
        {"critical again", {{true, 100000, true}, {false, 1000000, false}, {true, 50000, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPerson* p = Make("Civil - Man1", kRoleCivilian, 500, 500);
        // With no loss rate the update leaves health where the step put it, so the table alone
        // decides the state.
        p->m_sHealthLoss = 0;
        for (const Step& s : c.steps) {
            p->SetInjured(s.injured, s.health);
            p->Update();
            EXPECT_EQ(p->m_bHeartMonitor != 0, s.monitor) << "health " << s.health;
        }
    }
}

TEST_F(PersonHealth, ResuscitateAndHealing) {
    CPerson* p = Make("Civil - Man1", kRoleCivilian, 500, 500);
    p->SetInjured(true, 0);
    p->Resuscitate();
    EXPECT_EQ(p->m_iEnergy, 150000);
    EXPECT_EQ(p->m_iMedicalState, 3);
    // The health argument is ignored when the person is set well: 0 is passed, and full health
    // comes out.
    p->SetInjured(false, 0);
    EXPECT_EQ(p->m_iEnergy, 1000000);
    EXPECT_EQ(p->m_bInjured, 0);
}

TEST_F(PersonHealth, SelectedLightlyInjuredPersonsCryNowAndThen) {
    // The clock stands still until Advance is called, so the time since m_dwLastCry is exact: 0 ms
    // at the first update and 62768 ms at the second.
    Platform::Clock::SetManual(true, 100000);
    CPerson* p = Make("Civil - Man1", kRoleCivilian, 500, 500);
    p->SetInjured(true, 900000);
    p->m_bSelected = 1;
    p->m_dwLastCry = 100000;
    p->Update();
    EXPECT_TRUE(Sounds().empty()) << "not before 30 s";
    Platform::Clock::Advance(30000 + 32768);
    p->Update();
    ASSERT_EQ(Sounds().size(), 1u);
    EXPECT_GE(Sounds()[0], 87);
    EXPECT_LE(Sounds()[0], 93);
    EXPECT_EQ(p->m_dwLastCry, Platform::Clock::GetTickCount());
    // Treatment changes the cry from rows 87 to 93 to rows 77 to 82. The capture is not cleared in
    // between, so the new cry is the second entry.
    p->m_bInTreatment = 1;
    Platform::Clock::Advance(30000 + 32768);
    p->Update();
    ASSERT_EQ(Sounds().size(), 2u);
    EXPECT_GE(Sounds()[1], 77);
    EXPECT_LE(Sounds()[1], 82);
    Platform::Clock::SetManual(false);
}

// ---- contamination ----

TEST_F(PersonHealth, ContaminationSpreadsByDistance) {
    CPerson* source = Make("Civil - Man1", kRoleCivilian, 1000, 1000);
    source->SetContamination(1);
    CPerson* near = Make("Civil - Man1", kRoleCivilian, 1075, 1000);
    CPerson* far = Make("Civil - Man1", kRoleCivilian, 1000, 1150);
    CPerson* suit = Make("Firefighter3", kRolePlayer, 925, 1000);
    // At a distance of 75 one call adds 125 to the exposure, at 150 it adds nothing, and the
    // suited firefighter gets nothing although he is just as near.
    source->UpdateContamination();
    EXPECT_EQ(near->m_iExposure, 125);
    EXPECT_EQ(far->m_iExposure, 0);
    EXPECT_EQ(suit->m_iExposure, 0);
    // The first call was made above, so the loop brings the number to 79 and the exposure to 79 *
    // 125 = 9875. The next call reaches 10000, and the neighbour is contaminated.
    for (int i = 1; i < 79; ++i)
        source->UpdateContamination();
    EXPECT_EQ(near->m_cContamination, 0);
    source->UpdateContamination();
    EXPECT_EQ(near->m_cContamination, 1) << "after 80 ticks";
    EXPECT_EQ(near->m_iExposure, 10000);

    CPerson* chemical = Make("Civil - Man1", kRoleCivilian, 3000, 1000);
    chemical->SetContamination(3);
    CPerson* beside = Make("Civil - Man1", kRoleCivilian, 3010, 1000);
    // Kind 3 does not spread, even at a distance of 10. No Update runs in this test, so the harm
    // in slot 0 adds up: 50 after one call here, and 80 times 30 for the first source.
    chemical->UpdateContamination();
    EXPECT_EQ(beside->m_iExposure, 0);
    EXPECT_EQ(chemical->m_aEscape[0].weight, 50) << "the chemical person itself suffers";
    EXPECT_EQ(source->m_aEscape[0].weight, 80 * 30);
}

TEST_F(PersonHealth, ContaminationCounters) {
    StartMission();
    CPerson* civil = Make("Civil - Man1", kRoleCivilian, 500, 500);
    civil->SetContamination(2);
    EXPECT_EQ(m_pMission->BiologicalContaminatedCivils, 1);
    EXPECT_EQ(m_pMission->CurrentBiologicalContaminatedCivils, 1);
    // Cleaning takes the person out of the current count only; the total keeps everyone who was
    // ever contaminated.
    civil->SetContamination(0);
    EXPECT_EQ(m_pMission->BiologicalContaminatedCivils, 1);
    EXPECT_EQ(m_pMission->CurrentBiologicalContaminatedCivils, 0);

    Make("Firefighter", kRolePlayer, 600, 500)->SetContamination(1);
    EXPECT_EQ(m_pMission->RadioactiveContaminatedTaskforce, 1);
    EXPECT_EQ(m_pMission->CurrentRadioActiveContaminatedTaskforce, 1);

    const CMissionCounters before = *m_pMission;
    Make("Animal - Cow", kRoleAnimal, 700, 500)->SetContamination(3);
    EXPECT_EQ(m_pMission->ChemicalContaminatedCivils, before.ChemicalContaminatedCivils);
    EXPECT_EQ(m_pMission->CurrentChemicalContaminatedCivils, before.CurrentChemicalContaminatedCivils);
}

} // namespace
} // namespace kv2test

// Mission 12 played on its own level: the pipe closed by a protected and by an unprotected
// firefighter, the reactor blocks switched off, the contaminated area, the one car of
// "carpath", the countdowns and losses, the win, the score and the savegame block.
#include "Mission/Mission12.h"
#include "Mission/MissionServices.h"
#include "Platform/Stream.h"
#include "Skill/ObjectMissionSkills.h"
#include "Skill/SkillRegistry.h"
#include "Sound/SoundManager.h"
#include "Units/Car/Car.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/BaseType.h"
#include "World/Environment.h"
#include "World/HelpSys.h"
#include "World/Path.h"
#include "World/WaitPoint.h"
#include "support/MissionPlay.h"
#include "writers/SampleMission12.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Plays mission 12 on a generated level and checks it from outside: through its public fields, its
// message boxes, the help message and the way it ends. SetUp prepares the level, and a test then
// calls Start before it touches the mission, since M looks up the mission currently running. Time
// moves on when a test calls Run, so a test can set a counter or timer to just short of its limit
// and step over it tick by tick. Tests with several cases either start a new mission for each case
// or put the changed counters back before the next one.
class Mission12Play : public kv2test::MissionPlayTest {
protected:
    void SetUp() override { SetUpMission(kv2w::WriteMission12Types, "mission12", kv2w::Mission12Level(), true, 12); }

    // The new mission is handed to the harness, and the pointer given back comes from M, the
    // lookup of the current mission. A refused start gives null, which is why the tests assert the
    // result before using it.
    CMission12* Start() { return harness.Start(new CMission12) ? M() : nullptr; }
    CMission12* M() const { return GetCurrentMissionAs<CMission12>(12); }
    static CObject* O(const SObjectHandle& h) { return AsThing(h.Object()); }
    // The unit works the target with the skill through its own actions.
    bool Work(const CSkill* skill, CBaseObject** target, CPerson* unit) {
        // CanApply comes first, so a skill that refuses the target fails here and never gets to
        // queue actions on the unit.
        if (!skill->CanApply(target, unit->m_ppHandle) || !skill->Apply(target, unit->m_ppHandle))
            return false;
        // Run stops as soon as the condition holds and gives the ticks it took. A result of 2000
        // means the unit still had actions left, and the work counts as failed.
        return Run(2000, [&] { return unit->GetActionCount() == 0; }) < 2000;
    }
    int32_t CarsOfMode(int32_t mode) {
        int32_t n = 0;
        // The table is walked by slot up to its high-water mark. A slot need not hold a car, so
        // the result of AsCar is tested before its mode is read.
        auto& cars = harness.World().Cars();
        for (int32_t i = 0; i < cars.GetHighWater(); ++i)
            if (const CCar* c = AsCar(cars.At(i)); c && c->m_iMode == mode)
                ++n;
        return n;
    }
};

// The figures are in ticks, 20 to the second: 19200 is 16 minutes of waste water, 20000 is 16
// minutes 40 seconds to the overload, and 7200 is 6 minutes until the car path opens.
TEST_F(Mission12Play, StartsWithBothBlocksRunningAndTheThreeCountdowns) {
    CMission12* m = Start();
    ASSERT_TRUE(m);
    EXPECT_TRUE(harness.boxes.boxes.empty()) << harness.boxes.boxes.front().text;
    EXPECT_STREQ(m->GetTitle(), "GAU im Fusionsreaktor!");
    EXPECT_STREQ(m->GetVideoName(), "mi12");
    EXPECT_EQ(m->m_iCDTrack, 4);
    EXPECT_EQ(m->m_iMoney, 40000);
    EXPECT_TRUE(m->m_bWasteWaterFlowing);
    EXPECT_TRUE(m->m_bReactorARunning);
    EXPECT_TRUE(m->m_bReactorBRunning);
    EXPECT_EQ(m->m_iWasteWaterCountdown, 19200);
    EXPECT_EQ(m->m_iOverloadCountdown, 20000);
    EXPECT_EQ(m->m_iCarPathTimer, 7200);
    // Ten ticks must take exactly ten from both countdowns, 19200 to 19190 and 20000 to 19990, so
    // a countdown moved twice in a tick would show here.
    Run(10);
    EXPECT_FALSE(harness.Mission()->m_bFinished) << "the injured workers keep it from being won";
    EXPECT_EQ(m->m_iWasteWaterCountdown, 19190);
    EXPECT_EQ(m->m_iOverloadCountdown, 19990);
}

// Each case winds the mission clock to just before its hint instead of playing up to ten minutes.
// The cases share one mission, so flags set by earlier cases stay set.
TEST_F(Mission12Play, TheHintsPlayOnceEachAtTheirTimeAndCondition) {
    kv2test::VoiceCounter voices;
    const char* const files[] = {"audio/voice/hints/M12_Strasse1.wav",    "audio/voice/hints/M12_Reaktor1.wav",
                                 "audio/voice/hints/M12_Verstrahlt1.wav", "audio/voice/hints/M12_Abwaesser1.wav",
                                 "audio/voice/hints/MediHilfe1.wav",      "audio/voice/hints/Braende1.wav"};
    ASSERT_TRUE(voices.Open({files[0], files[1], files[2], files[3], files[4], files[5]}));
    CMission12* m = Start();
    ASSERT_TRUE(m);
    struct Case {
        int32_t seconds;
        std::function<void(CMission12&)> condition; // null: none beyond the time
        // A pointer to member lets the one loop below read a different flag of the same mission
        // for each case.
        const uint8_t CMission12::*flag;
        const char* file;
    };
    const Case cases[] = {
        {50, nullptr, &CMission12::m_bStreetHintPlayed, files[0]},
        {360, nullptr, &CMission12::m_bReactorHintPlayed, files[1]},
        {360, [](CMission12& m) { m.CurrentRadioActiveContaminatedTaskforce = 1; }, &CMission12::m_bRadiationHintPlayed,
         files[2]},
        {480, nullptr, &CMission12::m_bWasteWaterHintPlayed, files[3]},
        {600, [](CMission12& m) { m.CurrentInjuredCivils = 5; }, &CMission12::m_bMedicHintPlayed, files[4]},
        {600, [](CMission12& m) { m.BurningObjects = 15; }, &CMission12::m_bFiresHintPlayed, files[5]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Two ticks short of the time. For 50 seconds that is 998: the first Run gives 999 and no
        // hint, the next gives 1000 and the hint is due.
        m->m_iTicks = c.seconds * 20 - 2;
        Run(1);
        EXPECT_FALSE(m->*c.flag) << "a tick short of its time";
        // A hint with a condition gets one more tick at its full time to show that time alone does
        // not set it off. The condition is then met and the next tick must play it.
        if (c.condition) {
            Run(1);
            EXPECT_FALSE(m->*c.flag) << "on time but without its condition";
            c.condition(*m);
        }
        Run(1);
        EXPECT_TRUE(m->*c.flag);
        // One tick more with time and condition still met: the count must stay at 1, which shows
        // that the flag holds the hint back.
        Run(1);
        EXPECT_EQ(voices.Played(c.file), 1) << "once";
        m->CurrentRadioActiveContaminatedTaskforce = m->BurningObjects = 0;
        // The injured go back to 2 and not to 0, because a mission without injured or contaminated
        // people can be won, which would end it before the later cases have run.
        m->CurrentInjuredCivils = 2;
    }
}

// Every case takes one piece out of an otherwise whole level, so the message can be put down to
// that piece alone.
TEST_F(Mission12Play, AMissingPieceStopsTheStartWithItsMessage) {
    struct Case {
        const char* message;
        std::function<void(kv2w::LevelFile&)> change;
    };
    // The returned function keeps the name by value, as it is called long after dropObject has
    // returned. The inner lambda may capture by reference because erase_if finishes before it goes
    // away.
    auto dropObject = [](const char* name) {
        return [name](kv2w::LevelFile& l) {
            std::erase_if(l.objects, [&](const kv2w::ObjectRecord& o) { return o.name == name; });
        };
    };
    const Case cases[] = {
        {"Can't find object \"pipeswitch\"", dropObject("pipeswitch")},
        {"Can't find object \"pipewater\"", dropObject("pipewater")},
        {"Can't find waitpoint \"carcheck\"", [](kv2w::LevelFile& l) { l.waitPoints.clear(); }},
        {"Can't find object \"masterswitch_a\"", dropObject("masterswitch_a")},
        {"Can't find object \"masterswitch_b\"", dropObject("masterswitch_b")},
        {"Can't find house \"ControlCenterA\"", [](kv2w::LevelFile& l) { l.houses[0].name = "x"; }},
        {"Can't find house \"ControlCenterB\"", [](kv2w::LevelFile& l) { l.houses[1].name = "x"; }},
        {"Can't find object \"block_a\"", dropObject("block_a")},
        {"Can't find object \"block_b\"", dropObject("block_b")},
        {"Can't find vobject \"radiozone\"", [](kv2w::LevelFile& l) { l.vobjects.clear(); }},
        {"Can't find path \"carpath\"", [](kv2w::LevelFile& l) { l.paths[0].name = "road"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A fresh level for each case, otherwise the pieces removed earlier would still be gone
        // and the wrong message would come first.
        kv2w::LevelFile level = kv2w::Mission12Level();
        c.change(level);
        ASSERT_TRUE(harness.WriteLevel("mission12", level));
        // Boxes left from the case before would upset the count of exactly one below.
        harness.boxes.boxes.clear();
        EXPECT_FALSE(harness.Start(new CMission12)) << "the start is aborted";
        ASSERT_EQ(harness.boxes.boxes.size(), 1u);
        EXPECT_NE(harness.boxes.boxes.front().text.find(c.message), std::string::npos)
            << harness.boxes.boxes.front().text;
        // Ends what the aborted start may have left behind, so that the next case begins from the
        // same state.
        EndCurrentMission();
    }
}

// Both firefighters use the same switch in turn. The exposure of 10000 goes together with
// contamination 1 and an injury, while the protected one keeps 0 for both.
TEST_F(Mission12Play, OnlyAProtectedFirefighterClosesThePipeUnharmed) {
    CMission12* m = Start();
    ASSERT_TRUE(m);
    const CSkill* close = GetSkillOf<CSkill_M12_ClosePipe>();
    struct Case {
        const char* type;
        bool harmed;
    };
    // The first closes the pipe; a second use only harms one who is not protected.
    const Case cases[] = {{"Firefighter3", false}, {"Firefighter", true}};
    // Tells the passes apart: the closing message and the water's playback belong to the use that
    // really closes the pipe, and the second use must give no message.
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CPerson* ff = MakePerson(c.type, kv2w::kMission12PipeSwitchX - 60, kv2w::kMission12PipeSwitchY + 40);
        ASSERT_TRUE(ff);
        // Cleared before each use, or the message of the first pass would still be read in the
        // second.
        g_pHelpSys->m_pMessage.reset();
        ASSERT_TRUE(Work(close, m->m_hPipeSwitch.slot, ff));
        EXPECT_EQ(Message(), first ? "Abfluss abgeschaltet" : "");
        EXPECT_FALSE(m->m_bWasteWaterFlowing);
        EXPECT_EQ(ff->m_cContamination, c.harmed ? 1 : 0);
        EXPECT_EQ(ff->m_iExposure, c.harmed ? 10000 : 0);
        EXPECT_EQ(ff->IsInjured(), c.harmed);
        if (first) {
            const CObject* water = O(m->m_hPipeWater);
            EXPECT_EQ(water->m_pType->m_pName, "PipeWater");
            // Work has run a number of ticks that is not fixed, so the playback may still be in
            // mode 5 or may already have got down to a frame below 5. Either is accepted.
            EXPECT_EQ(water->m_iPlayMode == 5 || water->m_iFrame < 5, true) << "it plays backward once";
        }
        first = false;
    }
    // The value is taken after the pipe is closed and compared 50 ticks later, so it does not
    // matter how long the two firefighters needed.
    const int32_t left = m->m_iWasteWaterCountdown;
    Run(50);
    EXPECT_EQ(m->m_iWasteWaterCountdown, left) << "the countdown stops with the water";
    EXPECT_FALSE(harness.Mission()->m_bFinished);
}

// Block B is still running when the overload countdown is found standing still, so one switch is
// enough to stop it.
TEST_F(Mission12Play, OneBlockSwitchedOffStopsTheOverloadForGood) {
    CMission12* m = Start();
    ASSERT_TRUE(m);
    const CSkill* master = GetSkillOf<CSkill_M12_MasterSwitch>();
    CPerson* ff = MakePerson("Firefighter", 2150, 1420);
    ASSERT_TRUE(ff);
    ASSERT_TRUE(Work(master, m->m_hMasterSwitchA.slot, ff));
    EXPECT_EQ(Message(), "Reaktorblock A wurde abgeschaltet");
    EXPECT_FALSE(m->m_bReactorARunning);
    EXPECT_TRUE(m->m_bReactorBRunning);
    EXPECT_EQ(O(m->m_hMasterSwitchA)->m_iFrame, 1);
    EXPECT_EQ(O(m->m_hMasterSwitchA)->m_iPlayMode, 0);
    // Read after the work is done, because the countdown still ran while the firefighter was
    // walking to the switch.
    const int32_t left = m->m_iOverloadCountdown;
    Run(100);
    EXPECT_EQ(m->m_iOverloadCountdown, left);
    g_pHelpSys->m_pMessage.reset();
    // The mission is called directly here, without the skill and its own checks, so the silence
    // must come from the mission's test of the block.
    m->OnObjectUsed(ff->m_ppHandle, m->m_hMasterSwitchA.slot);
    EXPECT_EQ(Message(), "") << "a block that is off ignores its switch";
    m->OnObjectUsed(ff->m_ppHandle, m->m_hMasterSwitchB.slot);
    EXPECT_EQ(Message(), "Reaktorblock B wurde abgeschaltet");
    EXPECT_FALSE(m->m_bReactorBRunning);
}

// A person in the area gains 5000 exposure per tick and is contaminated at 10000, hence nothing
// after the first tick and contamination after the second.
TEST_F(Mission12Play, ThePersonsInTheAreaAreContaminatedAfterTwoTicks) {
    CMission12* m = Start();
    ASSERT_TRUE(m);
    struct Case {
        const char* what;
        std::function<void(CPerson&)> prepare;
        bool contaminated;
    };
    // Besides the one who must be hit, each case changes a single property that has to keep a
    // person out of it.
    const Case cases[] = {
        {"outside", [](CPerson&) {}, true},
        {"protected", [](CPerson& p) { p.m_bProtected = 1; }, false},
        {"in a vehicle", [](CPerson& p) { p.m_iLayer = 1; }, false},
        {"already chemical", [](CPerson& p) { p.m_cContamination = 3; }, false},
        {"injured", [](CPerson& p) { p.SetInjured(true, 600000); }, false},
    };
    std::vector<std::pair<CPerson*, const Case*>> made;
    // The five stand in a row 90 apart, from 200 left of the zone point to 160 right of it, so
    // they share the area without standing on one spot.
    int16_t x = kv2w::kMission12ZoneX - 200;
    for (const Case& c : cases) {
        CPerson* p = MakePerson("Civil - Man1", x, kv2w::kMission12ZoneY - 100, 0);
        ASSERT_TRUE(p);
        c.prepare(*p);
        made.push_back({p, &c});
        x = int16_t(x + 90);
    }
    Run(1);
    EXPECT_EQ(made[0].first->m_cContamination, 0) << "5000 after the first tick";
    EXPECT_EQ(made[0].first->m_iExposure, 5000);
    EXPECT_FALSE(harness.Mission()->m_bFinished);
    Run(1);
    for (auto [p, c] : made) {
        SCOPED_TRACE(c->what);
        // Compared with 1 and not with zero: the person already marked 3 must keep that value and
        // so counts as not contaminated here.
        EXPECT_EQ(p->m_cContamination == 1, c->contaminated);
    }
    EXPECT_EQ(made[0].first->m_iExposure, 10000);
    EXPECT_GT(m->CurrentRadioActiveContaminatedCivils, 0);
}

// The timer reaches 0 in tick 7200 without sending a car; it takes the tick after that to bring
// one onto the road.
TEST_F(Mission12Play, TheRoadSendsOneCarAfterSixMinutesAndItsArrivalIsALoss) {
    CMission12* m = Start();
    ASSERT_TRUE(m);
    Run(7200);
    EXPECT_EQ(CarsOfMode(4), 0) << "no car for the first 7200 ticks";
    EXPECT_EQ(m->m_iCarPathTimer, 0);
    Run(1);
    EXPECT_EQ(CarsOfMode(4), 1);
    EXPECT_EQ(m->m_pCarPath->m_iCountdown, 999);

    // Save and load on its way: nothing changes.
    Run(20);
    // The image is taken while the car is under way, 20 ticks after it appeared, so the comparison
    // covers a moving car.
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(8));
    EXPECT_EQ(harness.Image(), before);
    // The mission is looked up again after the load, as the pointer from before need not be the
    // running mission any more.
    m = M();
    ASSERT_TRUE(m);

    // Under 4000 ticks means that the loss came and not that the time ran out. The loss carries
    // the same text as too many contaminated people.
    ASSERT_LT(Run(4000, [&] { return Ended(false); }), 4000) << "the car reaches the gate";
    EXPECT_EQ(CarsOfMode(4), 1) << "exactly one";
    EXPECT_STREQ(M()->GetFailureText(), "Es hat zuviele Kontaminierte gegeben");
}

TEST_F(Mission12Play, CountdownsAndLossesMoveOncePerTickHoweverOftenAsked) {
    struct Case {
        const char* text;
        int ticks;
        std::function<void(CMission12&)> set;
    };
    // The texts with umlauts are split in two because a hex escape takes in all hex digits after
    // it: the b and e of "berlastet" and the d of "digt" would become part of the character.
    const Case cases[] = {
        {"Das Abwasser hat die Umwelt vergiftet", 2, [](CMission12& m) { m.m_iWasteWaterCountdown = 2; }},
        {"Der Reaktor wurde \xfc"
         "berlastet",
         2, [](CMission12& m) { m.m_iOverloadCountdown = 2; }},
        {"Der Reaktor wurde durch den Brand zu stark besch\xe4"
         "digt",
         1, [](CMission12& m) { m.m_hBlockB.Object()->m_iEnergy = 0; }},
        // A block gone from the world has burned down too.
        {"Der Reaktor wurde durch den Brand zu stark besch\xe4"
         "digt",
         1, [this](CMission12& m) { harness.World().DeleteObject(m.m_hBlockA.slot); }},
        {"Es hat zuviele Kontaminierte gegeben", 1,
         [](CMission12& m) { m.CurrentRadioActiveContaminatedTaskforce = 11; }},
        {"Es hat zuviele Kontaminierte gegeben", 1, [](CMission12& m) { m.CurrentRadioActiveContaminatedCivils = 20; }},
        {"Es hat zuviele Tote gegeben", 1, [](CMission12& m) { m.DeadCivils = 1; }},
        {"Es hat zuviele Tote gegeben", 1, [](CMission12& m) { m.DeadTaskforce = 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A loss ends the mission, so each case needs a new one.
        CMission12* m = Start();
        ASSERT_TRUE(m);
        EXPECT_STREQ(m->GetFailureText(), "Unbekannt");
        // These are the highest values that are still allowed: 10 and 19 contaminated, 2 dead. A
        // case then goes one over with 11, 20 or 3, which pins the limit from both sides.
        m->CurrentRadioActiveContaminatedTaskforce = 10;
        m->CurrentRadioActiveContaminatedCivils = 19;
        m->DeadTaskforce = 2;
        c.set(*m);
        // Stops one tick before the loss. A countdown of 2 is now at 1, and the five questions
        // that follow would bring it to 0 if asking moved it.
        Run(c.ticks - 1);
        // The mission-end screen asks every frame: the countdowns do not run ahead.
        for (int i = 0; i < 5; ++i)
            m->GetFailureText();
        EXPECT_FALSE(Ended(false));
        Run(1);
        EXPECT_TRUE(Ended(false));
        EXPECT_STREQ(m->GetFailureText(), c.text);
        EndCurrentMission();
        // Recorded calls of this ending must not be taken for the next case's.
        harness.calls.clear();
    }
}

TEST_F(Mission12Play, WonOnceNobodyIsHurtOrContaminatedAndNotBothKindsBurn) {
    CMission12* m = Start();
    ASSERT_TRUE(m);
    Run(2);
    // The level starts with injured workers, who would keep every case below from being won.
    TakeAwayInjured();
    struct Case {
        int32_t objects, houses, contaminated;
        bool won;
    };
    // Fires of one kind do not stand in the way: 3 objects or 2 houses alone still win, while 3
    // objects together with 1 house do not. One contaminated person is enough to prevent it.
    const Case cases[] = {{3, 1, 0, false}, {0, 0, 1, false}, {3, 0, 0, true}, {0, 2, 0, true}, {0, 0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.objects << " objects, " << c.houses << " houses burning");
        m->BurningObjects = c.objects;
        m->BurningHouses = c.houses;
        m->CurrentRadioActiveContaminatedTaskforce = c.contaminated;
        // Asked straight after the counters are set, without a tick in between, so the answer
        // rests on just these values.
        EXPECT_EQ(m->IsAccomplished(), c.won);
    }
    // The last case left all three counters at 0, a won state, so the ticks now have to end the
    // mission by themselves.
    Run(2);
    EXPECT_TRUE(Ended(true));
}

TEST_F(Mission12Play, Score) {
    CMission12* m = Start();
    ASSERT_TRUE(m);
    struct Case {
        int32_t minutes, spent, dead, civilCars, vehicles, score;
    };
    // The rows differ from the first in few values, so each deduction can be read off. Going from
    // 25 to 30 minutes costs 10 and to 50 minutes costs 50, two points a minute; one dead costs
    // 20. Spending nothing earns no bonus, and the last row shows that the score stops at 0.
    const Case cases[] = {
        {25, 29300, 0, 0, 0, 100}, {25, 0, 0, 0, 0, 100},    {25, 29300, 1, 0, 0, 80}, {30, 29300, 0, 0, 0, 90},
        {50, 29300, 0, 0, 0, 50},  {25, 40000, 0, 0, 0, 50}, {25, 29300, 0, 1, 1, 70}, {60, 80000, 5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minutes << " min, " << c.spent << " spent");
        // A minute is 1200 ticks, so 25 minutes are 30000.
        m->m_iTicks = c.minutes * 1200;
        m->m_iMoney = m->m_iBudget - c.spent;
        m->DeadTaskforce = c.dead;
        m->DestroyedCivilCars = c.civilCars;
        m->DestroyedApplicationVehicles = c.vehicles;
        EXPECT_EQ(m->GetScore(), c.score);
    }
}

TEST_F(Mission12Play, ALoadRefusesAMissingLevelPieceAndANegativeTimer) {
    CMission12* m = Start();
    ASSERT_TRUE(m);
    // Applies the change, saves the running mission to memory and loads that into a second mission
    // object, while the level stays in the world for the load to look up its pieces. Saving must
    // succeed even with a bad value; refusing is the load's part.
    const auto reload = [&](const std::function<void()>& change) {
        change();
        Platform::MemorySink sink;
        Platform::BinaryWriter out(sink);
        EXPECT_TRUE(m->Save(out));
        CMission12 copy;
        Platform::BinaryReader in = Platform::BinaryReader::FromMemory(sink.Data().data(), sink.Data().size());
        return copy.Load(in);
    };
    // The unchanged mission must load first, otherwise the refusals below would prove nothing.
    EXPECT_TRUE(reload([] {}));
    EXPECT_FALSE(reload([&] { m->m_iCarPathTimer = -1; }));
    // A valid timer again, so that the next refusal can come from the renamed wait point alone.
    m->m_iCarPathTimer = 5;
    EXPECT_FALSE(reload([&] { harness.World().FindWaitPoint("carcheck")->m_pName = "gone"; }));
}

} // namespace

// Mission 8 played on its own level: the sailors jumping from the tenth minute and all at
// the tanker's explosion, the containers' fish that draw the sharks, the rescue by boat,
// the losses, the score and the savegame block.
#include "Mission/Mission08.h"
#include "Action/Action.h"
#include "Base/Config.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionServices.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Skill/MedicalSkills.h"
#include "Skill/SkillRegistry.h"
#include "Units/Car/Car.h"
#include "Units/Fire.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/Environment.h"
#include "World/TypeHolder.h"
#include "support/MissionPlay.h"
#include "support/SavedFieldLoad.h"
#include "writers/SampleBase.h"
#include "writers/SampleMission08.h"

#include <cstdint>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Plays the mission headless on a level written for the test and checks its rules tick by tick, at
// 20 ticks a second and 1200 a minute. The fixture starts the mission through the harness, and its
// helpers read objects through the slots the mission keeps. Tests usually jump the tick counter
// close to a deadline, run a few ticks and look at flags, counters and the world. The block and
// score tests also fill mission objects directly, without playing them. Start has to succeed
// before a test touches the mission or its lists.
class Mission08Play : public kv2test::MissionPlayTest {
protected:
    void SetUp() override { SetUpMission(kv2w::WriteMission08Types, "mission08", kv2w::Mission08Level(), true, 8); }

    CMission08* Start() { return harness.Start(new CMission08) ? M() : nullptr; }
    CMission08* M() const { return GetCurrentMissionAs<CMission08>(8); }
    // Gives null both for a slot that was never found and for one whose object is gone, so callers
    // can watch a removal through the same slot.
    static CBaseObject* At(CBaseObject** slot) { return slot ? *slot : nullptr; }
    static CPerson* Sailor(const CMission08::SEntry& e) { return AsPerson(At(e.slot)); }
    // Counts raised flags in the mission's own list, so a sailor still counts as overboard after
    // being picked up.
    int Overboard() const {
        return int(std::count_if(M()->m_Sailors.begin(), M()->m_Sailors.end(),
                                 [](const CMission08::SEntry& e) { return e.flag != 0; }));
    }
    // The tick counter set so that the next tick is the given one.
    void NextTickIs(int32_t tick) { M()->m_iTicks = tick - 1; }
    // Walks the world's slots up to the high-water mark; empty ones in between are skipped.
    // Counting by name in the world gives a check independent of the mission's m_iFishCount.
    int Fish() {
        int n = 0;
        auto& objects = harness.World().Objects();
        for (int32_t i = 0; i < objects.GetHighWater(); ++i)
            n += objects.At(i) && objects.At(i)->m_pName == "Fish";
        return n;
    }
};

TEST_F(Mission08Play, StartsWithItsListsAndTheExplosionHiddenAtBumm) {
    CMission08* m = Start();
    ASSERT_TRUE(m);
    EXPECT_TRUE(harness.boxes.boxes.empty());
    EXPECT_TRUE(harness.console.lines.empty()) << harness.console.lines.front();
    EXPECT_STREQ(m->GetTitle(), "Supertanker brennt im Rafinieriehafen!");
    EXPECT_EQ(m->m_iMoney, 50000);
    EXPECT_EQ(m->m_iCDTrack, 2);
    EXPECT_EQ(m->m_Sailors.size(), size_t(kv2w::kMission08Sailors));
    EXPECT_EQ(m->m_Containers.size(), size_t(kv2w::kMission08Containers));
    EXPECT_EQ(m->m_Sharks.size(), size_t(kv2w::kMission08Sharks)) << "the sharks, not the sailors";
    EXPECT_EQ(At(m->m_pSplashArea)->m_pName, "Plums");
    EXPECT_EQ(At(m->m_hReactionTank)->m_pName, "ReactionTank");
    EXPECT_EQ(m->m_iDrownPath1, 0);
    EXPECT_EQ(m->m_iDrownPath3, 2);
    // The blocked persons exist but are sorted below the normal drawing order from the start.
    for (CBaseObject** blocked : {m->m_hBlocked1, m->m_hBlocked3})
        EXPECT_EQ(At(blocked)->m_cDrawLevel, -1);
    CBaseObject* explosion = At(m->m_hTankerExplosion);
    ASSERT_TRUE(explosion);
    EXPECT_EQ(explosion->m_pName, "Shibby");
    EXPECT_FALSE(explosion->m_bVisible);
    EXPECT_EQ(explosion->m_iPlayMode, 0);
    const CBaseObject* bumm = At(m->m_hBumm);
    // The explosion is placed by its hot spot: Bumm's x is cut to an integer first, then the
    // type's hot x is taken off. The test repeats that order, as a fractional position would
    // otherwise differ.
    EXPECT_EQ(explosion->m_fPosX, float(int(bumm->m_fPosX) - explosion->m_pType->m_iHotX));
    Run(5);
    EXPECT_FALSE(Ended(true)) << "the tanker burns";
}

TEST_F(Mission08Play, FromTheTenthMinuteOneSailorJumpsAMinuteAndASaveBetweenChangesNothing) {
    CMission08* m = Start();
    ASSERT_TRUE(m);
    // The ten ticks cover 11990 to 11999, so the single tick after them is exactly 12000, which is
    // 600 s at 20 ticks a second.
    NextTickIs(11990);
    Run(10);
    EXPECT_EQ(Overboard(), 0) << "not before 600 s";
    // This is a copy, so its flag stays as it was before the jump; the slot in it still leads to
    // the person. The position has to be read now because the jump moves him.
    const CMission08::SEntry first = m->m_Sailors[0];
    const float x0 = Sailor(first)->m_fPosX, y0 = Sailor(first)->m_fPosY;
    Run(1);
    ASSERT_EQ(m->m_iTicks, 12000);
    ASSERT_EQ(Overboard(), 1);
    EXPECT_TRUE(m->m_Sailors[0].flag) << "the first listed sailor";
    CPerson* jumped = Sailor(first);
    EXPECT_EQ(jumped->GetPersonType()->m_pName, "Civil - Drowning01");
    EXPECT_EQ(jumped->m_iRole, 7);
    // -1 means no route; a sailor in the water must have one of the three drowning routes, 0 to 2.
    EXPECT_NE(jumped->m_iPath, -1);
    EXPECT_LE(jumped->m_iPath, 2);
    // The splash point lies 45 right of and 95 above the old place. The tolerance of 30 leaves
    // room for movement within the same tick.
    EXPECT_NEAR(jumped->m_fPosX, float(int(x0) + 45), 30.0f);
    EXPECT_NEAR(jumped->m_fPosY, float(int(y0) - 95), 30.0f);
    Run(600);
    EXPECT_EQ(Overboard(), 1) << "one a minute";

    // Saved between two jumps: the block and the world come back as they were.
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(21));
    // The mission is fetched again after the load, as the pointer from before need not be the
    // current mission any more.
    m = M();
    ASSERT_TRUE(m);
    EXPECT_EQ(harness.Image(), before);
    EXPECT_EQ(Overboard(), 1);
    // The second jump is due at 12000 + 1200 = 13200. Setting the counter skips the wait, and
    // 13201 below shows that a tick just past the minute releases nobody.
    NextTickIs(13200);
    Run(1);
    EXPECT_EQ(Overboard(), 2);
    EXPECT_TRUE(m->m_Sailors[1].flag);
    NextTickIs(13201);
    Run(1);
    EXPECT_EQ(Overboard(), 2) << "only on the minute";
}

TEST_F(Mission08Play, TheTankerExplodesOnceBummBurnsAndEverySailorJumps) {
    CMission08* m = Start();
    ASSERT_TRUE(m);
    // One sailor is sent overboard first, so the explosion also meets a list with a flag already
    // set and must end at exactly the full count.
    NextTickIs(12000);
    Run(1);
    ASSERT_EQ(Overboard(), 1);
    CBaseObject* bumm = At(m->m_hBumm);
    ReceiveHeat(*bumm, bumm->m_fPosX, bumm->m_fPosY, 1000000);
    // A result below the limit means the condition came true in time; a result equal to it means
    // the ticks ran out. The later checks of this form read the same way.
    EXPECT_LT(Run(10, [&] { return m->m_bTankerExploded != 0; }), 10);
    EXPECT_EQ(Overboard(), kv2w::kMission08Sailors) << "all the rest at once";
    for (const CMission08::SEntry& e : m->m_Sailors)
        EXPECT_EQ(Sailor(e)->m_iRole, 7);
    // The slot is kept instead of the object, because the last check waits for it to become empty
    // when the animation is over.
    CBaseObject** explosion = m->m_hTankerExplosion;
    ASSERT_TRUE(At(explosion));
    EXPECT_TRUE(At(explosion)->m_bVisible);
    EXPECT_EQ(At(explosion)->m_iPlayMode, 2);
    EXPECT_LT(Run(50, [&] { return At(m->m_hReactionTank)->m_iFireState != 0; }), 50) << "heated to ignition";
    EXPECT_LT(Run(400, [&] { return At(explosion) == nullptr; }), 400) << "played once, then gone";
}

TEST_F(Mission08Play, AContainerInTheWaterReleasesOneFishThatDrawsTheSharks) {
    CMission08* m = Start();
    ASSERT_TRUE(m);
    Run(3);
    EXPECT_EQ(m->m_iFishCount, 0) << "on deck the containers stay";
    CBaseObject* container = At(m->m_Containers[1].slot);
    // Moving the container into the splash area is enough; the rule picks it up on the next tick.
    // The fish then appears 100 right and 100 up, at 2500, 1500.
    container->SetPosition(2400.0f, 1600.0f, false, 0);
    Run(1);
    EXPECT_TRUE(m->m_Containers[1].flag);
    EXPECT_FALSE(container->m_bVisible);
    EXPECT_EQ(container->m_iLayer, 6);
    EXPECT_EQ(m->m_iFishCount, 1);
    ASSERT_EQ(Fish(), 1);
    CBaseObject** fish = harness.World().FindObject("Fish");
    EXPECT_EQ((*fish)->m_fPosX, 2500.0f);
    EXPECT_EQ((*fish)->m_fPosY, 1500.0f);
    // The current action is the wait and the last queued one the disappearance, so the fish
    // removes itself without further help from the mission.
    EXPECT_EQ((*fish)->GetActionNumber(), kActWait);
    EXPECT_EQ((*fish)->GetLastActionNumber(), kActDisappear);
    for (const CMission08::SEntry& shark : m->m_Sharks)
        EXPECT_EQ(At(shark.slot)->GetLastActionNumber(), kActWait) << "after its way to the fish";
    // The container stays in the area, so only its flag keeps it from releasing another fish on
    // each of these ticks.
    Run(5);
    EXPECT_EQ(m->m_iFishCount, 1) << "once per container";
    EXPECT_EQ(Fish(), 1);
    // The fish waits its two minutes and goes; the count falls back with it.
    EXPECT_LT(Run(2500, [&] { return Fish() == 0; }), 2500);
    EXPECT_EQ(m->m_iFishCount, 0);
}

TEST_F(Mission08Play, SailorsPickedUpByBoatAndTakenAwayWithTheFiresOutWin) {
    CMission08* m = Start();
    ASSERT_TRUE(m);
    // Only the first sailor jumps. The waits stay well under the 1200 ticks to the next jump, so
    // he remains the only one to rescue.
    NextTickIs(12000);
    Run(1);
    CPerson* swimmer = Sailor(m->m_Sailors[0]);
    ASSERT_EQ(swimmer->m_iRole, 7);
    CCar* boat = MakeCar("F116", swimmer->m_fPosX + 40, swimmer->m_fPosY, 4);
    ASSERT_TRUE(boat);
    const CSkill* pickup = GetSkillOf<CSkill_PickupDrowning>();
    // Checked apart from Apply, so that a boat type lacking the skill shows up as a level fault
    // and not as a failed pickup.
    ASSERT_TRUE(boat->HasSkill(pickup));
    ASSERT_TRUE(pickup->Apply(swimmer->m_ppHandle, boat->m_ppHandle));
    EXPECT_LT(Run(200, [&] { return swimmer->m_iLayer == 1; }), 200) << "taken aboard";
    Run(2);
    // Winning takes two things: no fire left and no injured civilian waiting. The two checks here
    // each leave one of them open.
    EXPECT_FALSE(Ended(true)) << "the tanker still burns";
    EXPECT_GT(m->CurrentInjuredCivils, 0);
    EXPECT_LT(PutOutFires(200), 200);
    Run(2);
    EXPECT_FALSE(Ended(true)) << "the fires are out, the sailor is still aboard";
    // The boat brings him away.
    swimmer->m_iScreenId = kGameScreenId;
    boat->m_iScreenId = kGameScreenId;
    harness.World().DeleteCar(boat->m_ppHandle, false);
    TakeAwayInjured();
    EXPECT_LT(Run(5, [&] { return Ended(true); }), 5);
    EXPECT_FALSE(Ended(false));
}

TEST_F(Mission08Play, SixDeadCiviliansOrSixDeadUnitsLose) {
    struct Case {
        int32_t civils, units;
        const char* text;
    };
    for (const Case& c :
         {Case{6, 0, "Zu viele Zivilisten sind umgekommen"}, Case{0, 6, "Zu viele Einsatzkräfte sind umgekommen"}}) {
        SCOPED_TRACE(c.text);
        // Drops the calls recorded in the previous round, so an earlier defeat cannot satisfy this
        // round's check.
        harness.calls.clear();
        CMission08* m = Start();
        ASSERT_TRUE(m);
        m->DeadCivils = 5;
        m->DeadTaskforce = 5;
        Run(3);
        EXPECT_FALSE(Ended(false)) << "five and five go on";
        // The other counter stays at 5, giving 6 and 5 in the first round and 5 and 6 in the
        // second. The text must therefore name the counter that passed the limit.
        m->DeadCivils = std::max(c.civils, 5);
        m->DeadTaskforce = std::max(c.units, 5);
        EXPECT_LT(Run(3, [&] { return Ended(false); }), 3);
        EXPECT_STREQ(m->GetFailureText(), c.text);
        EndCurrentMission();
    }
}

TEST_F(Mission08Play, MissingLevelPiecesAreReportedAndTheirRulesSkipped) {
    struct Case {
        const char* name;
        const char* line;
    };
    for (const Case& c :
         {Case{"Bumm", "Object 'Bumm' missing!"}, Case{"ReactionTank", "Object 'ReactionTank' missing!"},
          Case{"Plums", "Object 'Plums' missing!"}, Case{"Blocked3", "Person 'Blocked3' missing!"},
          Case{"Ertrinken2", "Path 'Ertrinken2' missing!"}}) {
        SCOPED_TRACE(c.name);
        kv2w::LevelFile level = kv2w::Mission08Level();
        // The name is removed from all four lists, whichever kind it belongs to, and the type
        // lists are then rebuilt to match what is left.
        std::erase_if(level.objects, [&](const kv2w::ObjectRecord& o) { return o.name == c.name; });
        std::erase_if(level.vobjects, [&](const kv2w::VObjectRecord& o) { return o.name == c.name; });
        std::erase_if(level.persons, [&](const kv2w::LevelPerson& p) { return p.record.name == c.name; });
        std::erase_if(level.paths, [&](const kv2w::PathRecord& p) { return p.name == c.name; });
        level.types = kv2w::TypeListsOf(level);
        ASSERT_TRUE(harness.WriteLevel("mission08", level));
        harness.console.lines.clear();
        CMission08* m = Start();
        ASSERT_TRUE(m) << "the start goes on";
        EXPECT_NE(std::find(harness.console.lines.begin(), harness.console.lines.end(), c.line),
                  harness.console.lines.end());
        // The rules that use them run without them.
        if (CBaseObject* bumm = At(m->m_hBumm))
            ReceiveHeat(*bumm, bumm->m_fPosX, bumm->m_fPosY, 1000000);
        At(m->m_Containers[0].slot)->SetPosition(2400.0f, 1600.0f, false, 0);
        // Four minute marks in a row let the jumps run with the piece missing, such as when one of
        // the drowning routes is absent.
        for (int32_t tick : {12000, 13200, 14400, 15600}) {
            NextTickIs(tick);
            Run(1);
        }
        ASSERT_TRUE(M());
        // Only the splash area matters to the container rule and only Bumm to the explosion; the
        // tank, the blocked person and the route may be missing without stopping either.
        EXPECT_EQ(m->m_Containers[0].flag != 0, std::string(c.name) != "Plums");
        EXPECT_EQ(m->m_bTankerExploded != 0, std::string(c.name) != "Bumm");
        EndCurrentMission();
    }
}

TEST_F(Mission08Play, ABlockWithCountsOrRoutesBeyondItsTablesIsRefused) {
    ASSERT_TRUE(Start());
    struct Case {
        const char* name;
        int32_t sailors, containers, sharks, path;
        bool ok;
        int32_t startInjured = 0;
    };
    // A route of -1 is valid and means none, 0 to 2 index the three routes, and 3 and -2 fall just
    // outside. Negative or huge counts have to be refused before they size a list.
    for (const Case& c :
         {Case{"plain", 4, 3, 2, 2, true}, Case{"empty", 0, 0, 0, -1, true}, Case{"negative", -1, 0, 0, -1, false},
          Case{"1001 sailors", 1001, 0, 0, -1, false}, Case{"route 3 of 3", 1, 1, 1, 3, false},
          Case{"route -2", 1, 1, 1, -2, false}, Case{"12 injured at the start", 1, 1, 1, -1, true, 12},
          Case{"injured at the start at the int limit", 1, 1, 1, -1, false, 2147483647},
          Case{"-1 injured at the start", 1, 1, 1, -1, false, -1}}) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes =
            kv2w::Mission08BlockBytes(c.sailors, c.containers, c.sharks, c.path, c.startInjured);
        Platform::MemorySource source(bytes);
        Platform::BinaryReader in(source);
        CMission08 loaded;
        EXPECT_EQ(loaded.Load(in), c.ok);
        if (!c.ok)
            continue;
        // The reader must have used up the block exactly; bytes left over would shift whatever is
        // read after it.
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(loaded.m_Sailors.size(), size_t(c.sailors));
        EXPECT_EQ(loaded.m_Containers.size(), size_t(c.containers));
        EXPECT_EQ(loaded.m_Sharks.size(), size_t(c.sharks));
        EXPECT_EQ(loaded.m_iFishCount, 1);
        for (const CMission08::SEntry& e : loaded.m_Sailors) {
            EXPECT_EQ(e.slot, nullptr) << "saved without an object";
            EXPECT_EQ(e.id, 7);
            EXPECT_EQ(e.flag, 1);
        }
    }
}

TEST(Mission08, ScoreAndFactory) {
    struct Case {
        int32_t minutes, spentAbove, deadCivils, deadUnits, destroyed, score;
    };
    // Spending 37050 costs no points; spentAbove is what goes beyond it. In the second row 5180 is
    // 20 * 259, leaving 7770 of 50000, and together with 40 minutes and three dead civilians the
    // score is 40. Two dead civilians alone still give 100, and the last row ends at 0 although
    // its money is below zero.
    for (const Case& c : {Case{20, 0, 0, 0, 0, 100}, Case{40, 5180, 3, 0, 0, 40}, Case{20, 0, 2, 0, 0, 100},
                          Case{20, 0, 0, 1, 1, 65}, Case{80, 20 * 259, 0, 0, 0, 30}, Case{80, 60 * 259, 4, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.minutes << " min, " << c.deadCivils << " dead civilians");
        CMission08 m;
        m.m_iBudget = 50000;
        m.m_iMoney = 50000 - 37050 - c.spentAbove;
        m.m_iTicks = c.minutes * 1200;
        m.DeadCivils = c.deadCivils;
        m.DeadTaskforce = c.deadUnits;
        m.DestroyedApplicationVehicles = c.destroyed;
        EXPECT_EQ(m.GetScore(), c.score);
    }
    // The factory hands over ownership, so the test deletes the mission itself. Setup comes before
    // the names are read.
    CBaseMission* made = CreateMission(8);
    ASSERT_TRUE(dynamic_cast<CMission08*>(made));
    ASSERT_TRUE(made->Setup());
    EXPECT_STREQ(made->GetLevelName(), "mission08");
    EXPECT_STREQ(made->GetVideoName(), "mi08");
    delete made;
}

TEST_F(Mission08Play, AFishCountTheGameNeverHoldsIsRefused) {
    CMission08* m = Start();
    ASSERT_TRUE(m);
    struct Case {
        const char* what;
        // A pointer to member lets each row name the field to overwrite in the saved data, so
        // further fields can be added as rows.
        int32_t CMission08::*field;
        int32_t value;
        bool loads;
    } cases[] = {
        {"none", &CMission08::m_iFishCount, 0, true},
        {"three", &CMission08::m_iFishCount, 3, true},
        {"below 0", &CMission08::m_iFishCount, -1, false},
        {"at the int limit", &CMission08::m_iFishCount, INT32_MAX, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kv2test::LoadsWithSaved(*m, c.field, c.value), c.loads);
    }
}

} // namespace

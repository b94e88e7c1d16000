// The bonus mission played on its own level: the aliens waiting and protected, slain one by
// one to the win, the win with a hostile person too many, the loss at a path's end, the
// three hints once each, the redirect flags at ten minutes and the savegame block.
#include "Mission/MissionBonus.h"
#include "Action/Action.h"
#include "Action/Actions/Action_Wait.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionServices.h"
#include "Platform/Audio.h"
#include "Platform/Stream.h"
#include "Screens/MenuMissionSteps.h"
#include "Skill/PoliceSkills.h"
#include "Skill/SkillRegistry.h"
#include "Sound/Sample.h"
#include "Sound/SoundManager.h"
#include "Sound/WaveCache.h"
#include "Units/House/House.h"
#include "Units/Person/Gangster.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/Environment.h"
#include "World/Path.h"
#include "support/AudioSupport.h"
#include "support/MissionPlay.h"
#include "writers/SampleMissionBonus.h"
#include "writers/WaveWriter.h"
#include "writers/WriterFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr const char* kSeen = "audio/voice/hints/MB_Gesehen1.wav";
constexpr const char* kDestroy = "audio/voice/hints/MB_Vernichten1.wav";
constexpr const char* kFirearms = "audio/voice/hints/MB_Schusswaffen1.wav";
constexpr const char* kShip = "audio/voice/hints/MB_Schiff1.wav";
constexpr const char* kSlain = "audio/voice/messages/AlienEx2.wav";

// Each test plays a freshly set up level. SetUp prepares it, Start puts a new mission into it, and
// M finds that mission again through the global current mission. After SaveAndLoad the tests call
// M and Alien again instead of using the pointers they held before.
class MissionBonusPlay : public kv2test::MissionPlayTest {
protected:
    void SetUp() override {
        SetUpMission(kv2w::WriteMissionBonusTypes, "missionbonus", kv2w::MissionBonusLevel(), true, 13);
        // A failed ASSERT inside SetUpMission leaves only that function, and a skip does not stop
        // SetUp either. Without this check the voices would be opened on a level that was not set
        // up.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(voices.Open({kSeen, kDestroy, kFirearms, kShip, kSlain}));
    }

    // Gives null when the harness could not start the mission, so the callers assert the result
    // before they use it.
    CMissionBonus* Start() { return harness.Start(new CMissionBonus) ? M() : nullptr; }
    CMissionBonus* M() const { return GetCurrentMissionAs<CMissionBonus>(26); }
    // Scans the person slots up to the high water mark for the name, so Alien(3) looks for "A3".
    // The result is null when nobody has that name, or when the one who has it is no CGangster.
    CGangster* Alien(int n) {
        auto& persons = harness.World().Persons();
        for (int32_t i = 0; i < persons.GetHighWater(); ++i)
            if (CPerson* p = AsPerson(persons.At(i)); p && p->m_pName == "A" + std::to_string(n))
                return dynamic_cast<CGangster*>(p);
        return nullptr;
    }
    int Played(const char* file) const { return voices.Played(file); }
    // Aliens that see nobody: none rays a unit while it slays.
    void Blind() {
        for (int n = 1; n <= 4; ++n)
            if (CGangster* alien = Alien(n))
                alien->m_iAttackRange = alien->m_iViewDistance = 0;
    }
    // A chainsaw firefighter beside the alien slays it.
    bool Slay(CGangster* alien) {
        // Run stops early once its condition holds and gives the ticks it took, so a result below
        // the limit of 300 means that the alien fell in time. If the unit could not be made or
        // Apply refuses, no tick is run at all.
        CPerson* unit = MakePerson("FirefighterChainsaw", alien->m_fPosX + 30, alien->m_fPosY + 20);
        return unit && GetSkillOf<CSkill_SlayAlien>()->Apply(alien->m_ppHandle, unit->m_ppHandle) &&
               Run(300, [&] { return alien->IsInjured(); }) < 300;
    }

    // Counts the plays of a file since SetUp, so the expected numbers below add up over a whole
    // test.
    kv2test::VoiceCounter voices;
};

TEST_F(MissionBonusPlay, TheAliensStartOneAfterTheOtherAndCannotBeHurt) {
    CMissionBonus* m = Start();
    ASSERT_TRUE(m);
    EXPECT_STREQ(m->GetTitle(), "Angriff aus dem All: sie kommen!");
    EXPECT_STREQ(m->GetLevelName(), "missionbonus");
    EXPECT_EQ(m->GetVideoName(), nullptr);
    EXPECT_TRUE(m->HasUnlimitedMoney());
    EXPECT_EQ(m->m_iCDTrack, 6);
    EXPECT_FALSE(m->m_bCountdownOn);
    EXPECT_EQ(m->m_iAlienCount, 4);
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        CGangster* alien = Alien(n);
        ASSERT_TRUE(alien);
        EXPECT_TRUE(alien->m_bInvulnerable);
        ASSERT_EQ(alien->GetActionNumber(), kActWait);
        const auto* wait = dynamic_cast<const CAction_Wait*>(alien->GetFrontAction());
        ASSERT_TRUE(wait);
        // Twenty ticks are one second: the third alien waits 200 * 3 = 600 ticks, which is 30
        // seconds.
        EXPECT_EQ(wait->m_iTicks, 200 * n) << "10, 20, 30 and 40 seconds";
    }
    CGangster* a1 = Alien(1);
    // The call on a protected alien must have no effect. The five ticks after it show that the
    // mission ends neither way from it.
    a1->SetInjured(true, 1000);
    EXPECT_FALSE(a1->IsInjured()) << "protected";
    Run(5);
    EXPECT_FALSE(Ended(true));
    EXPECT_FALSE(Ended(false));
}

TEST_F(MissionBonusPlay, EachSlainAlienLosesItsProtectionAndTheFourthWins) {
    CMissionBonus* m = Start();
    ASSERT_TRUE(m);
    Blind();
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        CGangster* alien = Alien(n);
        // The alien is looked up anew in each round, because the load in round two may leave older
        // pointers stale.
        ASSERT_TRUE(Slay(alien));
        EXPECT_FALSE(alien->m_bInvulnerable);
        EXPECT_EQ(m->InjuredGangsters, n);
        EXPECT_EQ(Played(kSlain), n);
        // Asked with no further tick: the win must already be there when Run stops at the fourth
        // injury.
        EXPECT_EQ(Ended(true), n == 4);
        // Saved halfway, with two aliens slain. The alien count must still be 4 after the load,
        // because it is the total to reach and not the number still standing. The mission is
        // fetched again, since the old pointer must not be used after a load.
        if (n == 2) {
            const std::vector<uint8_t> before = harness.Image();
            ASSERT_TRUE(harness.SaveAndLoad(3));
            EXPECT_EQ(harness.Image(), before) << "a save and load changes nothing";
            m = M();
            ASSERT_TRUE(m);
            EXPECT_EQ(m->m_iAlienCount, 4);
        }
    }
    Run(1);
    EXPECT_TRUE(Ended(true));
    EXPECT_FALSE(Ended(false));
    EXPECT_EQ(m->GetScore(), 100);
    // Leaving the credits after the win ends the mission.
    EndWonBonusMission();
    EXPECT_EQ(g_pCurrentMission, nullptr);
}

TEST_F(MissionBonusPlay, TheWinCountsEveryInjuredHostilePersonAlsoOneTooMany) {
    // One hostile person too many must not make the mission unwinnable.
    struct Case {
        int injured;
        bool won;
    };
    // With four aliens in the level, 3 injured are too few, while 4 and 5 both win. The mission
    // therefore has to test for at least the count, not for equality.
    for (const Case& c : {Case{3, false}, Case{4, true}, Case{5, true}}) {
        SCOPED_TRACE(c.injured);
        // Drops the calls recorded in the round before, so that its ending cannot be taken for one
        // of this round.
        harness.calls.clear();
        CMissionBonus* m = Start();
        ASSERT_TRUE(m);
        // The counter is set by hand, with no alien slain, so the tick that follows judges the
        // number alone.
        m->InjuredGangsters = c.injured;
        Run(1);
        EXPECT_EQ(Ended(true), c.won);
        EndCurrentMission();
    }
    // A level without aliens is won on its first tick.
    kv2w::LevelFile level = kv2w::MissionBonusLevel();
    // The level is written again under the same name without its aliens, so the next Start loads
    // that one. The count is then 0, and 0 injured already reach it.
    std::erase_if(level.persons, [](const kv2w::LevelPerson& p) { return p.record.type == "Alien"; });
    ASSERT_TRUE(harness.WriteLevel("missionbonus", level));
    harness.calls.clear();
    CMissionBonus* m = Start();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->m_iAlienCount, 0);
    Run(1);
    EXPECT_TRUE(Ended(true));
}

TEST_F(MissionBonusPlay, AnAlienAtItsPathsEndLosesAnotherPersonDoesNot) {
    CMissionBonus* m = Start();
    ASSERT_TRUE(m);
    CPerson* villager = nullptr;
    auto& persons = harness.World().Persons();
    for (int32_t i = 0; i < persons.GetHighWater() && !villager; ++i)
        if (CPerson* p = AsPerson(persons.At(i)); p && p->m_pName == "Dorfbewohner")
            villager = p;
    ASSERT_TRUE(villager);
    // Neither a person who is no alien nor a null handle may count as an escape. Both calls return
    // true, and the tick after them brings no loss.
    EXPECT_TRUE(m->OnPathPointReached(villager->m_ppHandle));
    EXPECT_TRUE(m->OnPathPointReached(nullptr));
    Run(1);
    EXPECT_FALSE(Ended(false));

    // The first alien stands just before the last point of its path and walks on.
    CGangster* alien = Alien(1);
    const CPath* path = harness.World().m_Paths[0];
    ASSERT_TRUE(path);
    const int32_t last = static_cast<int32_t>(path->m_Points.size()) - 1;
    // Drops the wait the alien starts with, which would hold it for 200 ticks, half of the limit
    // given below.
    alien->ClearActions();
    // Placed 40 units to the side of the last point, with that point set as the next one, so the
    // alien still has to walk there and the arrival is reported by the walk itself.
    alien->SetPosition(float(path->m_Points[last].x) + 40, float(path->m_Points[last].y), false, 0);
    alien->m_iPathPoint = last;
    alien->m_iPathState = 1;
    EXPECT_LT(Run(400, [&] { return Ended(false); }), 400);
    EXPECT_TRUE(m->m_bAliensEscaped);
    EXPECT_STREQ(m->GetFailureText(), "Die Aliens sind entkommen");
    // The failure text follows the flag: once it is cleared, the same call falls back to the other
    // text.
    m->m_bAliensEscaped = 0;
    EXPECT_STREQ(m->GetFailureText(), "Cheat benutzt");
}

// The sample's aliens walk from the landing place to the far edge for minutes: units that
// come in at the left edge have the time to take chainsaws and catch up with them. Unhindered
// they get away at last.
TEST_F(MissionBonusPlay, TheSampleAliensNeedMinutesToGetAway) {
    CMissionBonus* m = Start();
    ASSERT_TRUE(m);
    constexpr int kTicksPerMinute = 20 * 60;
    // Run gives back the full limit when its condition never held, so equality with 8 * 1200 =
    // 9600 ticks means that nobody escaped.
    EXPECT_EQ(Run(8 * kTicksPerMinute, [&] { return m->m_bAliensEscaped != 0; }), 8 * kTicksPerMinute)
        << "no alien is away within eight minutes";
    // This run goes on where the first one stopped, so its eight minutes end at minute sixteen of
    // the mission.
    EXPECT_LT(Run(8 * kTicksPerMinute, [&] { return m->m_bAliensEscaped != 0; }), 8 * kTicksPerMinute)
        << "an alien is away within sixteen";
    // It got away at the far end, not where the vehicles come in.
    bool atFarEnd = false;
    for (int n = 1; n <= 4; ++n)
        if (CGangster* a = Alien(n); a && a->m_fPosX > 3000.0f)
            atFarEnd = true;
    EXPECT_TRUE(atFarEnd);
}

TEST_F(MissionBonusPlay, EachHintPlaysOnceAndTheShipAtTwentyMinutes) {
    CMissionBonus* m = Start();
    ASSERT_TRUE(m);
    CGangster* alien = Alien(1);
    CPerson* unit = MakePerson("Firefighter", alien->m_fPosX + 100, alien->m_fPosY);
    CBaseObject** house = harness.World().Houses().Slot(0);
    ASSERT_TRUE(house && *house);
    // The numbers are running totals after the step, not plays per step. The house brings the
    // destroy hint, the unit brings the seen hint, and the last two steps repeat both targets
    // without a new play.
    struct Step {
        CBaseObject** target;
        int seen, destroy;
    };
    const Step steps[] = {
        {nullptr, 0, 0}, {house, 0, 1}, {unit->m_ppHandle, 1, 1}, {unit->m_ppHandle, 1, 1}, {house, 1, 1}};
    for (const Step& s : steps) {
        m->OnAction66(alien->m_ppHandle, s.target);
        EXPECT_EQ(Played(kSeen), s.seen);
        EXPECT_EQ(Played(kDestroy), s.destroy);
    }
    // Only a hit on a hostile person tells that firearms do nothing.
    m->OnShoot(unit->m_ppHandle, unit->m_ppHandle);
    m->OnShoot(unit->m_ppHandle, house);
    EXPECT_EQ(Played(kFirearms), 0);
    // Two hits on the alien, but one play: the second finds the hint already given.
    m->OnShoot(unit->m_ppHandle, alien->m_ppHandle);
    m->OnShoot(unit->m_ppHandle, alien->m_ppHandle);
    EXPECT_EQ(Played(kFirearms), 1);
    EXPECT_TRUE(m->m_bSeenHintDone && m->m_bDestroyHintDone && m->m_bFirearmsHintDone);

    // The hint flags go through a save.
    ASSERT_TRUE(harness.SaveAndLoad(5));
    m = M();
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->m_bSeenHintDone && m->m_bDestroyHintDone && m->m_bFirearmsHintDone);

    // The ship's hint at tick 24000 only.
    m->m_iTicks = 23998;
    // The aliens are fetched again after the load and lose their actions and paths, so none can
    // walk to a path's end while the ticks below run.
    for (CGangster* a : {Alien(1), Alien(2), Alien(3), Alien(4)}) {
        a->ClearActions();
        a->ClearPath();
    }
    // From 23998 the first tick reaches 23999 and stays silent, and the second reaches 24000,
    // which is 20 minutes at 1200 ticks a minute. Two more ticks show that the hint does not
    // repeat.
    Run(1);
    EXPECT_EQ(Played(kShip), 0);
    Run(1);
    EXPECT_EQ(Played(kShip), 1);
    Run(2);
    EXPECT_EQ(Played(kShip), 1);
}

TEST_F(MissionBonusPlay, AtTenMinutesNoPathIsLeftToRedirectTrafficOn) {
    CMissionBonus* m = Start();
    ASSERT_TRUE(m);
    // Counts the paths open to traffic and passes over empty entries in the list.
    auto flagged = [&] {
        return std::count_if(harness.World().m_Paths.begin(), harness.World().m_Paths.end(),
                             [](const CPath* p) { return p && p->m_bTraffic; });
    };
    EXPECT_EQ(flagged(), 1) << "the street";
    // Two ticks short of 12000, which is ten minutes: after the first tick the flag is still set,
    // after the second it is gone.
    m->m_iTicks = 11998;
    Run(1);
    EXPECT_EQ(flagged(), 1);
    Run(1);
    EXPECT_EQ(flagged(), 0);
    // A policeman on the street finds nothing to redirect.
    CPerson* police = MakePerson("Policeman", 1000, 1700);
    // The action is accepted when it is added and must give up by itself within two ticks, because
    // no flagged path is left.
    ASSERT_TRUE(police->AddAction(0, kActRedirect));
    Run(2);
    EXPECT_NE(police->GetActionNumber(), kActRedirect);
}

TEST_F(MissionBonusPlay, ASlainAlienPushesTheAliensAroundTheUnitFromTheirOwnSpot) {
    CMissionBonus* m = Start();
    ASSERT_TRUE(m);
    CGangster* a1 = Alien(1);
    CGangster* a2 = Alien(2);
    CGangster* a4 = Alien(4);
    CPerson* unit = MakePerson("FirefighterChainsaw", a1->m_fPosX + 30, a1->m_fPosY);
    // Off the whole unit the push has a way; the fourth stands beyond 300 units.
    a2->SetPosition(a1->m_fPosX + 50.5f, a1->m_fPosY, false, 0);
    a4->SetPosition(unit->m_fPosX + 700.5f, unit->m_fPosY, false, 0);
    m->OnAction68(a1->m_ppHandle, unit->m_ppHandle);
    // The second alien stands 50.5 - 30 = 20.5 units from the unit and gets the weight 40 in its
    // escape entry 5. The fourth is 700.5 units away, so its entry stays at 0.
    EXPECT_EQ(a2->m_aEscape[5].weight, 40);
    EXPECT_EQ(a4->m_aEscape[5].weight, 0);
    EXPECT_EQ(Played(kSlain), 1);
    // First a unit in the alien's place, then no unit at all: neither call may play the message
    // again.
    m->OnAction68(unit->m_ppHandle, unit->m_ppHandle);
    m->OnAction68(a1->m_ppHandle, nullptr);
    EXPECT_EQ(Played(kSlain), 1) << "only for an alien and a unit";
}

TEST(MissionBonus, TheBlockKeepsTheCountInFullAndTheFlags) {
    // 70000 does not fit into 16 bits and -3 needs the sign, so a count read too narrow or
    // unsigned would show. The middle flag is the opposite of its neighbours, which exposes flags
    // read in the wrong order.
    for (auto [count, flags] : {std::pair{4, true}, std::pair{70000, false}, std::pair{-3, true}}) {
        SCOPED_TRACE(count);
        const std::vector<uint8_t> bytes = kv2w::MissionBonusBlockBytes(true, count, flags, !flags, flags);
        Platform::MemorySource source(bytes);
        Platform::BinaryReader in(source);
        CMissionBonus loaded;
        ASSERT_TRUE(loaded.Load(in));
        EXPECT_EQ(loaded.m_iAlienCount, count);
        EXPECT_TRUE(loaded.m_bAliensEscaped);
        EXPECT_EQ(loaded.m_bSeenHintDone, flags);
        EXPECT_EQ(loaded.m_bDestroyHintDone, !flags);
        EXPECT_EQ(loaded.m_bFirearmsHintDone, flags);
        // With the last byte gone, Load must report failure instead of accepting a partial block.
        std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
        Platform::MemorySource shortSource(cut);
        Platform::BinaryReader shortIn(shortSource);
        CMissionBonus truncated;
        EXPECT_FALSE(truncated.Load(shortIn));
    }
    CBaseMission* made = CreateMission(26);
    ASSERT_TRUE(dynamic_cast<CMissionBonus*>(made));
    ASSERT_TRUE(made->Setup());
    EXPECT_EQ(made->m_iBudget, -1);
    // This mission was never made the current one, so the test still owns it and deletes it.
    delete made;
}

} // namespace

// Mission 2 played on its own level: the talks with the soldier, the checked women, the
// yacht out to sea and back to the pier, the wife brought to the soldier, the house warning
// and the threat, the losses, the score and the savegame block.
#include "Mission/Mission02.h"
#include "Action/Action.h"
#include "Base/Log.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionServices.h"
#include "Platform/Stream.h"
#include "Skill/MedicalSkills.h"
#include "Skill/MoveSkills.h"
#include "Skill/PoliceSkills.h"
#include "Skill/SkillRegistry.h"
#include "Skill/WreckMissionSkills.h"
#include "Units/Car/Car.h"
#include "Units/House/House.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/Environment.h"
#include "World/HelpSys.h"
#include "World/Path.h"
#include "support/MissionPlay.h"
#include "writers/SampleMission02.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Fixture for the tests that need a running mission. A test starts the mission, brings about a
// situation through the mission's own callbacks, a real skill or a directly set field, and then
// lets ticks pass with Run until a condition holds. Units and objects are kept as handles in the
// mission and resolved through the helpers below at the point of use.
class Mission02Play : public kv2test::MissionPlayTest {
protected:
    void SetUp() override { SetUpMission(kv2w::WriteMission02Types, "mission02", kv2w::Mission02Level(), true, 5); }

    // Returns the mission as the game now holds it, or null when the start failed, which is why
    // the callers assert on the result before using it.
    CMission02* Start() { return harness.Start(new CMission02) ? M() : nullptr; }
    // Has to be called again after SaveAndLoad: loading puts another mission object in place, so a
    // pointer fetched earlier no longer stands for the current one.
    CMission02* M() const { return GetCurrentMissionAs<CMission02>(2); }
    static CPerson* P(const SObjectHandle& h) { return AsPerson(h.Object()); }
    static CObject* Thing(const SObjectHandle& h) { return AsThing(h.Object()); }
    // A unit of the player put into the house at a door, as the entry puts it there.
    CPerson* UnitInHouse(CMission02& m, const char* type, int32_t door) {
        // The unit is created beside the house and then assigned to it, so no walking is involved.
        // The door decides how the soldier reacts: at door 0 a policeman is warned first, at
        // kMission02SoldierDoor the threat is carried out without that delay.
        const CBaseObject* house = m.m_hHouse.Object();
        CPerson* unit = MakePerson(type, house->m_fPosX - 300, house->m_fPosY + 200);
        unit->SetInHouse(m.m_hHouse.slot);
        unit->SetHouseDoor(door);
        return unit;
    }
    // The index must be one the mission has found, such as m_iYachtAChild after a good start. The
    // value -1, used for a child that is not there, would turn into a huge size_t and reach past
    // the list.
    bool ChildShown(const SObjectHandle& yacht, int32_t index) {
        return Thing(yacht)->m_Children[size_t(index)].bVisible != 0;
    }
    // The psychologist's talk with the soldier, as action 31 ends it.
    void Talk(CMission02& m) {
        // Calls the mission directly, so neither the walk to the soldier nor the skill takes part
        // and no tick passes. Every call creates another psychologist, who stays in the world.
        CPerson* psychologist = MakePerson("Psychologist", 1000, 2300);
        m.OnTalk(psychologist->m_ppHandle, m.m_hSoldier.slot);
    }
};

TEST_F(Mission02Play, StartsWithTheFamilyTheYachtsAndTheHouse) {
    CMission02* m = Start();
    ASSERT_TRUE(m);
    // The streamed text is evaluated only if the expectation fails, and then the list has an
    // entry, so front() is valid there.
    EXPECT_TRUE(harness.boxes.boxes.empty()) << harness.boxes.boxes.front().text;
    EXPECT_STREQ(m->GetTitle(), "Elitesoldat bedroht seine Familie!");
    EXPECT_STREQ(m->GetVideoName(), "mi02");
    EXPECT_EQ(m->m_iMoney, 6000);
    EXPECT_EQ(m->m_iCDTrack, 3);
    // At 20 ticks a second this is 400 s.
    EXPECT_EQ(m->m_iThreatCountdown, 8000);
    // For this countdown and the dock delay, -1 means not running; 0 would be a countdown that has
    // reached its end.
    EXPECT_EQ(m->m_iWarningCountdown, -1);
    EXPECT_EQ(m->m_iDockDelay, -1);
    EXPECT_EQ(m->m_iYachtAChild, 1) << "Yacht01Child06 is the yacht's second child";
    EXPECT_EQ(m->m_iYachtBChild, 0);
    EXPECT_TRUE(m->m_pDockPath);
    EXPECT_TRUE(AsHouse(m->m_hHouse.Object())->m_bKeepInterior);
    EXPECT_EQ(P(m->m_hSoldier)->GetHouse(), m->m_hHouse.Object());
    const CObject* explosion = Thing(m->m_hThreatExplosion);
    ASSERT_TRUE(explosion);
    // Mode 0 keeps the explosion at rest; it changes to 3 when the threat is carried out.
    EXPECT_EQ(explosion->m_iPlayMode, 0);
    EXPECT_EQ(m->GetScore(), 100);
    Run(10);
    // One tick takes one off the countdown: 8000 - 10 = 7990.
    EXPECT_EQ(m->m_iThreatCountdown, 7990);
    EXPECT_FALSE(Ended(false));
    EXPECT_FALSE(Ended(true));
}

TEST_F(Mission02Play, AMissingPieceAbortsTheStartOnlyThePathIsSaid) {
    struct Case {
        const char* name;
        bool said;
    };
    for (const Case& c : {Case{"the_man", false}, Case{"the_house", false}, Case{"yacht_b", false},
                          Case{"check_bitch_03", false}, Case{"the_path_0", true}}) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because the lines below remove pieces from it and the next
        // case needs them back.
        kv2w::LevelFile level = kv2w::Mission02Level();
        // The same name is tried on objects, paths and persons. Where a list has no such name the
        // call removes nothing, so a case needs no word about which kind its piece is.
        std::erase_if(level.objects, [&](const kv2w::ObjectRecord& o) { return o.name == c.name; });
        std::erase_if(level.paths, [&](const kv2w::PathRecord& p) { return p.name == c.name; });
        // Without its house no person may still refer to it by index, so all of them are moved
        // outside with -1. Otherwise the level itself would be inconsistent and the case would
        // test something other than the mission's start.
        if (std::string(c.name) == "the_house") {
            level.houses.clear();
            for (kv2w::LevelPerson& p : level.persons)
                p.record.house = -1;
        }
        std::erase_if(level.persons, [&](const kv2w::LevelPerson& p) { return p.record.name == c.name; });
        // The type lists are derived from the level's contents, so they are worked out again after
        // the removal.
        level.types = kv2w::TypeListsOf(level);
        ASSERT_TRUE(harness.WriteLevel("mission02", level));
        // Cleared so that the count below covers this start alone.
        harness.boxes.boxes.clear();
        EXPECT_FALSE(harness.Start(new CMission02));
        ASSERT_EQ(harness.boxes.boxes.size(), c.said ? 1u : 0u);
        if (c.said) {
            EXPECT_NE(harness.boxes.boxes.front().text.find("Mission02: Can't find Path \"the_path_0\"."),
                      std::string::npos)
                << harness.boxes.boxes.front().text;
        }
        // Needed after a failed start too, so that the next case begins without a current mission.
        EndCurrentMission();
    }
}

TEST_F(Mission02Play, TalksWithTheSoldierAndTheCheckedWomen) {
    CMission02* m = Start();
    ASSERT_TRUE(m);
    CPerson* police = MakePerson("Policeman", 1900, 1980);
    // Before anybody has talked to the soldier a woman only gives the hint.
    m->OnAction48(police->m_ppHandle, m->m_hWoman1.slot, 100);
    // With the talk stage still at 0 the check does not send the yacht out, so its state stays 0.
    // The same check further down, after a talk, moves it to 1.
    EXPECT_EQ(Message(), "Die ist bestimmt irgendwo auf der Yacht.");
    EXPECT_EQ(m->m_iYachtState, 0);

    Talk(*m);
    EXPECT_EQ(Message(), "Ich will mit meiner Frau sprechen! Sonst gibt es ein Ungl\xFC"
                         "ck! Meine Frau ist sicher bei diesem Yuppie auf der Insel.");
    EXPECT_EQ(m->m_iTalkStage, 1);
    // No tick has run since the start, so the sum is exact: 8000 + 180 * 20 = 11600.
    EXPECT_EQ(m->m_iThreatCountdown, 8000 + 3600) << "180 s more";
    // Drops the first answer, so that the next expectation cannot be met by a message left over
    // from before.
    g_pHelpSys->m_pMessage.reset();
    Talk(*m);
    EXPECT_EQ(Message(), "Was wollen Sie denn noch?");
    EXPECT_EQ(m->m_iTalkStage, 2);
    Talk(*m);
    // Stage 2 is the last one reached by talking; a third talk leaves it there.
    EXPECT_EQ(m->m_iTalkStage, 2);
    EXPECT_EQ(m->m_iThreatCountdown, 8000 + 3600) << "later talks change no timer";
    m->OnTalk(police->m_ppHandle, m->m_hWoman2.slot);
    EXPECT_EQ(m->m_iTalkStage, 2) << "a talk with someone else";

    m->OnAction48(police->m_ppHandle, m->m_hWoman3.slot, 100);
    EXPECT_EQ(Message(), "Die Frau ist mit der Yacht unterwegs.");
    EXPECT_EQ(m->m_iYachtState, 1);
    EXPECT_TRUE(ChildShown(m->m_hYachtA, m->m_iYachtAChild));
    EXPECT_TRUE(ChildShown(m->m_hYachtB, m->m_iYachtBChild));
    // A check without a policeman's handle must be survived. The message expected next comes from
    // the wife's check, not from this call.
    m->OnAction48(nullptr, m->m_hWoman3.slot, 100);
    m->OnAction48(police->m_ppHandle, m->m_hWife.slot, 100);
    EXPECT_EQ(Message(), "In Ordnung, ich komme mit.");
    EXPECT_EQ(P(m->m_hWife)->m_pText, "Ehefrau");
}

TEST_F(Mission02Play, ThePolicemansCheckReachesTheMission) {
    CMission02* m = Start();
    ASSERT_TRUE(m);
    // Set by hand in place of a talk. At stage 0 the check would give the hint and leave the yacht
    // state at 0, and the wait below would run to its limit.
    m->m_iTalkStage = 1;
    const CBaseObject* woman = m->m_hWoman1.Object();
    CPerson* police = MakePerson("Policeman", woman->m_fPosX + 80, woman->m_fPosY);
    ASSERT_TRUE(GetSkillOf<CSkill_CheckPerson>()->Apply(m->m_hWoman1.slot, police->m_ppHandle));
    // Run returns the ticks it took until the condition held, or the full limit if it never did. A
    // result below the limit therefore means the event happened.
    EXPECT_LT(Run(1200, [&] { return m->m_iYachtState != 0; }), 1200);
    EXPECT_EQ(m->m_iYachtState, 1);
}

// Follows the yacht state through its whole range: 1 sailing out, 2 lying at sea, 3 hailed and
// waiting, 4 sailing back, 5 at the pier, 6 with the wife and the rich man ashore.
TEST_F(Mission02Play, TheYachtPutsOutReturnsOnTheHelicoptersOrderAndTheyGoAshore) {
    CMission02* m = Start();
    ASSERT_TRUE(m);
    CPerson* police = MakePerson("Policeman", 1900, 1980);
    m->m_iTalkStage = 1;
    m->OnAction48(police->m_ppHandle, m->m_hWoman1.slot, 100);
    const float startX = m->m_hYachtA.Object()->m_fPosX;
    Run(1);
    // The step is 6 * 0.894 = 5.364 along x; the rest of the 6 units goes into y.
    EXPECT_NEAR(m->m_hYachtA.Object()->m_fPosX - startX, 6 * 0.894f, 0.01f) << "6 units along direction 6";
    // Her place on the deck is 20 to the right of the yacht's x, so after one tick she must stand
    // at startX + 20 + 5.364.
    EXPECT_NEAR(m->m_hWife.Object()->m_fPosX - (startX + 20), 6 * 0.894f, 0.01f) << "the wife sails with it";

    // A save on the way out changes nothing.
    Run(20);
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(3));
    // The handles are read through the loaded mission from here on; the pointer from before the
    // load is replaced.
    m = M();
    ASSERT_TRUE(m);
    EXPECT_EQ(harness.Image(), before);
    police = MakePerson("Policeman", 1900, 1980); // the loaded world has persons of its own

    EXPECT_LT(Run(200, [&] { return m->m_iYachtState == 2; }), 200);
    EXPECT_GT(int(m->m_hYachtA.Object()->m_fPosY), 500);
    EXPECT_FALSE(ChildShown(m->m_hYachtA, m->m_iYachtAChild)) << "hidden at sea";
    const float seaY = m->m_hYachtA.Object()->m_fPosY;
    Run(5);
    // Exact comparison of floats is right here, since a yacht that is not moved keeps the very
    // same value.
    EXPECT_EQ(m->m_hYachtA.Object()->m_fPosY, seaY) << "out at sea it lies still";
    // A woman checked again sends it on by one step, and it stops again.
    m->OnAction48(police->m_ppHandle, m->m_hWoman2.slot, 100);
    Run(1);
    EXPECT_EQ(m->m_iYachtState, 2);
    EXPECT_GT(m->m_hYachtA.Object()->m_fPosY, seaY);

    // The helicopter hails the yacht.
    const CBaseObject* yacht = m->m_hYachtA.Object();
    // Placed close to the yacht, so that the flight there fits well within the 600 ticks allowed
    // below.
    CCar* heli = MakeCar("F304", yacht->m_fPosX + 30, yacht->m_fPosY + 80, 0);
    ASSERT_TRUE(heli);
    ASSERT_TRUE(heli->HasSkill(GetSkillOf<CSkill_M02_HeliForceYacht>())) << "the F304 gets the mission's skill";
    ASSERT_TRUE(GetSkillOf<CSkill_M02_HeliForceYacht>()->Apply(m->m_hYachtA.slot, heli->m_ppHandle));
    EXPECT_LT(Run(600, [&] { return m->m_iYachtState == 3; }), 600);
    EXPECT_EQ(m->m_iDockDelay, 59) << "60 ticks, the first gone with the order's tick";
    // The order's tick has already brought 60 down to 59, so 59 further ticks are left: 60 in all,
    // or 3 s at 20 a second.
    EXPECT_EQ(Run(100, [&] { return m->m_iYachtState == 4; }), 59) << "3 s counted from the order";
    EXPECT_TRUE(ChildShown(m->m_hYachtA, m->m_iYachtAChild));
    EXPECT_LT(Run(600, [&] { return m->m_iYachtState == 5; }), 600);
    EXPECT_GT(int(m->m_hYachtA.Object()->m_fPosY), 1550);
    // The child of yacht B, shown when the yacht put out, is hidden again by the time yacht A is
    // at the pier.
    EXPECT_FALSE(ChildShown(m->m_hYachtB, m->m_iYachtBChild));
    const float pierX = m->m_hYachtA.Object()->m_fPosX;
    Run(5);
    EXPECT_EQ(m->m_hYachtA.Object()->m_fPosX, pierX) << "at the pier it stops";

    EXPECT_LT(Run(1200, [&] { return m->m_iYachtState == 6; }), 1200) << "both walk ashore";
    // The dock path gives the two their places ashore: the wife ends at point 1 and the rich man
    // at point 2, so the path needs at least three points.
    const std::vector<SPoint16>& points = m->m_pDockPath->m_Points;
    const CPerson* wife = P(m->m_hWife);
    const CPerson* rich = P(m->m_hRichMan);
    EXPECT_NEAR(wife->m_fPosX, points[1].x, 10);
    EXPECT_NEAR(wife->m_fPosY, points[1].y, 10);
    EXPECT_EQ(wife->m_iHeight, 0) << "off the deck";
    EXPECT_NEAR(rich->m_fPosX, points[2].x, 10);
    EXPECT_NEAR(rich->m_fPosY, points[2].y, 10);
    // State 6 must not be reported while she still has a walk in her action list.
    EXPECT_EQ(wife->GetActionCount(), 0);
}

TEST_F(Mission02Play, TheWifeBroughtToTheSoldierWins) {
    struct Case {
        const char* what;
        std::function<void(CMission02&)> bring;
    };
    const Case cases[] = {
        {"within 150 units",
         [](CMission02& m) {
             // The offset lies along x alone, so the distance equals the number added: 149 is
             // inside the limit of 150, and the 151 used after the loop is outside it.
             const CBaseObject* soldier = m.m_hSoldier.Object();
             m.m_hWife.Object()->SetPosition(soldier->m_fPosX + 149, soldier->m_fPosY, false, 0);
         }},
        {"led into the soldier's part",
         [this](CMission02& m) {
             // Alone, a policeman at this door makes the soldier carry out his threat, as the
             // Losses test shows. Leading the wife is what turns the same entry into a win.
             CPerson* police = UnitInHouse(m, "Policeman", kv2w::kMission02SoldierDoor);
             // The link between leader and led person is kept on both sides, so both handles are
             // set; one without the other would be a state half made.
             police->m_hLed = SHeldHandle(m.m_hWife.slot);
             P(m.m_hWife)->m_hLeader = SHeldHandle(police->m_ppHandle);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The calls recorded in the case before are dropped, so that its end is not taken for the
        // end of this one.
        harness.calls.clear();
        CMission02* m = Start();
        ASSERT_TRUE(m);
        Run(2);
        c.bring(*m);
        EXPECT_LT(Run(5, [&] { return Ended(true); }), 5);
        EXPECT_FALSE(m->m_bThreatCarriedOut) << "a unit that leads the wife may go in";
        EndCurrentMission();
    }
    // 151 units off is not near enough.
    CMission02* m = Start();
    ASSERT_TRUE(m);
    const CBaseObject* soldier = m->m_hSoldier.Object();
    m->m_hWife.Object()->SetPosition(soldier->m_fPosX + 151, soldier->m_fPosY, false, 0);
    Run(3);
    EXPECT_FALSE(m->m_bAccomplished);
}

// The talk is had beside the soldier, in his back room; the psychologist must find his way
// out again through the inner door and the entrance.
TEST_F(Mission02Play, APsychologistTalksInTheBackRoomAndWalksOutOfTheHouseAgain) {
    CMission02* m = Start();
    ASSERT_TRUE(m);
    const CBaseObject* house = m->m_hHouse.Object();
    // Serves both as the place where the psychologist starts and as the target of the order that
    // sends him out again.
    const SSkillPoint outside{static_cast<int32_t>(house->m_fPosX) - 300, static_cast<int32_t>(house->m_fPosY) + 200};
    // Puts the global services back when the test is left, also when an ASSERT returns early. It
    // must copy them before they are changed. As it is declared after the point, it is destroyed
    // first, so the lambda's reference to the point never outlives it in the global.
    struct Restore {
        SkillServices saved = g_SkillServices;
        ~Restore() { g_SkillServices = saved; }
    } restore;
    g_SkillServices.orderPoint = g_SkillServices.mousePoint = [&] { return outside; };
    CPerson* psychologist = MakePerson("Psychologist", float(outside.x), float(outside.y));
    ASSERT_TRUE(GetSkillOf<CSkill_EnterHouse>()->Apply(m->m_hHouse.slot, psychologist->m_ppHandle));
    // Being in the house is not enough: the action list must be empty too, or the next order would
    // meet a walk still in progress.
    EXPECT_LT(Run(2000, [&] { return psychologist->GetHouse() == house && psychologist->GetActionCount() == 0; }),
              2000);
    ASSERT_TRUE(GetSkillOf<CSkill_PsychologistSpeak>()->Apply(m->m_hSoldier.slot, psychologist->m_ppHandle));
    EXPECT_LT(Run(2000, [&] { return m->m_iTalkStage == 1; }), 2000);
    EXPECT_EQ(psychologist->m_iDoor, kv2w::kMission02SoldierDoor) << "he talked in the soldier's room";
    Run(40);

    // The order has no target unit; the destination comes from the point services set above.
    ASSERT_TRUE(GetSkillOf<CSkill_Go>()->Apply(nullptr, psychologist->m_ppHandle));
    // An empty action list says only that he has stopped. Whether he got out is decided by the
    // house, layer and position checks that follow.
    EXPECT_LT(Run(3000, [&] { return psychologist->GetActionCount() == 0; }), 3000);
    EXPECT_EQ(psychologist->GetHouse(), nullptr)
        << "still inside at " << psychologist->m_fPosX << "," << psychologist->m_fPosY;
    EXPECT_EQ(psychologist->m_iLayer, 0);
    EXPECT_NEAR(psychologist->m_fPosX, outside.x, 8);
    EXPECT_NEAR(psychologist->m_fPosY, outside.y, 8);
    EXPECT_FALSE(Ended(false)) << "a psychologist sets nobody off";
}

TEST_F(Mission02Play, UnitsInTheHouseAreWarnedAndSetTheSoldierOff) {
    CMission02* m = Start();
    ASSERT_TRUE(m);
    CPerson* psychologist = UnitInHouse(*m, "Psychologist", kv2w::kMission02SoldierDoor);
    Run(3);
    EXPECT_FALSE(m->m_bWarningActive) << "a psychologist may enter freely";
    EXPECT_FALSE(m->m_bThreatCarriedOut);
    // Takes him out again, so that what follows is caused by the policeman alone.
    psychologist->SetInHouse(nullptr);

    CPerson* unit = UnitInHouse(*m, "Policeman", 0);
    // Gives the unit something to do, so that the warning can be seen to clear its action list.
    unit->QueueMoveTo(4, 100, 100, -1);
    Run(1);
    EXPECT_EQ(Message(), "Verschwinden Sie, sonst mache ich Ernst!");
    EXPECT_TRUE(m->m_bWarningActive);
    EXPECT_EQ(m->m_iWarningCountdown, 179) << "180 ticks, the first gone with the warning's tick";
    EXPECT_EQ(unit->GetActionCount(), 0) << "it stops";
    // Leaving in time ends the warning; a later entry starts a new one.
    Run(100);
    unit->SetInHouse(nullptr);
    Run(1);
    EXPECT_FALSE(m->m_bWarningActive);
    EXPECT_EQ(m->m_iWarningCountdown, -1);
    unit->SetInHouse(m->m_hHouse.slot);
    Run(1);
    // The new warning has the full time: the first one had 179 - 100 = 79 ticks left when the unit
    // went out, and that rest is not carried over.
    EXPECT_EQ(m->m_iWarningCountdown, 179);
    EXPECT_EQ(Run(200, [&] { return m->m_bThreatCarriedOut != 0; }), 179)
        << "still inside on the 180th tick counted from the warning's";
}

TEST_F(Mission02Play, Losses) {
    struct Case {
        const char* what;
        std::function<void(CMission02&)> set;
        // Upper limit for the wait, and also the base of the lower one: the loss must come after
        // more than ticks - 30 and fewer than ticks. For 8000 + 30 that is 8001 to 8029, which
        // leaves time for the explosion after the countdown.
        int ticks;
        const char* text;
    };
    const Case cases[] = {
        {"the threat at 400 s", [](CMission02&) {}, 8000 + 30, "Elitesoldat hat seine Drohung wahr gemacht"},
        {"the threat at 580 s after a talk", [this](CMission02& m) { Talk(m); }, 11600 + 30,
         "Elitesoldat hat seine Drohung wahr gemacht"},
        {"a unit in the soldier's part",
         [this](CMission02& m) { UnitInHouse(m, "Policeman", kv2w::kMission02SoldierDoor); }, 30,
         "Elitesoldat hat seine Drohung wahr gemacht"},
        {"a woman arrested",
         [this](CMission02& m) {
             // The woman is put on the game screen and then deleted from the world, which the
             // mission takes as an arrest. With a limit of 2 the loss must come within the first
             // tick; the lower bound, 2 - 30, is negative and checks nothing here.
             CBaseObject* woman = m.m_hWoman2.Object();
             woman->m_iScreenId = kGameScreenId;
             harness.World().DeletePerson(m.m_hWoman2.slot, false);
         },
         2, "Es wurden Zivilisten verhaftet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        harness.calls.clear();
        CMission02* m = Start();
        ASSERT_TRUE(m);
        c.set(*m);
        const int ran = Run(c.ticks, [&] { return Ended(false); });
        EXPECT_LT(ran, c.ticks);
        EXPECT_GT(ran, c.ticks - 30) << "not before its time";
        EXPECT_STREQ(m->GetFailureText(), c.text);
        EndCurrentMission();
    }
}

TEST_F(Mission02Play, ASaveWhileTheThreatExplosionPlaysStillLoses) {
    CMission02* m = Start();
    ASSERT_TRUE(m);
    // Shortens the 400 s to two ticks; the way from the countdown to the explosion is the normal
    // one.
    m->m_iThreatCountdown = 2;
    EXPECT_LT(Run(5, [&] { return m->m_bThreatCarriedOut != 0; }), 5);
    const CObject* explosion = Thing(m->m_hThreatExplosion);
    const CBaseObject* soldier = m->m_hSoldier.Object();
    EXPECT_EQ(explosion->m_fPosX, float(int(soldier->m_fPosX)));
    // The 20 is added before the fraction is cut off, and the explosion stands on whole
    // coordinates, hence the cast to int and back to float.
    EXPECT_EQ(explosion->m_fPosY, float(int(soldier->m_fPosY + 20)));
    EXPECT_EQ(explosion->m_iPlayMode, 3);
    Run(2);
    // Makes sure the save falls into the middle of the animation; if it had already run out, the
    // test would prove nothing about a save during it.
    ASSERT_LT(explosion->m_iFrame, 9);
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(9));
    ASSERT_TRUE(M());
    EXPECT_EQ(harness.Image(), before);
    // Asked of the loaded mission. The explosion and soldier pointers above belong to the world
    // before the load and are not used any more.
    EXPECT_TRUE(M()->m_bThreatCarriedOut);
    EXPECT_LT(Run(100, [&] { return Ended(false); }), 100);
}

TEST_F(Mission02Play, TheBlockChecksTheChildIndexesAndKeepsTheThreatInItsTrailer) {
    CMission02* m = Start();
    ASSERT_TRUE(m);
    struct Case {
        // The values written into the block and the ones expected after loading. With two children
        // the valid indexes are 0 and 1; 2, -7 and 1000000 come back as -1, and the block is still
        // accepted.
        int32_t childA, childB, loadedA, loadedB;
        bool trailer;
        uint8_t threat;
    };
    // The yachts have two children each.
    for (const Case& c : {Case{1, 0, 1, 0, true, 1}, Case{2, -7, -1, -1, true, 1}, Case{1000000, 1, -1, 1, true, 1},
                          Case{1, 0, 1, 0, false, 0}}) {
        SCOPED_TRACE(testing::Message() << c.childA << " " << c.childB << " " << c.trailer);
        m->m_iYachtAChild = c.childA;
        m->m_iYachtBChild = c.childB;
        m->m_bThreatCarriedOut = 1;
        Platform::MemorySink sink;
        Platform::BinaryWriter out(sink);
        ASSERT_TRUE(m->Save(out));
        std::vector<uint8_t> bytes = sink.Data();
        // The trailer is the last 10 bytes. A block cut off before it still loads, and the threat
        // flag then reads 0 although 1 was saved.
        if (!c.trailer)
            bytes.resize(bytes.size() - 10);
        Platform::MemorySource source(bytes);
        Platform::BinaryReader in(source);
        // A second mission object beside the running one. It loads while the level's world exists,
        // which supplies the yachts and the path the block is checked against.
        CMission02 loaded;
        ASSERT_TRUE(loaded.Load(in));
        EXPECT_EQ(loaded.m_iYachtAChild, c.loadedA);
        EXPECT_EQ(loaded.m_iYachtBChild, c.loadedB);
        EXPECT_EQ(loaded.m_bThreatCarriedOut, c.threat) << "without the trailer: cleared";
        // Must cope with the index -1 that some of the cases leave behind.
        loaded.ShowYachtChildren(false);
    }
    // The threat's countdown is refused below 0 or beyond a day.
    for (const auto& [countdown, loads] : {std::pair{0, true}, std::pair{8000, true}, std::pair{-1, false},
                                           std::pair{INT32_MIN, false}, std::pair{kTicksPerDay + 1, false}}) {
        // Unlike a bad child index, which is replaced by -1, a countdown out of range makes the
        // whole load fail. Both 0 and 8000 are accepted.
        m->m_iThreatCountdown = countdown;
        Platform::MemorySink sink;
        Platform::BinaryWriter out(sink);
        ASSERT_TRUE(m->Save(out));
        Platform::MemorySource source(sink.Data());
        Platform::BinaryReader in(source);
        CMission02 loaded;
        EXPECT_EQ(loaded.Load(in), loads) << countdown;
    }
    // The dock delay is -1 or counts down from 60.
    m->m_iThreatCountdown = 8000;
    // Tries both ends of the range, -1 and 60, and the values just outside, -2 and 61.
    for (const auto& [delay, loads] : {std::pair{-1, true}, std::pair{60, true}, std::pair{-2, false},
                                       std::pair{INT32_MIN, false}, std::pair{61, false}}) {
        m->m_iDockDelay = delay;
        Platform::MemorySink sink;
        Platform::BinaryWriter out(sink);
        ASSERT_TRUE(m->Save(out));
        Platform::MemorySource source(sink.Data());
        Platform::BinaryReader in(source);
        CMission02 loaded;
        EXPECT_EQ(loaded.Load(in), loads) << delay;
    }
}

// Uses no fixture, so there is no level and no world. The score needs just the mission's own
// fields, while loading a block depends on the world and must fail here.
TEST(Mission02, ScoreAndTheBlockChecks) {
    struct ScoreCase {
        int32_t minutes, spent, score;
    };
    // The cases vary time and spending: 10 minutes with half the budget spent still gives 100, 15
    // minutes with all of it spent gives 25, and 30 minutes with nothing spent gives 50.
    for (const ScoreCase& c : {ScoreCase{10, 3000, 100}, ScoreCase{15, 6000, 25}, ScoreCase{30, 0, 50}}) {
        SCOPED_TRACE(testing::Message() << c.minutes << " min, " << c.spent << " spent");
        CMission02 m;
        // The money spent is the difference between the budget and what is left, so both are set:
        // for the first case 6000 and 3000.
        m.m_iBudget = 6000;
        m.m_iMoney = 6000 - c.spent;
        // A minute has 60 * 20 = 1200 ticks, so 15 minutes are 18000.
        m.m_iTicks = c.minutes * 1200;
        EXPECT_EQ(m.GetScore(), c.score);
    }
    // Outside a world the path is missing: the block is refused after the yacht state.
    const std::vector<uint8_t> bytes = kv2w::Mission02BlockBytes(0, 0, true, true);
    Platform::MemorySource source(bytes);
    Platform::BinaryReader in(source);
    CMission02 loaded;
    EXPECT_FALSE(loaded.Load(in));
    CBaseMission* made = CreateMission(2);
    // The factory returns a base pointer; the cast shows that number 2 yields this mission's
    // class. The object belongs to the caller, who deletes it below.
    ASSERT_TRUE(dynamic_cast<CMission02*>(made));
    ASSERT_TRUE(made->Setup());
    EXPECT_STREQ(made->GetLevelName(), "mission02");
    delete made;
}

} // namespace

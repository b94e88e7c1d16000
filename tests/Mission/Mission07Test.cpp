// Mission 7 played on its own level: the blackmailer's rounds from his first bridge to the
// throw, caught in the act or too early, the bridges the units climb, the onlookers, the
// wreck, the jam, the burning house, the losses, the score and the savegame block.
#include "Mission/Mission07.h"
#include "Action/Action.h"
#include "Mission/MissionServices.h"
#include "Skill/MissionRunSkills.h"
#include "Skill/MoveSkills.h"
#include "Skill/Skill.h"
#include "Skill/SkillRegistry.h"
#include "Skill/WreckMissionSkills.h"
#include "Sound/SoundManager.h"
#include "Units/Car/Car.h"
#include "Units/House/House.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/Environment.h"
#include "World/HeldHandle.h"
#include "World/Path.h"
#include "World/TypeHolder.h"
#include "World/WaitPoint.h"
#include "support/MissionPlay.h"
#include "writers/SampleMission07.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Plays mission 7 on its sample level by following the blackmailer through his numbered states: 0
// on his first bridge, 1 to 5 climbing down, walking and lingering, 10 fetching a cover, 11
// carrying it up, 13 waiting for a car, 14 and 15 the throw, 16 giving up. Tests put him into a
// state or shorten a timer, then let Run pass the ticks, 1200 to the minute. A person's layer
// tells where he is: 0 on the ground, 3 on a bridge, 1 in a vehicle. Other tests give units orders
// through skills or call the mission's own handlers.
constexpr int kRoadX = kv2w::kMission07RoadX;
constexpr int kLeftX = kv2w::kMission07FootLeftX;
constexpr int kRightX = kv2w::kMission07FootRightX;
// Bridges count from 0 here and in m_Bridges, while the level's names count from 1: index 1 is the
// bridge of "bridge2_dl".
int BridgeY(int i) { return kv2w::kMission07BridgeY[i]; }

// The level without its traffic: cars below the bridges come when a test sends them.
kv2w::LevelFile Level() {
    kv2w::LevelFile level = kv2w::Mission07Level();
    for (kv2w::PathRecord& p : level.paths)
        p.traffic = 0;
    return level;
}

// Adds a pointer position of its own to the common fixture. Both service functions read the member
// when they are called, so a test changes it simply by writing to point.
class Mission07Play : public kv2test::MissionPlayTest {
protected:
    void SetUp() override {
        SetUpMission(kv2w::WriteMission07Types, "mission07", Level(), true, 7);
        // Copied before the functions below replace two of its entries, so that TearDown can put
        // the whole set back.
        m_Saved = g_SkillServices;
        // The world view's pointer and right-click point, as the game view keeps them.
        g_SkillServices.mousePoint = [this] { return point; };
        g_SkillServices.orderPoint = [this] { return point; };
    }
    void TearDown() override {
        kv2test::MissionPlayTest::TearDown();
        // The functions installed in SetUp hold the address of this fixture and must not stay in
        // the global once it is gone.
        g_SkillServices = m_Saved;
    }

    // Gives back the mission found through M(), or null if the start failed, as the tests with
    // missing pieces expect it to.
    CMission07* Start() { return harness.Start(new CMission07) ? M() : nullptr; }
    CMission07* M() const { return GetCurrentMissionAs<CMission07>(7); }
    // Asks the running mission anew on every call, so it still finds him after a load. Needs a
    // mission; with the man gone it gives null.
    CPerson* Badboy() const { return AsPerson(M()->m_hBlackmailer.Object()); }
    const char* TypeName(const CPerson* p) const {
        return p && p->GetPersonType() ? p->GetPersonType()->m_pName.c_str() : "";
    }
    // The blackmailer put somewhere on a layer in a state, without its entry actions.
    void Place(float x, float y, int32_t layer) {
        // The state number is left alone, so callers set it afterwards: through
        // SetBlackmailerState if he is to begin the state's actions, or straight into
        // m_iBlackmailerState if not. Doing that first would be pointless, because the actions
        // just begun are cleared here.
        CPerson* man = Badboy();
        man->ClearActions();
        man->SetPosition(x, y, false, 0);
        man->m_iLayer = layer;
    }
    // He walks to the nearest cover and takes it up: state 11 on the way up the chosen bridge.
    void TakeUpCover(int32_t bridge) {
        CMission07* m = M();
        // Close to one cover, so the walk is short and it is clear which of them is the nearest.
        Place(kv2w::kMission07CoverX + 60, kv2w::kMission07CoverY, 0);
        // Written by hand because the choice of a bridge, made when his lingering ends, is skipped
        // here. State 11 needs to know which one to climb.
        m->m_iChosenBridge = bridge;
        m->SetBlackmailerState(10);
        // The cover is picked on entering state 10, before a tick has passed.
        ASSERT_TRUE(m->m_hCover.IsValid());
        EXPECT_LT(Run(600, [&] { return M()->m_iBlackmailerState == 11; }), 600);
    }
    void Order(CBaseObject* target, const CSkill* skill, CPerson* unit, int x, int y) {
        // The point comes first, since a bridge part takes the order only if the pointer lies on
        // the bridge. A null target stands for an order to plain ground.
        point = {x, y};
        ASSERT_TRUE(skill->CanApply(target ? target->m_ppHandle : nullptr, unit->m_ppHandle));
        ASSERT_TRUE(skill->Apply(target ? target->m_ppHandle : nullptr, unit->m_ppHandle));
    }
    // Part B is the piece of a bridge that these tests click on to send a unit up.
    CBaseObject* Part(int bridge) { return M()->m_Bridges[bridge].m_hPartB.Object(); }

    SSkillPoint point;

private:
    SkillServices m_Saved;
};

TEST_F(Mission07Play, StartFindsTheBridgesAndSetsEveryoneInPlace) {
    CMission07* m = Start();
    ASSERT_TRUE(m);
    EXPECT_TRUE(harness.boxes.boxes.empty());
    EXPECT_STREQ(m->GetTitle(), "Erpresser wirft Kanalabdeckungen auf die Autobahn!");
    EXPECT_EQ(m->m_iMoney, 50000);
    EXPECT_EQ(m->m_iCDTrack, 4);
    EXPECT_EQ(m->m_iBridgeCount, 4);
    for (int i = 0; i < 4; ++i) {
        const CMission07Bridge& b = m->m_Bridges[i];
        EXPECT_EQ((*b.m_pDeckA)->m_iLayer, 3);
        EXPECT_EQ((*b.m_pDeckB)->m_iLayer, 3);
        EXPECT_EQ(b.m_pFootLeft->m_iX, kLeftX);
        EXPECT_EQ(b.m_pMiddle->m_iY, BridgeY(i));
    }
    ASSERT_TRUE(Badboy());
    EXPECT_EQ(Badboy()->m_iLayer, 3) << "he starts on a bridge";
    EXPECT_EQ(m->m_iBlackmailerState, 0);
    // Five minutes at 1200 ticks each; the onlookers' 4800 below are four.
    EXPECT_EQ(m->m_iWaitTimer, 6000);
    EXPECT_EQ(m->m_iGazerCount, 2);
    for (int i = 0; i < 2; ++i) {
        const CPerson* g = AsPerson(m->m_Gazers[i].m_hGazer.Object());
        ASSERT_TRUE(g);
        EXPECT_EQ(g->m_iLayer, 3);
        // An onlooker and his way home are matched by having the same name in the level.
        EXPECT_EQ(m->m_Gazers[i].m_pPath->m_pName, g->m_pName);
    }
    EXPECT_EQ(m->m_iGazerTimer, 4800);
    const CBaseObject* kuchen = m->m_hTrapped.Object();
    ASSERT_TRUE(kuchen);
    // The trapped person is put at a negative x while the wreck is closed, and m_iTrappedX keeps
    // the place, near 1950, from which he was taken.
    EXPECT_EQ(kuchen->m_fPosX, -20.0f) << "inside the wreck";
    EXPECT_NEAR(m->m_iTrappedX, 1950, 40);
    // -1 means no bridge chosen, as 0 is already the first one.
    EXPECT_EQ(m->m_iChosenBridge, -1);
}

TEST_F(Mission07Play, AMissingPieceStopsTheStartWithItsMessage) {
    struct Case {
        const char* message;
        std::function<void(kv2w::LevelFile&)> remove;
    };
    // Builds a remover for a wait point. The inner function keeps just the pointer to the name,
    // which is fine for the string literals passed in.
    auto dropWait = [](const char* name) {
        return [name](kv2w::LevelFile& l) { std::erase_if(l.waitPoints, [&](auto& w) { return w.name == name; }); };
    };
    // The texts are searched for as they stand, including the two blanks in front of "staucheck".
    const Case cases[] = {
        {"Can't find object \"bridge3_part_b\"",
         [](kv2w::LevelFile& l) { std::erase_if(l.objects, [](auto& o) { return o.name == "bridge3_part_b"; }); }},
        {"Can't find vobject \"bridge2_tfch\"",
         [](kv2w::LevelFile& l) { std::erase_if(l.vobjects, [](auto& v) { return v.name == "bridge2_tfch"; }); }},
        {"Can't find waitpoint \"bridge4_trigger\"", dropWait("bridge4_trigger")},
        {"Can't find waitpoint  \"staucheck\"", dropWait("staucheck")},
        {"Can't find path \"gazer2\"",
         [](kv2w::LevelFile& l) { std::erase_if(l.paths, [](auto& p) { return p.name == "gazer2"; }); }},
        {"Can't find house \"bumm2\"", [](kv2w::LevelFile& l) { l.houses.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        kv2w::LevelFile level = Level();
        c.remove(level);
        // The removal may leave types without a user, so the lists are derived again before the
        // level is written.
        level.types = kv2w::TypeListsOf(level);
        ASSERT_TRUE(harness.WriteLevel("mission07", level));
        // Emptied so that the box found below belongs to this round.
        harness.boxes.boxes.clear();
        EXPECT_FALSE(harness.Start(new CMission07));
        ASSERT_FALSE(harness.boxes.boxes.empty());
        EXPECT_NE(harness.boxes.boxes.back().text.find(c.message), std::string::npos)
            << harness.boxes.boxes.back().text;
        // Clears up after the failed start too, before the next round writes the level again.
        EndCurrentMission();
    }
}

TEST_F(Mission07Play, CaughtWithTheCoverHeDropsItAndTheClearedSceneWinsAndASaveChangesNothing) {
    CMission07* m = Start();
    ASSERT_TRUE(m);
    TakeUpCover(1);
    m = M();
    EXPECT_STREQ(TypeName(Badboy()), "Civil - Man1WG");
    CBaseObject* cover = m->m_hCover.Object();
    ASSERT_TRUE(cover);
    // The cover is hidden and not deleted, which is why the same object can reappear when he is
    // arrested.
    EXPECT_EQ(cover->m_bVisible, 0) << "carried";

    // Saved in the middle of state 11, with the cover in hand, the changed person type and a
    // bridge chosen, so the comparison covers more than a fresh start would.
    const std::vector<uint8_t> before = harness.Image();
    ASSERT_TRUE(harness.SaveAndLoad(8));
    m = M();
    ASSERT_TRUE(m);
    EXPECT_EQ(harness.Image(), before) << "a save and load changes nothing";
    // Pointers to places in the level mean nothing after a load, so they have to be looked up
    // again; these checks see that none of them was left null.
    EXPECT_TRUE(m->m_pLevelRight && m->m_pPathB && m->m_pJamCheck && m->m_pHighway) << "found again by name";
    EXPECT_EQ(m->m_Bridges[3].m_pTrigger->m_iY, BridgeY(3));
    ASSERT_TRUE(m->m_Gazers[1].m_pPath);

    // Arrested with the cover: he puts it down beside him and is a plain civilian again.
    cover = m->m_hCover.Object();
    // Fetched again through the handle, since the pointer from before the load refers to the old
    // world.
    ASSERT_TRUE(cover);
    CPerson* police = MakePerson("Policeman", Badboy()->m_fPosX + 30, Badboy()->m_fPosY);
    ASSERT_TRUE(police);
    m->OnArrest(police->m_ppHandle, m->m_hBlackmailer.slot);
    EXPECT_FALSE(m->m_hCover.IsValid());
    EXPECT_EQ(cover->m_bVisible, 1);
    EXPECT_LT(DistanceXY(cover->m_fPosX, cover->m_fPosY, Badboy()->m_fPosX, Badboy()->m_fPosY), 200.0f);
    EXPECT_STREQ(TypeName(Badboy()), "Civil - Man1");
    // Arrested while he holds the cover, he may be taken away without a loss. Without one it
    // counts as arresting a civilian, as the "taken away early" case of the next test shows.
    Run(3);
    EXPECT_FALSE(Ended(false)) << "caught in the act";

    // Deleting him stands for his being driven away. The win still waits for the wreck, the
    // accident car and the injured, so these are removed one after another below.
    harness.World().DeletePerson(m->m_hBlackmailer.slot, false);
    Run(3);
    EXPECT_FALSE(Ended(true)) << "the wreck and the car are still there";
    harness.World().DeleteCar(m->m_hWreck.slot, false);
    harness.World().DeleteCar(m->m_hAccidentCar.slot, false);
    TakeAwayInjured();
    EXPECT_LT(Run(5, [&] { return Ended(true); }), 5);
    EXPECT_FALSE(Ended(false));
}

TEST_F(Mission07Play, EachLossHasItsText) {
    struct Case {
        const char* what;
        const char* text;
    };
    for (const Case& c :
         {Case{"civil", "Es hat zuviele Tote gegeben"}, Case{"unit", "Es hat zuviele Tote gegeben"},
          Case{"no cover", "Der Erpresser ist geflohen"}, Case{"injured early", "Es hat zuviele Verletzte gegeben"},
          Case{"taken away early", "Es wurden Zivilisten verhaftet"},
          Case{"thrown", "Der Erpresser war wieder erfolgreich"}}) {
        SCOPED_TRACE(c.what);
        // Calls recorded in the last round would otherwise count as a loss in this one.
        harness.calls.clear();
        CMission07* m = Start();
        ASSERT_TRUE(m);
        Run(2);
        EXPECT_FALSE(Ended(false));
        const std::string what = c.what;
        if (what == "civil") {
            m->DeadCivils = 1;
        } else if (what == "unit") {
            m->DeadTaskforce = 1;
        } else if (what == "no cover") {
            auto& objects = harness.World().Objects();
            // Goes through the table by index and skips empty entries, so deleting on the way does
            // not upset the loop.
            for (int32_t i = 0; i < objects.GetHighWater(); ++i)
                if (CBaseObject* o = objects.At(i); o && o->m_pName == "ductcover")
                    harness.World().DeleteObject(objects.Slot(i));
            // Put on the ground first. On entering state 10 he then finds no cover at all, which
            // counts as his escape.
            Place(900, 1200, 0);
            m->SetBlackmailerState(10);
        } else if (what == "injured early") {
            m->InjuredGangsters = 1;
        } else if (what == "taken away early") {
            // He has not touched a cover yet, so taking him away now is the arrest of a civilian.
            harness.World().DeletePerson(m->m_hBlackmailer.slot, false);
        } else {
            // State 14 is written directly, without its entry actions, and the handler that
            // completes the throw is called by hand; no car is needed that way.
            m->m_iBlackmailerState = 14;
            m->OnAction130();
        }
        EXPECT_LT(Run(50, [&] { return Ended(false); }), 50);
        EXPECT_STREQ(m->GetFailureText(), c.text);
        EndCurrentMission();
    }
}

TEST_F(Mission07Play, ACoverGoneOnHisWaySendsHimToTheNextAndNoneLeftIsHisEscape) {
    CMission07* m = Start();
    ASSERT_TRUE(m);
    Run(2);
    // 300 units away, so he is still walking when the cover disappears two ticks later.
    Place(kv2w::kMission07CoverX + 300, kv2w::kMission07CoverY, 0);
    m->SetBlackmailerState(10);
    // A copy of the handle, because the mission's own one is about to point to another cover.
    const SObjectHandle first = m->m_hCover;
    ASSERT_TRUE(first.IsValid());
    harness.World().DeleteObject(first.slot);
    Run(2);
    EXPECT_EQ(m->m_iBlackmailerState, 10);
    ASSERT_TRUE(m->m_hCover.IsValid()) << "he walks to the other cover";
    // Compared by id and not by slot, as a slot can be given to a new object.
    EXPECT_NE(m->m_hCover.id, first.id);
    EXPECT_GT(Badboy()->GetActionCount(), 0);
    EXPECT_FALSE(Ended(false));

    // That was the last one, so this time the search comes up empty and the mission is lost.
    harness.World().DeleteObject(m->m_hCover.slot);
    EXPECT_LT(Run(50, [&] { return Ended(false); }), 50);
    EXPECT_STREQ(m->GetFailureText(), "Der Erpresser ist geflohen");
}

TEST_F(Mission07Play, HeClimbsDownWalksHisPathsAndLingersAtTheirEnds) {
    CMission07* m = Start();
    ASSERT_TRUE(m);
    // From 2, the first tick leaves 1 and he stays; the second reaches 0 and sends him off.
    m->m_iWaitTimer = 2;
    Run(1);
    EXPECT_EQ(m->m_iBlackmailerState, 0);
    Run(1);
    EXPECT_EQ(m->m_iBlackmailerState, 1) << "five minutes on his first bridge";
    // Down at the left foot, facing away from the bridge, then along "gullipath_a".
    EXPECT_LT(Run(1500, [&] { return Badboy()->m_iLayer == 0; }), 1500);
    EXPECT_NEAR(Badboy()->m_fPosX, kLeftX, 26);
    EXPECT_EQ(Badboy()->GetDirection(), 12);
    // Being down is noticed on the next tick, and only then does the state move to 2.
    Run(1);
    EXPECT_EQ(m->m_iBlackmailerState, 2);
    EXPECT_LT(Run(3000, [&] { return M()->m_iBlackmailerState == 3; }), 3000);
    EXPECT_EQ(m->m_iPathBTimer, 6000);
    // Skips the five minutes at the end of the first path; the tick that uses up the 1 starts him
    // on the second.
    m->m_iPathBTimer = 1;
    Run(1);
    EXPECT_EQ(m->m_iBlackmailerState, 4);
    EXPECT_LT(Run(3000, [&] { return M()->m_iBlackmailerState == 5; }), 3000);
    EXPECT_EQ(m->m_iLingerTimer, 9600);
}

TEST_F(Mission07Play, PlayerUnitsInEveryWatchAreaMakeHimLingerAgain) {
    CMission07* m = Start();
    ASSERT_TRUE(m);
    Place(1000, 2000, 0);
    // Written directly: entering state 5 in the normal way would set the linger timer, which is
    // wanted at 1 here.
    m->m_iBlackmailerState = 5;
    m->m_iLingerTimer = 1;
    // One policeman at the height of every bridge, inside its watch area, leaves none free.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(MakePerson("Policeman", 1550, float(BridgeY(i))));
    EXPECT_EQ(m->FindNearestFreeBridge(1000, 2000), -1);
    Run(1);
    EXPECT_EQ(m->m_iBlackmailerState, 5);
    // The timer ran out on this tick and was set again on the same one, so the full value is still
    // there.
    EXPECT_EQ(m->m_iLingerTimer, 9600) << "another eight minutes";
    EXPECT_EQ(m->m_iChosenBridge, -1);
}

TEST_F(Mission07Play, TheNearestFreeBridgeIsMeasuredToItsRightFoot) {
    CMission07* m = Start();
    ASSERT_TRUE(m);
    // Nearest to the right foot of bridge 3 even from the left side.
    EXPECT_EQ(m->FindNearestFreeBridge(kRightX - 300, BridgeY(2) + 10), 2);
    // One unit blocks the bridge at index 2 but not its neighbour, so the same question now gives
    // index 1.
    ASSERT_TRUE(MakePerson("Policeman", 2200, float(BridgeY(2))));
    EXPECT_FALSE(m->IsBridgeAreaClear(2));
    EXPECT_TRUE(m->IsBridgeAreaClear(1));
    EXPECT_EQ(m->FindNearestFreeBridge(kRightX - 300, BridgeY(2) + 10), 1);
    CCar* engine = MakeCar("F101", 1600, float(BridgeY(1)), 4);
    ASSERT_TRUE(engine);
    EXPECT_FALSE(m->IsBridgeAreaClear(1)) << "a player vehicle";
}

TEST_F(Mission07Play, OnTheBridgeHeWaitsForACarBelowAndThrows) {
    CMission07* m = Start();
    ASSERT_TRUE(m);
    TakeUpCover(1);
    m = M();
    EXPECT_LT(Run(3000, [&] { return M()->m_iBlackmailerState == 13; }), 3000);
    EXPECT_EQ(Badboy()->m_iLayer, 3);
    // He stands over the middle of the road, in the place from which a car below can be hit.
    EXPECT_NEAR(Badboy()->m_fPosX, kRoadX, 20);
    EXPECT_EQ(Badboy()->GetDirection(), 8);
    // One minute to wait for a car; the next test lets it run out.
    EXPECT_EQ(m->m_iCarTimer, 1200);
    // The level has no traffic of its own, so this car, put at the height of the bridge, is the
    // one that sets off the throw.
    CBaseObject** slot =
        harness.World().CreateCar(g_pTypeHolder->LoadCarType("Civil - Car1", kOnDemand), 4, 1850, float(BridgeY(1)), 0);
    ASSERT_TRUE(slot);
    EXPECT_LT(Run(5, [&] { return M()->m_iBlackmailerState == 14; }), 5);
    // The loss comes after the throw has played out, not with the change to state 14, hence the
    // longer limit.
    EXPECT_LT(Run(200, [&] { return Ended(false); }), 200);
    EXPECT_EQ(m->m_iBlackmailerState, 15);
}

TEST_F(Mission07Play, NoCarInAMinuteAndHeTakesTheCoverDownAndStartsAgain) {
    CMission07* m = Start();
    ASSERT_TRUE(m);
    TakeUpCover(0);
    m = M();
    EXPECT_LT(Run(3000, [&] { return M()->m_iBlackmailerState == 13; }), 3000);
    // Two ticks use up the rest of the minute, and he turns back with the cover.
    m->m_iCarTimer = 2;
    Run(2);
    EXPECT_EQ(m->m_iBlackmailerState, 16);
    // He returns to state 2, the start of his round on the ground, and not to 1, which is the
    // climb down he has just done.
    EXPECT_LT(Run(1500, [&] { return M()->m_iBlackmailerState == 2; }), 1500);
    EXPECT_EQ(Badboy()->m_iLayer, 0);
    EXPECT_STREQ(TypeName(Badboy()), "Civil - Man1");
    EXPECT_FALSE(m->m_hCover.IsValid());
    EXPECT_FALSE(Ended(false));
}

TEST_F(Mission07Play, UnitsGoUpAndDownTheBridgesAtTheFeetOfTheirSide) {
    CMission07* m = Start();
    ASSERT_TRUE(m);
    const CSkill* up = GetSkillOf<CSkill_M07_GoOnBridge>();
    const CSkill* go = GetSkillOf<CSkill_Go>();
    // One unit on either side of the road, so that both feet of the same bridge are tried.
    CPerson* left = MakePerson("Policeman", 1300, float(BridgeY(1) + 100));
    CPerson* right = MakePerson("Policeman", 2500, float(BridgeY(1) + 100));
    ASSERT_TRUE(left && right);
    m->AddMissionSkills(left->m_ppHandle);
    EXPECT_TRUE(left->HasSkill(up));
    struct Case {
        CPerson* unit;
        int footX;
        int toX;
    };
    // The goals lie 60 short of the middle as seen from either side, so the shortest way up is the
    // foot on the unit's own side.
    for (const Case& c : {Case{left, kLeftX, kRoadX - 60}, Case{right, kRightX, kRoadX + 60}}) {
        SCOPED_TRACE(c.footX);
        Order(Part(1), up, c.unit, c.toX, BridgeY(1));
        // Stops on the tick the layer changes, while the unit is still at the foot. A later look
        // would find it on its way along the deck.
        EXPECT_LT(Run(2000, [&] { return c.unit->m_iLayer == 3; }), 2000);
        EXPECT_NEAR(c.unit->m_fPosX, c.footX, 26) << "up at the foot of its side";
        EXPECT_LT(Run(2000, [&] { return c.unit->GetActionCount() == 0; }), 2000);
        EXPECT_NEAR(c.unit->m_fPosX, c.toX, 10);
        EXPECT_EQ(m->FindBridgeAt(c.unit->m_ppHandle), 1);
    }
    // The pointer must lie on the bridge for the part to take the order.
    point = {kRoadX, BridgeY(1) + 300};
    EXPECT_FALSE(up->CanApply(Part(1)->m_ppHandle, left->m_ppHandle));

    // Sent onto the bridge it stands on: straight to the point.
    Order(Part(1), up, left, 1800, BridgeY(1));
    // A single action is the plain walk; a climb down and up again would have queued more.
    EXPECT_EQ(left->GetActionCount(), 1);
    Run(400, [&] { return left->GetActionCount() == 0; });
    EXPECT_EQ(left->m_iLayer, 3);

    // From bridge 2 to bridge 3: down on its own side (left), up on the same side.
    Order(Part(2), up, left, 2000, BridgeY(2));
    // Between two bridges the way leads over the ground: first layer 0 at the old bridge, then
    // layer 3 at the new one. Waiting for the layers in that order keeps the two climbs apart.
    EXPECT_LT(Run(2000, [&] { return left->m_iLayer == 0; }), 2000);
    EXPECT_NEAR(left->m_fPosX, kLeftX, 26);
    EXPECT_NEAR(left->m_fPosY, BridgeY(1), 26);
    EXPECT_LT(Run(3000, [&] { return left->m_iLayer == 3; }), 3000);
    EXPECT_NEAR(left->m_fPosY, BridgeY(2), 26);
    EXPECT_LT(Run(2000, [&] { return left->GetActionCount() == 0; }), 2000);
    EXPECT_EQ(m->FindBridgeAt(left->m_ppHandle), 2);

    // Told to walk to the right side: down at the right foot facing away, then on.
    Order(nullptr, go, left, 2600, BridgeY(2) + 200);
    EXPECT_LT(Run(2000, [&] { return left->m_iLayer == 0; }), 2000);
    EXPECT_NEAR(left->m_fPosX, kRightX, 26);
    // Directions run from 0 to 15 and 8 is half a turn. The left foot faces 12, so the right one
    // gives 20 % 16 = 4.
    EXPECT_EQ(left->GetDirection(), (12 + 8) % 16);
    EXPECT_LT(Run(2000, [&] { return left->GetActionCount() == 0; }), 2000);
    EXPECT_NEAR(left->m_fPosX, 2600, 10);
}

TEST_F(Mission07Play, ASkillAtAPersonOnABridgeClimbsItFirstAndAtAnythingElseComesDown) {
    CMission07* m = Start();
    ASSERT_TRUE(m);
    CPerson* unit = MakePerson("Policeman", 1300, float(BridgeY(1)));
    ASSERT_TRUE(unit);
    CBaseObject** gazer = m->m_Gazers[0].m_hGazer.slot;
    // RouteToTarget is called directly, so only the way to the target is tested and not what a
    // skill would do on arrival. This onlooker stands on the bridge with index 1.
    m->RouteToTarget(gazer, unit->m_ppHandle);
    EXPECT_LT(Run(2000, [&] { return unit->m_iLayer == 3; }), 2000);
    EXPECT_EQ(m->FindBridgeAt(unit->m_ppHandle), 1);
    // The wreck is on the ground, so the same call now brings the unit down.
    m->RouteToTarget(m->m_hWreck.slot, unit->m_ppHandle);
    EXPECT_LT(Run(2000, [&] { return unit->m_iLayer == 0; }), 2000);
    EXPECT_NEAR(unit->m_fPosX, kLeftX, 26);
    EXPECT_EQ(unit->GetDirection(), 12);
}

TEST_F(Mission07Play, AFootWithoutDirectionLetsNobodyUp) {
    kv2w::LevelFile level = Level();
    // -1 stands for a wait point without a direction. No types change, so the level's type lists
    // can stay as they are.
    for (auto& w : level.waitPoints)
        if (w.name == "bridge2_dl")
            w.turn = -1;
    ASSERT_TRUE(harness.WriteLevel("mission07", level));
    CMission07* m = Start();
    ASSERT_TRUE(m);
    CPerson* unit = MakePerson("Policeman", 1300, float(BridgeY(1)));
    ASSERT_TRUE(unit);
    m->ClimbBridge(1, unit->m_ppHandle);
    // Waits for the unit to finish what it was given. The result is not looked at, since what
    // counts is that it is still on the ground afterwards.
    Run(1500, [&] { return unit->GetActionCount() == 0; });
    EXPECT_EQ(unit->m_iLayer, 0);
}

TEST_F(Mission07Play, TheOnlookersLeaveAfterFourMinutesAlongTheirPaths) {
    CMission07* m = Start();
    ASSERT_TRUE(m);
    // The first tick leaves 1 and the onlookers stay as they are; the second ends the wait and
    // changes their role.
    m->m_iGazerTimer = 2;
    Run(1);
    const CPerson* g = AsPerson(m->m_Gazers[0].m_hGazer.Object());
    EXPECT_EQ(g->m_iRole, 0);
    Run(1);
    EXPECT_EQ(m->m_iGazerTimer, 0);
    EXPECT_EQ(g->m_iRole, 2);
    EXPECT_EQ(g->GetActionNumber(), 4) << "a wait of up to two minutes first";
    const CPerson* other = AsPerson(m->m_Gazers[1].m_hGazer.Object());
    // Where each steps down from his bridge.
    float downAt[2] = {0, 0};
    // Up to two minutes of waiting, 2400 ticks, plus 1500 for the walk to the foot and the climb
    // down.
    EXPECT_LT(Run(2400 + 1500,
                  [&] {
                      // Notes the x of each man on the first tick that finds him on the ground. 0
                      // serves as "not down yet", which works because neither foot lies at 0.
                      for (int i = 0; i < 2; ++i)
                          if (const CPerson* p = i ? other : g; downAt[i] == 0 && p->m_iLayer == 0)
                              downAt[i] = p->m_fPosX;
                      return downAt[0] != 0 && downAt[1] != 0;
                  }),
              3900);
    EXPECT_NEAR(downAt[0], kLeftX, 26);
    EXPECT_NEAR(downAt[1], kRightX, 26) << "down on the side of his path";
}

TEST_F(Mission07Play, TheWreckOpensOnceAndTheJamLeavesWhenTheSiteIsClear) {
    CMission07* m = Start();
    ASSERT_TRUE(m);
    CPerson* ff = MakePerson("FirefighterShears", 2050, kv2w::kMission07AccidentY);
    ASSERT_TRUE(ff);
    m->AddMissionSkills(ff->m_ppHandle);
    EXPECT_TRUE(ff->HasSkill(GetSkillOf<CSkill_M07_OpenWreck>()));
    // Takes the unit that opens the wreck and then the wreck. The unit's place matters, because
    // the trapped person is set down beside it.
    m->OnBreakOpen(ff->m_ppHandle, m->m_hWreck.slot);
    EXPECT_STREQ(m->m_hWreck.Object()->GetName(), "xxx");
    const CBaseObject* kuchen = m->m_hTrapped.Object();
    EXPECT_LT(DistanceXY(kuchen->m_fPosX, kuchen->m_fPosY, ff->m_fPosX, ff->m_fPosY), 200.0f) << "beside the unit";
    const float x = kuchen->m_fPosX;
    // Moved far off on purpose: if opening worked twice, the person would follow the unit here and
    // the unchanged x would show it.
    ff->SetPosition(2300, 1000, false, 0);
    m->OnBreakOpen(ff->m_ppHandle, m->m_hWreck.slot);
    EXPECT_EQ(kuchen->m_fPosX, x) << "a second time does nothing";

    Run(5);
    EXPECT_FALSE(m->m_bJamCleared);
    // A loaded wreck, a car gone and a driver in a vehicle no longer hold the jam.
    m->m_hWreck.Object()->m_ppLink = ff->m_ppHandle;
    m->m_hWreck.Object()->m_iLayer = 1;
    harness.World().DeleteCar(m->m_hAccidentCar.slot, false);
    Run(3);
    EXPECT_FALSE(m->m_bJamCleared) << "\"holz\" still stands there";
    // With the driver on layer 1, in a vehicle, the last thing that held the jam is gone.
    m->m_hAccidentPerson.Object()->m_iLayer = 1;
    Run(3);
    EXPECT_TRUE(m->m_bJamCleared);
    const CCar* jam = AsCar(m->m_hJamCar.Object());
    ASSERT_TRUE(jam);
    EXPECT_EQ(jam->m_iMode, 4);
    // The handle turns invalid when the car is removed from the world, which is how its leaving
    // shows.
    EXPECT_LT(Run(3000, [&] { return !M()->m_hJamCar.IsValid(); }), 3000) << "drives off and disappears";
}

TEST_F(Mission07Play, TheExplodingCarSetsTheHouseOnFireAndManyFiresPlayTheHintOnce) {
    kv2test::VoiceCounter voices;
    // The counter is opened before the mission starts, so a hint played too early would be counted
    // as well.
    ASSERT_TRUE(voices.Open({"audio/voice/hints/Brandbekaempfung1.wav"}));
    CMission07* m = Start();
    ASSERT_TRUE(m);
    CBaseObject* car = m->m_hBlastCar.Object();
    // Gives the car the explosion as an action. One tick is enough for the mission to pass the
    // fire on to the house.
    car->AddAction(0, kActExplode);
    Run(1);
    const CHouse* house = AsHouse(m->m_hBlastHouse.Object());
    ASSERT_TRUE(house);
    EXPECT_NE(house->m_iFireState, 0);
    // The limit lies between the two values: 15 burning objects are still quiet, and 16 bring the
    // hint.
    m->BurningObjects = 15;
    Run(1);
    EXPECT_FALSE(m->m_bFireHintDone);
    m->BurningObjects = 16;
    // Two ticks with the count still high; m_bFireHintDone keeps the second from playing the voice
    // again.
    Run(2);
    EXPECT_TRUE(m->m_bFireHintDone);
    EXPECT_EQ(voices.Played("Brandbekaempfung1.wav"), 1);
}

TEST_F(Mission07Play, TheScore) {
    CMission07* m = Start();
    ASSERT_TRUE(m);
    struct Case {
        int32_t minutes, spent, score;
    };
    // 30 minutes and 11250 spent still give the full score. The last two cases spoil one side each
    // and lose 50, although the other side is as good as can be, so quickness does not pay for
    // money or the reverse.
    for (const Case& c : {Case{30, 11250, 100}, Case{32, 12000, 80}, Case{40, 0, 50}, Case{10, 20000, 50}}) {
        SCOPED_TRACE(c.minutes);
        m->m_iTicks = c.minutes * 1200;
        // Reckoned from the mission's own budget, so the cases state just what was spent.
        m->m_iMoney = m->m_iBudget - c.spent;
        EXPECT_EQ(m->GetScore(), c.score);
    }
}

} // namespace

/*
 * Runs the loading vehicles and the crane through their orders in a test world and checks where
 * the load ends up. A loader's order either ties loader and load together and switches the loader
 * to its loaded type, or leaves both as they were; unloading reverses this. The boat transporter
 * waits in its order until the boat is ready. The crane works in phases: it hides the target,
 * moves a copy on its hook and brings the target back at the end, so those tests follow the phase
 * and count the objects. Saving and loading are tried in the middle of a lift as well.
 */
#include "Action/Actions/LoaderActions.h"
#include "Action/RescueFixture.h"
#include "Mission/Mission01.h"
#include "Units/UnitKinds.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using kv2test::CountingMission;
using kv2test::RescueTest;

namespace {

// Answers the loading question as told and counts the loader and crane hooks.
class LoaderMission : public CountingMission {
public:
    // The call is counted before the answer, so a refused load shows up in the count too.
    bool OnLoadUp(CBaseObject** unit, CBaseObject** target) override {
        Count("OnLoadUp", unit, target);
        return allowLoad;
    }
    // This hook has no target, so null is counted in its place.
    void OnAction136(CBaseObject** unit) override { Count("OnAction136", unit, nullptr); }
    void OnAction94(CBaseObject** unit, CBaseObject** target) override { Count("OnAction94", unit, target); }
    bool allowLoad = true;
};

class Loaders : public RescueTest {
protected:
    // A loader changes its type when it takes up or sets down a load, so the loaded types must
    // exist as well: F110 becomes F110Covered or F110WithObj, and F119 becomes F118 or F117.
    void SetUp() override {
        RescueTest::SetUp();
        loaderMission = UseMission<LoaderMission>();
        // The vehicles are 40 long: a set-down car clears its loader.
        for (const char* name : {"F110", "F110Covered", "F110WithObj", "F118", "F119", "F117"})
            Car(name, 3)->m_iMaxWidth = 40;
        wreckType = Car("Wreck", 0);
        wreckType->m_iMaxWidth = 40;
        crateType = Object("crate", "misc");
        boatType = Car("F116", 0);
        // The boat needs seats, because a crew member keeps it from being loaded in the
        // transporter test.
        boatType->m_iCrew = 2;
        craneType = Car("F112", 10);
    }
    CCarType* CarType(const char* name) { return g_pTypeHolder->FindCarType(name, true); }
    // Being aboard is a link from both sides plus layer 1 for the load. A false result means that
    // at least one of the three does not hold; tests that need a clean set-down check the parts
    // one by one.
    bool Aboard(const CCar& loader, const CBaseObject& load) {
        return load.m_iLayer == 1 && load.m_ppLink == loader.m_ppHandle && loader.m_hCarried.Get() == load.m_ppHandle;
    }
    // A wide upright block nobody passes.
    CObject* Block(float x, float y, int half, int32_t layer = 0) {
        // The terrain is made on first use and shared by later blocks. The types hold a plain
        // pointer to it, so the fixture has to keep it alive.
        if (!m_pRock)
            m_pRock = kv2test::MakeTerrain("rock", 0);
        CObjectType* t = Object("block", "misc", half);
        t->m_pTerrain = m_pRock.get();
        CObject* b = MakeObject(t, x, y);
        b->m_iLayer = layer;
        return b;
    }
    // Cars and other objects leave the world through different calls. The pointer must not be used
    // afterwards.
    void Remove(CBaseObject* o) {
        if (AsCar(o))
            m_pWorld->DeleteCar(o->m_ppHandle, false);
        else
            m_pWorld->DeleteObject(o->m_ppHandle);
    }

    LoaderMission* loaderMission = nullptr;
    CCarType* wreckType = nullptr;
    CObjectType* crateType = nullptr;
    CCarType* boatType = nullptr;
    CCarType* craneType = nullptr;
};

TEST_F(Loaders, TheLoadTestTakesAnApproachPointAnyOfItsHeadingsAndMissionFoursNearWrecks) {
    struct Case {
        const char* what;
        float x, y;
        int8_t dir;
        int32_t missionNumber;
        const char* name;
        float targetX;
        bool loaded;
        bool consoleLine;
    };
    // The tolerance of 10 counts per axis: 1010,990 is off by 10 in both, about 14 in a straight
    // line, and still loads. In mission 4 a wreck, known by its name in upper or lower case, loads
    // at any heading below a distance of 80: 779 - 700 = 79 passes, 780 - 700 = 80 does not and
    // writes the console line. Outside mission 4 the same wreck at 79 needs an approach point.
    const Case cases[] = {
        {"its own heading", 1000, 1000, 4, 0, "crate", 1100, true, false},
        {"another point's heading", 1000, 1000, 8, 0, "crate", 1100, true, false},
        {"no point's heading", 1000, 1000, 6, 0, "crate", 1100, false, false},
        {"10 off the point", 1010, 990, 4, 0, "crate", 1100, true, false},
        {"11 off the point", 1011, 1000, 4, 0, "crate", 1100, false, false},
        {"mission 4 wreck at 79", 700, 700, 6, 4, "WRACK_3", 779, true, false},
        {"mission 4 opened wreck at 79", 700, 700, 6, 4, "Aufbrech1", 779, true, false},
        {"mission 4 wreck at 80", 700, 700, 6, 4, "wrack", 780, false, true},
        {"a wreck elsewhere keeps the point rule", 700, 700, 6, 0, "wrack", 779, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mission->m_iMissionNumber = c.missionNumber;
        // A new capture for each case, so a line from an earlier case cannot count for this one.
        kv2test::ConsoleCapture console;
        CCar* loader = MakeCar(CarType("F110"), c.x, c.y, c.dir);
        CObject* target = MakeObject(crateType, c.targetX, c.y);
        target->SetName(c.name);
        ASSERT_TRUE(loader->AddAction(0, kActLoadUp, LoadArgs(*target)));
        // The order is done after a single tick whether it loads or not; a refused order does not
        // stay in the queue.
        EXPECT_EQ(TickUntilIdle(loader, 5), 1);
        EXPECT_EQ(Aboard(*loader, *target), c.loaded);
        EXPECT_EQ(loader->m_pType->m_pName, c.loaded ? "F110WithObj" : "F110");
        bool line = false;
        // Other lines may be printed too, so the whole output is searched for this one.
        for (const std::string& l : console.lines)
            line = line || l == "CAction_LoadUp cleared: target too far away";
        EXPECT_EQ(line, c.consoleLine);
        Remove(target); // first: a loader leaving the world takes its load along
        Remove(loader);
    }
}

TEST_F(Loaders, AMovedTargetAFullLoaderOrARefusingMissionLoadNothing) {
    CCar* loader = MakeCar(CarType("F110"), 1000, 1000, 4);
    CObject* crate = MakeObject(crateType, 1100, 1000);
    ASSERT_TRUE(loader->AddAction(0, kActLoadUp, LoadArgs(*crate)));
    // A move by one unit is enough: the target must stand exactly where the order found it, unlike
    // the loader with its tolerance of 10.
    crate->SetPosition(1101, 1000, false, 0);
    TickUntilIdle(loader, 5);
    EXPECT_EQ(crate->m_iLayer, 0) << "moved since the order";

    loaderMission->allowLoad = false;
    // The order is built anew, because the crate now stands at 1101 and the old one would be
    // refused for that reason instead of by the mission.
    ASSERT_TRUE(loader->AddAction(0, kActLoadUp, LoadArgs(*crate)));
    TickUntilIdle(loader, 5);
    EXPECT_EQ(crate->m_iLayer, 0);
    // Two orders, one call: the moved crate was turned down before the mission was asked.
    EXPECT_EQ(Calls("OnLoadUp"), 1);
    EXPECT_EQ(mission->lastTarget, crate->m_ppHandle);

    loaderMission->allowLoad = true;
    ASSERT_TRUE(loader->AddAction(0, kActLoadUp, LoadArgs(*crate)));
    TickUntilIdle(loader, 5);
    ASSERT_TRUE(Aboard(*loader, *crate));
    CObject* second = MakeObject(crateType, 1100, 1040);
    // The order is accepted into the queue even though the loader is full; the refusal comes when
    // it runs, and the first load stays aboard.
    ASSERT_TRUE(loader->AddAction(0, kActLoadUp, LoadArgs(*second)));
    TickUntilIdle(loader, 5);
    EXPECT_EQ(second->m_iLayer, 0) << "a loader holds one load";
    EXPECT_TRUE(Aboard(*loader, *crate));
}

TEST_F(Loaders, InMissionOneAFailedLoadTellsTheMissionAndLoadsNothing) {
    CMission01 one;
    // The mission object lives on this test's stack, so the global pointer must go back to the
    // fixture's mission before the test returns.
    g_pCurrentMission = &one;
    CCar* loader = MakeCar(CarType("F110"), 1100, 1100, 6);
    CCar* wreck = MakeCar(wreckType, 1200, 1000, 0, 3);
    ASSERT_TRUE(loader->AddAction(0, kActLoadUp, LoadArgs(*wreck)));
    EXPECT_EQ(TickUntilIdle(loader, 5), 1);
    EXPECT_EQ(wreck->m_iLayer, 0);
    g_pCurrentMission = mission;
}

TEST_F(Loaders, ALoaderTakesUpAWreckAndSetsItDownBehindItself) {
    struct Case {
        const char* loader;
        bool car;
        const char* loaded;
        int8_t loadFacing; // of a car set down by a loader facing 4
    };
    // The load decides the type an F110 turns into: F110Covered for a car, F110WithObj for an
    // object. A car set down by an F110 facing 4 faces the opposite way, 12, while an F119 keeps
    // it at 4. The -1 skips the check for the crate.
    const Case cases[] = {
        {"F110", true, "F110Covered", 12}, {"F110", false, "F110WithObj", -1}, {"F119", true, "F118", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.loader) + (c.car ? " car" : " object"));
        CCar* loader = MakeCar(CarType(c.loader), 1000, 1000, 4);
        // The cast gives both branches the common base type, which the conditional operator needs
        // here.
        CBaseObject* load =
            c.car ? static_cast<CBaseObject*>(MakeCar(wreckType, 1100, 1000, 0, 3)) : MakeObject(crateType, 1100, 1000);
        if (CCar* wreck = AsCar(load)) {
            // Selection and a long wait are given to the wreck on purpose: loading must clear
            // both, or the player could go on commanding a car that is being carried.
            wreck->m_bSelected = 1;
            wreck->AddAction(0, kActWait, ActionArgs().Int(60000));
        }
        ASSERT_TRUE(loader->AddAction(0, kActLoadUp, LoadArgs(*load)));
        TickUntilIdle(loader, 5);
        ASSERT_TRUE(Aboard(*loader, *load));
        EXPECT_EQ(loader->m_pType->m_pName, c.loaded);
        EXPECT_EQ(load->GetActionCount(), 0);
        if (CCar* wreck = AsCar(load)) {
            EXPECT_EQ(wreck->m_bSelected, 0);
        }

        ASSERT_TRUE(loader->AddAction(0, kActUnload));
        TickUntilIdle(loader, 5);
        EXPECT_EQ(load->m_iLayer, 0);
        // Both ends of the link have to be cleared, or the loader would still count as full or the
        // load as carried.
        EXPECT_EQ(load->m_ppLink, nullptr);
        EXPECT_EQ(loader->m_hCarried.Get(), nullptr);
        EXPECT_EQ(loader->m_pType->m_pName, c.loader);
        // Heading 4 looks towards +x, so behind means a smaller x.
        EXPECT_LT(load->m_fPosX, loader->m_fPosX) << "behind a loader facing east";
        if (c.loadFacing >= 0) {
            EXPECT_EQ(AsCar(load)->m_cActDir, c.loadFacing);
        }
        Remove(load);
        Remove(loader);
    }
}

TEST_F(Loaders, UnloadingToATakenPlaceOrWithoutALoadChangesNothing) {
    CCar* loader = MakeCar(CarType("F110"), 1000, 1000, 4);
    ASSERT_TRUE(loader->AddAction(0, kActUnload));
    EXPECT_EQ(TickUntilIdle(loader, 5), 1);
    EXPECT_EQ(loader->m_pType->m_pName, "F110");
    // An empty loader finishes quietly; the help message is kept for a load that finds no room.
    EXPECT_FALSE(help.m_pMessage.has_value());

    CObject* crate = MakeObject(crateType, 1100, 1000);
    ASSERT_TRUE(loader->AddAction(0, kActLoadUp, LoadArgs(*crate)));
    TickUntilIdle(loader, 5);
    ASSERT_TRUE(Aboard(*loader, *crate));
    int32_t x = 0, y = 0;
    // Asks for the point beside the loader in direction 12, opposite to its heading 4, which is
    // where the crate would be set down. Blocking exactly this point leaves the unloading no
    // place.
    crate->GetPointBesideObject(loader->m_ppHandle, 12, &x, &y);
    Block(static_cast<float>(x), static_cast<float>(y), 15);
    ASSERT_TRUE(loader->AddAction(0, kActUnload));
    TickUntilIdle(loader, 5);
    // The refused unloading is over, but the crate, the link and the loaded type stay, so the
    // order can be given again later.
    EXPECT_TRUE(Aboard(*loader, *crate));
    EXPECT_EQ(loader->m_pType->m_pName, "F110WithObj");
    ASSERT_TRUE(help.m_pMessage.has_value());
    EXPECT_EQ(*help.m_pMessage, "Kein freier Platz vorhanden");
}

// ---- the boat transporter ----

TEST_F(Loaders, TheTransporterTakesTheBoatOnlyAtItsPlaceOnceItHasArrivedTurnedAndEmptied) {
    CCar* transporter = MakeCar(CarType("F119"), 1000, 1000, 8);
    CCar* boat = MakeCar(boatType, 1000, 1200, 0);
    CPerson* crew = MakePerson(1300, 1300);
    // The order holds the transporter's stand point and heading, then the boat and the point where
    // it has to arrive. The heading 8 is also the one the boat must turn to.
    auto order = [&](int32_t standX) {
        return ActionArgs().Int(standX).Int(1000).Int(8).Handle(boat->m_ppHandle).Int(1000).Int(1100);
    };
    ASSERT_TRUE(transporter->AddAction(0, kActLoadUpBoat, order(1001)));
    // The stand point is exact: one unit off in x ends the order at once instead of letting it
    // wait.
    EXPECT_EQ(TickUntilIdle(transporter, 5), 1) << "off its stand point";

    ASSERT_TRUE(transporter->AddAction(0, kActLoadUpBoat, order(1000)));
    // The boat is still 100 units away at y 1200. Several ticks show that the order waits for it
    // and does not give up.
    for (int i = 0; i < 5; ++i)
        Tick();
    EXPECT_EQ(transporter->GetActionCount(), 1) << "the boat has not arrived";
    boat->SetPosition(1000, 1100, false, 0);
    // The crew member gets in before the heading is put right, so place, heading and crew are
    // settled one at a time, with the order still waiting after each of the first two.
    boat->SetCrew(0, crew->m_ppHandle);
    Tick();
    EXPECT_EQ(transporter->GetActionCount(), 1) << "not turned";
    boat->SetDirection(8);
    Tick();
    EXPECT_EQ(transporter->GetActionCount(), 1) << "not empty";
    boat->SetCrew(0, nullptr);
    Tick();
    EXPECT_EQ(transporter->GetActionCount(), 0);
    EXPECT_TRUE(Aboard(*transporter, *boat));
    EXPECT_EQ(transporter->m_pType->m_pName, "F117");

    // Away from the stand point the unloading does nothing.
    ASSERT_TRUE(transporter->AddAction(0, kActUnloadBoat, ActionArgs().Int(1000).Int(1001).Int(8).Int(1000).Int(1100)));
    TickUntilIdle(transporter, 5);
    EXPECT_TRUE(Aboard(*transporter, *boat));

    CObject* block = Block(1000, 1100, 15);
    ASSERT_TRUE(transporter->AddAction(0, kActUnloadBoat, ActionArgs().Int(1000).Int(1000).Int(8).Int(1000).Int(1100)));
    TickUntilIdle(transporter, 5);
    EXPECT_TRUE(Aboard(*transporter, *boat)) << "the drop point is taken";
    // A taken drop point gives no help message here, unlike the ordinary unloading above.
    EXPECT_FALSE(help.m_pMessage.has_value());

    Remove(block);
    ASSERT_TRUE(transporter->AddAction(0, kActUnloadBoat, ActionArgs().Int(1000).Int(1000).Int(8).Int(1000).Int(1100)));
    TickUntilIdle(transporter, 5);
    EXPECT_EQ(boat->m_iLayer, 0);
    // The boat is put on exactly the point in the order and takes the heading given with it.
    EXPECT_EQ(IntX(*boat), 1000);
    EXPECT_EQ(IntY(*boat), 1100);
    EXPECT_EQ(boat->m_cActDir, 8);
    EXPECT_EQ(transporter->m_pType->m_pName, "F119");
    EXPECT_EQ(transporter->m_hCarried.Get(), nullptr);

    // Nothing aboard: the unloading finishes cancelled and changes nothing.
    ASSERT_TRUE(transporter->AddAction(0, kActUnloadBoat, ActionArgs().Int(1000).Int(1000).Int(8).Int(1000).Int(900)));
    TickUntilIdle(transporter, 5);
    EXPECT_EQ(transporter->m_pType->m_pName, "F119");
}

TEST_F(Loaders, ABoatLandsWithinFiveUnitsOfItsLandingPoint) {
    for (int32_t off : {5, 6}) {
        SCOPED_TRACE(off);
        // Both rounds share one mission, so the hook from the round at 5 would otherwise count in
        // the round at 6, which expects none.
        mission->calls.clear();
        CCar* boat = MakeCar(boatType, 1000, 1000, 0);
        ASSERT_TRUE(boat->AddAction(0, kActBoatLanding, ActionArgs().Int(1000 + off).Int(1000).Int(4)));
        Tick();
        EXPECT_EQ(boat->GetActionCount(), 1) << "the start leaves it running";
        // The first tick starts the order and the second finishes it. At 6 units it ends in the
        // same way, only without the hook.
        EXPECT_EQ(TickUntilIdle(boat, 5), 1);
        EXPECT_EQ(Calls("OnAction136"), off == 5 ? 1 : 0);
        Remove(boat);
    }
}

// ---- the crane ----

TEST(CraneHook, TheTableGivesTheOffsetOfEachDirectionSetAndFrame) {
    struct Case {
        int32_t dir, set, frame, x, y;
    };
    // The table has rows for the directions 2, 6, 10 and 14; others, such as 3 and 4, give 0,0.
    // Frames are held to the range 0 to 9, so 12 gives the row of 9 and -1 the row of 0. Direction
    // 2 with set 0 gives 95,28 at frame 0 and 6,29 at frame 9, the two places where the lifts
    // below set their load down.
    const Case cases[] = {
        {2, 1, 0, 113, 29}, {2, 1, 9, 99, 32},   {2, 0, 0, 95, 28},   {2, 0, 9, 6, 29},    {6, 1, 0, 85, 33},
        {6, 1, 9, 6, 32},   {6, 0, 0, 105, 32},  {6, 0, 9, 100, 29},  {10, 1, 0, 4, 33},   {10, 1, 9, 14, 29},
        {10, 0, 0, 18, 34}, {10, 0, 9, 138, 32}, {14, 1, 0, 27, 27},  {14, 1, 9, 147, 29}, {14, 0, 0, 8, 29},
        {14, 0, 9, 13, 33}, {14, 0, 12, 13, 33}, {2, 1, -1, 113, 29}, {4, 0, 3, 0, 0},     {3, 1, 3, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t x = -1, y = -1;
        GetCraneHookOffset(c.dir, c.set, c.frame, &x, &y);
        EXPECT_EQ(x, c.x) << c.dir << "/" << c.set << "/" << c.frame;
        EXPECT_EQ(y, c.y) << c.dir << "/" << c.set << "/" << c.frame;
    }
}

class Crane : public Loaders {
protected:
    // The crane stands at heading 2, one of the directions in the hook table. Its skills are set
    // up so that the tests can see them taken away during a lift and given back afterwards.
    void SetUp() override {
        Loaders::SetUp();
        crane = MakeCar(craneType, 1000, 1000, 2);
        crane->SetupSkills();
        crate = MakeObject(crateType, 1300, 1000);
    }
    // All four approach points are the crane's own place and heading, so the lift can start
    // without driving, whichever point is looked at.
    ActionArgs Drag() {
        ActionArgs a;
        a.Handle(crate->m_ppHandle);
        for (int i = 0; i < 4; ++i)
            a.Int(1000).Int(1000).Int(2);
        return a;
    }
    // The crane's queue read back as from a savegame, whose loading replaces the whole
    // world: the queue it had is freed with the world, not ended.
    bool ReloadCrane() {
        // The flag is up for the reload alone. With it down, clearing the queue ends a lift
        // properly and puts the target back, which the tests of an interrupted lift depend on.
        m_pWorld->m_bClearing = 1;
        const bool ok = Reload(crane);
        m_pWorld->m_bClearing = 0;
        return ok;
    }
    // Gives null when the queue is empty or another action is in front. Ticks and reloads can free
    // the lift, so fetch it again each time instead of keeping the pointer.
    CAction_F112Drag* Lift() { return dynamic_cast<CAction_F112Drag*>(crane->GetFrontAction()); }
    // The set-0 hook point of a frame (x offset, y offset of the table) over the crane.
    void ExpectAt(const CBaseObject& o, int32_t ox, int32_t oy) {
        EXPECT_EQ(IntX(o), ox + TruncToInt(crane->m_fDrawX));
        // The y also moves by twice the distance between the object's x and its draw x. If these
        // are 10 apart, the expected y is 20 larger than the hook point alone would give.
        EXPECT_EQ(IntY(o), oy + TruncToInt(crane->m_fDrawY) + 2 * TruncToInt(IntX(o) - o.m_fDrawX));
    }
    // Ticks until idle, keeping each phase the lift went through once.
    std::vector<int32_t> Phases(int limit = 400) {
        std::vector<int32_t> seen;
        for (int n = 0; n < limit && crane->GetActionCount() > 0; ++n) {
            // The phase is read before the tick and skipped while the start is pending, as the
            // lift has not begun then. Repeats in a row count once, but a phase entered again
            // later would be listed again.
            if (CAction_F112Drag* lift = Lift(); lift && !lift->m_bStartPending)
                if (seen.empty() || seen.back() != lift->m_iPhase)
                    seen.push_back(lift->m_iPhase);
            Tick();
        }
        return seen;
    }
    CCar* crane = nullptr;
    CObject* crate = nullptr;
};

TEST_F(Crane, AFreePlaceDuringTheSwingTakesTheLoadThere) {
    const int32_t skills = crane->m_iSkillCount;
    ASSERT_GT(skills, 0);
    ASSERT_TRUE(crane->AddAction(0, kActF112Drag, Drag()));
    // The first tick starts the lift: the crane loses its skills and the copy appears next to the
    // crate, so two are counted until the end.
    Tick();
    EXPECT_EQ(crane->m_iSkillCount, 0);
    EXPECT_EQ(CountObjects("crate"), 2) << "the copy on the hook";
    // With room on the way the lift goes from phase 4 straight to 7; phases 5, 6 and 8 belong to
    // the blocked swing in the next test.
    EXPECT_EQ(Phases(), (std::vector<int32_t>{0, 1, 2, 3, 4, 7}));
    EXPECT_EQ(CountObjects("crate"), 1);
    EXPECT_EQ(crate->m_bVisible, 1);
    EXPECT_EQ(crate->m_iLayer, 0);
    ExpectAt(*crate, 95, 28); // UP's frame 0 of set 0 was free
    EXPECT_EQ(crane->m_iSkillCount, skills);
    EXPECT_EQ(Calls("OnAction94"), 1);
    EXPECT_EQ(mission->lastUnit, crane->m_ppHandle);
    EXPECT_EQ(mission->lastTarget, crate->m_ppHandle);
}

TEST_F(Crane, APlaceTakenThroughTheSwingIsTriedAtItsEndUntilFree) {
    // Covers every hook point of the swing.
    CObject* block = Block(1050, 1030, 60);
    ASSERT_TRUE(crane->AddAction(0, kActF112Drag, Drag()));
    // This stops at its limit of 400 ticks and not because the crane is idle, since phase 8 lasts
    // as long as the block stands.
    std::vector<int32_t> seen = Phases(400);
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 8}));
    ASSERT_EQ(Lift()->m_iPhase, 8) << "a place that stays taken keeps it in phase 8";
    CObject* copy = nullptr;
    // Looks for an object of the crate's type that is not the crate. The cast also skips slots
    // that hold nothing or something else.
    for (int32_t i = 0; i < m_pWorld->Objects().GetHighWater(); ++i)
        if (auto* o = dynamic_cast<CObject*>(m_pWorld->Objects().At(i)); o && o != crate && o->m_pType == crateType)
            copy = o;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_iLayer, 3);
    ExpectAt(*copy, 6, 29); // DOWN's last frame of set 0
    EXPECT_EQ(crate->m_bVisible, 0);

    // The queue is reloaded while phase 8 waits for room, and the block goes afterwards, so it is
    // the loaded lift that has to notice the free place and finish.
    ASSERT_TRUE(ReloadCrane());
    Remove(block);
    EXPECT_GT(TickUntilIdle(crane), 0);
    ExpectAt(*crate, 6, 29);
    EXPECT_EQ(crate->m_bVisible, 1);
    EXPECT_EQ(CountObjects("crate"), 1);
    EXPECT_GT(crane->m_iSkillCount, 0);
}

TEST_F(Crane, ACraneSavedMidSwingGoesOnAndALiftEndedEarlyPutsTheTargetBack) {
    ASSERT_TRUE(crane->AddAction(0, kActF112Drag, Drag()));
    // Runs up to phase 3, where the target is hidden and the copy is in use. The check on Lift()
    // ends the loop if the lift stops earlier.
    while (Lift() && Lift()->m_iPhase < 3)
        Tick();
    ASSERT_TRUE(ReloadCrane());
    ASSERT_NE(Lift(), nullptr);
    EXPECT_EQ(Lift()->m_iPhase, 3);
    crane->SetupSkills(); // as the loaded vehicle does
    Tick();
    EXPECT_EQ(crane->m_iSkillCount, 0) << "taken again while the lift goes on";
    EXPECT_GT(TickUntilIdle(crane), 0);
    // The load lands at 95,28, the same place as in a lift without a reload.
    ExpectAt(*crate, 95, 28);
    EXPECT_EQ(CountObjects("crate"), 1);

    // Cleared mid-lift: the target comes back where it stood, the copy goes.
    crate->SetPosition(1300, 1000, false, 0);
    ASSERT_TRUE(crane->AddAction(0, kActF112Drag, Drag()));
    while (Lift() && Lift()->m_iPhase < 3)
        Tick();
    ASSERT_EQ(crate->m_bVisible, 0);
    // Ending the lift must undo three things: the hidden target, the copy and the withdrawn
    // skills.
    crane->ClearActions();
    EXPECT_EQ(crate->m_bVisible, 1);
    EXPECT_EQ(crate->m_iLayer, 0);
    EXPECT_EQ(IntX(*crate), 1300);
    EXPECT_EQ(IntY(*crate), 1000);
    EXPECT_EQ(CountObjects("crate"), 1);
    EXPECT_GT(crane->m_iSkillCount, 0);

    // The copy vanishing ends the lift the same way.
    ASSERT_TRUE(crane->AddAction(0, kActF112Drag, Drag()));
    while (Lift() && Lift()->m_iPhase < 3)
        Tick();
    // Only the copy is deleted; the lift finds its handle dead on a later tick and ends by itself.
    m_pWorld->DeleteObject(Lift()->m_hCopy);
    TickUntilIdle(crane, 5);
    EXPECT_EQ(crate->m_bVisible, 1);
    EXPECT_EQ(IntX(*crate), 1300);
    EXPECT_GT(crane->m_iSkillCount, 0);

    // The crane leaving the world mid-lift leaves neither copy nor hidden target.
    ASSERT_TRUE(crane->AddAction(0, kActF112Drag, Drag()));
    while (Lift() && Lift()->m_iPhase < 3)
        Tick();
    m_pWorld->DeleteCar(crane->m_ppHandle, false);
    // The car is gone from the world, so the member is cleared and nothing can use the old
    // pointer.
    crane = nullptr;
    EXPECT_EQ(crate->m_bVisible, 1);
    EXPECT_EQ(crate->m_iLayer, 0);
    EXPECT_EQ(CountObjects("crate"), 1);
}

TEST_F(Crane, ATargetThatGivesNoCopyCancelsBeforeAnythingMoves) {
    // The target is a car, for which the lift gets no copy. It has to find this out before it
    // hides the target or takes the skills, since both must be unchanged after its one tick.
    CCar* car = MakeCar(wreckType, 1300, 1100, 0, 3);
    ActionArgs a;
    a.Handle(car->m_ppHandle);
    for (int i = 0; i < 4; ++i)
        a.Int(1000).Int(1000).Int(2);
    const int32_t skills = crane->m_iSkillCount;
    ASSERT_TRUE(crane->AddAction(0, kActF112Drag, a));
    EXPECT_EQ(TickUntilIdle(crane, 5), 1);
    EXPECT_EQ(crane->m_iSkillCount, skills);
    EXPECT_EQ(car->m_bVisible, 1);
}

} // namespace

namespace {

TEST_F(Loaders, TheFactoryBuildsEveryNumberFromAnOrderAndForLoading) {
    CCar* car = MakeCar(CarType("F110"), 1000, 1000, 4);
    CObject* crate = MakeObject(crateType, 1100, 1000);
    // The same arguments serve the loader and the crane, whose orders share one layout: the target
    // followed by approach points.
    ActionArgs points = LoadArgs(*crate);
    const std::pair<int32_t, ActionArgs> orders[] = {
        {kActLoadUp, points},
        {kActUnload, ActionArgs()},
        {kActLoadUpBoat, ActionArgs().Int(1).Int(2).Int(3).Handle(crate->m_ppHandle).Int(4).Int(5)},
        {kActUnloadBoat, ActionArgs().Int(1).Int(2).Int(3).Int(4).Int(5)},
        {kActBoatLanding, ActionArgs().Int(1).Int(2).Int(3)},
        {kActF112Drag, points},
    };
    for (const auto& [number, args] : orders) {
        std::unique_ptr<CAction> made(CreateAction(number, car->m_ppHandle, args));
        EXPECT_NE(made, nullptr) << number;
        std::unique_ptr<CAction> empty(CreateEmptyAction(number, car->m_ppHandle));
        EXPECT_NE(empty, nullptr) << number;
    }
}

TEST_F(Crane, ASavedLiftWithAPhaseOutsideZeroToEightFailsItsRecord) {
    ASSERT_TRUE(crane->AddAction(0, kActF112Drag, Drag()));
    // One tick gets the lift started, so the record describes a running lift with its copy.
    Tick();
    Platform::MemorySink sink;
    {
        Platform::BinaryWriter out(sink);
        ASSERT_TRUE(crane->SaveActions(out));
    }
    std::vector<uint8_t> bytes = sink.Data();
    ASSERT_GE(bytes.size(), 4u);
    // The phase takes four bytes, so the size minus 4 is its first byte. With the low byte first,
    // 9 is the smallest value above the allowed range of 0 to 8.
    bytes[bytes.size() - 4] = 9; // the phase is the record's last field
    // The flag lets the queue be dropped without ending the lift, as when a savegame replaces the
    // world, so the crate and the copy are left as the record expects them.
    m_pWorld->m_bClearing = 1;
    crane->ClearActions();
    m_pWorld->m_bClearing = 0;
    Platform::MemorySource src(bytes);
    Platform::BinaryReader in(src);
    EXPECT_FALSE(crane->LoadActions(in) && in.Ok());
}

} // namespace

// The police actions on the shared world: arrest and leading away, crowd and traffic
// control, and the roadblock.
#include "Action/Actions/PoliceActions.h"
#include "Action/RescueFixture.h"
#include "Units/Person/Gangster.h"
#include "Units/UnitKinds.h"
#include "World/Path.h"

#include <gtest/gtest.h>

namespace kv2test {
namespace {

// Sets up what the police tests share: the two policeman types, the types an arrest changes people
// into, and helpers that place people, order an arrest and read the roadblock back from the world.
// Segments are found by type name in the object table, while their order comes from the links each
// one holds.
class Police : public RescueTest {
protected:
    void SetUp() override {
        RescueTest::SetUp();
        policeman = Worker("Policeman");
        // Block and redirect get animations of their own, so a test can tell the policeman's pose
        // by comparing pointers.
        policeman->m_pBlock = Animation(policeman->m_pAnims, policeman->m_iAnimCount, 1);
        policeman->m_pRedirect = Animation(policeman->m_pAnims, policeman->m_iAnimCount, 2);
        roadblockCop = Worker("PolicemanWithRoadblock");
        // An arrest can change a person into one of these types, so they are created before any
        // test asks for them.
        for (const char* name : {"MercenaryArrested", "MafiosoArrested", "Civil - Man1"})
            PersonType(name);
    }
    CPerson* Cop(float x, float y, int8_t dir = 4) { return Person(policeman, x, y, dir); }
    CPerson* Suspect(const char* type, float x, float y, int32_t role = kRoleHostile, int8_t dir = 4) {
        return Person(PersonType(type), x, y, dir, role);
    }
    // Queue mode 0 replaces whatever the policeman was doing, and the single Step runs the arrest.
    // A failed assertion in here leaves this helper but not the calling test, which goes on to its
    // own checks.
    void Arrest(CPerson* cop, CPerson* person, int32_t maxDistance = 40, int32_t sameHeading = 0) {
        ASSERT_TRUE(cop->AddAction(0, kActLeadAway,
                                   ActionArgs().Handle(person->m_ppHandle).Int(maxDistance).Byte(sameHeading)));
        Step();
    }
    CObjectType* Segment(const char* name) {
        CObjectType* t = Object(name, "misc", 10);
        // The same length in all sixteen directions, so the spacing of a roadblock does not depend
        // on where it is rolled out.
        for (int d = 0; d < 16; ++d)
            t->m_aiAlong[d] = kLength;
        return t;
    }
    // The segments in the order of the chain, from the one without a previous segment.
    std::vector<CObject*> Chain() {
        std::vector<CObject*> out;
        // Every segment without a previous one is collected, so for one intact chain this yields
        // exactly its first segment.
        for (CObject* o : Segments())
            if (auto* l = SegmentLink(o->m_ppHandle, o->m_iId); l && !l->m_hPrev)
                out.push_back(o);
        // Follows the next links from the last segment found. The limit of eight is one more than
        // a full roadblock, so a chain that is too long shows up in the size, and a ring of links
        // cannot loop for ever.
        while (!out.empty() && out.size() < 8) {
            auto* l = SegmentLink(out.back()->m_ppHandle, out.back()->m_iId);
            if (!l || !l->m_hNext || !*l->m_hNext)
                break;
            out.push_back(static_cast<CObject*>(*l->m_hNext));
        }
        return out;
    }
    // Walks the table up to its high-water mark and skips empty slots. The rfind call with
    // position 0 tests for a prefix, so both roadblock and roadblock_1 count. The result is in
    // table order, which need not be the order of the chain.
    std::vector<CObject*> Segments() {
        std::vector<CObject*> out;
        CObjectTable<CBaseObject>& table = m_pWorld->Objects();
        for (int32_t i = 0; i < table.GetHighWater(); ++i)
            if (CBaseObject* o = table.At(i); o && o->m_pType && o->m_pType->m_pName.rfind("roadblock", 0) == 0)
                out.push_back(static_cast<CObject*>(o));
        return out;
    }
    // A roadblock of seven segments rolled out by a policeman facing direction 4.
    CPerson* RollOut(float x = 500, float y = 500, int8_t dir = 4) {
        // Both segment types have to exist, because the direction of the roll decides which one is
        // used.
        Segment("roadblock");
        Segment("roadblock_1");
        CPerson* cop = Person(roadblockCop, x, y, dir);
        cop->AddAction(0, kActRollOutRoadblock);
        StepUntilIdle(cop);
        return cop;
    }

    // Segments 40 long: boxes of 20 set diagonally 40.5 apart do not touch.
    static constexpr int kLength = 40;
    CPersonType* policeman = nullptr;
    CPersonType* roadblockCop = nullptr;
};

// A number needs both a class and an empty instance, as CreateEmptyAction is given no arguments to
// build from.
TEST_F(Police, TheFactoryBuildsEveryPoliceAndWeaponNumber) {
    CPerson* cop = Cop(100, 100);
    for (int32_t n : {kActLeadAway, kActFollow, kActCheckPerson, kActUnlink, kActBlockCivils, kActDisplaceCivils,
                      kActStopCars, kActRedirect, kActRollOutRoadblock, kActBelongToRoadblock, kActUnrollRoadblock,
                      kActShoot, kActSniperTarget, kActThrowFlashGrenade, kActThreaten}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(HasActionClass(n));
        std::unique_ptr<CAction> empty(CreateEmptyAction(n, cop->m_ppHandle));
        EXPECT_NE(empty, nullptr);
    }
}

TEST_F(Police, AnArrestLinksThePairOnlyWhenEveryTestHolds) {
    enum Prep { None, AlreadyLed, Injured, InCar, CopInjured };
    struct Case {
        const char* what;
        float distance;
        int32_t maxDistance;
        uint8_t sameHeading;
        int8_t personDir;
        Prep prep;
        bool linked;
    };
    // Each refused row breaks one condition. The distance limit is inclusive, so 40.0 passes and
    // 40.5 does not, and -1 switches it off. The same-heading flag compares the person's direction
    // with the policeman's 4, so 8 is refused.
    const Case cases[] = {
        {"at 40.0", 40.0f, 40, 0, 4, None, true},        {"at 40.5", 40.5f, 40, 0, 4, None, false},
        {"no limit", 400.0f, -1, 0, 4, None, true},      {"same heading", 30.0f, 40, 1, 4, None, true},
        {"other heading", 30.0f, 40, 1, 8, None, false}, {"already led", 30.0f, 40, 0, 4, AlreadyLed, false},
        {"injured", 30.0f, 40, 0, 4, Injured, false},    {"policeman injured", 30.0f, 40, 0, 4, CopInjured, false},
        {"in a car", 30.0f, 40, 0, 4, InCar, false},
    };
    float y = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pairs stay in one world, so each row is set 120 below the one before, well beyond
        // the arrest distance of 40.
        y += 120;
        CPerson* cop = Cop(100, y);
        CPerson* person = Suspect("Thug", 100 + c.distance, y, kRoleCivilian, c.personDir);
        if (c.prep == AlreadyLed) {
            CPerson* other = Cop(100, y + 50);
            // Only the person's side of the link is set; a leader of any kind is enough to refuse
            // a second arrest.
            SetHandle(other->m_ppHandle, person->m_hLeader, person->m_iLeaderId);
        }
        if (c.prep == Injured)
            person->m_bInjured = 1;
        if (c.prep == CopInjured)
            cop->m_bInjured = 1;
        if (c.prep == InCar)
            person->m_iLayer = 1;
        // The hook calls add up over the cases, so each case compares with the count just before
        // its own arrest.
        const int before = Calls("OnArrest");
        Arrest(cop, person, c.maxDistance, c.sameHeading);
        EXPECT_EQ(cop->GetLed() == person, c.linked);
        EXPECT_EQ(person->GetLeader() == cop, c.linked);
        EXPECT_EQ(cop->GetActionNumber(), c.linked ? kActFollow : -1) << "the follow, or a cancelled queue";
        EXPECT_EQ(Calls("OnArrest"), before + (c.linked ? 1 : 0));
    }
}

// The name protects the person only while the mission number is 11. The same arrest in mission 12
// goes through, which shows that neither the name nor the place is what stops it.
TEST_F(Police, APersonNamedShockedIsNotArrestedInMissionEleven) {
    for (int32_t number : {11, 12}) {
        SCOPED_TRACE(number);
        mission->m_iMissionNumber = number;
        CPerson* cop = Cop(100, 100.0f * number);
        CPerson* person = Suspect("Thug", 120, 100.0f * number, kRoleCivilian);
        person->SetName("shocked");
        Arrest(cop, person);
        EXPECT_EQ(cop->GetLed() == person, number != 11);
    }
}

TEST_F(Police, AnArrestedHostileChangesTypeAndModeAndBothAreSelected) {
    struct Case {
        const char* type;
        int32_t role;
        const char* after;
        int32_t mode;
    };
    // Arresting a hostile resets the mode from 3 to 0 even where the type has no arrested form, as
    // with the Burglar. A civilian keeps both type and mode, although the same type name changes
    // for a hostile.
    const Case cases[] = {
        {"MercenaryWithGun", kRoleHostile, "MercenaryArrested", 0}, {"Mafioso", kRoleHostile, "MafiosoArrested", 0},
        {"Civil - Man1WithGun", kRoleHostile, "Civil - Man1", 0},   {"Burglar", kRoleHostile, "Burglar", 0},
        {"MercenaryWithGun", kRoleCivilian, "MercenaryWithGun", 3},
    };
    float y = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " role " + std::to_string(c.role));
        y += 120;
        CPerson* cop = Cop(100, y);
        cop->m_bSelected = 1;
        CPerson* person = Suspect(c.type, 130, y, c.role);
        person->m_iMode = 3;
        person->m_dwLastCry = 777;
        Arrest(cop, person);
        ASSERT_EQ(cop->GetLed(), person);
        EXPECT_EQ(person->m_pType->m_pName, c.after);
        EXPECT_EQ(person->m_iMode, c.mode);
        EXPECT_EQ(person->m_bSelected, 1) << "selected with the policeman";
        EXPECT_EQ(person->m_dwLastCry, 0u) << "speaks at once";
    }
    // Selection spreads the other way too: here only the person was selected before the arrest.
    CPerson* cop = Cop(100, 900);
    CPerson* person = Suspect("Thug", 130, 900, kRoleCivilian);
    person->m_bSelected = 1;
    Arrest(cop, person);
    EXPECT_EQ(cop->m_bSelected, 1) << "the selected person selects the policeman";
}

TEST_F(Police, AHostileArrestedIsLedToThePoliceCarWithThePolicemanBehind) {
    CPerson* cop = Cop(400, 400, 4);
    CPerson* person = Suspect("MercenaryWithGun", 430, 400);
    ASSERT_NE(dynamic_cast<CGangster*>(person), nullptr);
    CCar* car = MakeCar(Car("F110"), 760, 400, 12);
    Arrest(cop, person);
    ASSERT_EQ(person->GetLeader(), cop);
    EXPECT_EQ(person->m_pType->m_pName, "MercenaryArrested");
    EXPECT_EQ(Calls("OnArrest"), 1);
    EXPECT_GT(person->m_iTrailIndex, 0) << "the trail from the policeman to the person";
    EXPECT_LT(person->m_iTrailIndex, kTrailCount);

    // Only the person gets an order to walk. The policeman has no target point of his own and
    // moves through his follow action, along the trail the person leaves.
    person->QueueMoveToPoint(4, 700, 400, 0);
    int moved = 0;
    for (int i = 0; i < 400 && person->GetActionCount() > 0; ++i) {
        const float x = cop->m_fPosX;
        m_pWorld->Update(); // the world's own tick walks the persons
        // Counts the ticks in which the policeman gained ground, so a single jump to the end would
        // not pass the check below.
        moved += cop->m_fPosX > x ? 1 : 0;
        ASSERT_EQ(cop->GetActionNumber(), kActFollow);
    }
    EXPECT_EQ(person->GetActionCount(), 0) << "the walk ended";
    EXPECT_NEAR(person->m_fPosX, 700, 8);
    EXPECT_GT(moved, 20) << "the policeman walked along";
    EXPECT_LT(cop->m_fPosX, person->m_fPosX) << "behind the person";
    EXPECT_LT(DistanceXY(cop->m_fPosX, cop->m_fPosY, person->m_fPosX, person->m_fPosY), 40.0f);
    EXPECT_LT(DistanceXY(person->m_fPosX, person->m_fPosY, car->m_fPosX, car->m_fPosY), 80.0f);
    EXPECT_EQ(cop->GetLed(), person) << "still in custody";

    // Mode 0 throws out the queued follow, and ending it clears the links on both sides. An order
    // to the policeman thus gives up the custody.
    cop->AddAction(0, kActWait, ActionArgs().Int(1000));
    EXPECT_EQ(cop->GetLed(), nullptr) << "a new order releases the pair";
    EXPECT_EQ(person->GetLeader(), nullptr);
}

// The fill moves a point from the policeman towards the person by the policeman's speed. At speed
// 0 it makes no headway, so only the limit of forty points can end it, with the full flag set.
TEST_F(Police, TheTrailFillStopsAfterTheFortyPointsTheRingHolds) {
    CPerson* cop = Cop(400, 400, 4);
    cop->m_fCurSpeed = 0.0f; // the point never reaches the person
    CPerson* person = Suspect("Thug", 430, 400, kRoleCivilian);
    Arrest(cop, person);
    ASSERT_EQ(cop->GetLed(), person);
    EXPECT_EQ(person->m_bTrailFull, 1);
}

TEST_F(Police, TheFollowerTakesTheNewestUnblockedEntryAcrossTheRingsWrap) {
    CPerson* cop = Cop(100, 300, 4);
    CPerson* person = Suspect("Thug", 180, 300, kRoleCivilian);
    // The pair is linked by hand and not by an arrest, so the trail holds only the points added
    // below.
    SetHandle(person->m_ppHandle, cop->m_hLed, cop->m_iLedId);
    SetHandle(cop->m_ppHandle, person->m_hLeader, person->m_iLeaderId);
    // The points run from x 100 to 180 in steps of 2. The last one, 180, overwrites index 0 while
    // 178 sits at index 39, so looking back from the newest entry has to wrap from 0 to 39. The
    // next write goes to index 1.
    for (int i = 0; i <= kTrailCount; ++i) // 41 points: the newest sits at index 0
        person->AddTrailPoint(4, 100.0f + 2.0f * static_cast<float>(i), 300.0f, 0, 0);
    ASSERT_EQ(person->m_iTrailIndex, 1);
    ASSERT_TRUE(cop->AddAction(0, kActFollow, ActionArgs().Handle(person->m_ppHandle)));
    Step();
    // The person stands on 180 and blocks the newest entries, so the policeman takes the first
    // free one behind them. All entries have an even x, which the last check uses to tell that he
    // stands on an entry and not between two.
    EXPECT_LE(cop->m_fPosX, 172.0f) << "not on the entries the person blocks";
    EXPECT_GT(cop->m_fPosX, 150.0f) << "the newest free one, behind the ring's wrap";
    EXPECT_EQ(static_cast<int>(cop->m_fPosX) % 2, 0) << "on an entry";

    ASSERT_TRUE(Reload(cop));
    SetHandle(person->m_ppHandle, cop->m_hLed, cop->m_iLedId); // the savegame keeps the links
    SetHandle(cop->m_ppHandle, person->m_hLeader, person->m_iLeaderId);
    person->SetPositionFacing(300, 300, false, 4);
    person->AddTrailPoint(4, 300, 300, 0, 0);
    Step();
    EXPECT_EQ(cop->GetActionNumber(), kActFollow);
    person->m_iLayer = 1;
    Step();
    EXPECT_EQ(cop->GetActionCount(), 0) << "a person in a car ends the follow";
}

TEST_F(Police, CrowdControlPushesOnlyFreeCiviliansOnItsLayer) {
    CPerson* cop = Cop(500, 500);
    struct Case {
        const char* what;
        int32_t role;
        int prep; // 1 led, 2 injured, 3 other layer
        bool pushed;
    };
    // Civilians and walkers are pushed. The last three rows have a role that would be pushed, and
    // are left alone because of their leader, their injury or their layer.
    const Case cases[] = {
        {"civilian", kRoleCivilian, 0, true}, {"walker", kRoleWalker, 0, true},
        {"hostile", kRoleHostile, 0, false},  {"player unit", kRolePlayer, 0, false},
        {"animal", kRoleAnimal, 0, false},    {"led", kRoleCivilian, 1, false},
        {"injured", kRoleCivilian, 2, false}, {"in a house", kRoleCivilian, 3, false},
    };
    std::vector<CPerson*> persons;
    float x = 400;
    for (const Case& c : cases) {
        CPerson* p = Suspect("Thug", x, 600, c.role);
        x += 25;
        if (c.prep == 1)
            SetHandle(cop->m_ppHandle, p->m_hLeader, p->m_iLeaderId);
        if (c.prep == 2)
            p->m_bInjured = 1;
        if (c.prep == 3)
            p->m_iLayer = 2;
        persons.push_back(p);
    }
    ASSERT_TRUE(cop->AddAction(0, kActDisplaceCivils));
    Step();
    EXPECT_EQ(cop->m_pActAnim, policeman->m_pBlock);
    // Counts the ticks in which the first civilian's escape weight rises. At 50 ms a tick, 80 of
    // them make the 4000 ms. The Step above lies outside this count.
    int pushTicks = 0;
    for (int n = 0; n < 200 && cop->GetActionCount() > 0; ++n) {
        const int32_t before = persons[0]->m_aEscape[1].weight;
        Step();
        pushTicks += persons[0]->m_aEscape[1].weight > before ? 1 : 0;
    }
    EXPECT_EQ(pushTicks, 80) << "4000 ms of pushing";
    EXPECT_EQ(cop->m_pActAnim, policeman->m_pStand);
    for (size_t i = 0; i < persons.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(persons[i]->m_aEscape[1].weight > 0, cases[i].pushed);
    }
}

TEST_F(Police, OncomingTrafficCarsStopForTheirSectors) {
    CPerson* cop = Cop(500, 500, 0);
    struct Case {
        int8_t dir;
        bool stopped;
    };
    // The policeman faces 0, so a car heading 8 comes straight at him. The stopped cars are at
    // most two steps off that heading and stand on the side he faces. The two that drive on are
    // three steps off and stand behind him.
    const Case cases[] = {{8, true}, {10, true}, {6, true}, {11, false}, {5, false}};
    std::vector<CCar*> cars;
    const float places[][2] = {{455, 450}, {500, 450}, {545, 450}, {455, 550}, {545, 550}};
    for (size_t i = 0; i < std::size(cases); ++i)
        cars.push_back(MakeCar(Car("Civil - Car"), places[i][0], places[i][1], cases[i].dir, 4));
    // Already has a wait in its queue; a count that stays at 1 shows that no second one is added.
    CCar* waiting = MakeCar(Car("Civil - Car"), 500, 550, 8, 4);
    waiting->AddAction(0, kActWait, ActionArgs().Int(60000));
    ASSERT_TRUE(cop->AddAction(0, kActStopCars));
    for (int i = 0; i < 60 && cop->m_pActAnim != policeman->m_pUse; ++i)
        Step(); // down on one knee first
    EXPECT_EQ(cop->m_pActAnim, policeman->m_pUse);
    Step();
    for (size_t i = 0; i < cars.size(); ++i) {
        SCOPED_TRACE(static_cast<int>(cases[i].dir));
        EXPECT_EQ(cars[i]->GetActionNumber() == kActWait, cases[i].stopped);
    }
    EXPECT_EQ(waiting->GetActionCount(), 1) << "a waiting car is not stopped again";
}

TEST_F(Police, ARedirectedCarTurnsBackAlongItsLaneOrWaits) {
    // A redirect is cancelled when the world has no such path, so this one has to be in place
    // before the policeman gets his order. It runs straight along y 500.
    auto* path = new CPath;
    path->m_bTraffic = 1;
    path->m_Points = {{100, 500}, {500, 500}, {900, 500}};
    m_pWorld->m_Paths.push_back(path);
    auto* broken = new CPath; // a zero-length edge: no way back along it
    broken->m_Points = {{100, 500}, {500, 500}, {500, 500}, {900, 500}};
    broken->m_piValues = {40, 40, 40, 40};
    m_pWorld->m_Paths.push_back(broken);
    struct Case {
        const char* what;
        int32_t offset;
        float copY;
        CPath* drivenOn;
        bool turnsBack;
    };
    // Turning back needs a lane offset other than 0, a path under the car and edges that have a
    // length. The policeman at y 580 is 80 from the path's line at 500 but only 50 from the car at
    // 530. In every refused case the car is still marked as redirected, and waits.
    const Case cases[] = {
        {"two lanes, near", 40, 560, path, true},       {"lane offset 0", 0, 560, path, false},
        {"policeman 80 away", 40, 580, path, false},    {"no path (missions 4 and 7)", 40, 560, nullptr, false},
        {"a zero-length edge", 40, 560, broken, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        path->m_piValues = {c.offset, c.offset, c.offset};
        CPerson* cop = Cop(700, c.copY, 12);
        // Kept at y 1500 until the policeman has taken up his pose, so that he cannot act on the
        // car before the test looks.
        CCar* car = MakeCar(Car("Civil - Car"), 700, 1500, 4, 4); // far off until the policeman stands
        car->m_pTrafficPath = c.drivenOn;
        ASSERT_TRUE(cop->AddAction(0, kActRedirect));
        for (int i = 0; i < 60 && cop->m_pActAnim != policeman->m_pRedirect; ++i)
            Step(); // up first
        EXPECT_EQ(cop->m_pActAnim, policeman->m_pRedirect);
        car->SetPosition(700, 530, false, 0);
        // Runs the policeman alone and not a whole world tick, so the car's queue is seen exactly
        // as he left it.
        ASSERT_TRUE(cop->ProcessActions());
        EXPECT_EQ(car->m_bRedirected, 1);
        if (c.turnsBack) {
            EXPECT_EQ(car->GetLastActionNumber(), kActDisappear);
            EXPECT_GE(car->GetActionCount(), 3) << "the move back to the path's start";
        } else {
            EXPECT_EQ(car->GetActionNumber(), kActWait);
            EXPECT_EQ(car->GetActionCount(), 1);
        }
        // The mark from the first redirect must hold: a second pass over the same car leaves its
        // queue as long as before.
        const int32_t count = car->GetActionCount();
        ASSERT_TRUE(cop->ProcessActions());
        EXPECT_EQ(car->GetActionCount(), count) << "never redirected twice";
        m_pWorld->DeleteCar(car->m_ppHandle, false);
        m_pWorld->DeletePerson(cop->m_ppHandle, false);
    }
}

// No path is added to the world here, so the first tick already drops the order.
TEST_F(Police, ARedirectWithoutASpawningPathIsCancelled) {
    CPerson* cop = Cop(700, 560, 12);
    ASSERT_TRUE(cop->AddAction(0, kActRedirect));
    Step();
    EXPECT_EQ(cop->GetActionCount(), 0);
}

TEST_F(Police, TheRoadblockRollsOutTowardsTheRollDirection) {
    Segment("roadblock");
    Segment("roadblock_1");
    struct Case {
        int8_t dir;
        int32_t roll;
        const char* type;
    };
    // The policeman first turns to the direction of the roll, from 0 to 14 or from 3 to 2, and
    // that direction also settles the segment type.
    for (const Case& c : {Case{0, 14, "roadblock_1"}, Case{3, 2, "roadblock"}}) {
        SCOPED_TRACE(static_cast<int>(c.dir));
        CPerson* cop = Person(roadblockCop, 1000, 1000, c.dir);
        cop->AddAction(0, kActRollOutRoadblock);
        Step(3);
        // After three ticks the roll is still under way, so the rest of the seven segments has to
        // come from what the record kept.
        ASSERT_TRUE(Reload(cop)); // saved midway
        EXPECT_GT(StepUntilIdle(cop), 0);
        EXPECT_EQ(cop->m_cActDir, c.roll);
        EXPECT_EQ(cop->m_pType->m_pName, "Policeman");
        ASSERT_EQ(Segments().size(), 7u);
        std::vector<CObject*> chain = Chain();
        ASSERT_EQ(chain.size(), 7u);
        // The links must agree in both directions along the chain, with null at the two ends.
        for (size_t i = 0; i < chain.size(); ++i) {
            EXPECT_EQ(chain[i]->m_pType->m_pName, c.type);
            auto* link = SegmentLink(chain[i]->m_ppHandle, chain[i]->m_iId);
            ASSERT_NE(link, nullptr);
            EXPECT_EQ(link->m_hPrev, i == 0 ? nullptr : chain[i - 1]->m_ppHandle);
            EXPECT_EQ(link->m_hNext, i + 1 == chain.size() ? nullptr : chain[i + 1]->m_ppHandle);
        }
        // One segment's length of 40 plus a gap of 0.5 puts the centres 40.5 apart.
        EXPECT_NEAR(DistanceXY(chain[0]->m_fPosX, chain[0]->m_fPosY, chain[1]->m_fPosX, chain[1]->m_fPosY),
                    kLength + 0.5f, 0.01f);
        // The next case counts every segment in the world, so this roadblock is removed first.
        for (CObject* o : chain)
            m_pWorld->DeleteObject(o->m_ppHandle);
        m_pWorld->DeletePerson(cop->m_ppHandle, false);
    }
}

TEST_F(Police, ABlockedFirstPlaceLeavesNoRoadblockButTheTypeChanges) {
    Segment("roadblock");
    CPerson* cop = Person(roadblockCop, 500, 500, 2);
    const SDirectionRow& step = g_DirectionTable[2];
    // The stone stands on the spot of the first segment, 40.5 from the policeman along direction
    // 2. Nothing is laid, yet he still ends up as a plain Policeman.
    Stone(500 + (kLength + 0.5f) * step.fDirX, 500 + (kLength + 0.5f) * step.fDirY);
    cop->AddAction(0, kActRollOutRoadblock);
    StepUntilIdle(cop);
    EXPECT_TRUE(Segments().empty());
    EXPECT_EQ(cop->m_pType->m_pName, "Policeman");
}

TEST_F(Police, DeletingTheMiddleSegmentRemovesBothHalves) {
    RollOut();
    std::vector<CObject*> chain = Chain();
    ASSERT_EQ(chain.size(), 7u);
    // Keeps the address of the slot, so the test can look later whether it still holds the first
    // segment without using the object itself.
    CBaseObject** first = chain[0]->m_ppHandle;
    m_pWorld->DeleteObject(chain[3]->m_ppHandle);
    Step();
    EXPECT_EQ(*first, chain[0]) << "the far end goes later";
    // Six segments are left after the deletion, so fewer than six means that at least one
    // neighbour removed itself in this tick. With three on each side, the next three ticks clear
    // the rest.
    EXPECT_LT(Segments().size(), 6u);
    Step(3);
    EXPECT_TRUE(Segments().empty());
}

TEST_F(Police, TakingTheRoadblockInFromItsFirstSegmentSlidesTheRestTowardsThePoliceman) {
    CPerson* roller = RollOut();
    std::vector<CObject*> chain = Chain();
    ASSERT_EQ(chain.size(), 7u);
    const int32_t x = IntX(*roller), y = IntY(*roller), dir = roller->m_cActDir;
    const float secondX = chain[1]->m_fPosX;
    // The opposite of the direction the policeman faces, so 4 becomes 12; the remaining segments
    // slide that way, back towards him.
    const float pullX = g_DirectionTable[(dir + 8) % 16].fDirX;
    // Each end is passed with the place and direction for taking it in there. The policeman stands
    // at the place given for the first segment, while the far end gets zeros and so does not
    // match.
    ASSERT_TRUE(roller->AddAction(0, kActUnrollRoadblock,
                                  ActionArgs()
                                      .Handle(chain[0]->m_ppHandle)
                                      .Int(x)
                                      .Int(y)
                                      .Int(dir)
                                      .Handle(chain[6]->m_ppHandle)
                                      .Int(0)
                                      .Int(0)
                                      .Int(0)));
    // The first tick only changes him back into the type with the roadblock; the first segment
    // goes in the tick after that.
    Step();
    EXPECT_EQ(roller->m_pType->m_pName, "PolicemanWithRoadblock");
    Step();
    EXPECT_EQ(Segments().size(), 6u) << "one segment a tick";
    EXPECT_NEAR(chain[1]->m_fPosX, secondX + kLength * pullX, 0.01f) << "pulled by the segment's length";
    ASSERT_TRUE(Reload(roller));
    EXPECT_GT(StepUntilIdle(roller), 0);
    EXPECT_TRUE(Segments().empty());
}

TEST_F(Police, TakingTheRoadblockInFromItsLastSegmentLetsTheRestRemoveItself) {
    CPerson* roller = RollOut();
    std::vector<CObject*> chain = Chain();
    ASSERT_EQ(chain.size(), 7u);
    CPerson* cop = Cop(700, 600, 12);
    // His place is compared with the ones passed in, not with the segments. He stands at 700, 600
    // and the last segment's place is 705, 595, so five units off on both axes is still near
    // enough.
    ASSERT_TRUE(cop->AddAction(0, kActUnrollRoadblock,
                               ActionArgs()
                                   .Handle(chain[0]->m_ppHandle)
                                   .Int(0)
                                   .Int(0)
                                   .Int(0)
                                   .Handle(chain[6]->m_ppHandle)
                                   .Int(705)
                                   .Int(595)
                                   .Int(12)));
    EXPECT_EQ(StepUntilIdle(cop), 2);
    EXPECT_EQ(Segments().size(), 6u);
    // The policeman is idle after taking one segment. The six left over go by themselves over
    // these ticks, through their own queued actions.
    Step(8);
    EXPECT_TRUE(Segments().empty());
    (void)roller;
}

TEST_F(Police, TakingInAwayFromBothEndsPrintsAndFinishes) {
    CPerson* cop = RollOut();
    std::vector<CObject*> chain = Segments();
    // Neither place is where he stands, so the action ends in its first tick and no segment is
    // touched.
    ASSERT_TRUE(cop->AddAction(0, kActUnrollRoadblock,
                               ActionArgs()
                                   .Handle(chain[0]->m_ppHandle)
                                   .Int(0)
                                   .Int(0)
                                   .Int(0)
                                   .Handle(chain[6]->m_ppHandle)
                                   .Int(0)
                                   .Int(0)
                                   .Int(0)));
    Step();
    EXPECT_EQ(cop->GetActionCount(), 0);
    EXPECT_EQ(Segments().size(), 7u);
}

TEST_F(Police, ASegmentSlotHoldingAnotherObjectIsLeftAlone) {
    CObjectType* t = Segment("roadblock");
    CObject* end = MakeObject(t, 300, 300);
    CBaseObject** slot = end->m_ppHandle;
    end->AddAction(0, kActBelongToRoadblock, ActionArgs().Handle(nullptr).Int(2));
    CPerson* cop = Cop(280, 300, 4);
    ASSERT_TRUE(
        cop->AddAction(0, kActUnrollRoadblock,
                       ActionArgs().Handle(slot).Int(280).Int(300).Int(4).Handle(nullptr).Int(0).Int(0).Int(0)));
    // The slot is freed after the order was given but before it runs. The newcomer in it has the
    // same type and the same kind of link action, so the id is what tells the two apart.
    m_pWorld->DeleteObject(slot);
    CObject* stranger = MakeObject(t, 600, 600);
    ASSERT_EQ(stranger->m_ppHandle, slot) << "the slot is used again";
    stranger->AddAction(0, kActBelongToRoadblock, ActionArgs().Handle(nullptr).Int(2));
    StepUntilIdle(cop);
    EXPECT_EQ(*slot, stranger) << "not deleted";
    EXPECT_EQ(stranger->m_fPosX, 600.0f) << "not moved";
}

TEST_F(Police, ACyclicChainFromASavegameStopsTheShift) {
    CObjectType* t = Segment("roadblock");
    CObject* a = MakeObject(t, 300, 300);
    CObject* b = MakeObject(t, 330, 300);
    CObject* c = MakeObject(t, 360, 300);
    for (CObject* o : {a, b, c})
        o->AddAction(0, kActBelongToRoadblock, ActionArgs().Handle(nullptr).Int(4));
    auto link = [](CObject* from, CObject* to) {
        // Handle and id are written together, since a segment is looked up by both.
        auto* l = SegmentLink(from->m_ppHandle, from->m_iId);
        l->m_hNext = to->m_ppHandle;
        l->m_iNextId = to->m_iId;
    };
    link(a, b);
    link(b, c);
    // Closes a ring: from a the links lead to b, then c, then b again without end.
    link(c, b);
    CPerson* cop = Cop(280, 300, 4);
    ASSERT_TRUE(cop->AddAction(
        0, kActUnrollRoadblock,
        ActionArgs().Handle(a->m_ppHandle).Int(280).Int(300).Int(4).Handle(nullptr).Int(0).Int(0).Int(0)));
    Step(2);
    EXPECT_EQ(cop->GetActionNumber(), kActUnrollRoadblock) << "the tick ended";
    // Seven moves along the ring go b, c, b, c, b, c, b, so b is shifted four times by 40. Without
    // a limit the shift would never leave this tick.
    EXPECT_NEAR(b->m_fPosX, 330.0f + 4 * kLength * g_DirectionTable[12].fDirX, 0.01f) << "seven segments moved at most";
}

TEST_F(Police, ACheckTurnsToTheTargetAndTellsTheMission) {
    struct Case {
        float tx, ty;
        int32_t maxDistance;
        int32_t facing;
        int hooks;
    };
    // At distance 40 with a limit of 40 the policeman turns to 8 and the hook runs once. At 41 he
    // keeps direction 0 and the mission hears nothing. With -1 there is no limit, and he turns to
    // 4.
    const Case cases[] = {{300, 340, 40, 8, 1}, {300, 341, 40, 0, 0}, {340, 300, -1, 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tx << "," << c.ty);
        CPerson* cop = Cop(300, 300, 0);
        CPerson* target = Suspect("Thug", c.tx, c.ty, kRoleCivilian);
        const int before = Calls("OnAction48");
        ASSERT_TRUE(cop->AddAction(0, kActCheckPerson, ActionArgs().Handle(target->m_ppHandle).Int(c.maxDistance)));
        Step(3);
        // Saved in the middle of the turn; the hook must neither be lost nor run twice after
        // loading.
        ASSERT_TRUE(Reload(cop));
        StepUntilIdle(cop);
        EXPECT_EQ(cop->m_cActDir, c.facing);
        EXPECT_EQ(Calls("OnAction48"), before + c.hooks);
        m_pWorld->DeletePerson(cop->m_ppHandle, false);
        m_pWorld->DeletePerson(target->m_ppHandle, false);
    }
}

TEST_F(Police, UnlinkClearsTheCarriedFlag) {
    CPerson* cop = Cop(300, 300);
    CPerson* person = Suspect("Thug", 320, 300, kRoleCivilian);
    // Set by hand, as nobody carries the person here. The flag belongs to the person passed in and
    // not to the policeman who runs the action.
    person->m_bBeingCarried = 1;
    ASSERT_TRUE(cop->AddAction(0, kActUnlink, ActionArgs().Handle(person->m_ppHandle)));
    Step();
    EXPECT_EQ(person->m_bBeingCarried, 0);
}

TEST_F(Police, AnArrestSavedBeforeItRanStillTakesPlace) {
    CPerson* cop = Cop(300, 300);
    CPerson* person = Suspect("Thug", 330, 300, kRoleCivilian);
    ASSERT_TRUE(cop->AddAction(0, kActLeadAway, ActionArgs().Handle(person->m_ppHandle).Int(40).Byte(0)));
    // The arrest has not started yet, so the target, the distance limit and the heading flag must
    // all survive in the record for the first Step to link the pair.
    ASSERT_TRUE(Reload(cop));
    Step();
    EXPECT_EQ(cop->GetLed(), person);
}

} // namespace
} // namespace kv2test

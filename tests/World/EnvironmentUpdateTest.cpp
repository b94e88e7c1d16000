/*
 * Drives a test world through single ticks and checks what must hold afterwards: the order of each
 * object's steps, when a deletion takes effect, the day clock and the count of moving units. The
 * middle part builds a mover and obstacles by hand and checks which handle the collision check
 * returns and which speed factor it leaves. The rest covers radius, spot and name look-ups,
 * deletions made from inside a running action, and the cap on chained actions. Tests hold on to
 * handles rather than objects, because a handle can still be read after its object has gone and
 * then yields null.
 */
#include "Action/ActionFactory.h"
#include "Shell/Shell.h"
#include "Units/Car/Car.h"
#include "Units/House/House.h"
#include "Units/LiquidArea.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "World/EnvironmentFixture.h"
#include "World/GazerTarget.h"
#include "World/Path.h"
#include "World/Spot.h"
#include "World/StuffHolder.h"
#include "World/VObject.h"
#include "World/WaitPoint.h"

#include <functional>

using namespace kv2test;

namespace {

// Shared by the recording objects of every test here and not emptied by the fixture, so a test has
// to clear it before the tick whose steps it compares.
std::vector<std::string> g_calls;

// Objects of every updated kind that write down each step of their tick.
template <class Base> struct Recording : Base {
    template <class... A> explicit Recording(std::string name, A... args) : Base(args...), tag(std::move(name)) {}
    // The base's Update is not called, so a step consists of its log entry and the hook. The entry
    // is written first, which puts anything the hook logs after it.
    void Update() override {
        g_calls.push_back(tag + ".Update");
        if (onUpdate)
            onUpdate();
    }
    void Animate() override {
        g_calls.push_back(tag + ".Animate");
        if (onAnimate)
            onAnimate();
    }
    std::string tag;
    std::function<void()> onUpdate, onAnimate;
};

// The world keeps what Insert gives it; the tests do not delete these objects themselves. A failed
// insertion is reported but does not stop the test.
class UpdateTest : public WorldTest {
protected:
    template <class T> T* Insert(T* object) {
        EXPECT_GE(m_pWorld->InsertIntoTable(object->m_iKind, object), 0);
        return object;
    }
};

} // namespace

// Two objects are needed to tell the orders apart: object0 must finish Update and Animate before
// object1 starts, not share an Update pass with it.
TEST_F(UpdateTest, RunsEveryKindInOrderAndEachObjectsStepsTogether) {
    g_calls.clear();
    Insert(new Recording<CObject>("object0", 0));
    Insert(new Recording<CObject>("object1", 1));
    Insert(new Recording<CCar>("car"));
    Insert(new Recording<CPerson>("person", 0));
    Insert(new Recording<CHouse>("house"));
    m_pWorld->Update();
    const std::vector<std::string> want = {"object0.Update", "object0.Animate", "object1.Update", "object1.Animate",
                                           "car.Update",     "car.Animate",     "person.Update",  "person.Animate",
                                           "house.Update",   "house.Animate"};
    EXPECT_EQ(g_calls, want);
    EXPECT_EQ(m_pWorld->m_bRecountMoving, 1);
}

TEST_F(UpdateTest, RemovalAskedByTheQueueCountsAsDestroyedOnlyAfterAnExplosion) {
    StartMission();
    struct Case {
        int32_t frontAction;
        int destroyedCivilCars;
    };
    for (Case c : {Case{kActExplode, 1}, Case{8, 0}}) {
        SCOPED_TRACE(c.frontAction);
        // Assigning through the base reference resets just the counters and leaves the rest of the
        // started mission alone. Without it the 1 counted in the explosion case would still stand
        // in the second case, which expects 0.
        static_cast<CMissionCounters&>(*m_pMission) = CMissionCounters();
        CBaseObject** car = m_pWorld->CreateCar(m_pCarType.get(), 1, 500, 500, 0);
        (*car)->m_iScreenId = kGameScreenId;
        Queue(*car, c.frontAction, 3);
        m_pWorld->Update();
        // The handle cell outlives the car, so reading it after the tick is how the removal is
        // seen.
        EXPECT_EQ(*car, nullptr);
        EXPECT_EQ(m_pMission->DestroyedCivilCars, c.destroyedCivilCars);
    }
    // Persons are removed as not killed, objects and houses simply.
    CBaseObject** person = m_pWorld->CreatePerson(m_pPersonType.get(), 0, 100, 100, 0);
    (*person)->m_iScreenId = kGameScreenId;
    CBaseObject** object = m_pWorld->CreateObject(m_pObjectType.get(), 100, 100);
    CHouse* house = Insert(new CHouse);
    // The handle is copied out now because house itself dangles once the tick has removed it.
    CBaseObject** houseHandle = house->m_ppHandle;
    for (CBaseObject** h : {person, object, houseHandle})
        Queue(*h, 34, 3);
    m_pWorld->Update();
    EXPECT_EQ(*person, nullptr);
    EXPECT_EQ(*object, nullptr);
    EXPECT_EQ(*houseHandle, nullptr);
    EXPECT_EQ(m_pWorld->Houses().GetLiveCount(), 0);
    EXPECT_EQ(m_pMission->DeadCivils, 0);
}

// Covers three moments of deletion: an object deleting itself in Update gets no Animate, one
// deleting itself in Animate has logged both steps, and one deleted before its turn logs nothing.
TEST_F(UpdateTest, AnObjectDeletingItselfIsRemovedAfterItsOwnCall) {
    g_calls.clear();
    auto* early = Insert(new Recording<CObject>("early", 0));
    auto* late = Insert(new Recording<CObject>("late", 1));
    auto* victim = Insert(new Recording<CObject>("victim", 2));
    CBaseObject** earlyHandle = early->m_ppHandle;
    CBaseObject** victimHandle = victim->m_ppHandle;
    // The hooks capture locals by reference, which works because the tick runs them inside this
    // test body. Reading early->tag after the deletion relies on the object being kept until its
    // call returns.
    early->onUpdate = [&] {
        m_pWorld->DeleteObject(earlyHandle);
        // Still alive while its own code runs.
        g_calls.push_back(early->tag + " still here");
    };
    late->onAnimate = [&] {
        m_pWorld->DeleteObject(late->m_ppHandle);
        // The victim was inserted after late, so its turn has not come yet and the tick must pass
        // over its slot.
        m_pWorld->DeleteObject(victimHandle);
    };
    // Gives the object a waiting action at the moment it deletes itself, so the tick has to drop
    // the queue along with the object.
    Queue(early, 34, 0);
    m_pWorld->Update();
    const std::vector<std::string> want = {"early.Update", "early still here", "late.Update", "late.Animate"};
    EXPECT_EQ(g_calls, want);
    EXPECT_EQ(m_pWorld->Objects().GetLiveCount(), 0);
}

// Here the person is not deleted directly: deleting the car takes its crew along, and the crew
// member is the object whose Update is running.
TEST_F(UpdateTest, ACascadeThatReachesTheRunningPersonWaitsForIt) {
    CBaseObject** car = m_pWorld->CreateCar(m_pCarType.get(), 2, 500, 500, 0);
    auto* person = Insert(new Recording<CPerson>("crew", 0));
    CBaseObject** handle = person->m_ppHandle;
    // This link is what makes the deletion of the car reach the person.
    As<CCar>(car)->m_pCrew[0] = handle;
    person->onUpdate = [&] {
        m_pWorld->DeleteCar(car, false);
        g_calls.push_back("after");
    };
    g_calls.clear();
    m_pWorld->Update();
    EXPECT_EQ(*car, nullptr);
    EXPECT_EQ(*handle, nullptr);
    // Being last in the log shows two things: the hook ran on past the deletion, and no Animate of
    // the person followed.
    EXPECT_EQ(g_calls.back(), "after");
}

// The flag alone is not enough: 1200 ticks without a mission leave even the tick counter at 0.
// With a mission the same 1200 ticks make one minute, from 12:00 to 12:01.
TEST_F(UpdateTest, TheDayClockRunsOnlyWithAMissionAndItsFlag) {
    m_pWorld->m_Settings.bClockRuns = 1;
    for (int i = 0; i < 1200; ++i)
        m_pWorld->Update();
    EXPECT_EQ(m_pWorld->m_Clock.iMinute, 0);
    EXPECT_EQ(m_pWorld->m_Clock.iTickCounter, 0);
    StartMission();
    for (int i = 0; i < 1200; ++i)
        m_pWorld->Update();
    EXPECT_EQ(m_pWorld->m_Clock.iHour, 12);
    EXPECT_EQ(m_pWorld->m_Clock.iMinute, 1);
    m_pWorld->m_Settings.bClockRuns = 0;
    // The scale stays 0 when the flag is set again below, so the last tick runs the clock with a
    // zero scale and the minute must still be 1.
    m_pWorld->m_Settings.iTimeScale = 0;
    m_pWorld->Update();
    EXPECT_EQ(m_pWorld->m_Clock.iMinute, 1);
    m_pWorld->m_Settings.bClockRuns = 1;
    m_pWorld->Update();
    EXPECT_EQ(m_pWorld->m_Clock.iMinute, 1);
}

// Two of the five units count: the car that is routing and the person whose action 143 has yet to
// start. The one already past its start, the one with another action and the one in motion do not.
TEST_F(UpdateTest, CountsUnitsPlanningOrAboutToMove) {
    CBaseObject** searching = m_pWorld->CreateCar(m_pCarType.get(), 2, 100, 100, 0);
    As<CCar>(searching)->m_cMoveFlags = kMoveRouting;
    CBaseObject** waiting = m_pWorld->CreatePerson(m_pPersonType.get(), 0, 200, 100, 0);
    Queue(*waiting, 143, 0, true);
    CBaseObject** walking = m_pWorld->CreatePerson(m_pPersonType.get(), 0, 300, 100, 0);
    // Differs from the waiting person just in this cleared flag, so the pending start is what
    // decides.
    Queue(*walking, 143, 0, true)->m_bStartPending = 0;
    CBaseObject** idle = m_pWorld->CreatePerson(m_pPersonType.get(), 0, 400, 100, 0);
    Queue(*idle, 4, 0);
    CBaseObject** moving = m_pWorld->CreatePerson(m_pPersonType.get(), 0, 500, 100, 0);
    As<CPerson>(moving)->m_cMoveFlags = kMoveMoving;
    m_pWorld->CountMovingUnits();
    EXPECT_EQ(m_pWorld->m_iMovingUnits, 2);
}

// ---- blocking ----

namespace {

// Describes one thing for Place to put near the mover. Persons, cars and liquid areas ignore the
// value, and burnt and frontAction are read for objects alone.
struct Obstacle {
    int kind;      // 0 none
    int32_t value; // terrain value for every class, or the value of the mover's class
    int32_t layer = 0;
    bool touching = true;
    bool burnt = false; // burnt terrain 0, own terrain 100
    // A negative number queues nothing.
    int32_t frontAction = -1;
};

} // namespace

// World objects point at the types and terrains held here without owning them, so these must stay
// in place as long as an object uses them.
class BlockingTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Without a street terrain free ground gives a speed factor of 100, which is the figure
        // the case table builds on.
        m_Stuff.m_pStreet = nullptr;
        g_pStuffHolder = &m_Stuff;
    }
    void TearDown() override {
        // The global points into this fixture, so it is reset before the fixture goes away.
        g_pStuffHolder = nullptr;
        WorldTest::TearDown();
    }

    // A person of passage class m at (1000, 1000) with a speed factor of 123 before the test.
    CBaseObject** Mover(int32_t m, int32_t layer = 0) {
        // This destroys the type of the previous mover, so the world has to be cleared before
        // Mover is called a second time.
        m_pMoverType = std::make_unique<CPersonType>("Mover");
        SetShape(*m_pMoverType, *m_pPersonShape);
        m_pMoverType->m_iPassClass = m;
        CBaseObject** h = m_pWorld->CreatePerson(m_pMoverType.get(), 0, 1000, 1000, 0);
        (*h)->m_iLayer = layer;
        // No terrain in the cases has the value 123, so finding it afterwards means the check left
        // the factor unwritten.
        As<CPerson>(h)->m_iSpeedFactor = 123;
        return h;
    }
    CTerrain* Terrain(int32_t value) {
        m_Terrains.push_back(MakeTerrain("t", value));
        // The raw pointer stays good when the vector grows, since only the owning pointers move
        // and not the terrains.
        return m_Terrains.back().get();
    }
    CBaseObject** Place(const Obstacle& o) {
        // Apart obstacles still share the mover's cells.
        float x = o.touching ? 1005.0f : 1030.0f;
        CBaseObject** h = nullptr;
        switch (o.kind) {
        case kKindObject: {
            auto type = std::make_unique<CObjectType>("Block", "Things");
            SetShape(*type, *m_pObjectShape);
            // The value under test goes to the terrain that should be used and 100 to the other. A
            // burnt case with value 0 therefore blocks only if the after-fire terrain is read; the
            // intact one would let the mover through.
            type->m_pTerrain = o.burnt ? Terrain(100) : Terrain(o.value);
            type->m_pTerrainAfterFire = o.burnt ? Terrain(o.value) : Terrain(100);
            h = m_pWorld->CreateObject(type.get(), x, 1000);
            if (o.burnt) {
                (*h)->m_iEnergy = 0;
                (*h)->m_bBurnt = 1;
            }
            if (o.frontAction >= 0)
                Queue(*h, o.frontAction, 0);
            m_ObjectTypes.push_back(std::move(type));
            break;
        }
        case kKindHouse: {
            auto type = std::make_unique<CHouseType>("Haus");
            SetShape(*type, *m_pObjectShape);
            type->m_pTerrain = Terrain(o.value);
            type->m_pDoors.push_back(MakeBox(8, 8));
            type->m_iDoorCount = 1;
            // Built by hand in a fixed order: type and position before InitInstance, then the
            // table, which supplies the handle that RegisterObject takes.
            CHouse* house = new CHouse;
            house->SetType(type.get());
            house->m_fDrawX = x;
            house->m_fDrawY = 1000;
            house->InitInstance();
            m_pWorld->InsertIntoTable(kKindHouse, house);
            h = house->m_ppHandle;
            m_pWorld->RegisterObject(h);
            m_HouseTypes.push_back(std::move(type));
            break;
        }
        case kKindVObject: {
            CVObject* area = new CVObject;
            auto outline = MakeBox(30, 30);
            // The box reaches 30 to each side, so a touching area spans 970 to 1030 and surrounds
            // the mover at 1000, while one apart starts at 1020.
            area->m_Outline.AssignTranslated(*outline, o.touching ? 1000.0f : 1050.0f, 1000);
            area->m_Footprint.AssignTranslated(area->m_Outline, 0, 0);
            area->UpdateGridBox();
            // Set before the registration below, because whether scenery is registered depends on
            // its terrain's values.
            area->m_pTerrain = Terrain(o.value);
            m_pWorld->InsertIntoTable(kKindVObject, area);
            h = area->m_ppHandle;
            m_pWorld->RegisterVObject(h);
            break;
        }
        case kKindPerson:
            h = m_pWorld->CreatePerson(m_pPersonType.get(), 0, x, 1000, 0);
            break;
        case kKindCar:
            h = m_pWorld->CreateCar(m_pCarType.get(), 1, x + 10, 1000, 0);
            break;
        case kKindLiquidArea: {
            CLiquidArea* liquid = new CLiquidArea;
            liquid->m_Footprint.AssignTranslated(*m_pObjectShape, x, 1000);
            liquid->UpdateGridBox();
            m_pWorld->InsertIntoTable(kKindLiquidArea, liquid);
            h = liquid->m_ppHandle;
            m_pWorld->RegisterObject(h);
            break;
        }
        default:
            // Leaves before the layer is written, as there is no object to write it to.
            return nullptr;
        }
        (*h)->m_iLayer = o.layer;
        return h;
    }
    // Tests the mover where it stands, passing its own grid cells as the range to search.
    CBaseObject** Check(CBaseObject** mover, int32_t mode) {
        CBaseObject* self = *mover;
        SGridRange box = self->m_rcCells;
        return m_pWorld->CheckCollision(mover, 0, 0, mode, box.firstColumn, box.firstRow, box.lastColumn, box.lastRow);
    }

    CStuffHolder m_Stuff;
    std::unique_ptr<CPersonType> m_pMoverType;
    std::vector<std::unique_ptr<CTerrain>> m_Terrains;
    std::vector<std::unique_ptr<CObjectType>> m_ObjectTypes;
    std::vector<std::unique_ptr<CHouseType>> m_HouseTypes;
};

// Modes and kinds differ in what they skip and what they write. Mode 1 passes over bridge parts
// and scenery. A blocking object or house still leaves a written speed factor, while blocking
// scenery, persons, cars and liquid areas leave the old 123.
TEST_F(BlockingTest, ByPassageClassObstacleKindAndTerrainValue) {
    struct Case {
        const char* name;
        int32_t passClass;
        int32_t mode;
        std::vector<Obstacle> obstacles;
        int blockedBy; // index into obstacles, -1 none
        // Expected factor after the check. Slowing scenery of 70 followed by a blocking person
        // gives 123, not 70, since the slower value is dropped when the person blocks.
        int32_t speed;
    };
    const Case cases[] = {
        {"object of value 0 blocks", 1, 0, {{kKindObject, 0}}, 0, 100},
        {"object slows", 1, 0, {{kKindObject, 50}}, -1, 50},
        {"object of value 100 is ground", 1, 0, {{kKindObject, 100}}, -1, 100},
        {"object apart", 1, 0, {{kKindObject, 0, 0, false}}, -1, 100},
        {"burnt object takes its burnt terrain", 1, 0, {{kKindObject, 0, 0, true, true}}, 0, 100},
        {"bridge part in mode 1", 1, 1, {{kKindObject, 0, 0, true, false, kActBelongToBridge}}, -1, 100},
        {"bridge part in mode 0", 1, 0, {{kKindObject, 0, 0, true, false, kActBelongToBridge}}, 0, 100},
        {"slowest object wins", 1, 0, {{kKindObject, 60}, {kKindObject, 40}}, -1, 40},
        // The set lists the later object first.
        {"blocking object takes the best so far", 1, 0, {{kKindObject, 40}, {kKindObject, 0}}, 1, 40},
        {"house of value 0 blocks", 1, 0, {{kKindHouse, 0}}, 0, 100},
        {"house of another value is passable", 1, 0, {{kKindHouse, 30}}, -1, 100},
        {"house class out of range", 9, 0, {{kKindHouse, 0}}, -1, 100},
        {"scenery of value 0 blocks, speed kept", 1, 0, {{kKindVObject, 0}}, 0, 123},
        {"scenery slows", 1, 0, {{kKindVObject, 60}}, -1, 60},
        {"scenery in mode 1", 1, 1, {{kKindVObject, 0}}, -1, 100},
        {"scenery wholly around class 4", 4, 0, {{kKindVObject, 50}}, -1, 50},
        {"scenery of value 0 around class 5", 5, 0, {{kKindVObject, 0}}, 0, 123},
        {"scenery apart from class 4", 4, 0, {{kKindVObject, 0, 0, false}}, -1, 100},
        {"person", 1, 0, {{kKindPerson, 0}}, 0, 123},
        {"car", 1, 0, {{kKindCar, 0}}, 0, 123},
        {"liquid area", 1, 0, {{kKindLiquidArea, 0}}, 0, 123},
        {"another layer", 1, 0, {{kKindPerson, 0, 1}, {kKindObject, 0, 3}}, -1, 100},
        {"slowing scenery then a person", 1, 0, {{kKindVObject, 70}, {kKindPerson, 0}}, 1, 123},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before Mover, which frees the type that the last case's mover still points
        // at.
        m_pWorld->Clear(false);
        CBaseObject** mover = Mover(c.passClass);
        // Filled in the order of the obstacles, so blockedBy serves as an index into both lists.
        std::vector<CBaseObject**> placed;
        for (const Obstacle& o : c.obstacles)
            placed.push_back(Place(o));
        CBaseObject** hit = Check(mover, c.mode);
        EXPECT_EQ(hit, c.blockedBy >= 0 ? placed[static_cast<size_t>(c.blockedBy)] : nullptr);
        EXPECT_EQ(As<CPerson>(mover)->m_iSpeedFactor, c.speed);
    }
}

TEST_F(BlockingTest, SceneryWhoseOutlineAClassFourOrFiveMoverCrossesBlocks) {
    // The value stays 100 for classes 3, 4 and 5, so a block can come only from crossing the
    // outline and not from the terrain. Class 3 is the counter-example that gets through.
    auto terrain = MakeTerrain("Wasser", 100);
    terrain->m_aiPassage[0] = 50; // slows somebody, so it is registered
    for (int32_t m : {4, 5, 3}) {
        SCOPED_TRACE(m);
        m_pWorld->Clear(false);
        CBaseObject** mover = Mover(m);
        CVObject* area = new CVObject;
        // Centred on 1032 the box spans 1002 to 1062, so its left edge runs through the mover
        // standing at 1000.
        auto outline = MakeBox(30, 30);
        // The mover's footprint crosses the area's edge.
        area->m_Outline.AssignTranslated(*outline, 1032, 1000);
        area->m_Footprint.AssignTranslated(area->m_Outline, 0, 0);
        area->UpdateGridBox();
        area->m_pTerrain = terrain.get();
        m_pWorld->InsertIntoTable(kKindVObject, area);
        m_pWorld->RegisterVObject(area->m_ppHandle);
        EXPECT_EQ(Check(mover, 0), m == 3 ? nullptr : area->m_ppHandle);
    }
}

TEST_F(BlockingTest, StreetTerrainGivesTheSpeedOnFreeGround) {
    auto street = MakeTerrain("Strasse", 100);
    street->m_aiPassage[2] = 80;
    m_Stuff.m_pStreet = street.get();
    CBaseObject** mover = Mover(2);
    EXPECT_EQ(Check(mover, 0), nullptr);
    EXPECT_EQ(As<CPerson>(mover)->m_iSpeedFactor, 80);
    // Clears away the first mover before its type is replaced.
    m_pWorld->Clear(false);
    mover = Mover(12);
    Check(mover, 0);
    EXPECT_EQ(As<CPerson>(mover)->m_iSpeedFactor, -1) << "a class outside 0..8 has no value";
    // The terrain is a local and dies with this test body, while m_Stuff lives on until the
    // fixture is torn down.
    m_Stuff.m_pStreet = nullptr;
}

TEST_F(BlockingTest, APersonInsideAHouseMeetsOnlyItsOwnHouseOutsideTheDoor) {
    struct Case {
        const char* name;
        float x; // the mover's position; the house's door covers 992..1008
        bool ownHouse;
        bool blocked;
    };
    // House and mover are both shifted by 5, so the door really covers 997 to 1013. A mover at
    // 1005 fits inside, and one at 1015 lies across the edge at 1013.
    const Case cases[] = {
        {"inside the door", 1000, true, false},
        {"across the door's edge", 1010, true, true},
        {"another house", 1000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_pWorld->Clear(false);
        CBaseObject** house = Place({kKindHouse, 0});
        // The house's draw origin is 1005; the door box is 8 around it.
        CBaseObject** mover = Mover(1, 2);
        (*mover)->SetPosition(c.x + 5, 1000, false, 0);
        CPerson* person = As<CPerson>(mover);
        // Handle and id are set together to mark the house as the person's own; null and 0 make it
        // a stranger's house, which is ignored even though its value is 0.
        person->m_hHouse = c.ownHouse ? house : nullptr;
        person->m_iHouseId = c.ownHouse ? (*house)->m_iId : 0;
        person->m_iDoor = 0;
        // It would block a mover on layer 0 at this spot, so it shows that a person on layer 2
        // does not meet things outside.
        Place({kKindObject, 0}); // outside, layer 0
        CBaseObject** hit = Check(mover, 0);
        EXPECT_EQ(hit, c.blocked ? house : nullptr);
        if (!c.blocked && c.ownHouse)
            EXPECT_EQ(person->m_iSpeedFactor, 100);
    }
}

// ---- place queries and look-ups ----

TEST_F(UpdateTest, RadiusQueriesListEachObjectOnceAndOnlyInsideTheLevel) {
    // Both 580 and 700 lie within 300 of the query point at 600, so the level's edge alone
    // separates them.
    m_pWorld->SetLevelSize(10, 20);
    CBaseObject** inside = m_pWorld->CreateObject(m_pObjectType.get(), 580, 100);
    CBaseObject** beyond = m_pWorld->CreateObject(m_pObjectType.get(), 700, 100);
    CBaseObject** upper = m_pWorld->CreateObject(m_pObjectType.get(), 560, 120);
    (*upper)->m_iLayer = 3;
    // Layer -1 takes every layer, which is why the object on layer 3 is listed too. Counting to
    // exactly 1 catches an object reported once per cell it covers.
    std::vector<CBaseObject**> all = m_pWorld->GetObjectsInRadius(600, 100, 300, -1);
    EXPECT_EQ(std::count(all.begin(), all.end(), inside), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), beyond), 0) << "its cells lie outside the level";
    EXPECT_EQ(std::count(all.begin(), all.end(), upper), 1);
    EXPECT_EQ(m_pWorld->GetObjectsInRadius(600, 100, 300, 3), std::vector<CBaseObject**>{upper});
    EXPECT_TRUE(m_pWorld->GetObjectsInRadius(100, 300, 20, -1).empty());
    // Layer 0 keeps the upper object out.
    EXPECT_EQ(m_pWorld->GetObjectsInRect(560, 90, 600, 110, 0), std::vector<CBaseObject**>{inside});
}

TEST_F(UpdateTest, SpotsAreFoundStrictlyInsideTheirRadius) {
    // With an empty list there is nothing to fall back on, unlike the search for an unknown kind
    // at the end.
    EXPECT_EQ(m_pWorld->FindNearestSpot(0, 0, 0), nullptr);
    auto spot = [&](int kind, int x, int y, int radius) {
        CSpot* s = new CSpot;
        s->m_iKind = kind;
        s->m_iX = x;
        s->m_iY = y;
        s->m_iRadius = radius;
        m_pWorld->m_Spots.push_back(s);
        return s;
    };
    // From (200, 200) both b and c are about 141 away, which makes the tie. The search for kind 7
    // starts right on b yet yields a, so that fallback goes by list order and not by distance.
    CSpot* a = spot(1, 100, 100, 10);
    CSpot* b = spot(0, 300, 100, 50);
    CSpot* c = spot(0, 100, 300, 50);
    EXPECT_EQ(m_pWorld->FindSpotAt(1, 110, 100), nullptr) << "exactly one radius away";
    EXPECT_EQ(m_pWorld->FindSpotAt(1, 109, 100), a);
    EXPECT_EQ(m_pWorld->FindSpotAt(1, 107, 107), a) << "the distance is truncated: 9.9 is 9";
    EXPECT_EQ(m_pWorld->FindSpotAt(0, 109, 100), nullptr);
    EXPECT_EQ(m_pWorld->FindNearestSpot(0, 200, 200), b) << "equal distances: the first wins";
    EXPECT_EQ(m_pWorld->FindNearestSpot(0, 110, 290), c);
    EXPECT_EQ(m_pWorld->FindNearestSpot(7, 300, 100), a) << "no spot of the kind: the first of the list";
}

TEST_F(UpdateTest, PathsAreFoundByTheExactNameWaitPointsAndGazerTargetsIgnoringCase) {
    CPath* path = new CPath;
    path->m_pName = "Fluchtweg";
    m_pWorld->m_Paths.push_back(path);
    CWaitPoint* point = new CWaitPoint;
    // Shares the path's name, so the two look-ups differ in nothing but how they treat case.
    point->m_pName = "Fluchtweg";
    m_pWorld->m_WaitPoints.push_back(point);
    CGazerTarget* near = new CGazerTarget;
    near->m_pName = "Gaffer";
    near->m_iX = 100;
    CGazerTarget* far = new CGazerTarget;
    far->m_pName = "Platz";
    far->m_iX = 150000;
    // The far target comes first, so near cannot win merely by its place in the list.
    m_pWorld->m_GazerTargets = {far, near};
    EXPECT_EQ(m_pWorld->FindPath("Fluchtweg"), path);
    EXPECT_EQ(m_pWorld->FindPath("fluchtweg"), nullptr);
    EXPECT_EQ(m_pWorld->FindWaitPoint("fluchtWEG"), point);
    EXPECT_EQ(m_pWorld->FindGazerTarget("gaffer"), near);
    EXPECT_EQ(m_pWorld->FindGazerTarget("nobody"), nullptr);
    EXPECT_EQ(m_pWorld->FindNearestGazerTarget(0, 0), near) << "only below 100000";
    m_pWorld->m_GazerTargets = {far};
    // Here far is 1000 away and within the limit; from the origin it is 150000 away and is not
    // returned even as the sole target.
    EXPECT_EQ(m_pWorld->FindNearestGazerTarget(149000, 0), far);
    EXPECT_EQ(m_pWorld->FindNearestGazerTarget(0, 0), nullptr);
    // The assignment above took near out of the list; this hands it back to the world before
    // teardown.
    m_pWorld->m_GazerTargets.push_back(near);
}

namespace {

// An action whose update runs a given step; it notes when it is deleted.
bool g_stepActionDeleted = false;
// Start and Update both run the step, so it runs whichever of the two the queue calls. The flag is
// set by any StepAction's destructor, so a test must reset it before relying on it.
class StepAction : public CAction {
public:
    StepAction(CBaseObject** owner, std::function<int32_t()> step) : CAction(owner), m_Step(std::move(step)) {}
    ~StepAction() override { g_stepActionDeleted = true; }
    int32_t Start() override { return m_Step(); }
    int32_t Update() override { return m_Step(); }
    bool CanSave() override { return false; }
    std::function<int32_t()> m_Step;
};

// Borrows an existing action number for the length of one AddAction call. The temporary factory
// captures step by reference and so must be replaced before this returns; the action keeps its own
// copy of the step.
void QueueStep(CBaseObject* object, std::function<int32_t()> step) {
    constexpr int32_t kCarrier = 6; // an action number without parameters
    SActionClass old = SetActionClass(
        kCarrier,
        {[&](CBaseObject** owner, ActionArgReader&) -> CAction* { return new StepAction(owner, step); }, nullptr});
    EXPECT_TRUE(object->AddAction(4, kCarrier));
    SetActionClass(kCarrier, old);
}

// An object that notes its deletion.
struct TrackedObject : CObject {
    // The flag belongs to the test and must outlive the object, since the destructor writes to it.
    explicit TrackedObject(bool* gone) : CObject(0), m_pGone(gone) {}
    ~TrackedObject() override { *m_pGone = true; }
    bool* m_pGone;
};

} // namespace

TEST_F(UpdateTest, ACrewMemberWhoseActionDeletesItsCarFinishesThatAction) {
    CBaseObject** car = m_pWorld->CreateCar(m_pCarType.get(), 2, 500, 500, 0);
    CBaseObject** crew = m_pWorld->CreatePerson(m_pPersonType.get(), 0, 500, 500, 0);
    As<CCar>(car)->m_pCrew[0] = crew;
    // Starts as true so that the test also fails if the step never runs.
    bool deletedWhileRunning = true;
    g_stepActionDeleted = false;
    QueueStep(*crew, [&] {
        m_pWorld->DeleteCar(car, false);
        // The action that runs must still exist when the car has gone.
        deletedWhileRunning = g_stepActionDeleted;
        // The action asks to continue, yet it must be gone after the tick because its owner was
        // deleted with the car.
        return ActRunning;
    });
    m_pWorld->Update();
    EXPECT_FALSE(deletedWhileRunning);
    EXPECT_TRUE(g_stepActionDeleted);
    EXPECT_EQ(*car, nullptr);
    EXPECT_EQ(*crew, nullptr);
}

// Clear is called from inside the object's own action, so that object has to survive until the
// step returns, while the second one can go at once.
TEST_F(UpdateTest, ClearingTheWorldDuringAStepDeletesTheRunningObjectAfterIt) {
    bool gone = false;
    auto* object = new TrackedObject(&gone);
    ASSERT_GE(m_pWorld->InsertIntoTable(kKindObject, object), 0);
    // Saved before the tick, because object itself cannot be used afterwards.
    CBaseObject** handle = object->m_ppHandle;
    QueueStep(object, [&] {
        m_pWorld->Clear(false);
        return ActRunning;
    });
    // Takes the slot after the tracked object. A high-water mark of 1 at the end means this second
    // slot was given up and the first was not.
    m_pWorld->CreateObject(m_pObjectType.get(), 100, 100);
    m_pWorld->Update();
    EXPECT_TRUE(gone);
    EXPECT_EQ(*handle, nullptr);
    EXPECT_EQ(m_pWorld->Objects().GetLiveCount(), 0);
    EXPECT_EQ(m_pWorld->Objects().GetHighWater(), 1); // its slot was kept for it
}

// An object must update the cells of the world it belongs to, not those of the current one. The
// assertions first establish that these two differ.
TEST_F(UpdateTest, AnObjectMovedWhileAnotherWorldIsCurrentKeepsItsCellsInItsOwn) {
    CEnvironment other;
    CBaseObject** h = other.CreateObject(m_pObjectType.get(), 300, 300);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(GetCurrentWorld(), m_pWorld.get());
    EXPECT_EQ(GetWorldOf(h), &other);
    (*h)->SetPosition(340, 300, false, 0);
    EXPECT_TRUE(m_pWorld->GetObjectsInRadius(340, 300, 60, -1).empty());
    std::vector<CBaseObject**> there = other.GetObjectsInRadius(340, 300, 60, -1);
    ASSERT_EQ(there.size(), 1u);
    EXPECT_EQ(there[0], h);
    // Deleting has to clear the cells in the owning world as well, or the radius query would still
    // list the handle.
    other.DeleteObject(h);
    EXPECT_TRUE(other.GetObjectsInRadius(340, 300, 60, -1).empty());
    EXPECT_TRUE(m_pWorld->GetObjectsInRadius(340, 300, 60, -1).empty());
}

TEST_F(UpdateTest, AChainOfActionsThatRequeueThemselvesEndsTheTickAtTheCap) {
    CBaseObject** person = m_pWorld->CreatePerson(m_pPersonType.get(), 0, 100, 100, 0);
    int runs = 0;
    // Each run queues its successor and asks for it to be run in the same tick, so without a cap
    // ProcessActions would not return.
    std::function<int32_t()> again = [&] {
        ++runs;
        QueueStep(*person, again);
        return ActFinishedRunNext;
    };
    QueueStep(*person, again);
    EXPECT_TRUE((*person)->ProcessActions());
    EXPECT_EQ(runs, CBaseObject::kMaxChainedActions);
    EXPECT_TRUE((*person)->m_bChainCapReported);
    // The one left is the action queued by the last run before the cap; it is kept, not dropped,
    // and starts the next chain.
    EXPECT_EQ((*person)->GetActionCount(), 1);
    // The next tick goes on from there.
    EXPECT_TRUE((*person)->ProcessActions());
    // The count per tick begins afresh, so a second call adds another full cap's worth of runs.
    EXPECT_EQ(runs, 2 * CBaseObject::kMaxChainedActions);
}

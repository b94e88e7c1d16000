/*
 * Tests how the world creates, finds, moves and deletes its objects and what follows from that in
 * the slot tables, the cell lists, the mission counters and the hooks. Creation returns a handle,
 * the address of a table slot, which stays readable after the deletion and then holds null. Most
 * tests get a fresh world from the fixture; the two at the end build their own, because they are
 * about worlds coming and going.
 */
#include "Shell/Shell.h"
#include "Units/Car/Car.h"
#include "Units/House/House.h"
#include "Units/LiquidArea.h"
#include "Units/Object/Object.h"
#include "Units/Person/Gangster.h"
#include "Units/Person/Person.h"
#include "Units/WaterStream.h"
#include "World/Environment/Lightmap.h"
#include "World/EnvironmentFixture.h"
#include "World/GazerTarget.h"
#include "World/Spot.h"
#include "World/VObject.h"

using namespace kv2test;

namespace {

// The cells whose lists hold the handle.
int CellsHolding(CEnvironment& world, CBaseObject** handle) {
    // Walks the lists of all 180000 cells and counts entries, so a handle listed twice in one cell
    // counts twice. Just the handle's address is compared, which lets it be used after the object
    // is deleted.
    int n = 0;
    for (int c = 0; c < 300; ++c)
        for (int r = 0; r < 600; ++r)
            for (SObjectNode* node = world.Grid().Cell(c, r).pNext; node; node = node->pNext)
                n += node->ppHandle == handle;
    return n;
}

// Counters for the hooks, at file scope because the hook lambdas capture nothing. A test that uses
// one sets it to zero first.
int g_iRebuilds = 0;
int g_iFirstF101 = 0;

} // namespace

class EnvironmentTest : public WorldTest {};

// Deleting slot 3 of 0 to 4 lowers the live count to 4 but leaves the high-water count at 5, as
// slot 4 is still in use. The next object takes the gap and so gets the very same handle. Deleting
// the whole table brings both counts to 0.
TEST_F(EnvironmentTest, SlotReuseKeepsTheHighWaterCount) {
    CBaseObject** handles[5];
    for (int i = 0; i < 5; ++i)
        handles[i] = m_pWorld->CreateObject(m_pObjectType.get(), 100.0f + 50 * i, 200);
    ASSERT_EQ(m_pWorld->Objects().GetHighWater(), 5);
    m_pWorld->DeleteObject(handles[3]);
    EXPECT_EQ(*handles[3], nullptr);
    EXPECT_EQ(m_pWorld->Objects().GetLiveCount(), 4);
    CBaseObject** again = m_pWorld->CreateObject(m_pObjectType.get(), 500, 500);
    EXPECT_EQ(again, handles[3]);
    EXPECT_EQ(As<CObject>(again)->m_iTableIndex, 3);
    EXPECT_EQ(m_pWorld->Objects().GetHighWater(), 5);
    EXPECT_EQ(m_pWorld->Objects().GetLiveCount(), 5);

    m_pWorld->DeleteAllLiquidAreas();
    EXPECT_EQ(m_pWorld->Objects().GetHighWater(), 5);
    m_pWorld->DeleteAllObjects();
    EXPECT_EQ(m_pWorld->Objects().GetHighWater(), 0);
    EXPECT_EQ(m_pWorld->Objects().GetLiveCount(), 0);
}

TEST_F(EnvironmentTest, CreatedObjectsAreRegisteredInTheCellsOfTheirBox) {
    CBaseObject** car = m_pWorld->CreateCar(m_pCarType.get(), 2, 1000, 1000, 4);
    ASSERT_NE(car, nullptr);
    CBaseObject* object = *car;
    EXPECT_EQ(object->m_ppHandle, car);
    EXPECT_EQ(object->m_iKind, kKindCar);
    // Both ends of the range belong to it, hence the + 1: columns 3 to 5 are three columns. The
    // car has to be listed once in every cell of the box.
    const SGridRange& box = object->m_rcCells;
    int cells = (box.lastColumn - box.firstColumn + 1) * (box.lastRow - box.firstRow + 1);
    EXPECT_EQ(CellsHolding(*m_pWorld, car), cells);
    // The crew list has the size the type gives, 4, while the second list has its 10 places in
    // this car type too.
    EXPECT_EQ(static_cast<CCar*>(object)->m_pCrew.size(), 4u);
    EXPECT_EQ(static_cast<CCar*>(object)->m_pF204Crew.size(), 10u);
    m_pWorld->DeleteCar(car, false);
    EXPECT_EQ(CellsHolding(*m_pWorld, car), 0);

    // Role 4 makes a CGangster and role 0 a plain person. Both share one table, so the civilian,
    // made second, has index 1.
    CBaseObject** gangster = m_pWorld->CreatePerson(m_pPersonType.get(), 4, 300, 300, 0);
    CBaseObject** civilian = m_pWorld->CreatePerson(m_pPersonType.get(), 0, 320, 300, 0);
    EXPECT_NE(dynamic_cast<CGangster*>(*gangster), nullptr);
    EXPECT_EQ(dynamic_cast<CGangster*>(*civilian), nullptr);
    EXPECT_EQ(As<CPerson>(civilian)->m_iTableIndex, 1);
    EXPECT_EQ(As<CPerson>(civilian)->m_iRole, 0);
}

TEST_F(EnvironmentTest, NullTypesAndFullTablesCreateNothing) {
    EXPECT_EQ(m_pWorld->CreateCar(nullptr, 2, 0, 0, 0), nullptr);
    EXPECT_EQ(m_pWorld->CreatePerson(nullptr, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(m_pWorld->CreateObject(nullptr, 0, 0), nullptr);
    EXPECT_EQ(m_pWorld->Cars().GetLiveCount(), 0);

    // Fills the table with persons 10 apart, a hundred to a row. The position (5000, 5000) of the
    // refused person is far from them, so the full table is what refuses it.
    for (int i = 0; i < kMaxPersons; ++i)
        ASSERT_NE(m_pWorld->CreatePerson(m_pPersonType.get(), 0, 10.0f * (i % 100), 10.0f * (i / 100), 0), nullptr);
    int32_t before = g_iObjectCounter;
    EXPECT_EQ(m_pWorld->CreatePerson(m_pPersonType.get(), 0, 5000, 5000, 0), nullptr);
    EXPECT_EQ(m_pWorld->Persons().GetLiveCount(), kMaxPersons);
    EXPECT_EQ(g_iObjectCounter, before + 1) << "the refused person was made and deleted again";
    // One free slot in the middle is enough for the next creation to succeed, and it returns that
    // slot.
    m_pWorld->DeletePerson(m_pWorld->Persons().Slot(500), false);
    EXPECT_EQ(m_pWorld->CreatePerson(m_pPersonType.get(), 0, 5000, 5000, 0), m_pWorld->Persons().Slot(500));

    // A refused insertion returns -1 and leaves the object with the caller, so the test deletes
    // this house itself. The houses that were accepted stay with the table.
    CHouse* house = new CHouse;
    for (int i = 0; i < kMaxHouses; ++i)
        ASSERT_GE(m_pWorld->InsertIntoTable(kKindHouse, new CHouse), 0);
    EXPECT_EQ(m_pWorld->InsertIntoTable(kKindHouse, house), -1);
    delete house;
}

TEST_F(EnvironmentTest, FindsByNameIgnoringCaseAndIndexesByIdInTheGivenOrder) {
    CBaseObject** car = m_pWorld->CreateCar(m_pFireEngine.get(), 2, 100, 100, 0);
    (*car)->m_pName = "F101";
    CBaseObject** person = m_pWorld->CreatePerson(m_pPersonType.get(), 0, 300, 300, 0);
    (*person)->m_pName = "Zeuge";
    CBaseObject** object = m_pWorld->CreateObject(m_pObjectType.get(), 500, 500);
    EXPECT_EQ(m_pWorld->FindCar("f101"), car);
    EXPECT_EQ(m_pWorld->FindPerson("ZEUGE"), person);
    EXPECT_EQ(m_pWorld->FindObject((*object)->m_pName), object);
    EXPECT_EQ(m_pWorld->FindCar("Zeuge"), nullptr);
    // A name is looked up in the table of its own kind, so the car's name finds no house.
    EXPECT_EQ(m_pWorld->FindHouse("f101"), nullptr);
    EXPECT_EQ(m_pWorld->FindVObject("x"), nullptr);

    // Two more objects so that the object's index differs from the car's.
    m_pWorld->CreateObject(m_pObjectType.get(), 600, 500);
    CBaseObject** third = m_pWorld->CreateObject(m_pObjectType.get(), 700, 500);
    EXPECT_EQ(m_pWorld->GetObjectIndex((*third)->m_iId), 2);
    EXPECT_EQ(m_pWorld->GetCarIndex((*third)->m_iId), -1);
    // The result is a position in whichever table held the id and does not say which one that was:
    // 2 is an object here and 0 a car.
    EXPECT_EQ(m_pWorld->GetIndexById((*third)->m_iId), 2);
    EXPECT_EQ(m_pWorld->GetIndexById((*car)->m_iId), 0);
    EXPECT_EQ(m_pWorld->GetIndexById(9999), -1);

    // An object and a car that share an id: the objects are searched first.
    CBaseObject** second = m_pWorld->Objects().Slot(1);
    (*second)->m_iId = (*car)->m_iId;
    EXPECT_EQ(m_pWorld->GetIndexById((*car)->m_iId), 1);
    EXPECT_EQ(m_pWorld->GetCarIndex((*car)->m_iId), 0);
}

// The driver, the patient and the load hang on the car directly, the fourth person just through
// the driver, so the deletion has to follow what crew members carry. The bystander hangs on
// nothing and remains as the one living person.
TEST_F(EnvironmentTest, DeletingACarDeletesItsCrewPatientsAndLoad) {
    CBaseObject** car = m_pWorld->CreateCar(m_pCasualtyCarrier.get(), 2, 1000, 1000, 0);
    CCar* carrier = As<CCar>(car);
    CBaseObject** driver = m_pWorld->CreatePerson(m_pPersonType.get(), 5, 1000, 1000, 0);
    CBaseObject** patient = m_pWorld->CreatePerson(m_pPersonType.get(), 0, 1000, 1000, 0);
    CBaseObject** carriedByDriver = m_pWorld->CreatePerson(m_pPersonType.get(), 0, 1000, 1000, 0);
    CBaseObject** bystander = m_pWorld->CreatePerson(m_pPersonType.get(), 0, 2000, 2000, 0);
    CBaseObject** load = m_pWorld->CreateObject(m_pObjectType.get(), 1000, 1000);
    // The places before these two stay empty, so the deletion has to step over nulls and go on.
    carrier->m_pCrew[1] = driver;
    carrier->m_pF204Crew[7] = patient;
    carrier->m_hCarried = load;
    // A carried thing is held as a handle and an id together, and this call fills in both.
    SetHandle(carriedByDriver, As<CPerson>(driver)->m_hCarried, As<CPerson>(driver)->m_iCarriedId);
    // The driver has an action waiting in the queue when it is deleted.
    Queue(*driver, 4, 0);

    m_pWorld->DeleteCar(car, false);
    EXPECT_EQ(*car, nullptr);
    EXPECT_EQ(*driver, nullptr);
    EXPECT_EQ(*patient, nullptr);
    EXPECT_EQ(*carriedByDriver, nullptr);
    EXPECT_EQ(*load, nullptr);
    EXPECT_NE(*bystander, nullptr);
    EXPECT_EQ(m_pWorld->Persons().GetLiveCount(), 1);
    EXPECT_EQ(m_pWorld->Objects().GetLiveCount(), 0);
}

// The two cars carry each other. Deleting a leads to b and from there back to a, which must not be
// deleted a second time or followed without end.
TEST_F(EnvironmentTest, ACarCarryingItselfOrACycleIsDeletedOnce) {
    CBaseObject** a = m_pWorld->CreateCar(m_pCarType.get(), 2, 100, 100, 0);
    CBaseObject** b = m_pWorld->CreateCar(m_pCarType.get(), 2, 200, 100, 0);
    As<CCar>(a)->m_hCarried = b;
    As<CCar>(b)->m_hCarried = a;
    m_pWorld->DeleteCar(a, false);
    EXPECT_EQ(*a, nullptr);
    EXPECT_EQ(*b, nullptr);
    EXPECT_EQ(m_pWorld->Cars().GetLiveCount(), 0);
}

TEST_F(EnvironmentTest, DestroyedCarsCountOnlyInTheGameWorld) {
    StartMission();
    struct Case {
        int mode;
        bool destroyed;
        int screenId;
        int applicationVehicles, civilCars;
    };
    // Mode 2 counts as an application vehicle, and modes 1 and 4 as civil cars. Neither counter
    // moves when the car is merely removed or when its screen is not the game screen.
    const Case cases[] = {
        {2, true, kGameScreenId, 1, 0},
        {1, true, kGameScreenId, 0, 1},
        {4, true, kGameScreenId, 0, 1},
        {2, false, kGameScreenId, 0, 0},
        {2, true, 5, 0, 0}, // the base world
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " destroyed " << c.destroyed << " screen "
                                        << c.screenId);
        // Assigns the counter part of the mission alone, which zeroes the counters between cases
        // and keeps the mission the global pointer refers to.
        static_cast<CMissionCounters&>(*m_pMission) = CMissionCounters();
        // The screen id is overwritten after the creation, because the deletion goes by the id
        // stored in the car.
        CBaseObject** car = m_pWorld->CreateCar(m_pCarType.get(), c.mode, 100, 100, 0);
        (*car)->m_iScreenId = c.screenId;
        m_pWorld->DeleteCar(car, c.destroyed);
        EXPECT_EQ(m_pMission->DestroyedApplicationVehicles, c.applicationVehicles);
        EXPECT_EQ(m_pMission->DestroyedCivilCars, c.civilCars);
    }
}

TEST_F(EnvironmentTest, DeletedPersonsCountInTheGameWorldWhileAMissionExists) {
    auto deleteInjured = [&](int screenId, bool mission) {
        // Just the global pointer is cleared. The mission object lives on, so its counters can
        // still be checked after a deletion without a current mission.
        g_pCurrentMission = mission ? m_pMission.get() : nullptr;
        CBaseObject** person = m_pWorld->CreatePerson(m_pPersonType.get(), 5, 100, 100, 0);
        As<CPerson>(person)->m_iMedicalState = 2;
        As<CPerson>(person)->m_cContamination = 1;
        (*person)->m_iScreenId = screenId;
        m_pWorld->DeletePerson(person, false);
    };
    StartMission();
    m_pMission->CurrentInjuredTaskforce = 3;
    m_pMission->CurrentRadioActiveContaminatedTaskforce = 3;
    // On the game screen with a mission both counters go from 3 to 2. The two calls after it, one
    // on another screen and one without a mission, leave the injured count at 2.
    deleteInjured(kGameScreenId, true);
    EXPECT_EQ(m_pMission->CurrentInjuredTaskforce, 2);
    EXPECT_EQ(m_pMission->CurrentRadioActiveContaminatedTaskforce, 2);
    deleteInjured(5, true);
    deleteInjured(kGameScreenId, false);
    EXPECT_EQ(m_pMission->CurrentInjuredTaskforce, 2);

    // The crew of a destroyed car is killed with it.
    g_pCurrentMission = m_pMission.get();
    // The last call above left no current mission, so it is set again before this. Destroying the
    // car has to count the crew member as dead, and not just remove it.
    CBaseObject** car = m_pWorld->CreateCar(m_pCarType.get(), 2, 100, 100, 0);
    CBaseObject** crew = m_pWorld->CreatePerson(m_pPersonType.get(), 5, 100, 100, 0);
    (*crew)->m_iScreenId = kGameScreenId;
    As<CCar>(car)->m_pCrew[0] = crew;
    m_pWorld->DeleteCar(car, true);
    EXPECT_EQ(m_pMission->DeadTaskforce, 1);
}

TEST_F(EnvironmentTest, DeletingABurningObjectLowersTheBurningCounter) {
    StartMission();
    m_pMission->BurningObjects = 1;
    // The type lives on the test's stack, so the two objects made from it are deleted before the
    // test ends.
    CObjectType explosive("Barrel", "Things");
    explosive.m_pExplosionType = m_pObjectType.get();
    CBaseObject** plain = m_pWorld->CreateObject(m_pObjectType.get(), 100, 100);
    CBaseObject** barrel = m_pWorld->CreateObject(&explosive, 200, 100);
    CBaseObject** cold = m_pWorld->CreateObject(&explosive, 300, 100);
    (*plain)->m_iFireState = 2;
    (*barrel)->m_iFireState = 1;
    // This object burns but its type has no explosion type, so it lowers the burning counter from
    // 1 to 0 without counting as burned. The barrel's type has one and adds to the burned objects,
    // while the burning counter still reads 0 and not -1. The barrel that is not on fire changes
    // neither.
    m_pWorld->DeleteObject(plain);
    EXPECT_EQ(m_pMission->BurningObjects, 0);
    EXPECT_EQ(m_pMission->BurnedObjects, 0);
    m_pWorld->DeleteObject(barrel);
    EXPECT_EQ(m_pMission->BurningObjects, 0);
    EXPECT_EQ(m_pMission->BurnedObjects, 1);
    m_pWorld->DeleteObject(cold);
    EXPECT_EQ(m_pMission->BurnedObjects, 1);
}

// The hook has to run once for the selected car and once for the selected person, with flag 0. The
// third unit is not selected, and its deletion leaves the count at 2.
TEST_F(EnvironmentTest, DeletingASelectedUnitRebuildsTheSelection) {
    g_iRebuilds = 0;
    g_EnvironmentHooks.rebuildSelection = [](uint8_t flag) {
        EXPECT_EQ(flag, 0);
        ++g_iRebuilds;
    };
    CBaseObject** car = m_pWorld->CreateCar(m_pCarType.get(), 2, 100, 100, 0);
    CBaseObject** person = m_pWorld->CreatePerson(m_pPersonType.get(), 5, 300, 100, 0);
    CBaseObject** other = m_pWorld->CreatePerson(m_pPersonType.get(), 5, 500, 100, 0);
    As<CCar>(car)->m_bSelected = 1;
    As<CPerson>(person)->m_bSelected = 1;
    m_pWorld->DeleteCar(car, false);
    m_pWorld->DeletePerson(person, false);
    m_pWorld->DeletePerson(other, false);
    EXPECT_EQ(g_iRebuilds, 2);
}

TEST_F(EnvironmentTest, SpecialCarTypesAreCountedAndTheFirstFireEngineShowsTheMap) {
    g_iFirstF101 = 0;
    g_EnvironmentHooks.firstF101Created = [] { ++g_iFirstF101; };
    // The lower-case name still raises the F117 count, so the type names are matched without
    // regard to case.
    CCarType f117("f117"), f113("F113");
    CBaseObject** a = m_pWorld->CreateCar(m_pFireEngine.get(), 2, 100, 100, 0);
    m_pWorld->CreateCar(m_pFireEngine.get(), 2, 200, 100, 0);
    m_pWorld->CreateCar(&f117, 2, 300, 100, 0);
    m_pWorld->CreateCar(&f113, 2, 400, 100, 0);
    EXPECT_EQ(m_pWorld->m_iF101Count, 2);
    EXPECT_EQ(m_pWorld->m_iF117Count, 1);
    EXPECT_EQ(m_pWorld->m_iF113Count, 1);
    EXPECT_EQ(g_iFirstF101, 1);
    m_pWorld->DeleteCar(a, false);
    EXPECT_EQ(m_pWorld->m_iF101Count, 1);
    // Not on another screen.
    m_pWorld->DeleteAllCars();
    EXPECT_EQ(m_pWorld->m_iF101Count, 0);
    EXPECT_EQ(m_pWorld->m_iF117Count, 0);
    // The counts are back at 0, so this engine would be the first again. The current screen is now
    // the base screen, and the hook stays silent.
    g_pCurrentLocation = &m_BaseScreen;
    m_pWorld->CreateCar(m_pFireEngine.get(), 2, 100, 100, 0);
    EXPECT_EQ(g_iFirstF101, 1);
}

// A vehicle coming in at the level's edge stays only when its place is free; one that
// is refused leaves no count behind and is never announced as the first fire engine.
TEST_F(EnvironmentTest, OnlyAFireEngineThatStaysIsAnnouncedAsTheFirst) {
    g_iFirstF101 = 0;
    g_EnvironmentHooks.firstF101Created = [] { ++g_iFirstF101; };
    int tests = 0;
    // The test runs on a car that is already built and placed, hence the check of its position.
    // Returning false makes the creation undo itself and return null.
    auto refuse = [&](CCar& car) {
        ++tests;
        EXPECT_EQ(car.m_fPosX, 100.0f) << "tested in its place";
        return false;
    };
    // The refused engine leaves the count, the table and the hook untouched. Had it stayed in the
    // count, the next engine would no longer be the first and would not be announced.
    EXPECT_EQ(m_pWorld->CreateCarThatStays(m_pFireEngine.get(), 2, 100, 100, 0, refuse), nullptr);
    EXPECT_EQ(tests, 1);
    EXPECT_EQ(m_pWorld->m_iF101Count, 0);
    EXPECT_EQ(m_pWorld->Cars().GetLiveCount(), 0);
    EXPECT_EQ(g_iFirstF101, 0);

    CBaseObject** engine =
        m_pWorld->CreateCarThatStays(m_pFireEngine.get(), 2, 100, 100, 0, [](CCar&) { return true; });
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(m_pWorld->m_iF101Count, 1);
    EXPECT_EQ(g_iFirstF101, 1);
    // A second engine refused keeps the first one's count.
    EXPECT_EQ(m_pWorld->CreateCarThatStays(m_pFireEngine.get(), 2, 100, 100, 0, refuse), nullptr);
    EXPECT_EQ(m_pWorld->m_iF101Count, 1);
    EXPECT_EQ(g_iFirstF101, 1);
    g_EnvironmentHooks.firstF101Created = nullptr;
}

TEST_F(EnvironmentTest, ScenerySlowingNobodyIsInNoCellList) {
    auto free = MakeTerrain("kein Hindernis", 100);
    auto mud = MakeTerrain("Schlamm", 100);
    // One passage class below 100 is enough for the area to slow somebody and so to be listed.
    mud->m_aiPassage[7] = 40;
    // The three areas have the same outline, so the terrain alone decides. The box is computed
    // before the registration that uses it, and the insertion comes first because it gives the
    // area the handle that is registered.
    auto makeArea = [&](CTerrain* terrain) {
        CVObject* area = new CVObject;
        auto outline = MakeRing({{100, 100}, {400, 100}, {400, 300}, {100, 300}});
        area->m_Outline.AssignTranslated(*outline, 0, 0);
        area->m_Footprint.AssignTranslated(area->m_Outline, 0, 0);
        area->UpdateGridBox();
        area->m_pTerrain = terrain;
        m_pWorld->InsertIntoTable(kKindVObject, area);
        m_pWorld->RegisterVObject(area->m_ppHandle);
        return area->m_ppHandle;
    };
    CBaseObject** passable = makeArea(free.get());
    CBaseObject** none = makeArea(nullptr);
    CBaseObject** slowing = makeArea(mud.get());
    EXPECT_EQ(CellsHolding(*m_pWorld, passable), 0);
    EXPECT_EQ(CellsHolding(*m_pWorld, none), 0);
    // Only the cells whose test rectangle meets the outline, not the whole box.
    const SGridRange& box = (*slowing)->m_rcCells;
    int boxCells = (box.lastColumn - box.firstColumn + 1) * (box.lastRow - box.firstRow + 1);
    int listed = CellsHolding(*m_pWorld, slowing);
    EXPECT_GT(listed, 0);
    EXPECT_LT(listed, boxCells);
    EXPECT_TRUE(ListContains(m_pWorld->Grid().Cell(4, 12), slowing));
    EXPECT_FALSE(ListContains(m_pWorld->Grid().Cell(1, 12), slowing)) << "in the box, outside the outline";
    EXPECT_EQ((*slowing)->m_Footprint.m_iLeft, 99);
    // The areas go while their terrains, local to this test, still exist, and the cell lists must
    // let go of them.
    m_pWorld->DeleteAllVObjects();
    EXPECT_EQ(CellsHolding(*m_pWorld, slowing), 0);
}

TEST_F(EnvironmentTest, CellRangeIsOccupiedByOthersOrForPersonsInAHouse) {
    CBaseObject** a = m_pWorld->CreateObject(m_pObjectType.get(), 640, 320);
    const SGridRange box = (*a)->m_rcCells;
    // The object's own entry in these cells does not count as an occupant. The second object, 10
    // pixels to the right, shares cells with it and does.
    EXPECT_FALSE(m_pWorld->IsCellRangeOccupied(a, box.firstColumn, box.firstRow, box.lastColumn, box.lastRow));
    CBaseObject** b = m_pWorld->CreateObject(m_pObjectType.get(), 650, 320);
    EXPECT_TRUE(m_pWorld->IsCellRangeOccupied(a, box.firstColumn, box.firstRow, box.lastColumn, box.lastRow));
    EXPECT_FALSE(m_pWorld->IsCellRangeOccupied(a, 100, 100, 101, 101));

    CBaseObject** person = m_pWorld->CreatePerson(m_pPersonType.get(), 0, 3000, 3000, 0);
    // The insertion returns the slot index, which is turned into a handle here.
    CBaseObject** house = m_pWorld->Houses().Slot(m_pWorld->InsertIntoTable(kKindHouse, new CHouse));
    As<CPerson>(person)->m_hHouse = house;
    As<CPerson>(person)->m_iHouseId = (*house)->m_iId;
    // No object stands near cell (200, 200); being in a house makes a person's range count as
    // occupied anywhere. The stored id has to match the house's own, so with -5 the same handle no
    // longer counts.
    EXPECT_TRUE(m_pWorld->IsCellRangeOccupied(person, 200, 200, 200, 200));
    As<CPerson>(person)->m_iHouseId = -5;
    EXPECT_FALSE(m_pWorld->IsCellRangeOccupied(person, 200, 200, 200, 200));
    (void)b;
}

// The box moves by one column and one row, so for a box of several cells the old and new places
// overlap. Cells in both must keep a single entry, and those left behind must lose theirs. The new
// range is passed first and the old one second, and the test then stores the new one in the
// object.
TEST_F(EnvironmentTest, MoveObjectCellsKeepsOneEntryPerCell) {
    CBaseObject** handle = m_pWorld->CreateObject(m_pObjectType.get(), 640, 320);
    SGridRange old = (*handle)->m_rcCells;
    SGridRange moved = {old.firstColumn + 1, old.firstRow + 1, old.lastColumn + 1, old.lastRow + 1};
    m_pWorld->MoveObjectCells(handle, moved, old);
    (*handle)->m_rcCells = moved;
    int cells = (moved.lastColumn - moved.firstColumn + 1) * (moved.lastRow - moved.firstRow + 1);
    EXPECT_EQ(CellsHolding(*m_pWorld, handle), cells);
    for (int r = moved.firstRow; r <= moved.lastRow; ++r)
        for (int c = moved.firstColumn; c <= moved.lastColumn; ++c)
            EXPECT_EQ(ListCount(m_pWorld->Grid().Cell(c, r)), 1);
}

TEST_F(EnvironmentTest, ClearEmptiesTheWorldAndAFullClearTheLevel) {
    m_pWorld->CreateCar(m_pCarType.get(), 2, 100, 100, 0);
    m_pWorld->CreateObject(m_pObjectType.get(), 100, 100);
    m_pWorld->InsertIntoTable(kKindLiquidArea, new CLiquidArea);
    m_pWorld->Grid().Tile(3, 4) = 17;
    m_pWorld->Grid().Bits(3, 4) = 0x20;
    m_pWorld->m_iTileCount = 1;
    m_pWorld->m_Spots.push_back(new CSpot);
    m_pWorld->m_GazerTargets.push_back(new CGazerTarget);
    m_pWorld->m_Clock.iTickCounter = 77;
    m_pWorld->CreateWaterStream();

    // The plain clear removes the objects, the gazer targets and the clock's ticks but keeps the
    // tiles and spots of the level.
    m_pWorld->Clear(false);
    EXPECT_EQ(m_pWorld->Cars().GetLiveCount(), 0);
    EXPECT_EQ(m_pWorld->LiquidAreas().GetHighWater(), 0);
    EXPECT_EQ(m_pWorld->m_Clock.iTickCounter, 0);
    EXPECT_EQ(m_pWorld->Grid().Tile(3, 4), 17);
    EXPECT_EQ(m_pWorld->m_Spots.size(), 1u);
    EXPECT_TRUE(m_pWorld->m_GazerTargets.empty()) << "gazer targets travel in savegames";
    // The node pool is left without free nodes, so no cell may still point at one. The cells
    // checked below cover 1280 by 320 pixels from the corner, which includes the car and the
    // object at (100, 100).
    EXPECT_EQ(m_pWorld->Grid().Pool().GetFreeCount(), 0);
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 20; ++c)
            ASSERT_EQ(m_pWorld->Grid().Cell(c, r).pNext, nullptr);

    // The full clear also takes the level itself: tiles go back to -1, their bits to 0, and the
    // spots are removed.
    m_pWorld->Clear(true);
    EXPECT_EQ(m_pWorld->Grid().Tile(3, 4), -1);
    EXPECT_EQ(m_pWorld->Grid().Bits(3, 4), 0);
    EXPECT_EQ(m_pWorld->m_iTileCount, 0);
    EXPECT_TRUE(m_pWorld->m_Spots.empty());
    EXPECT_EQ(m_pWorld->m_iWaterStreamCount, 0);
}

TEST_F(EnvironmentTest, WaterJetsFillTheFirstEmptyEntryAndGrowByFour) {
    CWaterStream* jets[5];
    for (CWaterStream*& jet : jets)
        jet = m_pWorld->CreateWaterStream();
    EXPECT_EQ(m_pWorld->m_iWaterStreamCount, 5);
    // Room is added four entries at a time, so the fifth jet takes the capacity from 4 to 8.
    EXPECT_EQ(m_pWorld->m_iWaterStreamCapacity, 8);
    EXPECT_EQ(m_pWorld->m_WaterStreams[4], jets[4]);
    m_pWorld->DeleteWaterStream(jets[1]);
    // A jet the world does not know is ignored: after both calls the count is 4, down by the one
    // real deletion.
    CWaterStream stranger;
    m_pWorld->DeleteWaterStream(&stranger);
    EXPECT_EQ(m_pWorld->m_iWaterStreamCount, 4);
    CWaterStream* again = m_pWorld->CreateWaterStream();
    // The deletion left a gap at entry 1 without closing it up, and the next jet fills it, so the
    // capacity stays at 8.
    EXPECT_EQ(m_pWorld->m_WaterStreams[1], again);
    EXPECT_EQ(m_pWorld->m_iWaterStreamCapacity, 8);
}

TEST_F(EnvironmentTest, DefaultsOfANewWorld) {
    const CEnvironment& w = *m_pWorld;
    EXPECT_EQ(w.m_Settings.iCameraX, 400);
    EXPECT_EQ(w.m_Settings.iCamera2Y, 400);
    EXPECT_EQ(w.m_Settings.aiArrivals[4][2], 100);
    EXPECT_EQ(w.m_Settings.aiArrivals[4][3], 6);
    EXPECT_EQ(w.m_Settings.aiOverview[5], 20);
    EXPECT_EQ(w.m_Settings.aPolygons[3].m_iCount, 2);
    EXPECT_EQ(w.m_Settings.iNumber, 100000);
    EXPECT_EQ(w.m_Settings.iTimeScale, 60);
    EXPECT_EQ(w.m_Clock.iMinuteCounter, 720);
    EXPECT_EQ(w.m_Clock.iHour, 12);
    EXPECT_EQ(w.m_iTintColor, -1);
    // The size comes from the fixture's SetLevelSize(300, 600) and not from the constructor: 300
    // columns of 64 pixels make 19200, and 600 rows of 16 make 9600.
    EXPECT_EQ(w.m_iPixelWidth, 300 * 64);
    EXPECT_EQ(w.m_iPixelHeight, 600 * 16);
}

// Uses no fixture, because the fixture's own world would already count as a user. The counters are
// static so that the lambdas can reach them without a capture, and are zeroed in case the test
// runs more than once.
TEST(EnvironmentLifetime, TheLightmapIsSharedAndReleasedWithTheLastWorld) {
    static int loads = 0, releases = 0;
    loads = releases = 0;
    g_LightmapLoader.load = [](const char* path) {
        EXPECT_STREQ(path, "misc/lightmap.tga");
        ++loads;
        // A made-up address that stands for a loaded texture. It is compared with null here and
        // not read through.
        return reinterpret_cast<CTexture*>(0x1000);
    };
    g_LightmapLoader.release = [](CTexture*) { ++releases; };
    {
        auto game = std::make_unique<CEnvironment>();
        auto base = std::make_unique<CEnvironment>();
        EXPECT_EQ(loads, 1);
        EXPECT_EQ(GetLightmapUsers(), 2);
        // With two worlds sharing the texture, the end of one must not release it. The world made
        // next finds it still loaded, so the load count stays at 1 until both are gone.
        game.reset();
        EXPECT_EQ(releases, 0);
        EXPECT_NE(GetLightmapTexture(), nullptr) << "the other world still draws with it";
        game = std::make_unique<CEnvironment>();
        EXPECT_EQ(loads, 1);
    }
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(GetLightmapTexture(), nullptr);
    g_LightmapLoader = {};
}

// The first world lives and dies with an object in it, and the second then has to list and unlist
// its own as if it were the first. State shared between worlds and left behind by the destroyed
// one would show up here.
TEST(EnvironmentLifetime, AWorldMadeAfterAnotherWasDestroyedStillUnregisters) {
    InitDirectionTable();
    g_LightmapLoader.load = nullptr;
    auto shape = MakeBox(10, 10);
    CObjectType type("Crate", "Things");
    SetShape(type, *shape);
    auto first = std::make_unique<CEnvironment>();
    first->SetLevelSize(300, 600);
    first->CreateObject(&type, 100, 100);
    first.reset();
    CEnvironment second;
    second.SetLevelSize(300, 600);
    CBaseObject** handle = second.CreateObject(&type, 100, 100);
    // The box is copied before the deletion, since the object that holds it is gone afterwards.
    SGridRange box = (*handle)->m_rcCells;
    second.DeleteObject(handle);
    EXPECT_EQ(second.Grid().Cell(box.firstColumn, box.firstRow).pNext, nullptr);
    g_LightmapLoader = {};
}

/*
 * Owns everything that lives in a world: one slot table per object kind, the grid of cells the
 * objects are registered in, and plain lists of paths, spots, water streams and the like. Callers
 * hold the address of a table slot, the handle, and not the object itself. Creating allocates the
 * object, enters it into its table, initialises it from its type and then registers it in the
 * grid. Deleting checks the handle, puts the work off when the object is the running one, refuses
 * to enter twice, deletes what the object carries and finally unregisters and frees it.
 * DeleteDeferred carries out what was put off, and Clear empties the tables in bulk.
 */
#include "World/Environment/Environment.h"

#include "Action/Action.h"
#include "Mission/BaseMission.h"
#include "Platform/Text.h"
#include "Shell/Shell.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/House/House.h"
#include "Units/LiquidArea.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Gangster.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/WaterStream.h"
#include "World/Environment/Lightmap.h"
#include "World/Environment/Statistics.h"
#include "World/GazerTarget.h"
#include "World/GlobalEdge.h"
#include "World/LightNode.h"
#include "World/Path.h"
#include "World/Spot.h"
#include "World/Terrain.h"
#include "World/VObject.h"
#include "World/WaitPoint.h"

#include <algorithm>
#include <utility>

// Both callbacks used here are tested before they are called, so a world also works without them.
SEnvironmentHooks g_EnvironmentHooks;

namespace {

// Neither pointer owns its world; the destructor of a world resets whichever still names it.
CEnvironment* g_pCurrentWorld = nullptr;
CEnvironment* g_pGameWorld = nullptr;
// Every world that exists (the game screen's, the base screen's, a test's).
std::vector<CEnvironment*>& LiveWorlds() {
    // A local static is made on first use, so the list exists even for a world constructed before
    // main.
    static std::vector<CEnvironment*> worlds;
    return worlds;
}

// Null entries are allowed, as the gaps in the water stream list are: deleting null does nothing.
template <class T> void DeleteRecords(std::vector<T*>& list) {
    for (T* record : list)
        delete record;
    list.clear();
}

// The special car types the world counts.
int32_t* SpecialCounter(CEnvironment& world, const CBaseType* type) {
    // Answers the counter itself, so that MakeCar counts up and DeleteCar counts down through the
    // same name test. Null means that the type is not counted.
    if (!type)
        return nullptr;
    if (Platform::EqualsNoCase(type->m_pName, "F101"))
        return &world.m_iF101Count;
    if (Platform::EqualsNoCase(type->m_pName, "F117"))
        return &world.m_iF117Count;
    if (Platform::EqualsNoCase(type->m_pName, "F113"))
        return &world.m_iF113Count;
    return nullptr;
}

} // namespace

CEnvironment* GetCurrentWorld() { return g_pCurrentWorld; }
CEnvironment* GetGameWorld() { return g_pGameWorld; }
void SetCurrentWorld(CEnvironment* world) { g_pCurrentWorld = world; }
void SetGameWorld(CEnvironment* world) { g_pGameWorld = world; }

// Goes by the address of the slot alone and does not read the object in it.
CEnvironment* GetWorldOf(CBaseObject* const* handle) {
    if (!handle)
        return nullptr;
    for (CEnvironment* world : LiveWorlds())
        if (world->HoldsSlot(handle))
            return world;
    return nullptr;
}

bool CEnvironment::HoldsSlot(CBaseObject* const* handle) const {
    for (const CObjectTable<CBaseObject>* table : m_apTables)
        if (table->Holds(handle))
            return true;
    return false;
}

// Each table gets a mark array with one zeroed entry per slot. The world joins the live list as
// the last step, so GetWorldOf cannot find a half-built one.
CEnvironment::CEnvironment() : m_pGrid(std::make_unique<CWorldGrid>()) {
    for (int32_t k = 0; k < kKindCount; ++k)
        m_Marks[k].assign(static_cast<size_t>(m_apTables[k]->GetCapacity()), 0);
    // A world without a level yet spans the whole grid.
    SetLevelSize(CWorldGrid::kColumns, CWorldGrid::kRows);
    // This first node is a permanent head: Clear frees only the nodes behind it, and the
    // destructor frees the head.
    m_pLightList = new CLightNode;
    AcquireLightmap();
    ResetLevelSettings();
    Clear(true);
    LiveWorlds().push_back(this);
}

CEnvironment::~CEnvironment() {
    // Leaving the live list first keeps GetWorldOf from answering this world while its objects are
    // being destroyed.
    std::erase(LiveWorlds(), this);
    m_sLevelPath.clear();
    // Tells Destroy to skip the grid, as the whole grid goes with the world.
    m_bTearingDown = true;
    Clear(true);
    delete m_pLightList;
    m_pLightList = nullptr;
    ReleaseLightmap();
    m_RoadNodes.clear();
    m_iRoadNodeCount = 0;
    m_iRoadNodeCapacity = 0;
    if (g_pCurrentWorld == this)
        g_pCurrentWorld = nullptr;
    if (g_pGameWorld == this)
        g_pGameWorld = nullptr;
}

CObjectTable<CBaseObject>* CEnvironment::GetTable(int32_t kind) {
    return const_cast<CObjectTable<CBaseObject>*>(std::as_const(*this).GetTable(kind));
}

const CObjectTable<CBaseObject>* CEnvironment::GetTable(int32_t kind) const {
    // Kinds count from 1 and the array from 0, so kind 1 is entry 0; a kind out of range gives
    // null, which callers must test.
    return kind >= 1 && kind <= kKindCount ? m_apTables[kind - 1] : nullptr;
}

void CEnvironment::SetLevelSize(int32_t columns, int32_t rows) {
    columns = std::clamp(columns, 0, CWorldGrid::kColumns);
    rows = std::clamp(rows, 0, CWorldGrid::kRows);
    m_sColumns = static_cast<int16_t>(columns);
    m_sRows = static_cast<int16_t>(rows);
    // An odd number of rows adds 32 pixels of width: 10 columns and 20 rows give 640 by 320, while
    // 10 columns and 21 rows give 672 by 336.
    m_iPixelWidth = columns * 64 + (rows % 2 ? 32 : 0);
    m_iPixelHeight = rows * 16;
}

// ---- tables ----

CBaseObject** CEnvironment::GetSlot(int32_t kind, int32_t index) {
    CObjectTable<CBaseObject>* table = GetTable(kind);
    return table ? table->Slot(index) : nullptr;
}

// On failure the object stays with the caller, unlike in Enter, which deletes it. The object is
// not registered in the grid here either.
int32_t CEnvironment::InsertIntoTable(int32_t kind, CBaseObject* object) {
    if (!object)
        return -1;
    CObjectTable<CBaseObject>* table = GetTable(kind);
    if (!table)
        return -1;
    int32_t index = table->Insert(object);
    if (index >= 0)
        object->m_ppHandle = table->Slot(index);
    return index;
}

// Takes ownership: when the table accepts no more, the object is deleted and null returned, so the
// creating methods can simply return without cleaning up. On success the object learns its own
// handle.
CBaseObject** CEnvironment::Enter(CObjectTable<CBaseObject>& table, CBaseObject* object) {
    int32_t index = table.Insert(object);
    if (index < 0) {
        delete object;
        return nullptr;
    }
    object->m_ppHandle = table.Slot(index);
    return object->m_ppHandle;
}

// The slot is read only after the table has recognised it as its own, so a handle of another kind
// gives null and not an object of the wrong kind.
CBaseObject* CEnvironment::Resolve(const CObjectTable<CBaseObject>& table, CBaseObject** handle) const {
    return handle && table.Holds(handle) ? *handle : nullptr;
}

// ---- creating ----

CBaseObject** CEnvironment::CreateCar(CCarType* type, int32_t mode, float x, float y, int8_t direction,
                                      CAnimation* animation) {
    return MakeCar(type, mode, x, y, direction, animation, {});
}

CBaseObject** CEnvironment::CreateCarThatStays(CCarType* type, int32_t mode, float x, float y, int8_t direction,
                                               const std::function<bool(CCar&)>& stays) {
    return MakeCar(type, mode, x, y, direction, nullptr, stays);
}

CBaseObject** CEnvironment::MakeCar(CCarType* type, int32_t mode, float x, float y, int8_t direction,
                                    CAnimation* animation, const std::function<bool(CCar&)>& stays) {
    if (!type)
        return nullptr;
    CCar* car = new CCar;
    // The car enters its table before it is initialised, so its handle is already set while
    // InitFromType and SetupSkills run.
    CBaseObject** handle = Enter(m_Cars, car);
    if (!handle)
        return nullptr;
    car->InitFromType(type, animation, mode, x, y, direction);
    car->SetupSkills();
    int32_t* counter = SpecialCounter(*this, type);
    // Must be worked out before the count goes up, since "first" means that the count is still 0
    // here.
    const bool firstF101 = counter == &m_iF101Count && *counter == 0;
    if (counter)
        ++*counter;
    // Registering reads the object's cell box, so it has to follow the initialisation.
    RegisterObject(handle);
    // Deleting takes the count back, so a refused car leaves the world as it was.
    if (stays && !stays(*car)) {
        DeleteCar(handle, false);
        return nullptr;
    }
    // Reached only by a car that was kept. The separate null test matters because two null
    // locations would otherwise compare equal.
    if (firstF101 && g_pCurrentLocation && g_pCurrentLocation == g_pLocGame && g_EnvironmentHooks.firstF101Created)
        g_EnvironmentHooks.firstF101Created();
    return handle;
}

CBaseObject** CEnvironment::CreatePerson(CPersonType* type, int32_t role, float x, float y, int8_t direction) {
    if (!type)
        return nullptr;
    // The role picks the class here, at construction; it is handed to InitFromType again below.
    CPerson* person = role == kRoleGangster ? new CGangster(0) : new CPerson(0);
    person->SetType(type);
    CBaseObject** handle = Enter(m_Persons, person);
    if (!handle)
        return nullptr;
    person->m_iTableIndex = m_Persons.IndexOf(handle);
    person->InitFromType(type, role, x, y, direction);
    person->SetupSkills();
    RegisterObject(handle);
    return handle;
}

CBaseObject** CEnvironment::CreateObject(CObjectType* type, float x, float y) {
    if (!type)
        return nullptr;
    CObject* object = new CObject(0);
    object->SetType(type);
    CBaseObject** handle = Enter(m_Objects, object);
    if (!handle)
        return nullptr;
    object->m_iTableIndex = m_Objects.IndexOf(handle);
    object->InitFromType(type, x, y);
    RegisterObject(handle);
    return handle;
}

CWaterStream* CEnvironment::CreateWaterStream() {
    CWaterStream* jet = new CWaterStream;
    // A gap left by DeleteWaterStream is filled first. Only a list without gaps grows, by four:
    // with 8 streams it becomes 12 long, the new one takes index 8 and 9 to 11 stay null.
    for (CWaterStream*& entry : m_WaterStreams) {
        if (!entry) {
            entry = jet;
            ++m_iWaterStreamCount;
            return jet;
        }
    }
    size_t at = m_WaterStreams.size();
    m_WaterStreams.resize(at + 4, nullptr);
    m_iWaterStreamCapacity = static_cast<int32_t>(m_WaterStreams.size());
    m_WaterStreams[at] = jet;
    ++m_iWaterStreamCount;
    return jet;
}

// ---- deleting ----

bool CEnvironment::DeferIfRunning(CBaseObject** handle, int32_t kind, bool flag) {
    // True tells the caller to stop, as the object must outlive its own running turn. Only the
    // first request is noted; a later one for the same slot changes neither kind nor flag.
    if (!handle || handle != m_ppRunning)
        return false;
    if (!m_bRunningDeleted) {
        m_bRunningDeleted = true;
        m_iDeferredKind = kind;
        m_bDeferredFlag = flag;
    }
    return true;
}

void CEnvironment::DeleteDeferred() {
    CBaseObject** handle = m_ppRunning;
    // Reset before anything else, because the delete methods below would otherwise find the handle
    // still running and put the deletion off again.
    m_ppRunning = nullptr;
    if (!m_bRunningDeleted)
        return;
    m_bRunningDeleted = false;
    // Set when a car was deleted while one of its crew was running: that person's actions could
    // not be cleared at the time and are cleared now.
    if (m_bDeferredClear && *handle)
        (*handle)->ClearActions();
    m_bDeferredClear = false;
    switch (m_iDeferredKind) {
    case kKindCar:
        DeleteCar(handle, m_bDeferredFlag);
        break;
    case kKindPerson:
        DeletePerson(handle, m_bDeferredFlag);
        break;
    case kKindObject:
        DeleteObject(handle);
        break;
    case kKindHouse:
        DeleteHouse(handle);
        break;
    case kKindVObject:
        DeleteVObject(handle);
        break;
    case kKindLiquidArea:
        DeleteLiquidArea(handle);
        break;
    default:
        break;
    }
}

// Guards against deletions that lead back to themselves, such as two persons recorded as carrying
// each other. Whoever gets true must call EndDeleting with the same handle.
bool CEnvironment::BeginDeleting(CBaseObject** handle) {
    if (std::find(m_Deleting.begin(), m_Deleting.end(), handle) != m_Deleting.end())
        return false;
    m_Deleting.push_back(handle);
    return true;
}

void CEnvironment::EndDeleting(CBaseObject** handle) {
    auto it = std::find(m_Deleting.begin(), m_Deleting.end(), handle);
    if (it != m_Deleting.end())
        m_Deleting.erase(it);
}

void CEnvironment::Destroy(CObjectTable<CBaseObject>& table, CBaseObject** handle) {
    CBaseObject* object = *handle;
    // The grid is left only while the object still exists, as its cell box is read through the
    // handle. During a bulk clear this is skipped, because Clear releases all cells at once.
    if (!m_bClearing && !m_bTearingDown)
        UnregisterObject(handle);
    delete object;
    // The slot is given back after the destructor has run, so the handle keeps its place in the
    // table until then.
    table.Remove(table.IndexOf(handle));
}

void CEnvironment::RebuildSelectionAfter(CBaseObject* unit) {
    CMovedObject* moved = dynamic_cast<CMovedObject*>(unit);
    if (!moved || !moved->m_bSelected)
        return;
    // The mark is taken off before the hook runs, at a time when the unit is still in its table.
    moved->m_bSelected = 0;
    if (g_EnvironmentHooks.rebuildSelection)
        g_EnvironmentHooks.rebuildSelection(0);
}

// Handles objects, persons, cars and houses; a slot of any other table is left alone. The flag
// reaches only persons and cars.
void CEnvironment::DeleteByKind(CBaseObject** handle, bool flag) {
    // The table that holds the slot tells the kind.
    if (m_Objects.Holds(handle))
        DeleteObject(handle);
    else if (m_Persons.Holds(handle))
        DeletePerson(handle, flag);
    else if (m_Cars.Holds(handle))
        DeleteCar(handle, flag);
    else if (m_Houses.Holds(handle))
        DeleteHouse(handle);
}

void CEnvironment::DeleteCar(CBaseObject** handle, bool destroyed) {
    CBaseObject* object = Resolve(m_Cars, handle);
    // The order of these tests matters: a deferred deletion returns before the handle is noted as
    // being deleted, so the later call from DeleteDeferred gets through.
    if (!object || DeferIfRunning(handle, kKindCar, destroyed) || !BeginDeleting(handle))
        return;
    // Only a car has seats and a load; anything else in the table simply goes.
    if (CCar* car = dynamic_cast<CCar*>(object)) {
        // Held at zero because DeleteAllCars zeroes the counters while a deferred car may remain;
        // its deletion afterwards would otherwise give -1.
        if (int32_t* counter = SpecialCounter(*this, car->m_pType))
            *counter = std::max(*counter - 1, 0);
        // Stops at the smaller of the wanted count and the array's size. Empty seats and handles
        // that are not in the person table are passed over.
        auto deleteSeats = [&](auto& seats, size_t count) {
            for (size_t seat = 0; seat < count && seat < seats.size(); ++seat) {
                CBaseObject** person = seats[seat];
                if (!Resolve(m_Persons, person))
                    continue;
                // A crew member whose own action deletes the car is still running that
                // action: its queue is cleared with the deferred deletion.
                if (person == m_ppRunning)
                    m_bDeferredClear = true;
                else
                    (*person)->ClearActions();
                // For the running person this only notes the deletion; the others are gone when it
                // returns.
                DeletePerson(person, destroyed);
            }
        };
        const CCarType* type = car->GetCarType();
        // The type's crew size comes before the car's own. A negative number is raised to 0 first,
        // since the cast to an unsigned type would make it huge.
        deleteSeats(car->m_pCrew, static_cast<size_t>(std::max(type ? type->m_iCrew : car->m_iCrew, 0)));
        deleteSeats(car->m_pF204Crew, car->m_pF204Crew.size());
        // Only cars of the game screen that were really destroyed count; one that is merely
        // removed changes no statistics.
        if (g_pCurrentMission && car->m_iScreenId == kGameScreenId && destroyed) {
            if (car->m_iMode == 2)
                ++g_pCurrentMission->DestroyedApplicationVehicles;
            else
                ++g_pCurrentMission->DestroyedCivilCars;
        }
        // A car recorded as its own load is skipped. The load shares the car's fate, as the flag
        // is passed on.
        if (car->m_hCarried && car->m_hCarried != handle)
            DeleteByKind(car->m_hCarried, destroyed);
    }
    RebuildSelectionAfter(object);
    Destroy(m_Cars, handle);
    EndDeleting(handle);
}

void CEnvironment::DeletePerson(CBaseObject** handle, bool killed) {
    CBaseObject* object = Resolve(m_Persons, handle);
    if (!object || DeferIfRunning(handle, kKindPerson, killed) || !BeginDeleting(handle))
        return;
    if (CPerson* person = dynamic_cast<CPerson*>(object)) {
        // Only the thing still in the slot with its remembered id.
        CBaseObject** carried = person->GetCarriedObject();
        // Only a carried object or person goes along; a handle into any other table is left alone.
        if (carried && carried != handle) {
            if (m_Objects.Holds(carried))
                DeleteObject(carried);
            else if (m_Persons.Holds(carried))
                DeletePerson(carried, killed);
        }
        // Counted while the person still exists, as its fields are read here. Unlike for cars, the
        // call is also made when nobody was killed, and the flag tells the two apart.
        if (g_pCurrentMission && person->m_iScreenId == kGameScreenId)
            CountDeletedPerson(*g_pCurrentMission, person->m_iRole, person->m_cContamination, person->m_iMedicalState,
                               killed);
    }
    RebuildSelectionAfter(object);
    Destroy(m_Persons, handle);
    EndDeleting(handle);
}

void CEnvironment::DeleteObject(CBaseObject** handle) {
    CBaseObject* object = Resolve(m_Objects, handle);
    if (!object || DeferIfRunning(handle, kKindObject, false) || !BeginDeleting(handle))
        return;
    // Takes a burning object out of the mission's number while its fire state can still be read.
    if (g_pCurrentMission && object->m_iFireState != 0) {
        g_pCurrentMission->DecBurningObjects(1);
        CObject* thing = dynamic_cast<CObject*>(object);
        const CObjectType* type = thing ? thing->GetObjectType() : nullptr;
        // An explosive object counts as burnt when it leaves burning.
        if (type && type->m_pExplosionType)
            ++g_pCurrentMission->BurnedObjects;
    }
    Destroy(m_Objects, handle);
    EndDeleting(handle);
}

void CEnvironment::DeleteHouse(CBaseObject** handle) {
    if (!Resolve(m_Houses, handle) || DeferIfRunning(handle, kKindHouse, false) || !BeginDeleting(handle))
        return;
    Destroy(m_Houses, handle);
    EndDeleting(handle);
}

void CEnvironment::DeleteVObject(CBaseObject** handle) {
    if (!Resolve(m_VObjects, handle) || DeferIfRunning(handle, kKindVObject, false) || !BeginDeleting(handle))
        return;
    Destroy(m_VObjects, handle);
    EndDeleting(handle);
}

void CEnvironment::DeleteLiquidArea(CBaseObject** handle) {
    if (!Resolve(m_LiquidAreas, handle) || DeferIfRunning(handle, kKindLiquidArea, false) || !BeginDeleting(handle))
        return;
    Destroy(m_LiquidAreas, handle);
    EndDeleting(handle);
}

void CEnvironment::DeleteWaterStream(CWaterStream* jet) {
    if (!jet)
        return;
    // A stream that is not in the list is ignored, so passing a pointer that was already deleted
    // does nothing.
    auto it = std::find(m_WaterStreams.begin(), m_WaterStreams.end(), jet);
    if (it == m_WaterStreams.end())
        return;
    *it = nullptr;
    // Its entry was set to null and not erased, so the list keeps its length and the next
    // CreateWaterStream can use the gap.
    delete jet;
    --m_iWaterStreamCount;
}

void CEnvironment::DeleteAllCars() {
    // Empty slots need no test here, as DeleteCar returns at once for them. With the flag false,
    // no car is counted as destroyed.
    for (int32_t i = 0; i < m_Cars.GetHighWater(); ++i)
        DeleteCar(m_Cars.Slot(i), false);
    // The slot of a deferred deletion is spared, because DeleteDeferred still has to reach the
    // object through it.
    m_Cars.ResetExcept(DeferredSlot());
    m_iF101Count = m_iF117Count = m_iF113Count = 0;
}

void CEnvironment::DeleteAllPersons() {
    // Persons deleted along with a car or a carrier before their turn leave empty slots, which are
    // passed over.
    for (int32_t i = 0; i < m_Persons.GetHighWater(); ++i)
        DeletePerson(m_Persons.Slot(i), false);
    m_Persons.ResetExcept(DeferredSlot());
}

void CEnvironment::DeleteAllObjects() {
    for (int32_t i = 0; i < m_Objects.GetHighWater(); ++i)
        DeleteObject(m_Objects.Slot(i));
    m_Objects.ResetExcept(DeferredSlot());
}

void CEnvironment::DeleteAllHouses() {
    for (int32_t i = 0; i < m_Houses.GetHighWater(); ++i)
        DeleteHouse(m_Houses.Slot(i));
    m_Houses.ResetExcept(DeferredSlot());
}

void CEnvironment::DeleteAllVObjects() {
    for (int32_t i = 0; i < m_VObjects.GetHighWater(); ++i)
        DeleteVObject(m_VObjects.Slot(i));
    m_VObjects.ResetExcept(DeferredSlot());
}

void CEnvironment::DeleteAllLiquidAreas() {
    for (int32_t i = 0; i < m_LiquidAreas.GetHighWater(); ++i)
        DeleteLiquidArea(m_LiquidAreas.Slot(i));
    m_LiquidAreas.ResetExcept(DeferredSlot());
}

// ---- finding ----

CBaseObject** CEnvironment::FindByName(CObjectTable<CBaseObject>& table, std::string_view name) {
    // The lowest slot wins when several objects share a name; upper and lower case count as equal.
    for (int32_t i = 0; i < table.GetHighWater(); ++i) {
        CBaseObject* object = table.At(i);
        if (object && Platform::EqualsNoCase(object->m_pName, name))
            return table.Slot(i);
    }
    return nullptr;
}

CBaseObject** CEnvironment::FindCar(std::string_view name) { return FindByName(m_Cars, name); }
CBaseObject** CEnvironment::FindPerson(std::string_view name) { return FindByName(m_Persons, name); }
CBaseObject** CEnvironment::FindHouse(std::string_view name) { return FindByName(m_Houses, name); }
CBaseObject** CEnvironment::FindObject(std::string_view name) { return FindByName(m_Objects, name); }
CBaseObject** CEnvironment::FindVObject(std::string_view name) { return FindByName(m_VObjects, name); }

// A linear search up to the highest slot used; -1 means that no object has the id.
int32_t CEnvironment::IndexById(const CObjectTable<CBaseObject>& table, int32_t id) {
    for (int32_t i = 0; i < table.GetHighWater(); ++i) {
        const CBaseObject* object = table.At(i);
        if (object && object->m_iId == id)
            return i;
    }
    return -1;
}

int32_t CEnvironment::GetCarIndex(int32_t id) const { return IndexById(m_Cars, id); }
int32_t CEnvironment::GetPersonIndex(int32_t id) const { return IndexById(m_Persons, id); }
int32_t CEnvironment::GetHouseIndex(int32_t id) const { return IndexById(m_Houses, id); }
int32_t CEnvironment::GetObjectIndex(int32_t id) const { return IndexById(m_Objects, id); }
int32_t CEnvironment::GetVObjectIndex(int32_t id) const { return IndexById(m_VObjects, id); }
int32_t CEnvironment::GetLiquidAreaIndex(int32_t id) const { return IndexById(m_LiquidAreas, id); }

int32_t CEnvironment::GetIndexInTable(int32_t kind, int32_t id) const {
    const CObjectTable<CBaseObject>* table = GetTable(kind);
    return table ? IndexById(*table, id) : -1;
}

int32_t CEnvironment::GetIndexOfObject(const CBaseObject* object) const {
    if (!object)
        return -1;
    const CObjectTable<CBaseObject>* table = GetTable(object->m_iKind);
    // The quick way goes through the object's own handle. It counts only if that slot really holds
    // this very object; otherwise the id is searched for in all tables.
    const int32_t index = table ? table->IndexOf(object->m_ppHandle) : -1;
    if (index >= 0 && table->At(index) == object)
        return index;
    return GetIndexById(object->m_iId);
}

// The index does not say which table it belongs to. Should an id occur in several, the order below
// decides, objects first and liquid areas last.
int32_t CEnvironment::GetIndexById(int32_t id) const {
    for (const CObjectTable<CBaseObject>* table :
         {&m_Objects, &m_Cars, &m_Persons, &m_Houses, &m_VObjects, &m_LiquidAreas}) {
        int32_t index = IndexById(*table, id);
        if (index >= 0)
            return index;
    }
    return -1;
}

// ---- grid cells ----

int CEnvironment::GetCellEntryCount(int column, int row) const {
    // A position outside the grid counts as an empty cell.
    return CWorldGrid::IsCell(column, row) ? ListCount(m_pGrid->Cell(column, row)) : 0;
}

void CEnvironment::RegisterObject(CBaseObject** handle) {
    if (handle && *handle)
        m_pGrid->Register(handle, (*handle)->m_rcCells);
}

// Uses the object's present cell box, so that box must still be the one it was registered with; a
// change of box goes through MoveObjectCells.
void CEnvironment::UnregisterObject(CBaseObject** handle) {
    if (handle && *handle)
        m_pGrid->Unregister(handle, (*handle)->m_rcCells);
}

// The caller supplies both boxes; the box stored in the object is neither read nor changed here.
void CEnvironment::MoveObjectCells(CBaseObject** handle, const SGridRange& newBox, const SGridRange& oldBox) {
    if (handle)
        m_pGrid->Move(handle, newBox, oldBox);
}

void CEnvironment::RegisterVObject(CBaseObject** handle) {
    // Casting null gives null, so a foreign handle, an empty slot and an object of another class
    // all end at the test below.
    CVObject* area = dynamic_cast<CVObject*>(Resolve(m_VObjects, handle));
    if (!area)
        return;
    // An area that slows nobody needs no cell: a missing terrain hinders nobody either.
    const CTerrain* terrain = area->m_pTerrain;
    if (!terrain || std::all_of(std::begin(terrain->m_aiPassage), std::end(terrain->m_aiPassage),
                                [](int32_t v) { return v == 100; }))
        return;
    CFloorPolygon& footprint = area->m_Footprint;
    // The bounds start inside out, with left far above right, so that the first vertex to widen
    // them replaces all four.
    footprint.m_iLeft = 100000000;
    footprint.m_iTop = 100000000;
    footprint.m_iRight = -100000000;
    footprint.m_iBottom = -100000000;
    footprint.AssignTranslated(area->m_Outline, area->m_fDrawX, area->m_fDrawY);
    SGridRange box;
    // Only the part of the area inside the grid is walked; if nothing is left, the area enters no
    // cell.
    if (!CWorldGrid::Clamp(area->m_rcCells, box))
        return;
    CFloorPolygon ring, cellRect;
    for (int32_t r = box.firstRow; r <= box.lastRow; ++r) {
        for (int32_t c = box.firstColumn; c <= box.lastColumn; ++c) {
            // Column 3 and row 5 give x0 = 192 and y0 = 80, so the rectangle tested runs from 192,
            // 80 to 224, 96.
            int16_t x0 = static_cast<int16_t>(64 * c), y0 = static_cast<int16_t>(16 * r);
            ring.Clear();
            ring.InsertVertex(0, x0, y0);
            ring.InsertVertex(1, static_cast<int16_t>(x0 + 32), y0);
            ring.InsertVertex(2, static_cast<int16_t>(x0 + 32), static_cast<int16_t>(y0 + 16));
            ring.InsertVertex(3, x0, static_cast<int16_t>(y0 + 16));
            cellRect.AssignTranslated(ring, 0, 0);
            // The cell box is only a rough frame around the footprint, so each cell is tested
            // against the outline itself and those it misses stay free of the handle.
            if (cellRect.Intersects(footprint))
                m_pGrid->PushToCell(c, r, handle);
        }
    }
}

bool CEnvironment::IsCellRangeOccupied(CBaseObject** handle, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (handle && *handle && (*handle)->m_iKind == kKindPerson) {
        // A person inside or at a house always asks for the full test.
        const SHouseLink* link = (*handle)->GetHouseLink();
        // The link counts only while the house is still the one with the remembered id; a stale
        // link falls through to the grid test.
        if (link && IsHandleValid(link->house, link->houseId))
            return true;
    }
    return m_pGrid->HoldsOther(handle, {left, top, right, bottom});
}

// ---- clearing ----

void CEnvironment::ResetLevelSettings() {
    // Assigning a fresh structure drops every setting of the previous level, including polygon
    // vertices, so the two below go into empty polygons.
    m_Settings = SLevelSettings();
    for (CFloorPolygon& polygon : m_Settings.aPolygons) {
        polygon.InsertVertex(0, 400, 400);
        polygon.InsertVertex(1, 100, 100);
    }
    // The clock starts again at 12:00 with its minute counter at 720, which agree at the default
    // scale.
    m_Clock = SDayClock();
    m_iTintAlpha1 = 0;
    m_iTintAlpha2 = 0;
    m_iTintColor = -1;
    m_iRainDrops = 0;
}

void CEnvironment::Clear(bool full, bool keepLiquidAreas) {
    ClearObjectSet(m_ScratchSet);
    m_Clock.iTickCounter = 0;
    // While this is set, Destroy does not take each object out of its cells; ReleaseCells below
    // does it for all together.
    m_bClearing = 1;
    // Cars go first and take crew and load with them, then persons with what they carry, so the
    // later loops find only what is left.
    DeleteAllCars();
    DeleteAllPersons();
    DeleteAllObjects();
    DeleteAllHouses();
    DeleteAllVObjects();
    if (!keepLiquidAreas)
        DeleteAllLiquidAreas();
    m_bClearing = 0;
    if (full) {
        // The level goes with its tiles: a savegame of it must read it again.
        m_sLevelPath.clear();
        m_iTileCount = 0;
        m_pGrid->ClearTiles();
    }
    // The cells let go of their entries before the pool behind them is emptied.
    m_pGrid->ReleaseCells();
    m_pGrid->Pool().FreeAll();
    if (full) {
        DeleteRecords(m_Paths);
        DeleteRecords(m_GlobalEdges);
        DeleteRecords(m_Spots);
        DeleteRecords(m_WaterStreams);
        // DeleteRecords knows only the list, so the two numbers kept beside it are reset by hand.
        m_iWaterStreamCount = 0;
        m_iWaterStreamCapacity = 0;
        DeleteRecords(m_WaitPoints);
    }
    // Gazer targets, the text and the light list go in a partial clear too, unlike the records
    // above.
    DeleteRecords(m_GazerTargets);
    m_Settings.sText.clear();
    // Each round unhooks the node right behind the head before deleting it, so the list stays
    // whole throughout and ends as the head alone.
    while (m_pLightList && m_pLightList->m_pNext) {
        CLightNode* next = m_pLightList->m_pNext;
        m_pLightList->m_pNext = next->m_pNext;
        delete next;
    }
}

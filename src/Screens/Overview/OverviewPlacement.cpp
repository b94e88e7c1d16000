// The overview screen puts a vehicle that waits on its stack into the game world: the
// plane flies in, any other vehicle is made at its route's entry point once that
// place is free, with its crew aboard, and drives a short way into the level.
#include "Screens/Overview/LocOverview.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/ConsoleOut.h"
#include "Base/Helper.h"
#include "Base/Log.h"
#include "Mission/BaseMission.h"
#include "Platform/Text.h"
#include "Shell/Shell.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "World/Environment/Environment.h"
#include "World/TypeHolder.h"

#include <algorithm>
#include <strings.h>

namespace {
// Move flags of the drive into the level.
constexpr int32_t kDriveInFlags = 256;
constexpr int32_t kLayerHelicopter = 4;
constexpr int32_t kLayerDrivingIn = 5;
// Off the map until they are seated.
constexpr float kParkedAt = -100.0f;
constexpr float kDogParkedAt = -110.0f;
constexpr int8_t kParkedDirection = 6;

// The entry point of the level that serves the route: the fifth for boats, else the first.
struct SEntryPoint {
    int32_t x, y, distance, direction;
};
SEntryPoint EntryPointOf(const CEnvironment& world, int32_t route) {
    const int32_t(&a)[4] = world.m_Settings.aiArrivals[route == COverviewEntry::kRouteBoat ? 4 : 0];
    return {a[0], a[1], a[2], a[3]};
}

// Whether a player car on that layer keeps the route's entry point taken.
bool LayerCounts(int32_t layer, int32_t route) {
    switch (layer) {
    case 0:
        return route == COverviewEntry::kRouteBoat || route == COverviewEntry::kRouteRoad;
    case 2:
        return true;
    case 4:
        return route == COverviewEntry::kRouteHelicopter;
    default:
        return layer > 4;
    }
}

// The game screen is current while a vehicle is placed, so the new objects are its own.
class CGameScreenScope {
public:
    explicit CGameScreenScope(CEnvironment* world) : m_pScreen(g_pCurrentLocation), m_pWorld(GetCurrentWorld()) {
        if (g_pLocGame)
            g_pCurrentLocation = g_pLocGame;
        SetCurrentWorld(world);
    }
    ~CGameScreenScope() {
        g_pCurrentLocation = m_pScreen;
        SetCurrentWorld(m_pWorld);
    }
    CGameScreenScope(const CGameScreenScope&) = delete;
    CGameScreenScope& operator=(const CGameScreenScope&) = delete;

private:
    CLocation* m_pScreen;
    CEnvironment* m_pWorld;
};

CPersonType* PersonTypeNamed(const char* name) {
    return g_pTypeHolder ? g_pTypeHolder->LoadPersonType(name, kOnDemand) : nullptr;
}

int8_t DirectionOf(const SEntryPoint& e) {
    return static_cast<int8_t>(WrapDirection(static_cast<int8_t>(e.direction % 16)));
}

bool IsEntryBlocked(CEnvironment& world, CCar& car, const SEntryPoint& e, int32_t route) {
    CObjectTable<CBaseObject>& cars = world.Cars();
    for (int32_t i = 0; i < cars.GetHighWater(); ++i) {
        CBaseObject* object = cars.At(i);
        auto* other = object && object != &car ? dynamic_cast<CCar*>(object) : nullptr;
        if (!other || other->m_iMode != 2 || !LayerCounts(other->m_iLayer, route))
            continue;
        const int64_t dx = int64_t{static_cast<int32_t>(other->m_fPosX)} - e.x;
        const int64_t dy = int64_t{static_cast<int32_t>(other->m_fPosY)} - e.y;
        if (dx * dx + dy * dy < int64_t{CLocOverview::kBlockDistance} * CLocOverview::kBlockDistance)
            return true;
        if (car.GetCollisionAt(static_cast<float>(e.x), static_cast<float>(e.y), DirectionOf(e), -1))
            return true;
    }
    return false;
}

// The trainer arrives with the dog on the lead: the dog rides with it.
void TakeDogAlong(CEnvironment& world, CBaseObject** trainer) {
    CPersonType* dogType = PersonTypeNamed("RescueDog");
    CPersonType* withDog = PersonTypeNamed("RescueDogTrainerWithDog");
    CBaseObject** dog =
        dogType ? world.CreatePerson(dogType, kRolePlayer, kDogParkedAt, kDogParkedAt, kParkedDirection) : nullptr;
    if (!dog)
        return;
    auto* person = static_cast<CPerson*>(*trainer);
    if (withDog)
        person->InitType(withDog);
    SetHandle(dog, person->m_hCarried, person->m_iCarriedId);
    auto* animal = static_cast<CPerson*>(*dog);
    // Layer 1 and the trainer as its car link.
    animal->AttachTo(trainer, true);
    animal->m_bDogSearch = 0;
}

// One crew member aboard; one who finds no seat is taken out again (with its dog).
void BoardCrew(CEnvironment& world, CCar& car, CPersonType* type) {
    CBaseObject** person = world.CreatePerson(type, kRolePlayer, kParkedAt, kParkedAt, kParkedDirection);
    if (!person)
        return;
    if (strcasecmp(type->m_pName.c_str(), "RescueDogTrainer") == 0)
        TakeDogAlong(world, person);
    if (car.EnterCar(person) >= 0)
        return;
    auto* walker = static_cast<CPerson*>(*person);
    if (walker->m_hCarried && *walker->m_hCarried && (*walker->m_hCarried)->m_iId == walker->m_iCarriedId)
        world.DeletePerson(walker->m_hCarried, false);
    world.DeletePerson(person, false);
}

void DriveIn(CCar& car, const SEntryPoint& e) {
    const SDirectionRow& dir = g_DirectionTable[DirectionOf(e)];
    const double x = e.x + static_cast<double>(e.distance) * dir.fDirX;
    const double y = e.y + static_cast<double>(e.distance) * dir.fDirY;
    ActionArgs go;
    go.Double(x).Double(y).Int(-1).Int(0).Int(kDriveInFlags).Double(0).Double(0).Int(0).Handle(nullptr);
    go.Double(0).Double(0).Int(0);
    car.ClearActions();
    // Mode 1: in front without the start step, so the move begins with its update.
    car.AddAction(1, kActGo, go);
}
} // namespace

bool CLocOverview::BuildVehicleList(COverviewEntry* entry) {
    CEnvironment* world = GetGameWorld();
    if (!entry || !entry->m_pCarType || !world)
        return false;
    CGameScreenScope scope(world);
    CCarType* type = entry->m_pCarType;
    if (type->m_pName == "F111") {
        CBaseObject** plane = world->CreateCar(type, 2, kParkedAt, kParkedAt, kParkedDirection);
        if (!plane)
            return false;
        auto* car = static_cast<CCar*>(*plane);
        car->m_iLayer = kLayerDrivingIn;
        car->FlyOver(entry->m_iTargetX, entry->m_iTargetY);
        RemoveVehicle(entry);
        return true;
    }
    const int32_t route = entry->m_iRoute;
    const SEntryPoint e = EntryPointOf(*world, route);
    if (route == COverviewEntry::kRouteBoat && e.x == 0 && e.y == 0) {
        // A level without the boats' entry point: they wait at the route's end.
        if (!m_bNoBoatEntryReported) {
            Log(0, "CLocOverview: the level has no entry point for boats");
            ConsolePrint("CLocOverview: the level has no entry point for boats");
        }
        m_bNoBoatEntryReported = true;
        return false;
    }
    // A blocked place takes the vehicle out again at once; the world announces only a
    // fire engine that stays.
    CBaseObject** handle =
        world->CreateCarThatStays(type, 2, static_cast<float>(e.x), static_cast<float>(e.y), DirectionOf(e),
                                  [&](CCar& car) { return !IsEntryBlocked(*world, car, e, route); });
    if (!handle)
        return false;
    auto* car = static_cast<CCar*>(*handle);
    if (route == COverviewEntry::kRouteHelicopter)
        car->m_iLayer = kLayerHelicopter;
    const int32_t crew = std::min(entry->m_iCrewTypes, COverviewEntry::kMaxCrew);
    for (int32_t i = 0; i < crew; ++i)
        if (CPersonType* member = entry->m_pCrewTypes[i])
            BoardCrew(*world, *car, member);
    DriveIn(*car, e);
    RemoveVehicle(entry);
    if (g_pCurrentMission)
        ++g_pCurrentMission->m_iUnitsSent;
    m_bArrived = true;
    return true;
}

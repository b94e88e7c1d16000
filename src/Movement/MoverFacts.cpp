/*
 * Answers the movement code's questions about a base object: the kind tag is checked, the object
 * is cast to its concrete class, and a fixed neutral value stands in when the cast is refused.
 * Questions about units pass through AsPathFollower to a virtual of CPathFollower, so cars and
 * persons supply the facts themselves. Grid walks come from a table of kept results shared by the
 * callers and refilled when the grid's stamp differs. PushPedestrian turns the positions of a car
 * and a person into a push vector.
 */
#include "Movement/MoverFacts.h"

#include "Mission/BaseMission.h"
#include "Movement/Direction.h"
#include "Movement/PathFollower.h"
#include "Shell/Shell.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "World/Environment.h"
#include "World/VObject.h"
#include "World/WorldServices.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

// The kind alone does not permit the cast: m_bPathFollower is set in the CPathFollower constructor
// and cleared at the end of its destructor, so an object already torn down to its base gives null.
CPathFollower* AsPathFollower(CBaseObject* object) {
    return object && (object->m_iKind == kKindPerson || object->m_iKind == kKindCar) && object->m_bPathFollower
               ? static_cast<CPathFollower*>(object)
               : nullptr;
}

const CPathFollower* AsPathFollower(const CBaseObject* object) {
    return object && (object->m_iKind == kKindPerson || object->m_iKind == kKindCar) && object->m_bPathFollower
               ? static_cast<const CPathFollower*>(object)
               : nullptr;
}

int32_t GetCarMode(const CBaseObject* object) {
    const CPathFollower* unit = AsPathFollower(object);
    return unit && unit->m_iKind == kKindCar ? unit->GetUnitMode() : -1;
}

// Only the cast is checked, not the kind, so a person is asked as well. The fallback 2 equals the
// default of the virtual.
int32_t GetCarTypeOrder(const CBaseObject* car) {
    const CPathFollower* unit = AsPathFollower(car);
    return unit ? unit->GetTypeOrder() : 2;
}

int32_t GetCarTypeNumber(const CBaseObject* car) {
    const CPathFollower* unit = AsPathFollower(car);
    return unit ? unit->GetTypeNumber() : 0;
}

int32_t GetPersonRole(const CBaseObject* object) {
    const CPathFollower* unit = AsPathFollower(object);
    return unit && unit->m_iKind == kKindPerson ? unit->GetUnitMode() : -1;
}

// The partner goes through AsPathFollower too, so one that is no path follower counts as no
// partner.
CPathFollower* GetLeadPartner(const CBaseObject* person) {
    const CPathFollower* unit = AsPathFollower(person);
    return unit ? AsPathFollower(unit->GetLeadPartner()) : nullptr;
}

bool HasLeadLink(const CBaseObject* person) { return GetLeadPartner(person) != nullptr; }

bool IsLyingDown(const CBaseObject* person) {
    const CPathFollower* unit = AsPathFollower(person);
    return unit && unit->IsLying();
}

bool IsBeingCarried(const CBaseObject* person) {
    const CPathFollower* unit = AsPathFollower(person);
    return unit && unit->IsCarried();
}

bool IsCarriedOrLedBy(const CBaseObject* other, const CBaseObject* mover) {
    const CPathFollower* unit = AsPathFollower(mover);
    if (!unit || !other)
        return false;
    // There may be no handle, or a handle whose slot is empty; the empty slot cannot match because
    // other is not null here.
    CBaseObject** carried = unit->GetCarriedObject();
    return (carried && *carried == other) || unit->GetLeadPartner() == other;
}

CBaseObject** GetPersonLinkedObject(const CBaseObject* person) {
    const CPathFollower* unit = AsPathFollower(person);
    return unit ? unit->GetCarriedObject() : nullptr;
}

void LieDownPerson(CBaseObject* person) {
    if (CPathFollower* unit = AsPathFollower(person))
        unit->LieDown();
}

// The area indexes m_aDoors directly, hence the range test. The polygon is part of the house, so
// the pointer must not outlive it.
const CFloorPolygon* GetHouseInterior(const CBaseObject* house, int32_t area) {
    if (!house || house->m_iKind != kKindHouse || area < 0 || area >= kHouseDoors)
        return nullptr;
    return &static_cast<const CHouse*>(house)->m_aDoors[area];
}

const CTerrain* GetPassageTerrain(const CBaseObject* object) {
    if (!object)
        return nullptr;
    switch (object->m_iKind) {
    case kKindObject: {
        const CObject* o = static_cast<const CObject*>(object);
        const CObjectType* t = o->GetObjectType();
        return t ? (o->IsBurnedDown() ? t->m_pTerrainAfterFire : t->m_pTerrain) : nullptr;
    }
    case kKindHouse: {
        const CHouse* h = static_cast<const CHouse*>(object);
        const CHouseType* t = h->GetHouseType();
        return t ? (h->IsBurnedDown() ? t->m_pTerrainAfterFire : t->m_pTerrain) : nullptr;
    }
    case kKindVObject:
        return static_cast<const CVObject*>(object)->m_pTerrain;
    default:
        return nullptr;
    }
}

namespace {

// The handles a range of cells holds, each object once where the walk (columns outer,
// each cell newest first) first meets it; an empty slot's handle at each meeting.
// Movers ask the same few ranges many times in one tick while the cells stay as
// they are, so recent walks are kept with the grid's stamp, one per range in a slot
// chosen by the range: finding one costs the same however many are kept.
struct SCellWalk {
    const CWorldGrid* pGrid = nullptr;
    uint64_t uStamp = 0;
    SGridRange range{0, 0, -1, -1};
    std::vector<CBaseObject**> handles;
};

bool SameRange(const SGridRange& a, const SGridRange& b) {
    return a.firstColumn == b.firstColumn && a.lastColumn == b.lastColumn && a.firstRow == b.firstRow &&
           a.lastRow == b.lastRow;
}

constexpr uint32_t kKeptWalks = 4096;

// Unsigned products wrap without harm, and the shift folds the high bits into the low ones that
// the mask keeps. The mask works only while kKeptWalks is a power of two. Columns 0 to 1 of row 0
// give 83492791, which lands in slot 2894.
uint32_t WalkSlot(const SGridRange& r) {
    const uint32_t h = static_cast<uint32_t>(r.firstColumn) * 73856093u ^
                       static_cast<uint32_t>(r.firstRow) * 19349663u ^ static_cast<uint32_t>(r.lastColumn) * 83492791u ^
                       static_cast<uint32_t>(r.lastRow) * 2654435761u;
    return (h ^ (h >> 16)) & (kKeptWalks - 1);
}

// At namespace scope: the walk is asked for every collision query, and a local
// static would test its guard each time.
SCellWalk s_Walks[kKeptWalks];
CHandleSet s_Seen;

const std::vector<CBaseObject**>& WalkCells(CWorldGrid& grid, const SGridRange& cells) {
    SCellWalk& w = s_Walks[WalkSlot(cells)];
    // Different ranges can share a slot, so the range itself is compared, not just its hash. A
    // mismatch refills the slot in place, which changes the list behind any reference handed out
    // for it earlier.
    if (w.pGrid == &grid && w.uStamp == grid.GetStamp() && SameRange(w.range, cells))
        return w.handles;
    w.pGrid = &grid;
    w.uStamp = grid.GetStamp();
    w.range = cells;
    w.handles.clear();
    s_Seen.Clear();
    // A range whose last index lies below its first yields an empty list. Empty slots skip s_Seen
    // and are listed at each meeting, so users of the list must test the object behind a handle
    // for null.
    for (int c = cells.firstColumn; c <= cells.lastColumn; ++c)
        for (int r = cells.firstRow; r <= cells.lastRow; ++r)
            if (grid.IsOccupied(c, r))
                for (const SObjectNode* node = grid.Cell(c, r).pNext; node; node = node->pNext)
                    if (!*node->ppHandle || s_Seen.Add(node->ppHandle))
                        w.handles.push_back(node->ppHandle);
    return w.handles;
}

} // namespace

const std::vector<CBaseObject**>& WalkGridCells(CEnvironment* world, const SGridRange& cells) {
    return WalkCells(world->Grid(), cells);
}

int32_t WorldPixelWidth() {
    const CEnvironment* world = GetCurrentWorld();
    return world ? world->m_iPixelWidth : 0;
}

int32_t WorldPixelHeight() {
    const CEnvironment* world = GetCurrentWorld();
    return world ? world->m_iPixelHeight : 0;
}

bool HasShoveFlag(const CBaseObject*) { return false; }

int32_t GetCurrentMissionNumber() { return g_pCurrentMission ? g_pCurrentMission->m_iMissionNumber : 0; }

bool OnMoverBlocked(CBaseObject* mover, CBaseObject* blocker, int32_t index) {
    if (!g_pCurrentMission)
        return true;
    return g_pCurrentMission->OnMoverBlocked(mover ? mover->m_ppHandle : nullptr,
                                             blocker ? blocker->m_ppHandle : nullptr, index);
}

bool GetActionTarget(CAction*, CBaseObject***, int32_t*) { return false; }

void PushPedestrian(CPathFollower* car, CBaseObject* person, int threshold, int back) {
    // Shortest way round the 16 directions, 0 to 8. Adding 16 lifts a negative remainder: 1
    // against 15 gives -14, then 2; 15 against 1 gives 14, folded back to 2.
    auto difference = [](int a, int b) {
        const int d = ((a - b) % 16 + 16) % 16;
        return d > 8 ? 16 - d : d;
    };
    float px = car->m_fPosX, py = car->m_fPosY;
    const int own = car->m_cActDir;
    if (difference(GetDirectionFromTo(car->m_fPosX, car->m_fPosY, person->m_fPosX, person->m_fPosY), own) < threshold) {
        // Unlike the direction tested above, this one is turned by 8 while the car's reverse bit
        // is set.
        int k = car->GetDirectionTo(car->m_fPosX, car->m_fPosY, person->m_fPosX, person->m_fPosY);
        // A person straight ahead would get a push point on the car's own line, so the direction
        // is turned back first. With own 4 and back 2, a k of 5 is one step off and becomes 3;
        // with back 1 only k 4 is turned, also to 3.
        if (back >= 2 ? difference(k, own) < 2 : k == own)
            k = WrapDirection(static_cast<int8_t>(k - back));
        px = person->m_fPosX - 4.0f * g_DirectionTable[k].fDirX;
        py = person->m_fPosY - 4.0f * g_DirectionTable[k].fDirY;
    }
    person->AddPushVector(5, px, py, 1000);
}

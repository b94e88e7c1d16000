/*
 * Runs the environment's tick and answers questions about what stands where. A tick walks the
 * tables of objects, cars, persons and houses; a unit whose quiet tick returns false goes through
 * Update, ProcessActions and Animate, with a check after each step whether it still exists.
 * Collision checks gather handles from the grid cells into the shared m_ScratchSet, then test
 * footprints against them, and also write the mover's speed factor. Place queries walk the same
 * cells but drop duplicates by generation marks. The look-ups at the end are linear searches
 * through the lists of spots, wait points, gazer targets and paths.
 */
#include "Action/Action.h"
#include "Platform/Text.h"
#include "Shell/Shell.h"
#include "Units/Car/Car.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectQuiet.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "World/Environment/Environment.h"
#include "World/GazerTarget.h"
#include "World/Path.h"
#include "World/Spot.h"
#include "World/StuffHolder.h"
#include "World/Terrain.h"
#include "World/VObject.h"
#include "World/WaitPoint.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <typeinfo>

namespace {

// No value found yet.
constexpr int32_t kNoSpeedValue = 9999;

bool IsMoverKind(int32_t kind) { return kind == kKindPerson || kind == kKindCar; }

// The cache lines the quiet tick of a unit or a house reads, fetched a few slots ahead:
// the units' own members lie far apart from their head.
void FetchHead(const CBaseObject* o) {
    __builtin_prefetch(o);
    __builtin_prefetch(reinterpret_cast<const char*>(o) + 64);
    // Only the member's address is formed here, so the line is requested without waiting for the
    // object to arrive.
    __builtin_prefetch(&o->m_iPlayMode);
}

// The offsets are template arguments, so the fold expands to one prefetch for each with no loop
// left at run time.
template <size_t... Lines> [[gnu::always_inline]] inline void FetchLines(const CBaseObject* o) {
    FetchHead(o);
    const char* const head = reinterpret_cast<const char*>(o);
    (__builtin_prefetch(head + Lines), ...);
}

// Where the quiet tick of a plain object, a car, a person and a house reads, from the
// object's start: the walk fetches by offset and casts nothing, since a table may hold an
// object of another class.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
[[gnu::always_inline]] inline void FetchObjectLines(const CBaseObject* o) {
    FetchLines<offsetof(CObject, m_pPicture)>(o);
}
[[gnu::always_inline]] inline void FetchCarLines(const CBaseObject* o) {
    FetchLines<offsetof(CCar, m_pActAnim), offsetof(CCar, m_pWaterJet), offsetof(CCar, m_bBindPending),
               offsetof(CCar, m_iF204Seats), offsetof(CCar, m_iTurretDir), offsetof(CCar, m_pLights),
               offsetof(CCar, m_iSirenSound)>(o);
}
[[gnu::always_inline]] inline void FetchPersonLines(const CBaseObject* o) {
    FetchLines<offsetof(CPerson, m_pActAnim), offsetof(CPerson, m_pWaterJet), offsetof(CPerson, m_bInjured),
               offsetof(CPerson, m_iMedicalState), offsetof(CPerson, m_bInvulnerable), offsetof(CPerson, m_bDogSearch),
               offsetof(CPerson, m_bHeartMonitor)>(o);
}
[[gnu::always_inline]] inline void FetchHouseLines(const CBaseObject* o) {
    FetchLines<offsetof(CHouse, m_bInterior), offsetof(CHouse, m_InsideChildren), offsetof(CHouse, m_OutsideChildren)>(
        o);
}
#pragma GCC diagnostic pop

// Cuts the fraction off: (3, 4) gives 5 and (1, 1) gives 1. The differences come in as 64-bit
// values, and callers widen before subtracting, so far apart coordinates do not overflow in 32
// bits.
int32_t TruncDistance(int64_t dx, int64_t dy) {
    return static_cast<int32_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

} // namespace

// ---- per tick ----

template <class Step> bool CEnvironment::RunStep(CBaseObject** slot, CBaseObject* object, Step step) {
    // The slot stays marked as running from the first step to the last: only a removal
    // by the object's own code needs it, and between the steps nothing removes.
    step();
    // The step's own code had the object removed. The deletion is finished only now, when no
    // member function of the object is on the stack any more, and false tells the caller not to
    // touch it again.
    if (m_bRunningDeleted) {
        DeleteDeferred();
        return false;
    }
    // Only the pointers are compared, as the object may be gone. On success m_ppRunning stays set,
    // so the caller has to clear it after its last step.
    if (*slot != object) {
        m_ppRunning = nullptr;
        return false;
    }
    return true;
}

// Out of line: the table walks around it stay small.
[[gnu::noinline]] void CEnvironment::TickInFull(CBaseObject** slot, CBaseObject* object, int32_t kind) {
    // Both members must be set before the first step, because RunStep judges the object's removal
    // by them.
    m_ppRunning = slot;
    m_bRunningDeleted = false;
    if (!RunStep(slot, object, [&] { object->Update(); }))
        return;
    // Read before ProcessActions, which may change the front action. DeleteCar is told by it
    // whether the car was exploding when it went.
    const int32_t front = kind == kKindCar ? object->GetActionNumber() : -1;
    bool keep = true;
    if (!RunStep(slot, object, [&] { keep = object->ProcessActions(); }))
        return;
    // A false result from ProcessActions means the object is to go, so Animate is not reached.
    if (!keep) {
        // Removed by the world, not from the object's own code: at once.
        m_ppRunning = nullptr;
        switch (kind) {
        case kKindCar:
            DeleteCar(slot, front == kActExplode);
            break;
        case kKindPerson:
            DeletePerson(slot, false);
            break;
        case kKindObject:
            DeleteObject(slot);
            break;
        default:
            DeleteHouse(slot);
            break;
        }
        return;
    }
    // When RunStep returns false the object is already dealt with, so the marker is cleared here
    // only for one that survived.
    if (RunStep(slot, object, [&] { object->Animate(); }))
        m_ppRunning = nullptr;
}

void CEnvironment::UpdateObjects() {
    // Objects lie apart on the heap: the ones a few slots on are fetched early, as
    // the tick of most of them is a few reads.
    constexpr int32_t kAhead = 6;
    CBaseObject** const slots = m_Objects.Slot(0);
    // Only a full tick creates or clears objects: the high-water count is read again
    // after each one.
    int32_t high = m_Objects.GetHighWater();
    for (int32_t i = 0; i < high; ++i) {
        // With a count of 10, slot 3 still fetches slot 9, while slot 4 and later fetch nothing.
        if (i + kAhead < high) {
            if (const CBaseObject* next = slots[i + kAhead]) {
                // Only the lines a plain object's quiet tick reads: the two of its head,
                // the play mode's and the one of its own first members.
                FetchObjectLines(next);
            }
        }
        CBaseObject* object = slots[i];
        if (!object)
            continue;
        // Plain objects are most of the slots: their quiet tick is inline, without a
        // virtual call. The same type information is the same class; another copy of
        // it takes the virtual call, which asks the same.
        if (&typeid(*object) == &typeid(CObject)) {
            // True means the tick is done. False falls through to the full tick below.
            if (static_cast<CObject*>(object)->QuietTick())
                continue;
        } else if (object->TickQuietly()) {
            // An object of another class has run code of its own here, so the count is refreshed
            // as after a full tick.
            high = m_Objects.GetHighWater();
            continue;
        }
        TickInFull(slots + i, object, kKindObject);
        high = m_Objects.GetHighWater();
    }
}

void CEnvironment::UpdateTable(CObjectTable<CBaseObject>& table, int32_t kind) {
    constexpr int32_t kAhead = 6;
    // The slots never move; the high-water count is read again after every slot.
    CBaseObject** const slots = table.Slot(0);
    // Since the bound is read again each time, a unit put into a slot further on during the walk
    // is still ticked in this pass, while one put into a slot already passed waits for the next.
    for (int32_t i = 0; i < table.GetHighWater(); ++i) {
        if (i + kAhead < table.GetHighWater()) {
            if (const CBaseObject* next = slots[i + kAhead]) {
                switch (kind) {
                case kKindCar:
                    FetchCarLines(next);
                    break;
                case kKindPerson:
                    FetchPersonLines(next);
                    break;
                default:
                    FetchHouseLines(next);
                    break;
                }
            }
        }
        // Read only now, not at fetch time: the tick of an earlier slot may have emptied or
        // refilled this one.
        CBaseObject* object = slots[i];
        if (!object || object->TickQuietly())
            continue;
        TickInFull(slots + i, object, kind);
    }
}

void CEnvironment::Update() {
    m_iMovingUnits = 0;
    // Nothing is counted during the tick itself. The flag marks the zeroed number as stale, and
    // CountMovingUnits is what works it out.
    m_bRecountMoving = 1;
    UpdateObjects();
    UpdateTable(m_Cars, kKindCar);
    UpdateTable(m_Persons, kKindPerson);
    UpdateTable(m_Houses, kKindHouse);
    // Walked by index with the size read each time, so an Update that appends to the list does not
    // leave a dangling iterator.
    for (size_t i = 0; i < m_WaitPoints.size(); ++i)
        if (m_WaitPoints[i])
            m_WaitPoints[i]->Update();
    for (size_t i = 0; i < m_Paths.size(); ++i)
        if (m_Paths[i])
            m_Paths[i]->Update();
    // The clock comes last, so everything in this tick has seen the same time, and it stands still
    // without a mission.
    if (g_pCurrentMission)
        m_Clock.Advance(m_Settings.bClockRuns != 0, m_Settings.iTimeScale);
}

// Counts cars and persons that are still planning a route or whose front movement action waits to
// start. A unit that meets both conditions counts once, and starting from zero makes repeated
// calls harmless.
void CEnvironment::CountMovingUnits() {
    m_iMovingUnits = 0;
    for (CObjectTable<CBaseObject>* table : {&m_Cars, &m_Persons}) {
        for (int32_t i = 0; i < table->GetHighWater(); ++i) {
            const CBaseObject* unit = table->At(i);
            if (!unit)
                continue;
            // The flag takes the place of a dynamic_cast. It may be set only on objects that
            // really derive from CPathFollower, as the static_cast checks nothing.
            const CPathFollower* follower = unit->m_bPathFollower ? static_cast<const CPathFollower*>(unit) : nullptr;
            bool planning = follower && (follower->m_cMoveFlags & (kMoveSearching | kMoveRouting)) != 0;
            const CAction* front = unit->GetFrontAction();
            if (planning || (front && front->m_bMovement && front->m_bStartPending))
                ++m_iMovingUnits;
        }
    }
}

// ---- object sets ----

bool CEnvironment::AddToObjectSet(CHandleSet& set, CBaseObject** handle) { return set.Add(handle); }

// A negative layer takes objects of every layer. The result sums what Add reports, not the number
// of nodes walked.
int32_t CEnvironment::CollectCellObjects(const CObjectSet& cell, CHandleSet& set, int32_t layer) {
    int32_t added = 0;
    // The cell itself is only the head of the list, so the walk begins at its successor.
    for (const SObjectNode* node = cell.pNext; node; node = node->pNext) {
        CBaseObject* object = *node->ppHandle;
        if (!object || (layer >= 0 && object->m_iLayer != layer))
            continue;
        added += set.Add(node->ppHandle);
    }
    return added;
}

// Here the layer has to match exactly and a negative one is no wildcard. The one exception lets a
// person in layer 2 meet houses of layer 0.
int32_t CEnvironment::CollectCellObjectsForPerson(const CObjectSet& cell, CHandleSet& set, int32_t layer) {
    int32_t added = 0;
    for (const SObjectNode* node = cell.pNext; node; node = node->pNext) {
        CBaseObject* object = *node->ppHandle;
        if (!object)
            continue;
        bool houseFromInside = object->m_iKind == kKindHouse && object->m_iLayer == 0 && layer == 2;
        if (object->m_iLayer != layer && !houseFromInside)
            continue;
        added += set.Add(node->ppHandle);
    }
    return added;
}

void CEnvironment::ClearObjectSet(CHandleSet& set) { set.Clear(); }

// ---- collision ----

CBaseObject** CEnvironment::CheckCollision(CBaseObject** mover, float dx, float dy, int32_t mode, int32_t left,
                                           int32_t top, int32_t right, int32_t bottom) {
    // The set is a shared member, so results of the previous check are dropped first. Code running
    // during a check must not start another one on it.
    ClearObjectSet(m_ScratchSet);
    if (!mover || !*mover)
        return nullptr;
    CBaseObject* self = *mover;
    SGridRange cells;
    // If Clamp fails no cell is read, but the person's linked house is still added and tested
    // below.
    if (CWorldGrid::Clamp({left, top, right, bottom}, cells)) {
        for (int32_t r = cells.firstRow; r <= cells.lastRow; ++r) {
            for (int32_t c = cells.firstColumn; c <= cells.lastColumn; ++c) {
                if (!m_pGrid->IsOccupied(c, r))
                    continue;
                if (self->m_iKind == kKindPerson)
                    CollectCellObjectsForPerson(m_pGrid->Cell(c, r), m_ScratchSet, self->m_iLayer);
                else
                    CollectCellObjects(m_pGrid->Cell(c, r), m_ScratchSet, self->m_iLayer);
            }
        }
    }
    if (self->m_iKind == kKindPerson) {
        const SHouseLink* link = self->GetHouseLink();
        // The linked house counts even when the searched cells do not contain it. The id is
        // checked with the handle, since a slot can outlive the house it held.
        if (link && IsHandleValid(link->house, link->houseId))
            AddToObjectSet(m_ScratchSet, link->house);
    }
    return FindBlockingObject(m_ScratchSet, mover, dx, dy, mode);
}

// Returns the first handle in the set's order that stops the mover at its offset place, or null.
// Ground that merely slows is gathered in best, and the lowest value wins: 60 and 40 give a speed
// factor of 40. Some blocking branches return without writing the factor, so it then keeps its
// former value.
CBaseObject** CEnvironment::FindBlockingObject(const CHandleSet& set, CBaseObject** mover, float dx, float dy,
                                               int32_t mode) {
    if (!mover || !*mover)
        return nullptr;
    CBaseObject* self = *mover;
    CFloorPolygon moved;
    self->GetFootprintOffset(moved, dx, dy, 0);
    // The start value lies above the passage values in use, so the first std::min replaces it, and
    // finding it unchanged later means no slowing ground was met.
    int32_t best = kNoSpeedValue;
    int32_t m = self->m_pType ? self->m_pType->m_iPassClass : -1;
    CMovedObject* unit = IsMoverKind(self->m_iKind) ? dynamic_cast<CMovedObject*>(self) : nullptr;
    const SHouseLink* insideHouse =
        self->m_iKind == kKindPerson && self->m_iLayer == 2 ? self->GetHouseLink() : nullptr;
    static const SHouseLink kNoHouse;
    // A person in layer 2 without a link gets the empty one, so houses are still judged by the
    // inside rules and not by their outlines.
    if (self->m_iKind == kKindPerson && self->m_iLayer == 2 && !insideHouse)
        insideHouse = &kNoHouse;
    // Captures best by reference, so it writes the value gathered up to the moment of the call, or
    // 100 if there is none.
    auto setSpeedFromBest = [&] {
        if (unit)
            unit->m_iSpeedFactor = best == kNoSpeedValue ? 100 : best;
    };

    for (CBaseObject** handle : set) {
        CBaseObject* other = *handle;
        if (!other || handle == mover)
            continue;
        bool sameLayer = other->m_iLayer == self->m_iLayer;
        // Other layers are ignored, except that a mover in layer 2 still has to consider houses.
        if (!sameLayer && !(self->m_iLayer == 2 && other->m_iKind == kKindHouse))
            continue;
        const CFloorPolygon& shape = other->m_Footprint;
        switch (other->m_iKind) {
        case kKindObject: {
            // Without a type of its own an object is an obstacle nobody passes.
            const CObject* object = dynamic_cast<const CObject*>(other);
            const CObjectType* type = object ? object->GetObjectType() : nullptr;
            if (mode == 1 && other->GetActionNumber() == kActBelongToBridge)
                continue;
            int32_t v = 0;
            if (type)
                v = PassageValue(object->IsBurnedDown() ? type->m_pTerrainAfterFire : type->m_pTerrain, m);
            // A value of 100 or more does not slow, so the costlier outline test is skipped.
            // FindCrossingEdge gives -1 when no edge is crossed.
            if (v >= 100 || moved.FindCrossingEdge(shape) == -1)
                continue;
            if (v == 0) {
                setSpeedFromBest();
                return handle;
            }
            best = std::min(best, v);
            break;
        }
        case kKindHouse: {
            const CHouse* house = dynamic_cast<const CHouse*>(other);
            const CHouseType* type = house ? house->GetHouseType() : nullptr;
            int32_t v = 0;
            if (type)
                v = PassageValue(house->IsBurnedDown() ? type->m_pTerrainAfterFire : type->m_pTerrain, m);
            // Only ground a class cannot cross at all makes a house an obstacle.
            if (v != 0)
                continue;
            // From inside, only the person's own house matters. The moved footprint must give
            // exactly 1 against the linked door's polygon, and a door number out of range counts
            // as 0 and blocks.
            if (insideHouse) {
                if (handle != insideHouse->house)
                    continue;
                int32_t door = insideHouse->door;
                int inside = house && door >= 0 && door < kHouseDoors ? house->m_aDoors[door].Overlaps(moved) : 0;
                if (inside == 1) {
                    // Provisional: if nothing later in the set blocks, the code after the loop
                    // writes the factor again.
                    setSpeedFromBest();
                    continue;
                }
                return handle;
            }
            if (moved.FindCrossingEdge(shape) == -1)
                continue;
            setSpeedFromBest();
            return handle;
        }
        case kKindVObject: {
            if (mode == 1)
                continue;
            const CVObject* area = dynamic_cast<const CVObject*>(other);
            int32_t v = PassageValue(area ? area->m_pTerrain : nullptr, m);
            // These two classes are tested by overlap instead of crossed edges. A result of 2
            // blocks whatever the ground's value, and a partial overlap counts even a value of
            // 100, which then replaces the street value used at the end.
            if (m == 4 || m == 5) {
                int overlap = shape.Overlaps(moved);
                if (overlap == 0)
                    continue;
                if (overlap == 2)
                    return handle;
                best = std::min(best, v);
                if (v == 0)
                    return handle;
                break;
            }
            if (v >= 100 || moved.FindCrossingEdge(shape) == -1)
                continue;
            best = std::min(best, v);
            if (v == 0)
                return handle;
            break;
        }
        case kKindPerson:
        case kKindCar:
        case kKindLiquidArea:
            // Units and liquid areas have no passage value: any crossed edge blocks.
            if (moved.FindCrossingEdge(shape) != -1)
                return handle;
            break;
        default:
            break;
        }
    }

    if (unit) {
        int32_t speed;
        if (best != kNoSpeedValue) {
            speed = best;
        } else {
            // With no slowing ground met, the mover gets its class's value for street terrain, or
            // 100 when no street is loaded.
            const CTerrain* street = g_pStuffHolder ? g_pStuffHolder->m_pStreet : nullptr;
            speed = street ? PassageValue(street, m) : 100;
        }
        unit->m_iSpeedFactor = speed;
    }
    return nullptr;
}

// ---- place queries ----

bool CEnvironment::Mark(CBaseObject** handle) {
    // Objects first: they are the most.
    for (int32_t k : {kKindObject, kKindCar, kKindPerson, kKindHouse, kKindVObject, kKindLiquidArea}) {
        // Kinds are numbered from 1 and the tables from 0. A negative index means the handle
        // belongs to another table.
        int32_t index = m_apTables[k - 1]->IndexOf(handle);
        if (index < 0)
            continue;
        uint32_t& mark = m_Marks[k - 1][static_cast<size_t>(index)];
        // Already taken by this query, as an object can be listed in several cells. A handle found
        // in no table is refused as well.
        if (mark == m_uMarkGeneration)
            return false;
        mark = m_uMarkGeneration;
        return true;
    }
    return false;
}

// A range wholly off the level comes out reversed: with 10 columns, 12 to 15 becomes 12 to 9.
// CollectCells relies on this to stop early.
void CEnvironment::ClampToLevel(SGridRange& cells) const {
    cells.firstColumn = std::max(cells.firstColumn, 0);
    cells.firstRow = std::max(cells.firstRow, 0);
    cells.lastColumn = std::min(cells.lastColumn, static_cast<int32_t>(m_sColumns) - 1);
    cells.lastRow = std::min(cells.lastRow, static_cast<int32_t>(m_sRows) - 1);
}

void CEnvironment::CollectCells(const SGridRange& range, int32_t layer, std::vector<CBaseObject**>& out) {
    SGridRange cells = range;
    ClampToLevel(cells);
    if (cells.firstColumn > cells.lastColumn || cells.firstRow > cells.lastRow)
        return;
    // A new number makes all earlier marks stale without clearing them. Zero is kept for unmarked
    // slots, so it is skipped after a wrap.
    if (++m_uMarkGeneration == 0) {
        // The marks wrapped: forget the old ones.
        for (std::vector<uint32_t>& marks : m_Marks)
            std::fill(marks.begin(), marks.end(), 0);
        m_uMarkGeneration = 1;
    }
    // Columns outer: the cells of one column lie side by side.
    for (int32_t c = cells.firstColumn; c <= cells.lastColumn; ++c) {
        for (int32_t r = cells.firstRow; r <= cells.lastRow; ++r) {
            if (!m_pGrid->IsOccupied(c, r))
                continue;
            for (SObjectNode* node = m_pGrid->Cell(c, r).pNext; node; node = node->pNext) {
                const CBaseObject* object = *node->ppHandle;
                if (!object || (layer >= 0 && object->m_iLayer != layer))
                    continue;
                if (Mark(node->ppHandle))
                    out.push_back(node->ppHandle);
            }
        }
    }
}

// Searches the cells under the square around the circle and measures no distance: x 100 with
// radius 30 covers 70 to 130, and objects in the corners or elsewhere in those cells are returned
// too.
std::vector<CBaseObject**> CEnvironment::GetObjectsInRadius(float x, float y, float radius, int32_t layer) {
    SGridRange cells;
    RectToGridCells(&cells, TruncToInt(x - radius), TruncToInt(x + radius), TruncToInt(y - radius),
                    TruncToInt(y + radius));
    std::vector<CBaseObject**> out;
    out.reserve(64);
    CollectCells(cells, layer, out);
    return out;
}

std::vector<CBaseObject**> CEnvironment::GetObjectsInRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                                          int32_t layer) {
    SGridRange cells;
    // RectToGridCells takes left, right, top, bottom, not the order of this method's own
    // parameters.
    RectToGridCells(&cells, left, right, top, bottom);
    std::vector<CBaseObject**> out;
    out.reserve(64);
    CollectCells(cells, layer, out);
    return out;
}

// ---- look-ups ----

CSpot* CEnvironment::FindSpotAt(int32_t kind, int32_t x, int32_t y) const {
    for (CSpot* spot : m_Spots) {
        // The first match in list order wins, not the nearest. The comparison is strict: with
        // radius 5 a distance of 4.9 is inside and 5 is not.
        if (spot && spot->m_iKind == kind &&
            TruncDistance(int64_t{spot->m_iX} - x, int64_t{spot->m_iY} - y) < spot->m_iRadius)
            return spot;
    }
    return nullptr;
}

CSpot* CEnvironment::FindNearestSpot(int32_t kind, int32_t x, int32_t y) const {
    if (m_Spots.empty())
        return nullptr;
    CSpot* nearest = nullptr;
    int32_t best = 1000000;
    for (CSpot* spot : m_Spots) {
        if (!spot || spot->m_iKind != kind)
            continue;
        int32_t d = TruncDistance(int64_t{spot->m_iX} - x, int64_t{spot->m_iY} - y);
        // On equal distances the earlier spot stays.
        if (d < best) {
            best = d;
            nearest = spot;
        }
    }
    // Without a spot of this kind within the limit, the first entry is returned whatever its kind,
    // so a caller that depends on the kind has to check it.
    return nearest ? nearest : m_Spots.front();
}

CWaitPoint* CEnvironment::FindWaitPoint(std::string_view name) const {
    for (CWaitPoint* point : m_WaitPoints)
        if (point && Platform::EqualsNoCase(point->m_pName, name))
            return point;
    return nullptr;
}

CGazerTarget* CEnvironment::FindGazerTarget(std::string_view name) const {
    for (CGazerTarget* target : m_GazerTargets)
        if (target && Platform::EqualsNoCase(target->m_pName, name))
            return target;
    return nullptr;
}

CGazerTarget* CEnvironment::FindNearestGazerTarget(float x, float y) const {
    CGazerTarget* nearest = nullptr;
    // Also the search limit: a target at 100000 or further is not found, and unlike the spot
    // search there is no fallback but null.
    float best = 100000.0f;
    for (CGazerTarget* target : m_GazerTargets) {
        if (!target)
            continue;
        float d = DistanceXY(static_cast<float>(target->m_iX), static_cast<float>(target->m_iY), x, y);
        if (d < best) {
            best = d;
            nearest = target;
        }
    }
    return nearest;
}

// Names are compared with ==, not with EqualsNoCase as for wait points and gazer targets.
CPath* CEnvironment::FindPath(std::string_view name) const {
    for (CPath* path : m_Paths)
        if (path && path->m_pName == name)
            return path;
    return nullptr;
}

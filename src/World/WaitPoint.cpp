/*
 * Runs a circular spot on the map that makes persons wait, loads and unloads cars or shows a hint,
 * and answers which units are inside it. Update chooses the behaviour by m_iMode, walks the
 * world's tables and passes suitable units to TrackPerson and TrackCar. Those two share one slot
 * table: a unit takes a slot on entering and gives it up when seen outside, so it is acted on once
 * per visit. The queries at the end ignore the slots and scan the world's tables afresh at each
 * call.
 */
#include "World/WaitPoint.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/Log.h"
#include "Mission/BaseMission.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Shell/Shell.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/Person/Person.h"
#include "World/Environment.h"
#include "World/HelpSys.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kRecordVersion = 4;
constexpr int32_t kNameMax = 255;
constexpr int32_t kTextMax = 4096;
// The car opens its doors while the waiting persons board.
constexpr int32_t kOpenDoorsAction = 9;

// Visits the occupied table slots in order until visit returns true. The visitor gets the slot's
// address as the handle, which the tracking code keeps, along with the object itself.
template <class Visit> void ForEachIn(CObjectTable<CBaseObject>& table, Visit visit) {
    for (int32_t i = 0; i < table.GetHighWater(); ++i)
        if (CBaseObject* object = table.At(i))
            if (visit(table.Slot(i), object))
                return;
}

} // namespace

CWaitPoint::CWaitPoint() = default;

void CWaitPoint::SetName(const char* text) { m_pName = text ? text : ""; }

bool CWaitPoint::LoadInstance(Platform::BinaryReader& in) {
    m_iVersion = in.I32();
    if (m_iVersion < 0 || m_iVersion > kRecordVersion) {
        ReportError("src/Game/WaitPoint", 51, 0, "Wrong WaitPoint version %d expected %d", m_iVersion, kRecordVersion);
        return false;
    }
    std::string name;
    if (!in.String(name, kNameMax))
        return false;
    SetName(name.c_str());
    m_iX = in.I32();
    m_iY = in.I32();
    m_fRadius = static_cast<float>(in.I32());
    m_fRadiusSquared = m_fRadius * m_fRadius;
    // Seconds become milliseconds in 64 bits and are then clamped: 3000000 would give 3000000000,
    // which is stored as 2147483647.
    const int64_t ms = int64_t{in.I32()} * 1000;
    m_iTime = static_cast<int32_t>(std::clamp<int64_t>(ms, INT32_MIN, INT32_MAX));
    // Older records end earlier, so the members they lack keep the values they had.
    if (m_iVersion >= 3) {
        m_iMode = in.I32();
        m_iTurnDirection = in.I32();
    }
    if (m_iVersion >= 4) {
        std::string text;
        if (!in.String(text, kTextMax))
            return false;
        m_pText = text;
    }
    m_bTextPending = 1;
    return in.Ok();
}

// ---- tracking ----

int32_t CWaitPoint::FindSlot(CBaseObject** handle) const {
    // The handle alone is not enough: its table slot may meanwhile hold another unit, which the
    // stored id tells apart.
    for (int32_t i = 0; i < kWaitPointSlots; ++i)
        if (m_ahSlots[i] == handle && IsHandleValid(handle, m_aiSlotIds[i]))
            return i;
    return -1;
}

// Expects a handle to a live unit that FindSlot did not find, or the unit would be entered twice.
// Returns -1 when every slot is held by a valid unit; the callers then do nothing, and the unit is
// tried again at a later Update.
int32_t CWaitPoint::TakeSlot(CBaseObject** handle) {
    for (int32_t i = 0; i < kWaitPointSlots; ++i) {
        // A slot whose unit was deleted (or replaced in its table slot) is free again.
        if (m_ahSlots[i] && !IsHandleValid(m_ahSlots[i], m_aiSlotIds[i]))
            Release(i);
        if (!m_ahSlots[i]) {
            m_ahSlots[i] = handle;
            m_aiSlotIds[i] = (*handle)->m_iId;
            ++m_iCount;
            return i;
        }
    }
    return -1;
}

void CWaitPoint::Release(int32_t slot) {
    m_ahSlots[slot] = nullptr;
    m_aiSlotIds[slot] = 0;
    m_iCount = std::max(m_iCount - 1, 0);
}

// Compares squares to avoid a root, and the rim counts as inside: with radius 10, an offset of 6
// and 8 gives 100 <= 100.
bool CWaitPoint::Inside(const CBaseObject* unit) const {
    const float dx = unit->m_fPosX - static_cast<float>(m_iX);
    const float dy = unit->m_fPosY - static_cast<float>(m_iY);
    return dx * dx + dy * dy <= m_fRadiusSquared;
}

// The slot keeps the wait from being added again at every Update while the person stays. Leaving
// frees it, so a person who comes back waits anew.
void CWaitPoint::TrackPerson(CBaseObject** handle) {
    CBaseObject* person = *handle;
    const int32_t slot = FindSlot(handle);
    if (!Inside(person)) {
        if (slot >= 0)
            Release(slot);
        return;
    }
    if (slot >= 0 || TakeSlot(handle) < 0)
        return;
    int32_t ms = m_iTime;
    // Mode 4 waits exactly m_iTime. Otherwise half the time is fixed and up to half is random, so
    // a crowd does not move off together: with 10000 and a remainder of 4000 the wait is 5000 +
    // 2000 = 7000. The product is taken in 64 bits so it cannot overflow, and the test for a
    // positive time also keeps the remainder from dividing by zero.
    if (m_iMode != 4) {
        // A time of 0 makes nobody wait.
        ms = m_iTime > 0
                 ? m_iTime / 2 + static_cast<int32_t>((int64_t{Platform::Rand()} * Platform::Rand()) % m_iTime) / 2
                 : 0;
    }
    person->AddAction(2, kActWait, ActionArgs().Int(ms));
    // A negative direction means no turn.
    if (m_iTurnDirection >= 0)
        person->QueueTurn(1, m_iTurnDirection, 2);
}

// Acts once when a car comes in: an empty car takes on the persons waiting here, an occupied one
// lets its crew out. Cars use the same slots as persons, which is why the boarding loop checks the
// kind.
void CWaitPoint::TrackCar(CBaseObject** handle) {
    CCar* car = dynamic_cast<CCar*>(*handle);
    if (!car)
        return;
    const int32_t slot = FindSlot(handle);
    if (!Inside(car)) {
        if (slot >= 0)
            Release(slot);
        return;
    }
    if (slot >= 0 || TakeSlot(handle) < 0)
        return;
    if (car->IsCarEmpty()) {
        int32_t boarded = 0;
        for (int32_t i = 0; i < kWaitPointSlots; ++i) {
            CBaseObject** unit = m_ahSlots[i];
            if (!unit || !IsHandleValid(unit, m_aiSlotIds[i]) || (*unit)->m_iKind != kKindPerson)
                continue;
            // Someone whose current action is no longer the wait has other things to do and is
            // left behind.
            CAction* front = (*unit)->GetAction(0);
            if (!front || front->m_iNumber != kActWait)
                continue;
            CPerson* person = dynamic_cast<CPerson*>(*unit);
            if (!person)
                continue;
            // The rest of the wait is dropped before boarding starts. The slot is not released
            // here.
            person->ClearActions();
            person->BoardCar(handle);
            ++boarded;
        }
        // The doors get 4000 per boarding person, at most 20000: three persons give 12000, six are
        // cut from 24000 to 20000.
        if (boarded > 0)
            car->AddAction(2, kOpenDoorsAction, ActionArgs().Int(std::min(boarded * 4000, 20000)));
        return;
    }
    const CCarType* type = car->GetCarType();
    const int32_t seats = type ? type->m_iCrew : 0;
    for (int32_t seat = 0; seat < seats; ++seat)
        if (car->GetCrew(seat))
            car->CrewGetOut(seat);
}

void CWaitPoint::Update() {
    if (m_iMode == 2)
        return;
    // With a text, mode 3 does nothing but show it, once, when the point is on screen during the
    // game; the flag is cleared even without a help system, and LoadInstance sets it again. Mode 3
    // without a text goes on to make persons wait.
    if (m_iMode == 3 && !m_pText.empty()) {
        if (m_bTextPending && g_pCurrentLocation && g_pCurrentLocation == g_pLocGame &&
            g_EnvironmentHooks.isPointOnScreen && g_EnvironmentHooks.isPointOnScreen(m_iX, m_iY)) {
            if (g_pHelpSys)
                g_pHelpSys->ShowHint(m_pText.c_str(), 3000, 1);
            m_bTextPending = 0;
        }
        return;
    }
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return;
    const int32_t mission = g_pCurrentMission ? g_pCurrentMission->m_iMissionNumber : 0;
    // In these two missions hostile persons wait like walkers; with no current mission the number
    // is 0 and they do not.
    const bool hostilesWait = mission == 17 || mission == 25;
    ForEachIn(world->Persons(), [&](CBaseObject** handle, CBaseObject* object) {
        CPerson* person = dynamic_cast<CPerson*>(object);
        if (!person || person->m_iLayer == 1 || person->m_bInjured)
            return false;
        if (person->m_iRole == kRoleWalker || (hostilesWait && person->m_iRole == kRoleHostile))
            TrackPerson(handle);
        return false;
    });
    // Cars matter in mode 1 alone. They come after the persons, so someone who has just entered
    // can already hold a slot when a car looks for passengers.
    if (m_iMode != 1)
        return;
    ForEachIn(world->Cars(), [&](CBaseObject** handle, CBaseObject* object) {
        CCar* car = dynamic_cast<CCar*>(object);
        if (car && car->m_iLayer != 1 && car->m_iMode != 0)
            TrackCar(handle);
        return false;
    });
}

// ---- queries ----

namespace {

float DistanceTo(const CWaitPoint& point, const CBaseObject* unit) {
    return DistanceXY(static_cast<float>(point.m_iX), static_cast<float>(point.m_iY), unit->m_fPosX, unit->m_fPosY);
}

// The distance with the positions truncated to integers.
float TruncatedDistanceTo(const CWaitPoint& point, const CBaseObject* unit) {
    // Can place a unit inside that DistanceTo leaves out: 10.7 away along x from a point at 0
    // counts as 10, which is within a radius of 10.
    return DistanceXY(static_cast<float>(point.m_iX), static_cast<float>(point.m_iY),
                      static_cast<float>(TruncToInt(unit->m_fPosX)), static_cast<float>(TruncToInt(unit->m_fPosY)));
}

// Null without a world, and the queries then answer false or null.
CObjectTable<CBaseObject>* TableOf(int32_t kind) {
    CEnvironment* world = GetCurrentWorld();
    return world ? world->GetTable(kind) : nullptr;
}

} // namespace

bool CWaitPoint::IsTaskforcePersonInside(int32_t layer) const {
    bool found = false;
    if (auto* table = TableOf(kKindPerson))
        ForEachIn(*table, [&](CBaseObject**, CBaseObject* object) {
            const CPerson* p = dynamic_cast<const CPerson*>(object);
            // A negative layer accepts any layer. The rim is outside here, as the comparison is
            // strict.
            found = p && p->m_iRole == kRolePlayer && p->m_iMedicalState == 0 && (layer < 0 || p->m_iLayer == layer) &&
                    DistanceTo(*this, p) < m_fRadius;
            return found;
        });
    return found;
}

bool CWaitPoint::IsGangsterInside() const {
    bool found = false;
    if (auto* table = TableOf(kKindPerson))
        ForEachIn(*table, [&](CBaseObject**, CBaseObject* object) {
            const CPerson* p = dynamic_cast<const CPerson*>(object);
            found = p && p->m_iRole == kRoleHostile && p->m_iMedicalState == 0 && DistanceTo(*this, p) < m_fRadius;
            return found;
        });
    return found;
}

CBaseObject** CWaitPoint::FindCivilCarInside() const {
    CBaseObject** found = nullptr;
    if (auto* table = TableOf(kKindCar))
        ForEachIn(*table, [&](CBaseObject** handle, CBaseObject* object) {
            const CCar* car = dynamic_cast<const CCar*>(object);
            // Any car whose mode is neither 1 nor 2 qualifies. The first match in table order is
            // returned, not the nearest.
            if (car && car->m_iMode != 1 && car->m_iMode != 2 && DistanceTo(*this, car) < m_fRadius)
                found = handle;
            return found != nullptr;
        });
    return found;
}

bool CWaitPoint::IsTaskforceCarInside(int32_t layer) const {
    bool found = false;
    if (auto* table = TableOf(kKindCar))
        ForEachIn(*table, [&](CBaseObject**, CBaseObject* object) {
            const CCar* car = dynamic_cast<const CCar*>(object);
            found =
                car && car->m_iMode == 2 && (layer < 0 || car->m_iLayer == layer) && DistanceTo(*this, car) < m_fRadius;
            return found;
        });
    return found;
}

// A null handle or an emptied table slot counts as not inside.
bool CWaitPoint::IsObjectInside(CBaseObject** handle) const {
    return handle && *handle && DistanceTo(*this, *handle) < m_fRadius;
}

CBaseObject** CWaitPoint::FindCarTypeInside(int32_t typeNumber) const {
    CBaseObject** found = nullptr;
    if (auto* table = TableOf(kKindCar))
        ForEachIn(*table, [&](CBaseObject** handle, CBaseObject* object) {
            const CCar* car = dynamic_cast<const CCar*>(object);
            const CCarType* type = car ? car->GetCarType() : nullptr;
            // Cars without a type never match, and unlike in the other car queries with exact
            // positions the rim counts as inside.
            if (type && type->m_iTypeNumber == typeNumber && DistanceTo(*this, car) <= m_fRadius)
                found = handle;
            return found != nullptr;
        });
    return found;
}

// Persons go first: a car is looked for only when no fit player person is inside, even if the car
// is nearer.
CBaseObject** CWaitPoint::FindTaskforceInside() const {
    CBaseObject** found = nullptr;
    if (auto* persons = TableOf(kKindPerson))
        ForEachIn(*persons, [&](CBaseObject** handle, CBaseObject* object) {
            const CPerson* p = dynamic_cast<const CPerson*>(object);
            if (p && p->m_iRole == kRolePlayer && p->m_iMedicalState == 0 && TruncatedDistanceTo(*this, p) <= m_fRadius)
                found = handle;
            return found != nullptr;
        });
    if (found)
        return found;
    if (auto* cars = TableOf(kKindCar))
        ForEachIn(*cars, [&](CBaseObject** handle, CBaseObject* object) {
            const CCar* car = dynamic_cast<const CCar*>(object);
            if (car && car->m_iMode == 2 && TruncatedDistanceTo(*this, car) <= m_fRadius)
                found = handle;
            return found != nullptr;
        });
    return found;
}

CBaseObject** CWaitPoint::FindPersonInside(bool any) const {
    CBaseObject** found = nullptr;
    if (auto* table = TableOf(kKindPerson))
        ForEachIn(*table, [&](CBaseObject** handle, CBaseObject* object) {
            const CPerson* p = dynamic_cast<const CPerson*>(object);
            // With any set, persons whose medical state is not 0 count as well; role and layer
            // play no part.
            if (p && (any || p->m_iMedicalState == 0) && TruncatedDistanceTo(*this, p) <= m_fRadius)
                found = handle;
            return found != nullptr;
        });
    return found;
}

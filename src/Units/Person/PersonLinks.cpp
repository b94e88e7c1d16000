// CPerson: houses, boarding a car, lead links and the searches for a free place.
#include "Units/Car/CarRules.h"
#include "Units/Person/Person.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Movement/MoverFacts.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "Units/Person/PersonServices.h"
#include "Units/Person/PersonType.h"
#include "World/Environment/Environment.h"

#include <cmath>
#include <strings.h>

// Turns orders about houses and cars into queued actions, and keeps the links between a person and
// a house or a partner in step on both sides. The order methods change no position themselves:
// they work out a point from the type's data, queue a move and a turn to it, then queue the action
// that does the entering, leaving or boarding. SetInHouse and SetHouseDoor change the state at
// once, both in the person and in the house's own link list. The two searches probe candidate
// points with GetCollisionAt and write their results back on success only.
void ShowHouseInterior(CBaseObject* house); // Person.cpp

namespace {

// Directions run from 0 to 15, so half a turn is 8 and the mask wraps the sum: 3 gives 11, and 12
// gives 20 & 15 = 4.
int32_t Opposite(int32_t d) { return (d + 8) & 15; }

// p stepped by s along direction d.
void Step(float& x, float& y, int32_t d, float s) {
    // The mask keeps the index inside 16 rows, so a direction of -1 reads row 15 instead of memory
    // before the table.
    const SDirectionRow& row = g_DirectionTable[d & 15];
    x += s * row.fDirX;
    y += s * row.fDirY;
}

// Null covers both a missing house and an object whose type is not a house type, so callers need
// one test.
const CHouseType* HouseTypeOf(const CBaseObject* house) {
    return house ? dynamic_cast<const CHouseType*>(house->m_pType) : nullptr;
}

} // namespace

// ---- houses ----

namespace {

// A player unit or a led person other than except in the house's list.
bool HasPlayerOrLedInside(const CHouse& house, const CPerson* except) {
    // Links whose handle no longer matches its id are skipped before the handle is dereferenced,
    // as the unit may be gone while its link is still listed.
    for (const CObjectLink& link : house.m_Links) {
        if (link.iKind != kKindPerson || !IsHandleValid(link.ppHandle, link.iId))
            continue;
        const auto* p = dynamic_cast<const CPerson*>(*link.ppHandle);
        if (p && p != except && (p->m_iRole == kRolePlayer || p->GetLeader()))
            return true;
    }
    return false;
}

} // namespace

// A null handle or an empty slot means leaving. Entering stores the handle, adds a link to the
// house's list with door 0 and moves the person to layer 2; the interior is shown for a player
// unit or a led person.
void CPerson::SetInHouse(CBaseObject** house) {
    if (house && *house) {
        SetHandle(house, m_hHouse, m_iHouseId);
        if (auto* h = dynamic_cast<CHouse*>(*house))
            CObjectLink::Add(h->m_Links, m_ppHandle, kKindPerson, 0);
        m_iDoor = 0;
        if (m_iRole == kRolePlayer || GetLeader())
            ShowHouseInterior(*house);
        m_iLayer = 2;
        return;
    }
    // The old house has to be fetched before the handle is cleared below, since GetHouse depends
    // on that link.
    if (auto* old = dynamic_cast<CHouse*>(GetHouse())) {
        CObjectLink::Remove(old->m_Links, m_ppHandle);
        // The interior stays open while another player unit or led person is inside, or while the
        // house is told to keep it. Passing this leaves the departing person out of the count.
        if (!HasPlayerOrLedInside(*old, this) && !old->m_bKeepInterior)
            old->SetInterior(false);
    }
    m_hHouse = nullptr;
    m_iHouseId = -1;
    // The mission number is tested first and the optional entry second, so the entry is called
    // only in mission 13 and only when it is filled. Someone inside the parliament goes to layer
    // 3, others to layer 0.
    const bool parliament = GetCurrentMissionNumber() == 13 && g_PersonServices.isInsideParliament &&
                            g_PersonServices.isInsideParliament(m_ppHandle);
    m_iLayer = parliament ? 3 : 0;
}

// The door is held twice, in the person and in the person's link in the house list; both copies
// are written here so that they agree.
void CPerson::SetHouseDoor(int32_t door) {
    m_iDoor = door;
    if (auto* house = dynamic_cast<CHouse*>(GetHouse()))
        for (CObjectLink& link : house->m_Links)
            if (link.ppHandle == m_ppHandle)
                link.iDoor = door;
}

// Queues the walk to the entrance, the turn, the entering and, for a door other than 0, a further
// walk inside to the first door and a change of exit. Nothing is queued when the handle gives no
// house type.
void CPerson::EnterHouse(CBaseObject** houseHandle, int32_t door, bool force) {
    CBaseObject* house = houseHandle ? *houseHandle : nullptr;
    const CHouseType* type = HouseTypeOf(house);
    if (!type)
        return;
    // The halving is done in integers before the cast, so a width of 25 gives 12, not 12.5.
    const float w = static_cast<float>(GetMaxWidth() / 2);
    const int32_t d = type->m_iEntranceDir;
    float x = house->m_fDrawX + type->m_sEntranceX, y = house->m_fDrawY + type->m_sEntranceY;
    // The person lines up in front of the entrance, against its direction, by half the width plus
    // 4: a width of 24 gives a step of 16.
    Step(x, y, Opposite(d), w + 4);
    QueueMoveTo(4, x, y, -1);
    if (d != -1)
        QueueTurnAt(4, x, y, d, 1);
    const auto* h = dynamic_cast<const CHouse*>(house);
    // An object with a house type that is not a CHouse has no entry state and counts as open.
    const int32_t entry = h ? h->m_iEntry : kHouseOpen;
    // At a house that is not open the move and turn stay queued, so the person still walks up to
    // it but gets no entering action unless forced.
    if (!force && entry != kHouseOpen)
        return;
    AddAction(4, kActEnterHouse,
              ActionArgs().Handle(houseHandle).Byte(force ? 1 : 0).Int(TruncToInt(x)).Int(TruncToInt(y)));
    // Entering puts the person at door 0, so the inner walk starts from that door's point, entry 0
    // of the table, before changing to the wanted door.
    if (door != 0 && !type->m_DoorData.empty()) {
        const CHouseDoor& first = type->m_DoorData[0];
        float dx = house->m_fDrawX + first.m_Point.x, dy = house->m_fDrawY + first.m_Point.y;
        Step(dx, dy, Opposite(first.m_iDir), w);
        QueueMoveTo(4, dx, dy, -1);
        QueueTurnAt(4, dx, dy, first.m_iDir, 1);
        AddAction(4, kActChangeExit, ActionArgs().Int(door).Int(TruncToInt(dx)).Int(TruncToInt(dy)));
    }
}

void CPerson::UseHouseDoor(int32_t door) {
    CBaseObject* house = GetHouse();
    const CHouseType* type = HouseTypeOf(house);
    // The door the person stands at now indexes the table, so a type without doors, or an m_iDoor
    // outside it, queues nothing.
    if (!type || m_iDoor < 0 || m_iDoor >= static_cast<int32_t>(type->m_DoorData.size()))
        return;
    const CHouseDoor& k = type->m_DoorData[static_cast<size_t>(m_iDoor)];
    float x = house->m_fDrawX + k.m_Point.x, y = house->m_fDrawY + k.m_Point.y;
    Step(x, y, Opposite(k.m_iDir), static_cast<float>(GetMaxWidth() / 2));
    QueueMoveTo(4, x, y, -1);
    if (k.m_iDir != -1)
        QueueTurnAt(4, x, y, k.m_iDir, 1);
    AddAction(4, kActChangeExit, ActionArgs().Int(door).Int(TruncToInt(x)).Int(TruncToInt(y)));
}

void CPerson::LeaveHouse() {
    CBaseObject* house = GetHouse();
    const CHouseType* type = HouseTypeOf(house);
    if (!type)
        return;
    // The stay animation is in force while the exit is worked out; the former one is put back at
    // the end. The early return above comes before the swap, so it has nothing to restore.
    CAnimation* remembered = m_pActAnim;
    SetStayAnimation();
    const float w = static_cast<float>(GetMaxWidth() / 2);
    // Someone at another door first walks to it and changes to door 0, because the way out below
    // starts from the main entrance.
    if (m_iDoor > 0 && m_iDoor < static_cast<int32_t>(type->m_DoorData.size())) {
        const CHouseDoor& k = type->m_DoorData[static_cast<size_t>(m_iDoor)];
        float x = house->m_fDrawX + k.m_Point.x, y = house->m_fDrawY + k.m_Point.y;
        Step(x, y, Opposite(k.m_iDir), w);
        QueueMoveTo(4, x, y, -1);
        QueueTurnAt(4, x, y, k.m_iDir, 1);
        AddAction(4, kActChangeExit, ActionArgs().Int(0).Int(TruncToInt(x)).Int(TruncToInt(y)));
    }
    // This one house type, compared without regard to case, uses a fixed exit offset of 150, 180
    // in place of its entrance point.
    const bool tower = strcasecmp(type->m_pName.c_str(), "Tower01") == 0;
    float x = house->m_fDrawX + (tower ? 150 : type->m_sEntranceX);
    float y = house->m_fDrawY + (tower ? 180 : type->m_sEntranceY);
    // Unlike in EnterHouse, a direction of -1 becomes 15 here, so the turn below is queued in any
    // case.
    const int32_t d = type->m_iEntranceDir & 15;
    // The queued change of exit has not run yet, so the door is set to 0 for the collision test
    // and then put back.
    const int32_t door = m_iDoor;
    m_iDoor = 0;
    // Moves the point along the entrance direction in steps of 2 until it is free. After 200
    // steps, a distance factor of 400, the last point is used even if it is still blocked.
    for (int steps = 0; GetCollisionAt(x, y, d, -1) && steps < 200; ++steps)
        Step(x, y, d, 2);
    m_iDoor = door;
    QueueMoveTo(4, x, y, -1);
    QueueTurnAt(4, x, y, Opposite(d), 1);
    AddAction(4, kActLeaveHouse, ActionArgs().Int(TruncToInt(x)).Int(TruncToInt(y)));
    if (remembered)
        SetAnimation(remembered);
}

// ---- cars ----

namespace {

struct SApproach {
    int32_t x = 0;
    int32_t y = 0;
    // -1 means that no particular facing is wanted.
    int32_t facing = -1;
};

// The approach point and facing of an exit point set of a car; false when the set
// is absent or of a mode without a way in.
bool ApproachOf(CPerson& person, CBaseObject** carHandle, const CCarExitSet& set, SApproach& out) {
    return GetDoorStandPoint(person, carHandle, set, &out.x, &out.y, &out.facing);
}

} // namespace

// Queues the walk to the car and the boarding; false means that nothing was queued, so with
// replace set the person's present orders survive a failed call.
bool QueueBoarding(CPerson& person, CBaseObject** carHandle, bool replace) {
    CCar* car = carHandle ? dynamic_cast<CCar*>(*carHandle) : nullptr;
    const CCarType* type = car ? car->GetCarType() : nullptr;
    if (!type)
        return false;
    SApproach a, b;
    const bool hasA = ApproachOf(person, carHandle, type->m_ExitSets[0], a);
    const bool hasB = ApproachOf(person, carHandle, type->m_ExitSets[1], b);
    // The boarding action carries the car's position along with the stand points, which ties the
    // points to the place they were worked out for.
    const int32_t cx = TruncToInt(car->m_fPosX), cy = TruncToInt(car->m_fPosY);
    if (hasA && hasB) {
        person.AddAction(
            replace ? 0 : 4, kActGoNearest,
            ActionArgs().Int(2).Double(a.x).Double(a.y).Int(a.facing).Double(b.x).Double(b.y).Int(b.facing).Int(0));
        // Even with replace set this one is appended with 4, as a 0 here would throw away the walk
        // queued just before it.
        person.AddAction(4, kActEnterCar,
                         ActionArgs().Handle(carHandle).Int(cx).Int(cy).Int(2).Int(a.x).Int(a.y).Int(b.x).Int(b.y));
        return true;
    }
    if (!hasA && !hasB)
        return false;
    const SApproach& one = hasA ? a : b;
    // When replacing, the facing travels inside the move itself; when appending, it becomes a
    // separate turn, left out for -1.
    if (replace)
        person.QueueMoveTo(0, static_cast<float>(one.x), static_cast<float>(one.y), one.facing);
    else {
        person.QueueMoveTo(4, static_cast<float>(one.x), static_cast<float>(one.y), -1);
        if (one.facing != -1)
            person.QueueTurnAt(4, static_cast<float>(one.x), static_cast<float>(one.y), one.facing, 1);
    }
    person.AddAction(4, kActEnterCar, ActionArgs().Handle(carHandle).Int(cx).Int(cy).Int(1).Int(one.x).Int(one.y));
    return true;
}

void CPerson::BoardCar(CBaseObject** car) { QueueBoarding(*this, car, false); }

// ---- lead links ----

void CPerson::ReleaseLead(bool wait) {
    // Either partner may be the one that lets go. A person with a leader is the led one; otherwise
    // this person leads. Without a partner nothing changes.
    CPerson* leader = GetLeader();
    CPerson* led = GetLed();
    if (!leader && !led)
        return;
    if (leader)
        led = this;
    else
        leader = this;
    for (CPerson* p : {leader, led}) {
        SetHandle(nullptr, p->m_hLed, p->m_iLedId);
        SetHandle(nullptr, p->m_hLeader, p->m_iLeaderId);
    }
    // The led person also drops out of the selection, which is why the selection is rebuilt when
    // that hook is filled.
    led->m_bSelected = 0;
    led->m_dwLastCry = 0;
    if (g_EnvironmentHooks.rebuildSelection)
        g_EnvironmentHooks.rebuildSelection(0);
    // GetSkillSet picks its list by the lead links, so the skills can be set up only after both
    // sides are cleared.
    for (CPerson* p : {leader, led}) {
        p->SetupSkills();
        p->SetStayAnimation();
    }
    if (!wait)
        return;
    leader->ClearActions();
    led->AddAction(0, kActWait, ActionArgs().Int(30000));
    // A walker or hostile person goes back to its path after the wait has been queued; other roles
    // are left with the wait.
    if (led->m_iRole == kRoleWalker || led->m_iRole == kRoleHostile)
        led->RestartPath();
}

// ---- free places ----

bool CPerson::FindFreeSpot(int32_t flags, float* x, float* y, float radius) {
    CEnvironment* world = GetCurrentWorld();
    const int32_t s = GetMaxWidth() / 2;
    // A type without width has no rings to walk.
    if (!m_pType || flags == 0 || s <= 0 || !world)
        return false;
    // Rings grow by half the person's width and stay below the radius: a width of 20 and a radius
    // of 40 give rings at 10, 20 and 30.
    for (int32_t r = s; static_cast<float>(r) < radius; r += s) {
        for (int32_t a = 0; a < 360; a += 16) {
            // Flag 2 opens the sector around positive x, 1 negative x, 8 positive y and 4 negative
            // y. Angles are multiples of 16, so none falls on a shared border; flags of 2 leave 0,
            // 16, 32, 320, 336 and 352.
            if ((!(flags & 2) && (a <= 45 || a >= 315)) || (!(flags & 1) && a >= 135 && a <= 225) ||
                (!(flags & 8) && a >= 45 && a <= 135) || (!(flags & 4) && a >= 225 && a <= 315))
                continue;
            const double rad = a * 3.14159265358979323846 / 180.0;
            // The centre is read from the caller's values, which stay untouched until a free point
            // is found and the search ends.
            const float cx = *x + static_cast<float>(r * std::cos(rad));
            const float cy = *y + static_cast<float>(r * std::sin(rad));
            if (cx < 32 || cx > static_cast<float>(world->m_iPixelWidth) || cy < 16 ||
                cy > static_cast<float>(world->m_iPixelHeight))
                continue;
            if (!GetCollisionAt(cx, cy, -1, -1)) {
                *x = cx;
                *y = cy;
                return true;
            }
        }
    }
    return false;
}

// Succeeds for the type's lying and falling animations, and only if that direction has a lying
// footprint; the result is the footprint's centre. On false x and y are left as they were.
bool CPerson::GetPoseHotspot(const CAnimation* animation, int32_t direction, int32_t* x, int32_t* y) const {
    const CPersonType* type = GetPersonType();
    if (!type || !animation || (animation != type->m_pLay && animation != type->m_pFallDown))
        return false;
    const CFloorPolygon& lying = type->m_LyingFootprint[direction & 15];
    if (lying.m_iCount == 0)
        return false;
    lying.GetCenter(x, y);
    return true;
}

bool CPerson::FindLayPlace(int32_t* x, int32_t* y, int32_t* direction, int32_t passes, int32_t flags) {
    CPersonType* type = GetPersonType();
    if (!type || !type->m_pLay || flags == 0)
        return false;
    // The lying pose and its hot spot are lent to the person for the collision tests. There is no
    // return between here and the restoring lines below, and a new one would leave the person in
    // the borrowed pose.
    CAnimation* remembered = m_pActAnim;
    const int32_t hotX = m_iHotX, hotY = m_iHotY;
    m_pActAnim = type->m_pLay;
    auto fits = [&](float px, float py, int32_t* found) {
        for (int32_t i = 0; i < 16; ++i) {
            if (!HasGraphic(type->m_pLay, i))
                continue;
            // A direction without its own lying centre gets the original hot spot back, as the
            // previous direction may have overwritten it.
            if (!GetPoseHotspot(type->m_pLay, i, &m_iHotX, &m_iHotY)) {
                m_iHotX = hotX;
                m_iHotY = hotY;
            }
            if (!GetCollisionAt(px, py, i, -1)) {
                *found = i;
                return true;
            }
        }
        return false;
    };
    float px = static_cast<float>(*x), py = static_cast<float>(*y);
    int32_t found = -1;
    // The starting point is tried first, so it can succeed even with passes of 0.
    bool ok = fits(px, py, &found);
    for (int32_t pass = 0; !ok && pass < passes; ++pass) {
        for (int32_t row = 0; row < 16 && !ok; ++row) {
            // Flag 4 opens rows 14 to 2, 2 opens 3 to 5, 8 opens 6 to 10 and 1 opens 11 to 13.
            // Flags of 4 thus walk rows 0, 1, 2, 14 and 15.
            if ((!(flags & 4) && (row >= 14 || row <= 2)) || (!(flags & 2) && row >= 3 && row <= 5) ||
                (!(flags & 8) && row >= 6 && row <= 10) || (!(flags & 1) && row >= 11 && row <= 13))
                continue;
            // The steps add up: each starts where the last one ended, and a new pass goes on from
            // there instead of returning to the start.
            px += 20.0f * g_DirectionTable[row].fDirX;
            py += 20.0f * g_DirectionTable[row].fDirY;
            ok = fits(px, py, &found);
        }
    }
    m_pActAnim = remembered;
    m_iHotX = hotX;
    m_iHotY = hotY;
    if (!ok)
        return false;
    *x = TruncToInt(px);
    *y = TruncToInt(py);
    *direction = found;
    return true;
}

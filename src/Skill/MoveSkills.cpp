/*
 * Tests and queues the orders that move units: going to a point, entering and leaving cars and
 * houses, returning to base, and a helicopter's landing and watching. Tests that depend on a place
 * read the point under the mouse, while Apply works with the order point, and the two can differ.
 * Most Apply methods clear the unit's old actions and then queue new ones in the order they are to
 * run, so the order of the calls matters. The helpers at the top decide whether terrain lets a
 * unit pass and are shared by walking with and without a hose.
 */
#include "Skill/MoveSkills.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/Helper.h"
#include "Mission/Mission03.h"
#include "Mission/Mission07.h"
#include "Mission/Mission13.h"
#include "Mission/Mission20.h"
#include "Platform/Text.h"
#include "Skill/SkillKinds.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarRules.h"
#include "Units/Car/CarType.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "World/Environment/Environment.h"
#include "World/Spot.h"
#include "World/VObject.h"

#include <cmath>

namespace {

// These are the numbers compared with a car type's number; other tests here go by the type's name,
// so both must agree for one vehicle.
constexpr int32_t kTypeF108 = 7;
constexpr int32_t kTypeF115 = 16;
constexpr int32_t kTypeF116 = 17;
constexpr int32_t kTypeF203WithInjured = 26;
// Landing spots of the boat.
constexpr int32_t kBoatSpotKind = 1;
constexpr float kHoseReach = 250.0f;

CBaseObject* Unit(CBaseObject** unit) { return SkillObject(unit); }

// The grid cell of a world point; false outside the grid.
bool CellOf(SSkillPoint p, int32_t* column, int32_t* row) {
    *column = static_cast<int32_t>(std::floor(p.x / 64.0));
    *row = static_cast<int32_t>(std::floor(p.y / 16.0));
    // Cells are 64 wide and 16 high: the point (130, 40) lies in column 2, row 2. Floor keeps
    // negative points out of the first cell: x = -10 gives column -1, where a bare cast would give
    // 0.
    return CWorldGrid::IsCell(*column, *row);
}

// The scenery zones registered in p's cell whose outline holds p, on a layer (-1 any):
// false when one of them does not let the unit pass; *found counts them. A point
// outside the grid lies in no zone.
bool SceneryAdmits(const CBaseObject* unit, SSkillPoint p, int32_t layer, int32_t* found) {
    *found = 0;
    CEnvironment* world = GetCurrentWorld();
    int32_t column = 0, row = 0;
    if (!world || !CellOf(p, &column, &row))
        return true;
    // The cell's own node is only the head of the list, so the walk begins at the node after it.
    for (const SObjectNode* n = world->Grid().Cell(column, row).pNext; n; n = n->pNext) {
        const CVObject* zone = SkillScenery(SkillObject(n->ppHandle));
        if (!zone || (layer >= 0 && zone->m_iLayer != layer) || !IsPointInPolygon(zone->m_Outline, p.x, p.y))
            continue;
        ++*found;
        // One refusing zone is enough, even where another that admits the unit overlaps it. The
        // count then stops at the refusing zone, so it is complete only when the result is true.
        if (!CSkill::AdmitsTerrainClass(zone->m_pTerrain, unit))
            return false;
    }
    return true;
}

// A target object whose type's terrain lets the unit pass.
bool ObjectAdmits(CBaseObject* target, const CBaseObject* unit) {
    // Anything that is not an object with a type gives false, so cars, persons and houses do not
    // count as ground to walk on.
    const CObject* thing = AsThing(target);
    const CObjectType* type = thing ? thing->GetObjectType() : nullptr;
    return type && CSkill::AdmitsTerrainClass(type->m_pTerrain, unit);
}

bool IsInjuredPerson(CBaseObject* unit) {
    const CPerson* person = AsPerson(unit);
    return person && person->IsInjured();
}

float F(int32_t v) { return static_cast<float>(v); }

// Shared by the open and the locked house; they differ only in the CanApply that is called through
// the skill passed in. That test must accept persons only, because the cast below is used without
// a null check.
bool ApplyEnterHouse(const CSkill& skill, CBaseObject** target, CBaseObject** unit) {
    if (!skill.CanApply(target, unit))
        return false;
    CPerson* person = AsPerson(Unit(unit));
    person->ClearActions();
    // Leaving has to be arranged before entering, so that somebody who is inside one house comes
    // out before going into the next.
    LeaveHouseIfInside(person);
    person->EnterHouse(target, 0, false);
    return true;
}

// True only in mission 13 and for a house the mission lists as a room. CSkill_GoInHouse and
// CSkill_EnterHouse refuse such houses, which leaves them to that mission's own skills.
bool IsMissionRoom(CHouse* house) {
    const CMission13* mission = GetCurrentMissionAs<CMission13>(13);
    return mission && house && mission->FindRoom(house->m_ppHandle) >= 0;
}

// The helicopter stands on the ground or hovers: it takes off first.
void PushTakeOffIfDown(CCar* car) {
    // Callers add their landing or watching action before calling this, so the take-off has to get
    // in front of actions that are already there.
    if (car && (IsLanded(car) || car->m_iHeight != 0))
        car->AddAction(2, kActHeliTakeOff);
}

// What the landing needs at a point: a place it may land on and nothing in the way.
bool CanLandAt(CBaseObject** target, CBaseObject** unit, SSkillPoint p) {
    if (!IsLandingTarget(SkillObject(target)))
        return false;
    auto* car = AsCar(Unit(unit));
    // The way is tested at the ground point itself, not at the higher point to which Apply sends
    // the helicopter.
    return car && !car->GetCollisionAt(F(p.x), F(p.y), 6, 0);
}

} // namespace

// ---- Skill_Go ----

KV2_REGISTER_SKILL(0, CSkill_Go);

// The special refusals come first, then the vehicles that skip the ground, then the terrain. The
// early return for those vehicles passes over the terrain and injury tests but not over the
// mission rules above it.
bool CSkill_Go::CanApply(CBaseObject** targetHandle, CBaseObject** unitHandle) const {
    CBaseObject* target = SkillObject(targetHandle);
    CBaseObject* unit = Unit(unitHandle);
    const SSkillPoint m = GetMousePoint();
    const int32_t mission = CurrentMission();
    const bool object = target && target->m_iKind == kKindObject;
    // A plain move would compete with the skill made for this object, so the click is refused
    // here.
    if (mission == 18 && object && ObjectNamed(target, "tunnel_entrance"))
        return false;
    if (mission == 12 && object && (ObjectNamed(target, "masterswitch_a") || ObjectNamed(target, "masterswitch_b")))
        return false;
    const CMission20* m20 = GetCurrentMissionAs<CMission20>(20);
    // Mission 20's leader may go only to points inside the zone the mission names. If that zone
    // cannot be found, he may not go anywhere with this skill.
    if (m20 && unit && unit == m20->m_hLeader.Object()) {
        const CVObject* zone = m20->m_hParlaCheck ? SkillScenery(*m20->m_hParlaCheck) : nullptr;
        if (!zone || !IsPointInPolygon(zone->m_Outline, m.x, m.y))
            return false;
    }
    // An object that currently serves as part of a roadblock or bridge is no target for a move,
    // whatever its terrain says.
    if (object &&
        (target->GetActionNumber() == kActBelongToRoadblock || target->GetActionNumber() == kActBelongToBridge))
        return false;
    const CCar* car = AsCar(unit);
    // These types may be sent to free ground, an object or a house without regard to terrain; a
    // target of another kind, such as a person or car, is refused.
    if (CarTypeIs(car, {"F203", "F203WithInjured", "F304"}))
        return !target || target->m_iKind == kKindObject || target->m_iKind == kKindHouse;
    if (!target) {
        int32_t zones = 0;
        // Only zones on the unit's own layer count, so scenery on another level does not block it.
        if (!SceneryAdmits(unit, m, unit->m_iLayer, &zones))
            return false;
        const int32_t number = CarTypeNumber(car);
        // Where there is no zone, SceneryAdmits says yes. For these two types that is not enough:
        // they need at least one zone that admits them.
        if ((number == kTypeF115 || number == kTypeF116) && zones == 0)
            return false;
    } else if (!ObjectAdmits(target, unit)) {
        return false;
    }
    return !IsInjuredPerson(unit);
}

bool CSkill_Go::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = Unit(unitHandle);
    const SSkillPoint c = GetOrderPoint();
    unit->ClearActions();
    // Mission 13 routes the unit itself, which takes the place of the usual leaving of a house.
    // Either way this comes before the move, which starts from outside.
    if (GetCurrentMissionAs<CMission13>(13))
        RouteInMission13(target, unitHandle);
    else
        LeaveHouseIfInside(unit);
    QueueMoveToPoint(unit, F(c.x), F(c.y));
    QueueLeaveState(unitHandle);
    CMission07* m07 = GetCurrentMissionAs<CMission07>(7);
    // In mission 7 a person on layer 3 is also handed to the mission with the ordered point, after
    // the move has been queued.
    if (m07 && AsPerson(unit) && unit->m_iLayer == 3)
        m07->LeaveBridge(unitHandle, true, CMission07::SPoint{c.x, c.y});
    return true;
}

// ---- Skill_GoWithHose ----

KV2_REGISTER_SKILL(1, CSkill_GoWithHose);

bool CSkill_GoWithHose::CanApply(CBaseObject** targetHandle, CBaseObject** unitHandle) const {
    CBaseObject* target = SkillObject(targetHandle);
    CBaseObject* unit = Unit(unitHandle);
    const SSkillPoint m = GetMousePoint();
    if (!target) {
        if (const CBaseObject* hose = HoseConnection(unit)) {
            // The reach is measured from the hose connection to the mouse, not from the person. A
            // distance of exactly 250 still passes. Without a connection there is no limit.
            const float d = DistanceXY(F(TruncToInt(hose->m_fPosX)), F(TruncToInt(hose->m_fPosY)), F(m.x), F(m.y));
            if (d > kHoseReach)
                return false;
        }
        int32_t zones = 0;
        // Unlike CSkill_Go this looks at zones on all layers, and the count goes unused.
        if (!SceneryAdmits(unit, m, -1, &zones))
            return false;
    } else if (!ObjectAdmits(target, unit)) {
        return false;
    }
    return !IsInjuredPerson(unit);
}

bool CSkill_GoWithHose::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = Unit(unitHandle);
    const SSkillPoint c = GetOrderPoint();
    unit->ClearActions();
    LeaveHouseIfInside(unit);
    // Without a connection there is no hose end to walk back along.
    if (const CBaseObject* hose = HoseConnection(unit))
        QueueStraightLine(unit, F(TruncToInt(hose->m_fPosX)), F(TruncToInt(hose->m_fPosY)));
    // Coming after the line to the connection, this gives two straight legs, back to the hose
    // first and then out to the ordered point.
    QueueStraightLine(unit, F(c.x), F(c.y));
    QueueLeaveState(unitHandle, kLeaveStandUp);
    return true;
}

// ---- Skill_GoInHouse ----

KV2_REGISTER_SKILL(30, CSkill_GoInHouse);

bool CSkill_GoInHouse::CanApply(CBaseObject** target, CBaseObject** unit) const {
    CHouse* house = AsHouse(SkillObject(target));
    if (!house || !house->m_bInterior || !AsPerson(Unit(unit)) || IsMissionRoom(house))
        return false;
    const SSkillPoint m = GetMousePoint();
    // Door numbers start at 0, so a negative result is the only one that means no door under the
    // mouse.
    return house->GetDoorAt(F(m.x), F(m.y)) >= 0;
}

bool CSkill_GoInHouse::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    CHouse* house = AsHouse(SkillObject(target));
    CPerson* person = AsPerson(Unit(unitHandle));
    if (!house || !house->m_bInterior || !person)
        return false;
    // CanApply is not reused because it reads the mouse point. The door is looked up again at the
    // order point, and a miss returns before any old action is cleared.
    const SSkillPoint c = GetOrderPoint();
    const int32_t door = house->GetDoorAt(F(c.x), F(c.y));
    if (door < 0)
        return false;
    person->ClearActions();
    // Somebody inside on layer 2 has three cases: another house means leaving and entering there,
    // another door of the same house means changing the exit, and the same door needs only the
    // final move.
    if (InHouse(person) && person->m_iLayer == 2) {
        const int32_t d = person->m_iDoor;
        const CHouseType* type = house->GetHouseType();
        if (person->GetHouse() != house) {
            person->LeaveHouse();
            person->EnterHouse(target, door, false);
        } else if (door != d && type && d >= 0 && d < static_cast<int32_t>(type->m_DoorData.size())) {
            const CHouseDoor& inside = type->m_DoorData[static_cast<size_t>(d)];
            // The place to stand is half the person's width from the door point, along the door's
            // direction plus 8, wrapped. A width of 21 gives 10, since the halving is done in
            // integers.
            const SDirectionRow& step = g_DirectionTable[WrapDirection(static_cast<int8_t>(inside.m_iDir + 8))];
            const float w = F(person->GetMaxWidth() / 2);
            const float px = house->m_fDrawX + inside.m_Point.x + w * step.fDirX;
            const float py = house->m_fDrawY + inside.m_Point.y + w * step.fDirY;
            QueueMoveToPoint(person, px, py);
            person->QueueTurn(4, inside.m_iDir, 1);
            // The exit changes only after the person has walked to the current door and turned to
            // its direction. The new door and the same standing point go along, cut to integers.
            person->AddAction(4, kActChangeExit, ActionArgs().Int(door).Int(TruncToInt(px)).Int(TruncToInt(py)));
        }
    } else {
        person->EnterHouse(target, door, false);
    }
    // Runs in all cases, behind whatever entering or door change was queued before it.
    QueueMoveToPoint(person, F(c.x), F(c.y));
    return true;
}

// ---- Skill_EnterCar ----

KV2_REGISTER_SKILL(2, CSkill_EnterCar);

namespace {

// One usable door set is enough. Type F108 may also count its third set, which is the one its
// boarding uses.
bool HasCrewDoor(const CCarType* type) {
    if (type->m_iTypeNumber == kTypeF108)
        return IsDoorSetUsable(type, 1) || IsDoorSetUsable(type, 2) || IsDoorSetUsable(type, 3);
    return IsDoorSetUsable(type, 1) || IsDoorSetUsable(type, 2);
}

} // namespace

// For somebody with a leader, the leader's type list and seat rules decide, while the person being
// ordered is the one who will board.
bool CSkill_EnterCar::CanApply(CBaseObject** target, CBaseObject** unitHandle) const {
    CCar* car = AsCar(SkillObject(target));
    CPerson* person = AsPerson(Unit(unitHandle));
    if (!car || car->m_iMode != 2 || !person)
        return false;
    const CPerson* leader = person->GetLeader();
    if (const CMission20* m20 = GetCurrentMissionAs<CMission20>(20); m20 && leader) {
        const CBaseObject* transporter = m20->m_hTransporter.Object();
        const bool don = m20->m_hLeader.Object() == person;
        // Of the persons with a leader in mission 20, the one the mission keeps as its leader may
        // enter only the transporter, and the others may enter any car but the transporter. Both
        // mismatches make the two sides differ.
        if (don != (car == transporter))
            return false;
    }
    if (car->m_bInstalled)
        return false;
    const CPerson* e = leader ? leader : person;
    const CPersonType* etype = e->GetPersonType();
    const CCarType* type = car->GetCarType();
    if (!etype || !type)
        return false;
    for (const std::string& entry : etype->m_ppCanGoInCar) {
        if (entry != type->m_pName)
            continue;
        // The list entry counts only if the car type has a crew, a usable door and a seat left.
        if (type->m_iCrew <= 0 || !HasCrewDoor(type) || car->IsCarFull())
            continue;
        if (!SeatRulesAllow(*car, *e))
            return false;
        // The types listed here must have landed before anyone boards; other types are accepted at
        // once.
        if (type->m_pName == "F116" || !CarTypeIsExactly(car, {"F203", "F203WithInjured", "F304"}))
            return true;
        if (IsLanded(car))
            return true;
    }
    return false;
}

bool CSkill_EnterCar::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CCar* car = AsCar(SkillObject(target));
    CPerson* person = AsPerson(Unit(unitHandle));
    const CCarType* type = car->GetCarType();
    const bool boat = type->m_pName == "F116";
    // The boat's landing spot is looked up first, so that a refusal changes nothing.
    const CSpot* spot = nullptr;
    if (boat) {
        CEnvironment* world = GetCurrentWorld();
        spot = world ? world->FindNearestSpot(kBoatSpotKind, TruncToInt(person->m_fPosX), TruncToInt(person->m_fPosY))
                     : nullptr;
        if (!spot)
            return false;
    }
    person->ClearActions();
    // The approach to the car starts from a cleared queue, so it must follow ClearActions and
    // precede the boarding steps.
    ReachTarget(target, unitHandle);
    bool approached = true;
    if (boat) {
        // Both sides get orders: the person goes to the spot's point 2 and the boat to its point
        // 1. The wait stands before the boarding action because the boat may still be on its way.
        const int32_t h = GetSpotHeading(*spot);
        const int32_t bx = spot->m_aiPoints[1][0], by = spot->m_aiPoints[1][1];
        const int32_t cx = spot->m_aiPoints[2][0], cy = spot->m_aiPoints[2][1];
        QueueMoveToPoint(person, F(cx), F(cy));
        QueueTurnToAt(person, F(cx), F(cy), h);
        person->AddAction(4, kActWaitForCar, ActionArgs().Handle(target).Int(bx).Int(by).Int(cx).Int(cy));
        person->AddAction(4, kActEnterCar, ActionArgs().Handle(target).Int(bx).Int(by).Int(1).Int(cx).Int(cy));
        // The boat drops what it was doing; otherwise it would finish older orders while the
        // person waits.
        car->ClearActions();
        QueueMoveToPoint(car, F(bx), F(by));
        // The boat turns to the spot's heading plus 8, wrapped into range, while the person turns
        // to the heading itself.
        QueueTurnToAt(car, F(bx), F(by), WrapDirection(static_cast<int8_t>(h + 8)));
    } else if (type->m_iTypeNumber == kTypeF108) {
        approached = QueueDoorApproach(target, unitHandle, 3, 0, kActEnterCar);
    } else {
        approached = QueueDoorApproach(target, unitHandle, 1, 2, kActEnterCar);
    }
    // A failed door approach only leaves out this last step; the order still returns true. The
    // boat branch does not touch the flag, so it always gets here with true.
    if (approached)
        QueueLeaveState(unitHandle, kLeaveStandUp);
    return true;
}

// ---- Skill_EnterHouse, Skill_EnterLockedHouse ----

KV2_REGISTER_SKILL(22, CSkill_EnterHouse);
KV2_REGISTER_SKILL(23, CSkill_EnterLockedHouse);

bool CSkill_EnterHouse::CanApply(CBaseObject** target, CBaseObject** unit) const {
    CHouse* house = EnterableHouse(target, unit);
    // Only an open house is accepted. Locked ones go to the other skill, which has its own test.
    return house && !IsMissionRoom(house) && house->m_iEntry == kHouseOpen;
}

bool CSkill_EnterHouse::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplyEnterHouse(*this, target, unit);
}

bool CSkill_EnterLockedHouse::CanApply(CBaseObject** target, CBaseObject** unit) const {
    return IsLockedHouseFor(target, unit);
}

bool CSkill_EnterLockedHouse::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplyEnterHouse(*this, target, unit);
}

// ---- Skill_CrewGetOut ----

KV2_REGISTER_SKILL(9, CSkill_CrewGetOut);

bool CSkill_CrewGetOut::CanApply(CBaseObject** target, CBaseObject** unit) const {
    CBaseObject* t = SkillObject(target);
    // Mission 20's transporter lets nobody out while it still has actions to carry out.
    if (IsMission20Transporter(t) && t->GetActionCount() > 0)
        return false;
    CCar* car = AsCar(t);
    const CCarType* type = car ? car->GetCarType() : nullptr;
    // The order must be given on the vehicle itself, and the vehicle must have a crew type and
    // somebody inside.
    if (!IsOwnSlot(target, unit) || !type || type->m_iCrew <= 0 || car->IsCarEmpty())
        return false;
    if (type->m_pName == "F116")
        return IsBoatAtLandingPointB(*car);
    if (CarTypeIsExactly(car, {"F203", "F203WithInjured", "F304"}))
        return IsLanded(car);
    if (CarTypeIs(car, {"F106"})) {
        // While the ladder vehicle is being set up or packed, or somebody is leaving the ladder, a
        // new order would cut that action short, since Apply clears the queue.
        const int32_t n = car->GetActionNumber();
        if (n == kActF106LeaveDown || n == kActF106LeaveUp || n == kActF106Install || n == kActF106Deinstall)
            return false;
    }
    return true;
}

bool CSkill_CrewGetOut::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    CCar* car = AsCar(SkillObject(target));
    const CCarType* type = car->GetCarType();
    const bool ladder = CarTypeIs(car, {"F106"});
    car->ClearActions();
    // The ladder's leave actions take a rider; this order has none.
    const ActionArgs noRider = ActionArgs().Handle(nullptr).Int(0).Int(0).Int(0);
    // With the raised animation showing, the ladder must be left before the doors are dealt with,
    // so this step is queued first.
    if (ladder && type->m_pUp && car->m_pActAnim == type->m_pUp)
        car->AddAction(4, kActF106LeaveUp, noRider);
    const int32_t doors = type->m_iTypeNumber == kTypeF108 ? kActOpenRearDoor : kActOpenDoors;
    // The same door action is queued before and after the crew gets out and differs only in its
    // argument.
    car->AddAction(4, doors, ActionArgs().Int(-1));
    car->AddAction(4, kActCrewGetOut, ActionArgs().Int(-1).Byte(1));
    car->AddAction(4, doors, ActionArgs().Int(500));
    // Queued behind the doors, and only when the vehicle is installed.
    if (ladder && car->m_bInstalled)
        car->AddAction(4, kActF106LeaveDown, noRider);
    return true;
}

// ---- Skill_ReturnToBase ----

KV2_REGISTER_SKILL(21, CSkill_ReturnToBase);

bool CSkill_ReturnToBase::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CBaseObject* t = SkillObject(target);
    // The order is given on the unit itself, recognised by its id. The unit handle must resolve,
    // because it is used without a test.
    return t && t->m_iId == Unit(unit)->m_iId;
}

bool CSkill_ReturnToBase::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = Unit(unitHandle);
    SSkillPoint home;
    // The default destination is the first arrival point in the world's settings.
    if (CEnvironment* world = GetCurrentWorld())
        home = {world->m_Settings.aiArrivals[0][0], world->m_Settings.aiArrivals[0][1]};
    if (CarTypeIs(AsCar(unit), {"F115"}) && g_SkillServices.boatReturnPoint) {
        SSkillPoint boat;
        // The service fills a separate point, so if it reports failure the arrival point stays in
        // force.
        if (g_SkillServices.boatReturnPoint(&boat))
            home = boat;
    }
    unit->ClearActions();
    LeaveHouseIfInside(unit);
    QueueMoveToPoint(unit, F(home.x), F(home.y));
    // The return action follows the move, so the unit first travels to the chosen point and only
    // then goes back to base.
    unit->AddAction(4, kActReturnToBase);
    QueueLeaveState(unitHandle, kLeaveStandUp | kLeaveTakeOffNoInjured | kLeaveMastOff);
    return true;
}

// ---- Skill_HeliLanding ----

KV2_REGISTER_SKILL(28, CSkill_HeliLanding);

bool CSkill_HeliLanding::CanApply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanLandAt(target, unit, GetMousePoint()))
        return false;
    // With an injured person aboard, this type is refused the plain landing.
    if (CarTypeNumber(AsCar(Unit(unit))) == kTypeF203WithInjured)
        return false;
    const CObject* thing = AsThing(SkillObject(target));
    const CObjectType* type = thing ? thing->GetObjectType() : nullptr;
    const CMission03* mission = GetCurrentMissionAs<CMission03>(3);
    // In mission 3 the small crater is a landing place only once the mission says it has stopped.
    // The name is compared without regard to case.
    if (mission && type && Platform::EqualsNoCase(type->m_pName, "CraterSmall01"))
        return mission->IsCraterStopped();
    return true;
}

bool CSkill_HeliLanding::Apply(CBaseObject** target, CBaseObject** unit) const {
    const SSkillPoint c = GetOrderPoint();
    // CanApply would test the mouse point, so only the landing test is repeated, this time for the
    // ordered point.
    if (!CanLandAt(target, unit, c))
        return false;
    CCar* car = AsCar(Unit(unit));
    // The helicopter flies to a point 160 above the click, since y grows downwards: a click at
    // (400, 500) sends it to (400, 340). The turn and the landing action use this same point.
    const int32_t y = c.y - 160;
    car->ClearActions();
    QueueMoveToPoint(car, F(c.x), F(y));
    QueueTurnToAt(car, F(c.x), F(y), 6);
    car->AddAction(4, kActHeliLanding, ActionArgs().Int(c.x).Int(y).Int(6));
    PushTakeOffIfDown(car);
    return true;
}

// ---- Skill_HeliObserve ----

KV2_REGISTER_SKILL(29, CSkill_HeliObserve);

bool CSkill_HeliObserve::CanApply(CBaseObject** target, CBaseObject** unit) const {
    CBaseObject* t = SkillObject(target);
    // Handles are compared here, not objects, so the helicopter cannot be told to watch itself.
    if (!t || target == unit)
        return false;
    // Persons may be watched only if they are not the player's, are not injured and are not on
    // layer 1.
    if (const CPerson* person = AsPerson(t))
        return person->m_iRole != kRolePlayer && !person->IsInjured() && person->m_iLayer != 1;
    if (const CCar* car = AsCar(t))
        return car->m_iMode != 2;
    return false;
}

bool CSkill_HeliObserve::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    CBaseObject* heli = Unit(unit);
    // The queue is not cleared here, unlike in the landing order.
    heli->AddAction(0, kActHeliObserve, ActionArgs().Handle(target));
    PushTakeOffIfDown(AsCar(heli));
    return true;
}

// ---- Skill_ClearWay ----

KV2_REGISTER_SKILL(48, CSkill_ClearWay);

// The handle itself must be null. A handle whose object has vanished is still a target and is
// refused.
bool CSkill_ClearWay::CanApply(CBaseObject** target, CBaseObject**) const { return target == nullptr; }

bool CSkill_ClearWay::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    auto* unit = dynamic_cast<CMovedObject*>(Unit(unitHandle));
    if (!unit)
        return false;
    const SSkillPoint c = GetOrderPoint();
    // The current speed drops to half the type's speed, so a type speed of 8 gives 4. A unit
    // without a type keeps its speed and still moves.
    if (const CMovedObjectType* type = unit->GetMovedType())
        unit->m_fCurSpeed = type->m_fSpeed / 2.0f;
    unit->ClearActions();
    QueueStraightLine(unit, F(c.x), F(c.y));
    return true;
}

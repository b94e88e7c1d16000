/*
 * Gives police units their orders: leading people away or checking them, holding back civilians
 * and cars, fetching equipment from vehicles, and handling roadblocks and flash grenades. CanApply
 * judges the target and unit handles without changing either, and Apply tests again before it
 * touches the queue. Most orders clear the queue, bring the unit to its place and add the working
 * action last, since queued actions run in order. Orders a unit gives itself need target and unit
 * to be the same and replace the queue with one action. A roadblock has no object of its own: it
 * is found by following the links held in its segments' actions.
 */
#include "Skill/PoliceSkills.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Action/Actions/PoliceActions.h"
#include "Base/Helper.h"
#include "Platform/Text.h"
#include "Skill/SkillKinds.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/Person/Person.h"
#include "World/MovedObject.h"
#include "World/MovedObjectType.h"

#include <vector>

namespace {

// Handles are compared here, not objects. Null stands for both "not a person" and "the unit
// itself", so callers need one test.
CPerson* OtherPerson(CBaseObject** target, CBaseObject** unit) {
    CPerson* person = AsPerson(SkillObject(target));
    return person && target != unit ? person : nullptr;
}

// A person that can be walked up to: not hurt and not inside a vehicle or carried.
bool IsApproachable(const CPerson* person) { return person && !person->IsInjured() && person->m_iLayer != 1; }

// A unit that no longer exists counts as not doing the action, so the negated form is true for it.
bool IsCurrentAction(CBaseObject** unit, int32_t number) {
    const CBaseObject* u = SkillObject(unit);
    return u && u->GetActionNumber() == number;
}

// The equipment taken from a police vehicle's side doors: the walk to the nearer one,
// the work, and the turn about.
bool ApplyFetchFromCar(const CSkill& skill, CBaseObject** target, CBaseObject** unitHandle, int32_t work) {
    if (!skill.CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    unit->ClearActions();
    CSkill::ReachTarget(target, unitHandle);
    // The turn about is queued only when a door approach was found. The order counts as given in
    // either case, and the unit's earlier actions are already gone.
    if (CSkill::QueueDoorApproach(target, unitHandle, 3, 4, work))
        unit->QueueTurn(4, 8, 0);
    return true;
}

// An order the unit gives itself: its queue is replaced by the one action.
bool ApplyOwnOrder(const CSkill& skill, CBaseObject** target, CBaseObject** unit, int32_t number) {
    if (!skill.CanApply(target, unit))
        return false;
    // Clearing comes first so that the new action starts at once instead of waiting behind older
    // ones. It is reached only after CanApply, so a refused order leaves the queue as it was.
    SkillObject(unit)->ClearActions();
    SkillObject(unit)->AddAction(4, number);
    return true;
}

// Door sets 3 and 4 are the ones ApplyFetchFromCar walks to. If one place changes the other must
// follow, or an order could be accepted for a vehicle without a door to use.
bool HasSideDoor(const CCar* car) {
    const CCarType* type = car ? car->GetCarType() : nullptr;
    return IsDoorSetUsable(type, 3) || IsDoorSetUsable(type, 4);
}

// ---- the roadblock's chain ----

const CAction_BelongToRoadblock* SegmentLink(const CBaseObject* segment) {
    // A segment is recognised by the action it is carrying out, not by its type. An object that
    // has gone on to another action is no longer part of the chain, and null is returned for it.
    if (!segment || segment->GetActionNumber() != kActBelongToRoadblock)
        return nullptr;
    return dynamic_cast<const CAction_BelongToRoadblock*>(segment->GetFrontAction());
}

// Walks from a segment along one side's references to the end of the chain. A step
// stops at a reference that is empty, gone or no longer a segment, and at a segment
// met before (the links come from actions and savegames and may close on themselves).
CBaseObject* ChainEnd(CBaseObject* from, bool previous) {
    // The start is recorded as met from the beginning, so a ring that closes on it is noticed.
    // With links 1 to 2 to 3 and back to 1, a walk from 1 stops at 3, because 1 is already in the
    // list. The start must not be null.
    std::vector<int32_t> met{from->m_iId};
    CBaseObject* at = from;
    for (;;) {
        const CAction_BelongToRoadblock* link = SegmentLink(at);
        // Handle and id are taken from the same side of the link. The id shows whether the handle
        // still refers to the object that was linked.
        const int32_t id = link ? (previous ? link->m_iPrevId : link->m_iNextId) : -1;
        CBaseObject** next = link ? (previous ? link->m_hPrev : link->m_hNext) : nullptr;
        // The validity test must come before *next is read, because the linked segment may have
        // been removed since.
        if (!next || !IsHandleValid(next, id) || !SegmentLink(*next))
            return at;
        // Returns the last segment not seen before. Without this search a closed chain would keep
        // the loop running forever.
        for (int32_t seen : met)
            if (seen == id)
                return at;
        met.push_back(id);
        at = *next;
    }
}

// The stand point beside the first segment along direction d: half the unit's length
// and the segment's whole length away.
SStandPoint RoadblockStandPoint(const CBaseObject& unit, const CBaseObject& first, int32_t d) {
    // With a unit length of 20 and a segment length of 30 the distance is 10 + 30 = 40. Both
    // lengths are taken along d, which indexes the tables and so must be 0 to 15; the callers mask
    // it.
    const int32_t reach = unit.m_pType->m_aiAlong[d] / 2 + first.m_pType->m_aiAlong[d];
    const SDirectionRow& step = g_DirectionTable[d];
    // The heading is half a turn from d, so the unit faces back to the segment: d = 3 gives 11,
    // and d = 12 gives 20, which wraps to 4.
    return {TruncToInt(first.m_fPosX + static_cast<float>(reach) * step.fDirX),
            TruncToInt(first.m_fPosY + static_cast<float>(reach) * step.fDirY),
            WrapDirection(static_cast<int8_t>(d + 8))};
}

} // namespace

// ---- Skill_CatchGangster, Skill_CatchCivilian ----

KV2_REGISTER_SKILL(31, CSkill_CatchGangster);
KV2_REGISTER_SKILL(32, CSkill_CatchCivilian);

namespace {

// Both catch skills come here and differ only in whom their CanApply accepts. The close-in brings
// the unit near before the leading away begins.
bool ApplyCatch(const CSkill& skill, CBaseObject** target, CBaseObject** unitHandle) {
    if (!skill.CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    unit->ClearActions();
    CSkill::ReachTarget(target, unitHandle);
    CSkill::QueueCloseIn(target, unitHandle, 50);
    unit->AddAction(4, kActLeadAway, ActionArgs().Handle(target).Int(40).Byte(0));
    return true;
}

} // namespace

bool CSkill_CatchGangster::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CPerson* person = OtherPerson(target, unit);
    // IsApproachable also rejects null, so it has to stay in front of the role and mode tests. A
    // hostile in mode 6 cannot be led away; CSkill_SlayAlien takes targets in that mode.
    return IsApproachable(person) && person->m_iRole == kRoleHostile && person->m_iMode != 6;
}

bool CSkill_CatchGangster::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplyCatch(*this, target, unit);
}

bool CSkill_CatchCivilian::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CPerson* person = OtherPerson(target, unit);
    // A range test on the role numbers, so it depends on their order: a role inserted between
    // kRoleCivilian and kRoleWalker could be caught as well.
    return IsApproachable(person) && person->m_iRole >= kRoleCivilian && person->m_iRole <= kRoleWalker;
}

bool CSkill_CatchCivilian::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplyCatch(*this, target, unit);
}

// ---- Skill_CheckPerson ----

KV2_REGISTER_SKILL(33, CSkill_CheckPerson);

bool CSkill_CheckPerson::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CPerson* person = OtherPerson(target, unit);
    // Everyone approachable may be checked except the player's own people and animals. This is
    // wider than the two catch skills together, which name the roles they accept.
    if (!IsApproachable(person) || person->m_iRole == kRolePlayer || person->m_iRole == kRoleAnimal)
        return false;
    // Mode 6 rules out hostiles only; a person of another role in that mode can still be checked.
    return !(person->m_iRole == kRoleHostile && person->m_iMode == 6);
}

bool CSkill_CheckPerson::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    unit->ClearActions();
    ReachTarget(target, unitHandle);
    // Uses the same distances as ApplyCatch, 50 for the close-in and 40 for the action.
    QueueCloseIn(target, unitHandle, 50);
    unit->AddAction(4, kActCheckPerson, ActionArgs().Handle(target).Int(40));
    return true;
}

// ---- Skill_Unlink ----

KV2_REGISTER_SKILL(34, CSkill_Unlink);

bool CSkill_Unlink::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CPerson* person = AsPerson(SkillObject(unit));
    if (!person || !target)
        return false;
    // A person may lead, be led, or both. Without either link there is nothing to release, and the
    // order is refused even on the unit itself.
    const CPerson* led = person->GetLed();
    const CPerson* leader = person->GetLeader();
    if (!led && !leader)
        return false;
    // The order can be given on the unit, on the one it leads or on the one leading it. People
    // further along a line of followers are not accepted.
    return target == unit || (led && target == led->m_ppHandle) || (leader && target == leader->m_ppHandle);
}

bool CSkill_Unlink::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    // Takes effect at once: no action is queued, and the queue is not cleared here.
    AsPerson(SkillObject(unit))->ReleaseLead(true);
    return true;
}

// ---- Skill_BlockCivils, Skill_UnblockCivils, Skill_CallDog (displacing civilians) ----

KV2_REGISTER_SKILL(75, CSkill_BlockCivils);
KV2_REGISTER_SKILL(76, CSkill_UnblockCivils);
KV2_REGISTER_SKILL(77, CSkill_CallDog2);

bool CSkill_BlockCivils::CanApply(CBaseObject** target, CBaseObject** unit) const {
    // The exact counterpart of CSkill_UnblockCivils: for a unit ordered on itself, one of the two
    // applies and the other does not, depending on the current action.
    return IsSameUnit(target, unit) && !IsCurrentAction(unit, kActBlockCivils);
}

bool CSkill_BlockCivils::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplyOwnOrder(*this, target, unit, kActBlockCivils);
}

bool CSkill_UnblockCivils::CanApply(CBaseObject** target, CBaseObject** unit) const {
    return IsSameUnit(target, unit) && IsCurrentAction(unit, kActBlockCivils);
}

bool CSkill_UnblockCivils::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    // Clearing the queue is what ends the blocking. No action follows that would set a new pose,
    // so the standing animation is set by hand below.
    unit->ClearActions();
    // The stand animation is set only for a moved object whose type has one. The play mode is set
    // in either case.
    if (auto* moved = dynamic_cast<CMovedObject*>(unit))
        if (const CMovedObjectType* type = moved->GetMovedType(); type && type->m_pStand)
            moved->SetAnimation(type->m_pStand);
    unit->m_iPlayMode = 1;
    return true;
}

// The current action is not asked for, so repeating the order starts the displacing over again.
bool CSkill_CallDog2::CanApply(CBaseObject** target, CBaseObject** unit) const { return IsSameUnit(target, unit); }

bool CSkill_CallDog2::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplyOwnOrder(*this, target, unit, kActDisplaceCivils);
}

// ---- Skill_StopCars, Skill_Redirect ----

KV2_REGISTER_SKILL(99, CSkill_StopCars);
KV2_REGISTER_SKILL(138, CSkill_Redirect);

bool CSkill_StopCars::CanApply(CBaseObject** target, CBaseObject** unit) const {
    // Needs layer 0, which is stricter than IsApproachable, where only layer 1 is refused. A unit
    // already stopping cars cannot be ordered again.
    return IsSameUnit(target, unit) && SkillObject(unit)->m_iLayer == 0 && !IsCurrentAction(unit, kActStopCars);
}

bool CSkill_StopCars::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplyOwnOrder(*this, target, unit, kActStopCars);
}

bool CSkill_Redirect::CanApply(CBaseObject** target, CBaseObject** unit) const {
    // Mission 4 has a redirect of its own.
    if (CurrentMission() == 4)
        return false;
    const CPerson* person = AsPerson(SkillObject(target));
    // The person is read from the target but is also the unit, as both must be the same. Someone
    // being led cannot redirect; the lead has to be released first.
    return person && IsSameUnit(target, unit) && !person->GetLeader() && !IsCurrentAction(unit, kActRedirect);
}

bool CSkill_Redirect::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplyOwnOrder(*this, target, unit, kActRedirect);
}

// ---- Skill_GetRoadblockFromCar, Skill_RollOutRoadblock, Skill_UnrollRoadblock ----

KV2_REGISTER_SKILL(37, CSkill_GetRoadblockFromCar);
KV2_REGISTER_SKILL(38, CSkill_RollOutRoadblock);
KV2_REGISTER_SKILL(39, CSkill_UnrollRoadblock);

bool CSkill_GetRoadblockFromCar::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CCar* car = AsCar(SkillObject(target));
    // Two vehicle types carry the roadblock, while flash grenades come from F305 alone. The side
    // door is tested here because the fetching starts at one.
    return CarTypeIs(car, {"F302", "F305"}) && AsPerson(SkillObject(unit)) && HasSideDoor(car);
}

bool CSkill_GetRoadblockFromCar::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplyFetchFromCar(*this, target, unit, kActGetRoadblockFromCar);
}

bool CSkill_RollOutRoadblock::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CPerson* person = AsPerson(SkillObject(unit));
    // The person has to be outside already: being in a house refuses the order, and no step for
    // leaving is queued.
    return person && IsSameUnit(target, unit) && !InHouse(person);
}

bool CSkill_RollOutRoadblock::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplyOwnOrder(*this, target, unit, kActRollOutRoadblock);
}

// Any segment of a roadblock may be clicked, not just an end. The unit is not looked at.
bool CSkill_UnrollRoadblock::CanApply(CBaseObject** target, CBaseObject**) const {
    const CBaseObject* t = SkillObject(target);
    return t && t->m_iKind == kKindObject && t->GetActionNumber() == kActBelongToRoadblock;
}

bool CSkill_UnrollRoadblock::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    // The clicked segment may lie in the middle, so both ends are searched from it. A roadblock of
    // a single segment gives the same object for both.
    CBaseObject* first = ChainEnd(*target, true);
    CBaseObject* last = ChainEnd(*target, false);
    const CAction_BelongToRoadblock* firstLink = SegmentLink(first);
    const CAction_BelongToRoadblock* lastLink = SegmentLink(last);
    // Only the two segment types the roll-out lays have stand points.
    if (!firstLink || !lastLink || !unit->m_pType || !TypeIs(first, {"roadblock", "roadblock_1"}))
        return false;
    // The mask keeps the directions within 0 to 15 for the table lookups; 18 becomes 2 and -1
    // becomes 15. With both at 2, the points lie along 10 and 2, on opposite sides of the first
    // segment, and their headings are 2 and 10.
    const int32_t s = firstLink->m_iRollDir & 15;
    const int32_t t = lastLink->m_iRollDir & 15;
    // Both points are measured from the first segment.
    const SStandPoint points[2] = {RoadblockStandPoint(*unit, *first, (s + 8) & 15),
                                   RoadblockStandPoint(*unit, *first, t)};
    // Everything that can refuse the order has been tested by now, so a failed order leaves the
    // unit's queue untouched. Leaving the house must come after the clearing, or it would be wiped
    // out with the old actions.
    unit->ClearActions();
    LeaveHouseIfInside(unit);
    ActionArgs nearest;
    // The layout is the number of points, then x, y and heading for each, then a closing 0. The
    // count must match the points array.
    nearest.Int(2);
    for (const SStandPoint& p : points)
        nearest.Double(p.x).Double(p.y).Int(p.heading);
    unit->AddAction(4, kActGoNearest, nearest.Int(0));
    // Both ends are handed over, each followed by its stand point: points[0] goes with the first
    // segment and points[1] with the last. Swapping one without the other would mix up the ends.
    unit->AddAction(4, kActUnrollRoadblock,
                    ActionArgs()
                        .Handle(first->m_ppHandle)
                        .Int(points[0].x)
                        .Int(points[0].y)
                        .Int(points[0].heading)
                        .Handle(last->m_ppHandle)
                        .Int(points[1].x)
                        .Int(points[1].y)
                        .Int(points[1].heading));
    return true;
}

// ---- Skill_GetFlashGrenadeFromCar, Skill_ThrowFlashGrenade ----

KV2_REGISTER_SKILL(45, CSkill_GetFlashGrenadeFromCar);
KV2_REGISTER_SKILL(46, CSkill_ThrowFlashGrenade);

bool CSkill_GetFlashGrenadeFromCar::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CCar* car = AsCar(SkillObject(target));
    return CarTypeIs(car, {"F305"}) && HasSideDoor(car) && AsPerson(SkillObject(unit));
}

bool CSkill_GetFlashGrenadeFromCar::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplyFetchFromCar(*this, target, unit, kActGetFlashGrenadeFromCar);
}

bool CSkill_ThrowFlashGrenade::CanApply(CBaseObject** target, CBaseObject** unit) const {
    // Looser than the catch skills: injured people and people inside vehicles are accepted,
    // because IsApproachable is not asked.
    return AsPerson(SkillObject(target)) && !IsSameUnit(target, unit);
}

bool CSkill_ThrowFlashGrenade::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    unit->ClearActions();
    ReachTarget(target, unitHandle);
    // The throw is made from a distance, so the unit moves to within 180 instead of the 50 used
    // for catching and checking. The turn is queued after the move, as the direction to the target
    // depends on where the unit stops.
    unit->QueueMoveToObject(4, target, 180);
    unit->AddAction(4, kActTurnToObject, ActionArgs().Handle(target));
    unit->AddAction(4, kActThrowFlashGrenade, ActionArgs().Handle(target));
    return true;
}

// ---- Skill_SlayAlien ----

KV2_REGISTER_SKILL(57, CSkill_SlayAlien);

bool CSkill_SlayAlien::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CPerson* person = AsPerson(SkillObject(target));
    // Only the target's mode is asked for, not its role, and the unit must be a person too.
    // Nothing here keeps the two apart.
    return person && person->m_iMode == 6 && AsPerson(SkillObject(unit));
}

bool CSkill_SlayAlien::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    unit->ClearActions();
    // Queued after the clearing and before the close-in, so a unit inside a house comes out first
    // and then walks to the target.
    LeaveHouseIfInside(unit);
    QueueCloseIn(target, unitHandle, 50);
    unit->QueueTurn(4, 14, 1);
    unit->AddAction(4, kActSlayAlien, ActionArgs().Handle(target).Int(2000));
    return true;
}

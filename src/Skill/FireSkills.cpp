/*
 * Queues the actions with which people and vehicles put water on a target, use the small
 * extinguisher or connect a hose. Extinguishing and cooling share one body that brings a vehicle
 * into cannon range, turns the unit and starts the water, with a mode byte to tell them apart.
 * Their tests are opposites on the fire state: one needs a burning target, the other one that is
 * not burning. A person is not walked closer by that body, so the tests must already have checked
 * the distance.
 */
#include "Skill/FireSkills.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/FloorPolygon.h"
#include "Base/Helper.h"
#include "Skill/SkillKinds.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/House/House.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "World/BaseType.h"

#include <array>

namespace {

// How far beyond half the target's width a person reaches with the hose.
constexpr int32_t kHoseReach = 250;
// A vehicle stops this far inside its cannon's range.
constexpr int32_t kRangeMargin = 20;

// Reads the kind directly, so callers check for null first.
bool IsHouseOrThing(const CBaseObject* t) { return t->m_iKind == kKindHouse || t->m_iKind == kKindObject; }

// A person stands within half the target type's greatest width plus the hose's reach;
// vehicles drive into range instead.
bool WithinReach(const CBaseObject& target, CBaseObject* unit) {
    if (!AsPerson(unit))
        return true;
    // A target 120 wide gives 60 + 250 = 310 as the greatest distance; without a type only the 250
    // remains.
    const int32_t half = target.m_pType ? target.m_pType->m_iMaxWidth / 2 : 0;
    const float d = DistanceXY(static_cast<float>(IntX(target)), static_cast<float>(IntY(target)),
                               static_cast<float>(IntX(*unit)), static_cast<float>(IntY(*unit)));
    return d <= static_cast<float>(half + kHoseReach);
}

// The twin body: a vehicle out of its cannon's range drives to range - 20 of the
// nearest point of the target's outline; then the turn and the water.
bool ApplyWater(const CSkill& skill, CBaseObject** target, CBaseObject** unitHandle, int32_t mode) {
    if (!skill.CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    // Cleared before the drive is queued, so that the drive, the turn and the water are the unit's
    // next orders in that sequence.
    unit->ClearActions();
    if (const CCar* car = AsCar(unit)) {
        const CCarType* type = car->GetCarType();
        // A vehicle without a type or a cannon counts as having range 0.
        const int32_t range = type && type->m_pCannon ? type->m_pCannon->sRange : 0;
        const CBaseObject& t = **target;
        // A target without an outline is approached at its position.
        SPointF nearest{static_cast<float>(IntX(t)), static_cast<float>(IntY(t))};
        // This distance to the position stands only for targets without an outline; otherwise the
        // edge distance below replaces it.
        int32_t d = static_cast<int32_t>(
            DistanceXY(static_cast<float>(IntX(*car)), static_cast<float>(IntY(*car)), nearest.x, nearest.y));
        if (t.m_Footprint.m_iCount > 0)
            d = t.m_Footprint.GetNearestEdgePoint(static_cast<float>(IntX(*car)), static_cast<float>(IntY(*car)),
                                                  &nearest);
        // With range 300 and the edge 500 away the vehicle drives to 280 from that edge point. At
        // exactly 300 it stays where it is.
        if (range < d)
            unit->QueueMoveToPoint(4, nearest.x, nearest.y, range - kRangeMargin);
    }
    unit->AddAction(4, kActTurnToObject, ActionArgs().Handle(target));
    // The mode is 0 for extinguishing and 1 for cooling.
    unit->AddAction(4, kActExtinguish, ActionArgs().Handle(target).Byte(mode));
    return true;
}

} // namespace

// ---- Skill_Extinguish, Skill_CoolDown ----

KV2_REGISTER_SKILL(24, CSkill_Extinguish);
KV2_REGISTER_SKILL(36, CSkill_CoolDown);

bool CSkill_Extinguish::CanApply(CBaseObject** target, CBaseObject** unitHandle) const {
    CBaseObject* t = SkillObject(target);
    CBaseObject* unit = SkillObject(unitHandle);
    if (!t || IsSameUnit(target, unitHandle) || t->m_iFireState == 0 || !IsHouseOrThing(t))
        return false;
    // A thing linked to a house is not a target of its own here.
    if (t->m_iKind == kKindObject && TargetHouseLink(t))
        return false;
    // Both must be on the same layer, however near they are to each other.
    return t->m_iLayer == unit->m_iLayer && WithinReach(*t, unit);
}

bool CSkill_Extinguish::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplyWater(*this, target, unit, 0);
}

bool CSkill_CoolDown::CanApply(CBaseObject** target, CBaseObject** unitHandle) const {
    CBaseObject* t = SkillObject(target);
    CBaseObject* unit = SkillObject(unitHandle);
    if (!t || IsSameUnit(target, unitHandle))
        return false;
    // Parts belonging to a bridge are recognised by their current action and refused before the
    // flags are read.
    if (t->m_iKind == kKindObject && t->GetActionNumber() == kActBelongToBridge)
        return false;
    // Something already burning is a case for extinguishing, so no target fits both skills at the
    // same moment.
    if (t->m_iFireState != 0)
        return false;
    // What may be cooled depends on the kind: a thing needs its type flag, a house its own field,
    // and a car qualifies without a further condition. People fall through to false.
    bool coolable = false;
    if (const CObject* thing = AsThing(t))
        coolable = ThingFlag(thing, kThingCoolable);
    else if (const CHouse* house = AsHouse(t))
        coolable = house->m_bCoolDown != 0;
    else
        coolable = t->m_iKind == kKindCar;
    return coolable && t->m_iLayer == unit->m_iLayer && WithinReach(*t, unit);
}

bool CSkill_CoolDown::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplyWater(*this, target, unit, 1);
}

// ---- Skill_SmallExtinguish ----

KV2_REGISTER_SKILL(47, CSkill_SmallExtinguish);

bool CSkill_SmallExtinguish::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CBaseObject* t = SkillObject(target);
    // Neither distance nor layer is tested, unlike with the hose, because applying the skill
    // queues the approach to the target.
    return t && !IsSameUnit(target, unit) && IsHouseOrThing(t) && t->m_iFireState != 0;
}

bool CSkill_SmallExtinguish::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    QueueWorkAround(target, unit, kActSmallExtinguish, ActionArgs().Handle(target));
    return true;
}

// ---- Skill_PlugHose ----

KV2_REGISTER_SKILL(87, CSkill_PlugHose);

bool CSkill_PlugHose::CanApply(CBaseObject** target, CBaseObject** unit) const {
    CObject* hydrant = AsThing(SkillObject(target));
    // The type name only has to begin with this word, so variants with a suffix count too.
    if (!hydrant || !AsPerson(SkillObject(unit)) || !ThingTypeBegins(hydrant, "Hydrant"))
        return false;
    // A hydrant serves two hoses at most.
    return HydrantHoseCount(hydrant) <= 1;
}

bool CSkill_PlugHose::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    unit->ClearActions();
    // A person inside a house has to come out before walking to a side of the hydrant.
    LeaveHouseIfInside(unit);
    QueueSidePoints(target, unitHandle, kAroundPairs);
    // Only the hydrant is handed over; the stand points returned by the walk are not needed by
    // this action.
    unit->AddAction(4, kActPlugHose, ActionArgs().Handle(target));
    return true;
}

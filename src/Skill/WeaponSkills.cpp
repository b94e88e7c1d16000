/*
 * Decides when an armed unit may handle its weapon, shoot, aim or release, and turns a permitted
 * order into queued actions. Each skill pairs a CanApply that tests with an Apply that repeats the
 * test before it touches the queue. IsShootable is the common gate for what may be fired or aimed
 * at; the house, layer and range rules come on top of it. The sniper's aim has no field of its
 * own: it is the front action kActSniperTarget, and AimedTarget reads it back from there, so it
 * has to be read before ClearActions.
 */
#include "Skill/WeaponSkills.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/Helper.h"
#include "Mission/BaseMission.h"
#include "Skill/SkillKinds.h"
#include "Units/Car/Car.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"

namespace {

// Inside a vehicle or carried, flying, or on the layers of birds and hidden units.
bool IsOutOfReachLayer(int32_t layer) { return layer == 1 || layer == 4 || layer == 5 || layer == 6; }

// What a bullet can hit: an unhurt person, a vehicle that is neither a wreck nor burnt
// out (nor mission 20's transporter), an object marked shootable.
bool IsShootable(CBaseObject* target) {
    // The callers have ruled out a null target before this.
    if (const CPerson* person = AsPerson(target))
        return !person->IsInjured() && !IsOutOfReachLayer(person->m_iLayer);
    // Energy 1 still counts as a target, 0 does not.
    if (const CCar* car = AsCar(target))
        return !IsOutOfReachLayer(car->m_iLayer) && car->m_iMode != 3 && car->m_iEnergy >= 1 &&
               !IsMission20Transporter(car);
    if (const CObject* thing = AsThing(target))
        return thing->m_abFlags[3] != 0;
    // Whatever is neither person, vehicle nor object, a house for instance, is no target.
    return false;
}

bool SameHouseAndDoor(const CPerson& unit, const CPerson& target) {
    // Only the target is tested for being in a house; the unit qualifies through the matching
    // house id and door.
    return InHouse(&target) && target.m_iHouseId == unit.m_iHouseId && target.m_iDoor == unit.m_iDoor;
}

// Mission 7's targets that the sniper reaches across layers.
bool IsMission7Target(const CBaseObject* target, bool withPresident) {
    // The shot ordered straight at a target passes withPresident as true; aiming, and the shot at
    // the kept aim, pass false, so "präsi" then has to be on the sniper's layer.
    return CurrentMission() == 7 && (ObjectNamed(target, "badboy") || (withPresident && ObjectNamed(target, "präsi")));
}

// The target the sniper's current aim keeps, while its slot still holds that object.
CBaseObject** AimedTarget(const CBaseObject* unit) {
    if (!unit || unit->GetActionNumber() != kActSniperTarget)
        return nullptr;
    int32_t id = -1;
    CBaseObject** aimed = unit->GetFrontAction()->GetTargetHandle(&id);
    return IsHandleValid(aimed, id) ? aimed : nullptr;
}

// Range, layer and house of the sniper's shot.
bool SniperReaches(const CPerson& sniper, CBaseObject* target, bool withPresident) {
    const float d = DistanceXY(sniper.m_fPosX, sniper.m_fPosY, target->m_fPosX, target->m_fPosY);
    // The limit itself is in range: with a view distance of 300, a target at 300.0 is reached and
    // one at 300.5 is not.
    if (d > static_cast<float>(sniper.m_iViewDistance))
        return false;
    // Mission 7's targets skip only this layer comparison. The range above and the house rule
    // below hold for them too.
    if (!IsMission7Target(target, withPresident) && target->m_iLayer != sniper.m_iLayer)
        return false;
    const CPerson* person = AsPerson(target);
    return !person || person->m_iLayer != 2 || SameHouseAndDoor(sniper, *person);
}

void TurnTowards(CBaseObject* unit, const CBaseObject* target) {
    // The direction is worked out when the order is given, so a target that walks on afterwards
    // does not change the queued turn.
    unit->QueueTurn(4, GetDirectionFromTo(unit->m_fPosX, unit->m_fPosY, target->m_fPosX, target->m_fPosY), 1);
}

} // namespace

// ---- Skill_DragWeapon, Skill_DropWeapon ----

KV2_REGISTER_SKILL(7, CSkill_DragWeapon);
KV2_REGISTER_SKILL(8, CSkill_DropWeapon);

bool CSkill_DragWeapon::CanApply(CBaseObject** target, CBaseObject** unit) const { return IsOwnSlot(target, unit); }

bool CSkill_DragWeapon::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    SkillObject(unit)->AddAction(0, kActDragWeapon);
    return true;
}

bool CSkill_DropWeapon::CanApply(CBaseObject** target, CBaseObject** unit) const { return IsOwnSlot(target, unit); }

bool CSkill_DropWeapon::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    SkillObject(unit)->AddAction(0, kActDropWeapon);
    return true;
}

// ---- Skill_Shoot ----

KV2_REGISTER_SKILL(11, CSkill_Shoot);

bool CSkill_Shoot::CanApply(CBaseObject** target, CBaseObject** unitHandle) const {
    CBaseObject* t = SkillObject(target);
    if (!t || target == unitHandle || !IsShootable(t))
        return false;
    const CPerson* sniper = AsPerson(SkillObject(unitHandle));
    const CPerson* person = AsPerson(t);
    // For other shooters, and for a sniper firing at a vehicle or object, IsShootable is enough.
    // Range is not tested here.
    if (!TypeIs(sniper, {"Sniper"}) || !person)
        return true;
    // A sniper sees out of a house only from its own door, and into none.
    return InHouse(sniper) ? SameHouseAndDoor(*sniper, *person) : !InHouse(person);
}

bool CSkill_Shoot::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    unit->ClearActions();
    // These two types get ReachTarget first. It stands after ClearActions, so that nothing it
    // queues is lost, and before the shot, which has to come last.
    if (TypeIs(unit, {"Shooter", "ShooterWithGun"}))
        ReachTarget(target, unitHandle);
    unit->AddAction(4, kActShoot, ActionArgs().Handle(target).Int(0));
    return true;
}

// ---- Skill_SniperTarget, Skill_SniperShoot, Skill_SniperRelease ----

KV2_REGISTER_SKILL(42, CSkill_SniperTarget);
// 43 belongs to the release and 44 to the shot, although the header declares the shot first.
KV2_REGISTER_SKILL(43, CSkill_SniperRelease);
KV2_REGISTER_SKILL(44, CSkill_SniperShoot);

bool CSkill_SniperTarget::CanApply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (IsTutorialRunning())
        return false;
    CBaseObject* t = SkillObject(target);
    const CPerson* unit = AsPerson(SkillObject(unitHandle));
    if (!t || !unit || !IsShootable(t) || IsSameUnit(target, unitHandle))
        return false;
    // Ordering the aim at the object already aimed at is refused, so the running aim is not
    // cleared and begun anew.
    if (CBaseObject** aimed = AimedTarget(unit); aimed && (*aimed)->m_iId == t->m_iId)
        return false;
    if (!IsMission7Target(t, false) && t->m_iLayer != unit->m_iLayer)
        return false;
    const CPerson* person = AsPerson(t);
    return unit->m_iLayer != 2 || !person || SameHouseAndDoor(*unit, *person);
}

bool CSkill_SniperTarget::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    unit->ClearActions();
    TurnTowards(unit, *target);
    unit->AddAction(4, kActSniperTarget, ActionArgs().Handle(target).Byte(1));
    return true;
}

bool CSkill_SniperShoot::CanApply(CBaseObject** target, CBaseObject** unitHandle) const {
    CBaseObject* t = SkillObject(target);
    const CPerson* unit = AsPerson(SkillObject(unitHandle));
    if (!t || !unit || !IsShootable(t))
        return false;
    // Up to here t may be the sniper himself, so IsShootable also refuses the shot to a sniper who
    // is injured or on an out-of-reach layer.
    if (!IsSameUnit(target, unitHandle))
        return SniperReaches(*unit, t, true);
    // The sniper himself: the shot goes at what he aims at.
    CBaseObject** aimed = AimedTarget(unit);
    return aimed && SniperReaches(*unit, *aimed, false);
}

bool CSkill_SniperShoot::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    // Both the aimed slot and the aiming flag come from the front action, which ClearActions below
    // removes. Read later, an order on the sniper himself would lose its target.
    CBaseObject** aimed = AimedTarget(unit);
    if (aimed && IsSameUnit(target, unitHandle))
        target = aimed;
    const bool aiming = unit->GetActionNumber() == kActSniperTarget;
    unit->ClearActions();
    TurnTowards(unit, *target);
    // A sniper who is already aiming only turns and fires, even at someone else: aiming at A and
    // ordered to shoot B, he gets a turn to B and the shot, with no second aim. Otherwise the aim
    // is queued ahead of the shot, with Byte 0 where the plain aiming order passes 1.
    if (!aiming)
        unit->AddAction(4, kActSniperTarget, ActionArgs().Handle(target).Byte(0));
    unit->AddAction(4, kActShoot, ActionArgs().Handle(target).Int(0));
    return true;
}

bool CSkill_SniperRelease::CanApply(CBaseObject** target, CBaseObject** unit) const {
    return IsSameUnit(target, unit) && SkillObject(unit)->GetActionNumber() == kActSniperTarget;
}

bool CSkill_SniperRelease::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    // Clearing the queue is what ends the aim; the standing up is added afterwards so that it is
    // not cleared too.
    SkillObject(unit)->ClearActions();
    SkillObject(unit)->AddAction(4, kActStandUp, ActionArgs().Int(0));
    return true;
}

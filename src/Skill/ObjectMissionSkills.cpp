/*
 * Decides whether a unit may work a particular level object and queues the actions for it.
 * CanApply tests the pair of handles, by object kind and name and in some skills by the state of
 * the running mission, and changes nothing. Apply repeats that test, so an order given on stale
 * conditions is refused, and then queues the approach followed by the work. Plain switches share
 * the two ApplySwitch helpers, while skills with their own sequence build the action arguments
 * themselves. Mission state is read afresh on each call, because the skills keep none.
 */
#include "Skill/ObjectMissionSkills.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Mission/Mission03.h"
#include "Mission/Mission05.h"
#include "Mission/Mission10.h"
#include "Mission/Mission15.h"
#include "Mission/Mission22.h"
#include "Skill/BulldozerSkill.h"
#include "Skill/SkillKinds.h"
#include "Skill/SwitchApproach.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/House/House.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"

KV2_REGISTER_SKILL(51, CSkill_TutoExtinguish);
KV2_REGISTER_SKILL(56, CSkill_MB2_SetOnFire);
KV2_REGISTER_SKILL(65, CSkill_M04_Switch);
KV2_REGISTER_SKILL(68, CSkill_M16_SwitchGasSupply);
KV2_REGISTER_SKILL(89, CSkill_M23_UseRadioSet);
KV2_REGISTER_SKILL(97, CSkill_M12_ClosePipe);
KV2_REGISTER_SKILL(98, CSkill_M12_MasterSwitch);
KV2_REGISTER_SKILL(100, CSkill_UseDoor);
KV2_REGISTER_SKILL(101, CSkill_M15_LoadUpSand);
KV2_REGISTER_SKILL(102, CSkill_M15_DropSand);
KV2_REGISTER_SKILL(103, CSkill_M15_LoadUpBarrel);
KV2_REGISTER_SKILL(105, CSkill_M10_SwitchGas);
KV2_REGISTER_SKILL(111, CSkill_M05_Switch);
KV2_REGISTER_SKILL(119, CSkill_M22_Disarm);
KV2_REGISTER_SKILL(120, CSkill_M22_Switch);
KV2_REGISTER_SKILL(121, CSkill_M22_SwitchTorpedo);
KV2_REGISTER_SKILL(148, CSkill_M03_GetOne);

namespace {

// 15000 ms is 15 seconds, queued as a wait of its own in front of the action that works the
// rocket.
constexpr int32_t kDisarmMs = 15000;
// The loader stops this near the barrel before it lines up.
constexpr int32_t kBarrelReach = 50;
// Compared with CarTypeNumber in the barrel test, where this one type gets a stricter rule.
constexpr int32_t kF116 = 17;

// An object (kind 1) of that name, ignoring case.
bool IsThingNamed(CBaseObject** target, const char* name) {
    // The kind is tested as well as the name, so a person, vehicle or house that happens to carry
    // the same name does not match.
    CBaseObject* t = SkillObject(target);
    return AsThing(t) && ObjectNamed(t, name);
}

// The switch approach when the test holds; nothing changed otherwise.
bool ApplySwitch(const CSkill& skill, CBaseObject** target, CBaseObject** unit) {
    // The skill is passed in so that its own CanApply decides. The && keeps the approach from
    // being queued after a refusal, and a failed approach is reported as false too.
    return skill.CanApply(target, unit) && ApplySwitchApproach(target, unit);
}
// Same contract as ApplySwitch, but with the approach that includes house moves. The master switch
// and the two switches of mission 22 go through here.
bool ApplySwitchWithHouseMoves(const CSkill& skill, CBaseObject** target, CBaseObject** unit) {
    return skill.CanApply(target, unit) && ApplySwitchApproachWithHouseMoves(target, unit);
}

// How far the unit's water reaches: a vehicle's cannon range; a person has none.
int32_t WaterRange(CBaseObject* unit) {
    // A vehicle without a type or without a cannon also ends at 0, so the result can be used as a
    // distance without further tests.
    const CCar* car = AsCar(unit);
    const CCarType* type = car ? car->GetCarType() : nullptr;
    return type && type->m_pCannon ? type->m_pCannon->sRange : 0;
}

} // namespace

// ---- the tutorial's extinguishing lesson ----

bool CSkill_TutoExtinguish::CanApply(CBaseObject** target, CBaseObject** unit) const {
    // Any object other than the unit itself will do as a target; neither its name nor its energy
    // is asked for.
    return SkillObject(target) && !IsSameUnit(target, unit);
}

bool CSkill_TutoExtinguish::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    // The cannon range becomes the distance for the move: with an sRange of 300 the unit is sent
    // to within 300 of the target, while a person gets 0. The turn and the extinguishing are
    // queued behind it and so start from the place reached.
    unit->QueueMoveToObject(0, target, WaterRange(unit));
    unit->QueueTurn(4, 10, 1);
    unit->AddAction(4, kActExtinguish, ActionArgs().Handle(target).Byte(0));
    return true;
}

// ---- Skill_MB2_SetOnFire ----

bool CSkill_MB2_SetOnFire::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    // The rule depends on the kind of target. People are refused, a vehicle is judged by its mode
    // alone, and things and houses need energy left. A house with energy 0 is refused, for
    // example, while a vehicle with energy 0 passes unless its mode is 3. Other kinds are
    // accepted.
    CBaseObject* t = SkillObject(target);
    if (!t || AsPerson(t))
        return false;
    if (const CCar* car = AsCar(t))
        return car->m_iMode != 3;
    if (AsThing(t) || AsHouse(t))
        return t->m_iEnergy > 0;
    return true;
}

bool CSkill_MB2_SetOnFire::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    // Earlier orders are dropped first. Clearing any later would also remove the approach queued
    // below.
    SkillObject(unit)->ClearActions();
    ActionArgs fire;
    // The argument list is the target, the number of side pairs, then the stand points. The count
    // has to come before the points.
    fire.Handle(target).Int(static_cast<int32_t>(kAroundPairs.size()));
    // This call does two jobs: it queues the approach to the sides and returns the points for the
    // fire action. It must therefore run before AddAction, or the unit would start the fire before
    // walking there.
    CSkill::AppendStandPoints(fire, CSkill::QueueSidePoints(target, unit, kAroundPairs));
    SkillObject(unit)->AddAction(4, kActMB2SetOnFire, fire);
    return true;
}

// ---- the switches worked by name ----

bool CSkill_M16_SwitchGasSupply::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    // Uses the same target test as CSkill_M05_Switch, but without looking at any mission.
    return IsSwitchOneTarget(target);
}

bool CSkill_M16_SwitchGasSupply::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplySwitch(*this, target, unit);
}

bool CSkill_M04_Switch::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    return IsThingNamed(target, "schalter40");
}

bool CSkill_M04_Switch::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplySwitch(*this, target, unit);
}

bool CSkill_M12_ClosePipe::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    return IsThingNamed(target, "pipeswitch");
}

bool CSkill_M12_ClosePipe::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplySwitch(*this, target, unit);
}

bool CSkill_M23_UseRadioSet::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    // Here the target is a person and not a thing, so IsThingNamed would refuse it. Apply still
    // uses the ordinary switch approach.
    CBaseObject* t = SkillObject(target);
    return AsPerson(t) && ObjectNamed(t, "guard_wt");
}

bool CSkill_M23_UseRadioSet::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplySwitch(*this, target, unit);
}

bool CSkill_M12_MasterSwitch::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    // Either of the two switches will do, and each is ordered separately.
    return IsThingNamed(target, "masterswitch_a") || IsThingNamed(target, "masterswitch_b");
}

bool CSkill_M12_MasterSwitch::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplySwitchWithHouseMoves(*this, target, unit);
}

// ---- the switches their missions watch ----

bool CSkill_M05_Switch::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    if (!IsSwitchOneTarget(target))
        return false;
    // The mission pointer is null when mission 5 is not running, and the switch then stays usable.
    // In mission 5 it can be worked until the oil supply is off. The switches of missions 10 and
    // 22 do the opposite and refuse without their mission.
    const CMission05* mission = GetCurrentMissionAs<CMission05>(5);
    return !mission || !mission->m_bOilSupplyOff;
}

bool CSkill_M05_Switch::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplySwitch(*this, target, unit);
}

bool CSkill_M10_SwitchGas::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    // The targets are vehicles, and the name selects which of the mission's two gas tests is
    // asked. Another name, or another mission, is refused.
    const CMission10* mission = GetCurrentMissionAs<CMission10>(10);
    CBaseObject* t = SkillObject(target);
    if (!mission || !AsCar(t))
        return false;
    if (ObjectNamed(t, "Terroristen1"))
        return mission->CanSwitchGas1();
    if (ObjectNamed(t, "Terroristen2"))
        return mission->CanSwitchGas2();
    return false;
}

bool CSkill_M10_SwitchGas::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplySwitch(*this, target, unit);
}

bool CSkill_M22_Switch::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    // The mission must be tested before its flag is read. Once the reactor is off the skill no
    // longer applies, so the switch works in one direction.
    const CMission22* mission = GetCurrentMissionAs<CMission22>(22);
    return mission && IsThingNamed(target, "ReaktorSwitch") && mission->m_bReactorOn;
}

bool CSkill_M22_Switch::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplySwitchWithHouseMoves(*this, target, unit);
}

bool CSkill_M22_SwitchTorpedo::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    const CMission22* mission = GetCurrentMissionAs<CMission22>(22);
    // The condition is the reverse of the reactor's: the switch can be used while the silos are
    // still closed.
    return mission && IsThingNamed(target, "TorpedoSwitch") && !mission->m_bSilosOpen;
}

bool CSkill_M22_SwitchTorpedo::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplySwitchWithHouseMoves(*this, target, unit);
}

// ---- Skill_M22_Disarm ----

bool CSkill_M22_Disarm::CanApply(CBaseObject** target, CBaseObject** unit) const {
    // The unit must be a person, which the name-only switch tests above do not ask.
    return IsThingNamed(target, "Rakete") && AsPerson(SkillObject(unit));
}

// Appended to what the unit does: out of a house, to the nearest side, the long wait
// of the disarming, then the rocket worked.
bool CSkill_M22_Disarm::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    // Leaving the house is queued ahead of the walk to the rocket, since the queue runs in order.
    LeaveHouseIfInside(unit);
    const std::vector<SStandPoint> points = CSkill::QueueSidePoints(target, unitHandle, kSwitchPairs);
    unit->AddAction(4, kActWait, ActionArgs().Int(kDisarmMs));
    ActionArgs use;
    // The count is taken from the points actually returned, so it agrees with the number of points
    // appended after it.
    use.Handle(target).Int(static_cast<int32_t>(points.size()));
    CSkill::AppendStandPoints(use, points);
    unit->AddAction(4, kActUseObject, use);
    return true;
}

// ---- Skill_M03_GetOne ----

namespace {
// The pick-up object of the clicked hospital while its slot still holds one.
CBaseObject** PickUpOf(CBaseObject** target) {
    const CMission03* mission = GetCurrentMissionAs<CMission03>(3);
    if (!mission || !AsThing(SkillObject(target)))
        return nullptr;
    CBaseObject** pickUp = mission->GetPatientsToEvacuate(target);
    // The slot's handle may exist while its object does not. Turning that case into null lets
    // callers test just the pointer.
    return SkillObject(pickUp) ? pickUp : nullptr;
}
} // namespace

bool CSkill_M03_GetOne::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    return PickUpOf(target) != nullptr;
}

// The unit fetches the patient at the hospital's pick-up object, not at the hospital.
bool CSkill_M03_GetOne::Apply(CBaseObject** target, CBaseObject** unit) const {
    // The lookup replaces a call to CanApply, as it is the same test and its result is needed for
    // the approach.
    CBaseObject** pickUp = PickUpOf(target);
    return pickUp && ApplySwitchApproachWithHouseMoves(pickUp, unit);
}

// ---- Skill_UseDoor ----

bool CSkill_UseDoor::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    CBaseObject* t = SkillObject(target);
    if (!t)
        return false;
    // The lock holds for the whole of mission 15: while the gate is locked every target is
    // refused, whatever its name. In other missions the name alone decides.
    if (const CMission15* mission = GetCurrentMissionAs<CMission15>(15); mission && mission->IsGateLocked())
        return false;
    // Only the beginning has to match, so numbered names such as Switch1 and Switch2 are covered.
    return ObjectNameBegins(t, "Switch");
}

bool CSkill_UseDoor::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    // The 4 equals the number of side values after it, so adding or removing a side means changing
    // both. The values 2, 6, 10 and 14 lie a quarter turn apart on the circle of 16 directions.
    unit->AddAction(0, kActGoToSide, ActionArgs().Handle(target).Int(4).Int(2).Int(6).Int(10).Int(14));
    unit->AddAction(4, kActUseDoor, ActionArgs().Handle(target));
    return true;
}

// ---- the sandbags and barrels of mission 15 ----

bool CSkill_M15_LoadUpSand::CanApply(CBaseObject** target, CBaseObject** unit) const {
    return IsThingNamed(target, "Sand") && AsCar(SkillObject(unit));
}

bool CSkill_M15_LoadUpSand::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    QueueWorkFromLoadSides(target, unit, kActM15LoadUpSand);
    return true;
}

bool CSkill_M15_DropSand::CanApply(CBaseObject** target, CBaseObject** unit) const {
    // The mission pointer is only tested, not used: the two breach queries are static, and without
    // this test they would be asked in other missions as well.
    if (!AsThing(SkillObject(target)) || !AsCar(SkillObject(unit)) || !GetCurrentMissionAs<CMission15>(15))
        return false;
    // Being a breach is not enough; it must also still need sandbags, so a filled one is refused.
    return CMission15::IsDykeBreach(target) && CMission15::NeedsSandbags(target);
}

bool CSkill_M15_DropSand::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    // Passes false as the last argument, where loading the sand leaves it at its default.
    QueueWorkFromLoadSides(target, unit, kActM15DropSand, false);
    return true;
}

// A vehicle of type number 17 that already carries something is refused, and the same vehicle
// empty is accepted. Vehicles of other types pass even when they carry an object.
bool CSkill_M15_LoadUpBarrel::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CCar* car = AsCar(SkillObject(unit));
    if (!IsThingNamed(target, "Fass") || !car)
        return false;
    // The rescue loader after the flood takes one barrel at a time.
    return !(CarTypeNumber(car) == kF116 && car->GetCarriedObject());
}

bool CSkill_M15_LoadUpBarrel::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    // The close-in is queued before the loading, so the loading action starts with the vehicle
    // already near the barrel.
    CSkill::QueueCloseIn(target, unit, kBarrelReach);
    SkillObject(unit)->AddAction(4, kActM15LoadUpBarrel, ActionArgs().Handle(target));
    return true;
}

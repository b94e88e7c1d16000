/*
 * Carries out special orders of single missions: hailing a yacht, roping an injured person,
 * loading and cutting open wrecks, sending civilians away and talking at the bank. Targets are
 * mostly recognised by their object names, which therefore have to match the mission data. Each
 * Apply repeats its CanApply, replaces the unit's queue and lines up the approach, the turn and
 * the act itself in that order. The wrecks of missions 4 and 7 are cars and share the door
 * helpers, while mission 25's is an object with a point of its own; all three end in
 * QueueShearsAt.
 */
#include "Skill/WreckMissionSkills.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/Helper.h"
#include "Mission/Mission25.h"
#include "Skill/SkillKinds.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarRules.h"
#include "Units/Car/CarType.h"
#include "Units/House/House.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"

KV2_REGISTER_SKILL(55, CSkill_M02_HeliForceYacht);
KV2_REGISTER_SKILL(58, CSkill_M18_PsychologistSpeak);
KV2_REGISTER_SKILL(66, CSkill_M04_Redirect);
KV2_REGISTER_SKILL(67, CSkill_M04_OpenWreck);
KV2_REGISTER_SKILL(82, CSkill_M25_OpenWreck);
KV2_REGISTER_SKILL(126, CSkill_M07_OpenWreck);
KV2_REGISTER_SKILL(130, CSkill_M04_LoadUp);
KV2_REGISTER_SKILL(147, CSkill_M03_UseRope);

namespace {

constexpr int32_t kShearsMs = 10000;
// The helicopter hails the yacht from this near.
constexpr int32_t kHailReach = 40;
constexpr int32_t kHailMs = 1500;
constexpr const char* kHailText = "Legen Sie bitte sofort an!";
constexpr int32_t kRopeReach = 250;
constexpr int32_t kLoaderReach = 80;
// The bank is talked to from 100 units off in direction 10, facing back at it.
constexpr int32_t kBankDirection = 10;
constexpr float kBankDistance = 100.0f;
// Direction 2 is 10 less 8, the same half turn that lies between kWreckSide 8 and kWreckFacing 0.
constexpr int32_t kBankFacing = 2;
constexpr int32_t kTalkMs = 5000;
// The wreck of mission 25 is cut open from below, facing up.
constexpr int32_t kWreckSide = 8;
constexpr int32_t kWreckFacing = 0;

// The point at the wreck's first door for its current direction, whether the type
// marks the set present or not; false for a side kind outside 0 to 3, which places no
// door.
bool WreckDoorPoint(CBaseObject* unit, CBaseObject** wreck, int32_t* x, int32_t* y, int32_t* facing) {
    // A target that is no car, or a car without a type, ends in false with the point left
    // unwritten.
    const CCar* car = AsCar(SkillObject(wreck));
    const CCarType* type = car ? car->GetCarType() : nullptr;
    if (!type || !unit)
        return false;
    // This is a copy, so setting bPresent affects this one calculation and not the type, which
    // other cars may share.
    CCarExitSet door = type->m_ExitSets[0];
    door.bPresent = true;
    return GetDoorStandPoint(*unit, wreck, door, x, y, facing);
}

// With whole set the name has to match entirely, otherwise only its beginning: "aufbrech2" passes
// for the prefix "aufbrech", but "dings2" does not pass for the whole name "dings".
bool CanOpenWreckAtDoor(CBaseObject** target, CBaseObject** unit, const char* prefix, bool whole) {
    CBaseObject* t = SkillObject(target);
    if (!AsCar(t) || !(whole ? ObjectNamed(t, prefix) : ObjectNameBegins(t, prefix)))
        return false;
    // The point is thrown away; what counts is that there is one. Apply works it out again.
    int32_t x = 0, y = 0, facing = 0;
    return WreckDoorPoint(SkillObject(unit), target, &x, &y, &facing);
}

bool ApplyOpenWreckAtDoor(const CSkill& skill, CBaseObject** target, CBaseObject** unitHandle, bool houseMoves) {
    if (!skill.CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    int32_t x = 0, y = 0, facing = 0;
    // The result can be ignored because the CanApply of both skills that come here has just found
    // this same point. A skill whose CanApply leaves out the door test could send the unit to 0,
    // 0.
    WreckDoorPoint(unit, target, &x, &y, &facing);
    unit->ClearActions();
    // Set for mission 7 only. ReachTarget has to come after the clearing and before the walk to
    // the door.
    if (houseMoves)
        CSkill::ReachTarget(target, unitHandle);
    QueueShearsAt(unit, target, x, y, facing);
    return true;
}

} // namespace

// Adds to the queue without clearing it, so the caller clears first. The shears action gets the
// same point and facing as the walk and the turn; change them together.
void QueueShearsAt(CBaseObject* unit, CBaseObject** target, int32_t x, int32_t y, int32_t facing) {
    QueueMoveToPoint(unit, static_cast<float>(x), static_cast<float>(y));
    QueueTurnToAt(unit, static_cast<float>(x), static_cast<float>(y), facing);
    unit->AddAction(4, kActUseShears, ActionArgs().Handle(target).Int(kShearsMs).Int(1).Int(x).Int(y).Int(facing));
}

// ---- Skill_M02_HeliForceYacht ----

bool CSkill_M02_HeliForceYacht::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    CBaseObject* t = SkillObject(target);
    return AsThing(t) && (ObjectNamed(t, "yacht_a") || ObjectNamed(t, "yacht_b"));
}

bool CSkill_M02_HeliForceYacht::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    unit->ClearActions();
    // A helicopter on the ground takes off first, in the queue's order.
    const CCar* heli = AsCar(unit);
    // Any other unit, or one of these that needs no take-off, starts with the move.
    if (CarTypeIs(heli, {"F203", "F203WithInjured", "F304"}) && (IsLanded(heli) || heli->m_iHeight != 0))
        unit->AddAction(4, kActHeliTakeOff);
    // The yacht's position is taken once, at the order. Move and message share that point, so the
    // hail is tied to where the yacht was then, not to where it may have drifted.
    const int32_t x = IntX(**target), y = IntY(**target);
    QueueMoveToPoint(unit, static_cast<float>(x), static_cast<float>(y));
    unit->AddAction(4, kActMessageOnArrival,
                    ActionArgs().Int(-1).Int(x).Int(y).Int(kHailReach).Text(kHailText).Int(0).Int(kHailMs));
    return true;
}

// ---- Skill_M03_UseRope ----

bool CSkill_M03_UseRope::CanApply(CBaseObject** target, CBaseObject** unit) const {
    // The reverse of shooting: here only an injured person will do, and never the unit itself.
    const CPerson* person = AsPerson(SkillObject(target));
    return person && person->IsInjured() && !IsSameUnit(target, unit);
}

// The walk replaces the queue; the rope follows.
bool CSkill_M03_UseRope::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    // The 0 makes this walk replace the queue, which is why no ClearActions stands before it. The
    // turn and the rope use 4 to line up behind it.
    unit->QueueMoveToObject(0, target, kRopeReach);
    unit->AddAction(4, kActTurnToObject, ActionArgs().Handle(target));
    unit->AddAction(4, kActM03UseRope, ActionArgs().Handle(target));
    return true;
}

// ---- the wrecks of mission 4 ----

bool CSkill_M04_LoadUp::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CCar* wreck = AsCar(SkillObject(target));
    // Besides an ordinary mode 0 only mode 3, a wreck, can be loaded; a car in any other mode is
    // refused.
    if (!wreck || IsSameUnit(target, unit) || (wreck->m_iMode != 0 && wreck->m_iMode != 3))
        return false;
    // A car named "aufbrech..." can be both cut open and loaded in this mission, one named
    // "wrack..." only loaded.
    return ObjectNameBegins(wreck, "aufbrech") || ObjectNameBegins(wreck, "wrack");
}

// The loader drives up, turns about and takes the wreck up from where it stands.
bool CSkill_M04_LoadUp::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    unit->ClearActions();
    unit->QueueMoveToObject(4, target, kLoaderReach);
    // Facing the wreck comes before the turn about, so that the loader ends with its back to it.
    unit->AddAction(4, kActTurnToObject, ActionArgs().Handle(target));
    unit->QueueTurn(4, 8, 0);
    ActionArgs load;
    load.Handle(target);
    // Twelve zeros follow the handle, four groups of three. No points are worked out here for the
    // loading, but the action still gets its full row of arguments.
    for (int i = 0; i < 4; ++i)
        load.Int(0).Int(0).Int(0);
    unit->AddAction(4, kActLoadUp, load);
    return true;
}

bool CSkill_M04_OpenWreck::CanApply(CBaseObject** target, CBaseObject** unit) const {
    return CanOpenWreckAtDoor(target, unit, "aufbrech", false);
}

bool CSkill_M04_OpenWreck::Apply(CBaseObject** target, CBaseObject** unit) const {
    // Handing over *this lets the shared helper ask this skill's own CanApply, and with it the
    // right name rule.
    return ApplyOpenWreckAtDoor(*this, target, unit, false);
}

// The test of sending civilians away: the unit itself.
bool CSkill_M04_Redirect::CanApply(CBaseObject** target, CBaseObject** unit) const { return IsSameUnit(target, unit); }

bool CSkill_M04_Redirect::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    unit->ClearActions();
    // The target is the unit itself, so there is nowhere to walk: it turns to direction 7 and
    // begins.
    unit->QueueTurn(4, 7, 1);
    unit->AddAction(4, kActM04Redirect);
    return true;
}

// ---- the wrecks of missions 7 and 25 ----

bool CSkill_M07_OpenWreck::CanApply(CBaseObject** target, CBaseObject** unit) const {
    return CanOpenWreckAtDoor(target, unit, "dings", true);
}

bool CSkill_M07_OpenWreck::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplyOpenWreckAtDoor(*this, target, unit, true);
}

bool CSkill_M25_OpenWreck::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    // This wreck is an object and not a car, so it has no car type and no door set for
    // WreckDoorPoint to use.
    CBaseObject* t = SkillObject(target);
    if (!AsThing(t) || !ObjectNamed(t, "Wrack"))
        return false;
    const CMission25* mission = GetCurrentMissionAs<CMission25>(25);
    // The block counts only while mission 25 is the current one; without that mission object the
    // name alone decides.
    return !mission || !mission->m_bWreckBlocked;
}

bool CSkill_M25_OpenWreck::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    unit->ClearActions();
    int32_t x = 0, y = 0;
    // Stands in for the door point: the place on side 8 of the wreck, from which the unit then
    // faces 0.
    unit->GetPointBesideObject(target, kWreckSide, &x, &y);
    QueueShearsAt(unit, target, x, y, kWreckFacing);
    return true;
}

// ---- Skill_M18_PsychologistSpeak ----

bool CSkill_M18_PsychologistSpeak::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CHouse* bank = AsHouse(SkillObject(target));
    // Only the bank's outside can be chosen, not its interior.
    return bank && target != unit && ObjectNamed(bank, "thebank") && !bank->m_bInterior;
}

bool CSkill_M18_PsychologistSpeak::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    const SDirectionRow& step = g_DirectionTable[kBankDirection];
    // The cast drops the fraction: for a bank at x 400 and a fDirX of -0.7071, 400 - 70.71 =
    // 329.29 gives 329.
    const int32_t x = static_cast<int32_t>(static_cast<float>(IntX(**target)) + kBankDistance * step.fDirX);
    const int32_t y = static_cast<int32_t>(static_cast<float>(IntY(**target)) + kBankDistance * step.fDirY);
    unit->ClearActions();
    // ReachTarget comes ahead of the walk to the talking point, and both after the clearing, which
    // would otherwise wipe them out.
    CSkill::ReachTarget(target, unitHandle);
    QueueMoveToPoint(unit, static_cast<float>(x), static_cast<float>(y));
    QueueTurnToAt(unit, static_cast<float>(x), static_cast<float>(y), kBankFacing);
    // The action gets the point and facing once more, the same values as the walk and the turn
    // before it.
    unit->AddAction(4, kActPsychologistSpeak, ActionArgs().Handle(target).Int(x).Int(y).Int(kBankFacing).Int(kTalkMs));
    return true;
}

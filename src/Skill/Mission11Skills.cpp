/*
 * Links orders given on a target with mission 11's own methods: CanApply tests the pair, and Apply
 * tests it again and returns what the mission answers. Some skills leave the test to the mission,
 * the others match the target's id with a handle the mission keeps and look at one of its flags.
 * The mission's methods do not agree on whether target or unit comes first, so check each call's
 * order.
 */
#include "Skill/Mission11Skills.h"

#include "Mission/Mission11.h"
#include "Skill/SkillKinds.h"
#include "World/BaseObject.h"
#include "World/Environment.h"

KV2_REGISTER_SKILL(139, CSkill_M11_OpenWindow);
KV2_REGISTER_SKILL(140, CSkill_M11_PullWagon);
KV2_REGISTER_SKILL(141, CSkill_M11_BreakWagon);
KV2_REGISTER_SKILL(142, CSkill_M11_EnterHole);
KV2_REGISTER_SKILL(143, CSkill_M11_PowerSwitch);
KV2_REGISTER_SKILL(144, CSkill_M11_WaterSwitch);
KV2_REGISTER_SKILL(146, CSkill_M11_Doggy);

namespace {
// Null for a unit that no longer resolves as well as outside mission 11. Apply may use the result
// untested because CanApply, to the left of the &&, has just found it non-null.
CMission11* Mission(CBaseObject** unit) { return SkillObject(unit) ? GetCurrentMissionAs<CMission11>(11) : nullptr; }
// The target is the mission's object of that handle, while the flag holds the state.
bool IsKept(CBaseObject** target, const SObjectHandle& kept, bool flag, bool objectOnly = true) {
    const CBaseObject* t = SkillObject(target);
    // A kept id of -1 matches nothing, not even a target whose own id is -1.
    return t && (!objectOnly || t->m_iKind == kKindObject) && kept.id != -1 && t->m_iId == kept.id && flag;
}
} // namespace

bool CSkill_M11_OpenWindow::CanApply(CBaseObject** target, CBaseObject** unit) const {
    CMission11* m = Mission(unit);
    return m && m->CanOpenWindow(target, unit);
}
bool CSkill_M11_OpenWindow::Apply(CBaseObject** target, CBaseObject** unit) const {
    return CanApply(target, unit) && Mission(unit)->OpenWindow(target, unit);
}

bool CSkill_M11_PullWagon::CanApply(CBaseObject** target, CBaseObject** unit) const {
    CMission11* m = Mission(unit);
    return m && m->CanPullWagon(target, unit);
}
bool CSkill_M11_PullWagon::Apply(CBaseObject** target, CBaseObject** unit) const {
    return CanApply(target, unit) && Mission(unit)->PullWagon(unit, target);
}

bool CSkill_M11_BreakWagon::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CMission11* m = Mission(unit);
    // The cap counts only until m_bHoleOpened is set; from then on this skill refuses and
    // EnterHole, which needs the same flag set, can accept the hole.
    return m && IsKept(target, m->m_hHoleCap, !m->m_bHoleOpened);
}
bool CSkill_M11_BreakWagon::Apply(CBaseObject** target, CBaseObject** unit) const {
    return CanApply(target, unit) && Mission(unit)->BreakWagon(unit, target);
}

bool CSkill_M11_EnterHole::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CMission11* m = Mission(unit);
    return m && IsKept(target, m->m_hHole, m->m_bHoleOpened);
}
bool CSkill_M11_EnterHole::Apply(CBaseObject** target, CBaseObject** unit) const {
    return CanApply(target, unit) && Mission(unit)->EnterHole(unit);
}

bool CSkill_M11_PowerSwitch::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CMission11* m = Mission(unit);
    // Once the power is off the switch is no longer a target, so the order cannot be repeated.
    return m && IsKept(target, m->m_hSparkleSwitch, m->m_bPowerOn);
}
bool CSkill_M11_PowerSwitch::Apply(CBaseObject** target, CBaseObject** unit) const {
    return CanApply(target, unit) && Mission(unit)->SwitchPowerOff(unit, target);
}

bool CSkill_M11_WaterSwitch::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CMission11* m = Mission(unit);
    // The last argument drops the kind test: the water switch is matched by id alone, whatever
    // kind of object it is.
    return m && IsKept(target, m->m_hWaterSwitch, m->m_bWaterFlowing, false);
}
bool CSkill_M11_WaterSwitch::Apply(CBaseObject** target, CBaseObject** unit) const {
    return CanApply(target, unit) && Mission(unit)->CloseWeir(unit, target);
}

bool CSkill_M11_Doggy::CanApply(CBaseObject** target, CBaseObject** unit) const {
    CMission11* m = Mission(unit);
    return m && m->CanSendDog(target, unit);
}
bool CSkill_M11_Doggy::Apply(CBaseObject** target, CBaseObject** unit) const {
    return CanApply(target, unit) && Mission(unit)->SendDog(unit, target);
}

/*
 * Tests orders on mission 14's doors, wagons, gate and crane, and passes the accepted ones to the
 * mission. Targets are recognised by object name, apart from the wagon, which the mission itself
 * judges. Each Apply runs CanApply first, which also proves that the mission exists, and then
 * returns true whatever the mission's call does.
 */
#include "Skill/Mission14Skills.h"

#include "Mission/Mission14.h"
#include "Skill/SkillKinds.h"
#include "Units/Car/Car.h"
#include "Units/Object/Object.h"

KV2_REGISTER_SKILL(112, CSkill_M14_OpenBus);
KV2_REGISTER_SKILL(113, CSkill_M14_OpenWagon);
KV2_REGISTER_SKILL(114, CSkill_M14_OpenBus2);
KV2_REGISTER_SKILL(115, CSkill_M14_FreeKurshid);
KV2_REGISTER_SKILL(116, CSkill_M14_OpenGate);
KV2_REGISTER_SKILL(117, CSkill_M14_UseCrane);

namespace {
// Null unless mission 14 is the current one; each CanApply here refuses on null.
CMission14* Mission() { return GetCurrentMissionAs<CMission14>(14); }
CObject* ThingNamed(CBaseObject** target, const char* name) {
    CObject* thing = AsThing(SkillObject(target));
    // Both conditions must hold: a car or person that happens to bear the name is not an object
    // and gives null.
    return thing && ObjectNamed(thing, name) ? thing : nullptr;
}
} // namespace

bool CSkill_M14_OpenBus::CanApply(CBaseObject** target, CBaseObject** unit) const {
    CObject* door = ThingNamed(target, "bus01_left");
    if (!door)
        door = ThingNamed(target, "bus01_right");
    // Either door will do, but only in frame 0, so a door that already shows another frame is not
    // offered again.
    return door && door->m_iFrame == 0 && SkillObject(unit) && Mission();
}

bool CSkill_M14_OpenBus::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    Mission()->OpenBus(target, unit);
    return true;
}

bool CSkill_M14_OpenWagon::CanApply(CBaseObject** target, CBaseObject** unit) const {
    // The mission is looked up only when both handles resolve, so one null test on the pointer
    // covers target, unit and mission.
    CMission14* mission = SkillObject(target) && SkillObject(unit) ? Mission() : nullptr;
    return mission && mission->CanOpenWagon(target);
}

bool CSkill_M14_OpenWagon::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    Mission()->OpenWagon(target, unit);
    return true;
}

bool CSkill_M14_OpenBus2::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CCar* bus = AsCar(SkillObject(target));
    if (!bus || !SkillObject(unit) || !Mission() || !ObjectNamed(bus, "jailbus"))
        return false;
    // The bus must have no action at its front, its seats must have been made and somebody must be
    // in it. An empty bus is therefore refused.
    return !bus->GetFrontAction() && bus->SeatsMade() && !bus->IsCarEmpty();
}

bool CSkill_M14_OpenBus2::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    Mission()->OpenBus2(target, unit);
    return true;
}

bool CSkill_M14_FreeKurshid::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CMission14* mission = AsThing(SkillObject(target)) && SkillObject(unit) ? Mission() : nullptr;
    // After m_bMacMoved is set the object keeps its name but is no longer a target.
    return mission && !mission->m_bMacMoved && ThingNamed(target, "mac");
}

bool CSkill_M14_FreeKurshid::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    Mission()->FreeKurshid(target, unit);
    return true;
}

bool CSkill_M14_OpenGate::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CMission14* mission = ThingNamed(target, "gate") && SkillObject(unit) ? Mission() : nullptr;
    // Only gate state 0 accepts the order; in each other state the skill is refused.
    return mission && mission->m_iGateState == 0;
}

bool CSkill_M14_OpenGate::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    Mission()->OpenGate(target, unit);
    return true;
}

bool CSkill_M14_UseCrane::CanApply(CBaseObject** target, CBaseObject** unit) const {
    return ThingNamed(target, "crane_wagon") && SkillObject(unit) && Mission();
}

bool CSkill_M14_UseCrane::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    Mission()->UseCrane(target, unit);
    return true;
}

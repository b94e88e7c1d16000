/*
 * Offers and starts orders tied to single missions, from mission 7 to mission 23. A lookup per
 * mission gives null when another mission runs, and CanApply refuses on that null. Apply normally
 * repeats CanApply, then hands target and unit to the mission and returns its answer. Two skills
 * differ: CSkill_M13_GoInHouse does not repeat its test, and CSkill_M20_StopTransporter changes
 * the mission's state here instead of calling a mission method.
 */
#include "Skill/MissionRunSkills.h"

#include "Mission/Mission07.h"
#include "Mission/Mission09.h"
#include "Mission/Mission13.h"
#include "Mission/Mission17.h"
#include "Mission/Mission18.h"
#include "Mission/Mission20.h"
#include "Mission/Mission23.h"
#include "Skill/SkillKinds.h"
#include "World/BaseObject.h"

KV2_REGISTER_SKILL(59, CSkill_M18_EnterTunnel);
KV2_REGISTER_SKILL(74, CSkill_M20_StartTransporter);
KV2_REGISTER_SKILL(104, CSkill_M07_GoOnBridge);
KV2_REGISTER_SKILL(106, CSkill_M13_EnterHouse);
KV2_REGISTER_SKILL(107, CSkill_M13_GoInHouse);
KV2_REGISTER_SKILL(108, CSkill_M13_EnterParliament);
KV2_REGISTER_SKILL(122, CSkill_M17_EnterHole);
KV2_REGISTER_SKILL(123, CSkill_M17_OpenCell);
KV2_REGISTER_SKILL(124, CSkill_M17_OpenGate);
KV2_REGISTER_SKILL(125, CSkill_M17_CloseGate);
KV2_REGISTER_SKILL(127, CSkill_M20_FixTransporter);
KV2_REGISTER_SKILL(128, CSkill_M20_StopTransporter);
KV2_REGISTER_SKILL(129, CSkill_M20_EnterParliament);
KV2_REGISTER_SKILL(131, CSkill_M23_SwitchSignal);
KV2_REGISTER_SKILL(132, CSkill_M23_UseCrane);
KV2_REGISTER_SKILL(135, CSkill_M09_UnloadPoller);
KV2_REGISTER_SKILL(136, CSkill_M09_KnotRope);
KV2_REGISTER_SKILL(137, CSkill_M09_OpenGondel);
KV2_REGISTER_SKILL(145, CSkill_M09_LoosenRope);

namespace {

// Each lookup pairs the class with its mission number. The two must stay in step, since the number
// says which mission is meant and the class how its members are read.
CMission07* M07() { return GetCurrentMissionAs<CMission07>(7); }
CMission09* M09() { return GetCurrentMissionAs<CMission09>(9); }
CMission13* M13() { return GetCurrentMissionAs<CMission13>(13); }
CMission17* M17() { return GetCurrentMissionAs<CMission17>(17); }
CMission18* M18() { return GetCurrentMissionAs<CMission18>(18); }
CMission20* M20() { return GetCurrentMissionAs<CMission20>(20); }
CMission23* M23() { return GetCurrentMissionAs<CMission23>(23); }

// The target is the object the mission keeps under that handle.
bool IsKept(CBaseObject** target, const SObjectHandle& kept) {
    const CBaseObject* t = SkillObject(target);
    // The target is tested first, so an empty target does not match a kept handle that resolves to
    // null.
    return t && kept.Object() == t;
}
bool IsKeptThing(CBaseObject** target, const SObjectHandle& kept) {
    // Stricter than IsKept: the target must also be an object and not, for example, a car.
    // TransporterIn uses IsKept because FixTransporter expects its target to be a car.
    return AsThing(SkillObject(target)) && IsKept(target, kept);
}

// Mission 20's transporter in one of the states.
bool TransporterIn(CBaseObject** target, std::initializer_list<int32_t> states, bool in) {
    // A wrong mission or a wrong target gives false whatever "in" says, so asking for "not in
    // these states" does not let strange targets through.
    const CMission20* m = M20();
    if (!m || !IsKept(target, m->m_hTransporter))
        return false;
    bool found = false;
    for (int32_t s : states)
        found = found || m->m_iTransporterState == s;
    // With "in" false the list names the forbidden states. For {3, 4} and false, state 2 is not
    // found and gives true, while state 3 is found and gives false. For {3} and true, state 3
    // gives true.
    return found == in;
}

} // namespace

// ---- mission 7 ----

bool CSkill_M07_GoOnBridge::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    const CMission07* m = M07();
    // FindBridge gives an index, so 0 is a valid bridge and only a negative result means none.
    return AsThing(SkillObject(target)) && m && m->FindBridge(target) >= 0;
}

bool CSkill_M07_GoOnBridge::Apply(CBaseObject** target, CBaseObject** unit) const {
    return CanApply(target, unit) && M07()->GoOnBridge(target, unit);
}

// ---- mission 9 ----

bool CSkill_M09_UnloadPoller::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CMission09* m = M09();
    return m && m->CanUnloadPoller(target, unit);
}

bool CSkill_M09_UnloadPoller::Apply(CBaseObject** target, CBaseObject** unit) const {
    // The mission takes the unit first here, while the test above takes the target first. Swapping
    // them would still compile, as both have the same type.
    return CanApply(target, unit) && M09()->UnloadPoller(unit, target);
}

bool CSkill_M09_KnotRope::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    const CMission09* m = M09();
    return m && m->CanKnotRope(target);
}

bool CSkill_M09_KnotRope::Apply(CBaseObject** target, CBaseObject** unit) const {
    return CanApply(target, unit) && M09()->KnotRope(target, unit);
}

bool CSkill_M09_OpenGondel::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    const CMission09* m = M09();
    // The flag makes this a one-time order: when the gondola has been opened, it is no longer a
    // target.
    return m && !m->m_bGondolaOpened && IsKeptThing(target, m->m_hGondola);
}

bool CSkill_M09_OpenGondel::Apply(CBaseObject** target, CBaseObject** unit) const {
    return CanApply(target, unit) && M09()->OpenGondel(unit, target);
}

bool CSkill_M09_LoosenRope::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    const CMission09* m = M09();
    return m && m->CanLoosenRope(target);
}

bool CSkill_M09_LoosenRope::Apply(CBaseObject** target, CBaseObject** unit) const {
    return CanApply(target, unit) && M09()->LoosenRope(unit, target);
}

// ---- mission 13 ----

bool CSkill_M13_EnterHouse::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CMission13* m = M13();
    return m && m->CanEnterRoom(target, unit);
}

bool CSkill_M13_EnterHouse::Apply(CBaseObject** target, CBaseObject** unit) const {
    return CanApply(target, unit) && M13()->EnterRoom(target, unit);
}

bool CSkill_M13_GoInHouse::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CMission13* m = M13();
    return m && m->CanGoInRoom(target, unit);
}

// The world view has just tested; the point under the mouse may have left the door
// since, and the walk goes to the clicked point anyway.
bool CSkill_M13_GoInHouse::Apply(CBaseObject** target, CBaseObject** unit) const {
    // CanApply is not called, so the two things the call needs, the mission and a unit that
    // resolves, are tested here.
    CMission13* m = M13();
    return m && SkillObject(unit) && m->GoInRoom(target, unit);
}

bool CSkill_M13_EnterParliament::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    const CMission13* m = M13();
    return m && IsKeptThing(target, m->m_hParliament);
}

bool CSkill_M13_EnterParliament::Apply(CBaseObject** target, CBaseObject** unit) const {
    // Only the unit is passed on, because the test has already tied the target to the one
    // parliament the mission keeps.
    return CanApply(target, unit) && M13()->EnterParliament(unit);
}

// ---- mission 17 ----

bool CSkill_M17_EnterHole::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    const CMission17* m = M17();
    return m && m->CanEnterHole(target);
}

bool CSkill_M17_EnterHole::Apply(CBaseObject** target, CBaseObject** unit) const {
    return CanApply(target, unit) && M17()->EnterHole(unit, target);
}

bool CSkill_M17_OpenCell::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    const CMission17* m = M17();
    return m && m->CanOpenCell(target);
}

bool CSkill_M17_OpenCell::Apply(CBaseObject** target, CBaseObject** unit) const {
    return CanApply(target, unit) && M17()->OpenCell(target, unit);
}

bool CSkill_M17_OpenGate::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    const CMission17* m = M17();
    return m && m->CanOpenGate(target);
}

bool CSkill_M17_OpenGate::Apply(CBaseObject** target, CBaseObject** unit) const {
    return CanApply(target, unit) && M17()->OpenGate(target, unit);
}

bool CSkill_M17_CloseGate::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    const CMission17* m = M17();
    return m && m->CanCloseGate(target);
}

bool CSkill_M17_CloseGate::Apply(CBaseObject** target, CBaseObject** unit) const {
    return CanApply(target, unit) && M17()->CloseGate(target, unit);
}

// ---- mission 18 ----

bool CSkill_M18_EnterTunnel::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    CBaseObject* t = SkillObject(target);
    // The entrance is known by its name, not by a kept handle. CSkill_Go refuses the same object
    // in mission 18, which leaves the click to this skill.
    return M18() && AsThing(t) && ObjectNamed(t, "tunnel_entrance");
}

bool CSkill_M18_EnterTunnel::Apply(CBaseObject** target, CBaseObject** unit) const {
    return CanApply(target, unit) && M18()->EnterTunnel(unit, target);
}

// ---- mission 20 ----

bool CSkill_M20_StartTransporter::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    // States 3 and 4 rule out a start. State 3 is the one StopTransporter asks for, so start and
    // stop are not offered together.
    return TransporterIn(target, {3, 4}, false);
}

// The mission starts the transporter or says why it cannot.
bool CSkill_M20_StartTransporter::Apply(CBaseObject** target, CBaseObject** unit) const {
    return CanApply(target, unit) && M20()->StartTransporter(target, unit);
}

bool CSkill_M20_StopTransporter::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    return TransporterIn(target, {3}, true);
}

// The transporter halts where it is.
bool CSkill_M20_StopTransporter::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    CMission20* m = M20();
    // State 0 is outside {3, 4}, so the transporter can be started again after a stop, and a
    // second stop is refused. Clearing its actions is what ends the drive; the state alone would
    // leave them queued.
    m->m_iTransporterState = 0;
    m->m_hTransporter.Object()->ClearActions();
    return true;
}

bool CSkill_M20_FixTransporter::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    // State 2 is not among those that block a start, so both this skill and StartTransporter
    // accept a transporter in that state.
    return AsCar(SkillObject(target)) && TransporterIn(target, {2}, true);
}

bool CSkill_M20_FixTransporter::Apply(CBaseObject** target, CBaseObject** unit) const {
    return CanApply(target, unit) && M20()->FixTransporter(target, unit);
}

bool CSkill_M20_EnterParliament::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CMission20* m = M20();
    return m && m->CanEnterParliament(target, unit);
}

bool CSkill_M20_EnterParliament::Apply(CBaseObject** target, CBaseObject** unit) const {
    return CanApply(target, unit) && M20()->EnterParliament(target, unit);
}

// ---- mission 23 ----

bool CSkill_M23_SwitchSignal::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    const CMission23* m = M23();
    // No flag is looked at here: while mission 23 runs, the switch remains a target however often
    // it was used.
    return m && IsKeptThing(target, m->m_hSignalSwitch);
}

bool CSkill_M23_SwitchSignal::Apply(CBaseObject** target, CBaseObject** unit) const {
    return CanApply(target, unit) && M23()->SwitchSignal(target, unit);
}

bool CSkill_M23_UseCrane::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    const CMission23* m = M23();
    // The crane's switch is a target only while the mission marks it usable; the flag is read
    // before the handle is resolved.
    return m && m->m_bCraneSwitchUsable && IsKeptThing(target, m->m_hCraneSwitch);
}

bool CSkill_M23_UseCrane::Apply(CBaseObject** target, CBaseObject** unit) const {
    return CanApply(target, unit) && M23()->UseCrane(target, unit);
}

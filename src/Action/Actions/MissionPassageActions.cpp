// Passages through the missions' scripted places and the actions that set off their
// events.
#include "Action/Actions/MissionPassageActions.h"

#include <cstdlib>

#include "Action/ActionArgs.h"
#include "Action/ActionFactory.h"
#include "Action/Actions/UnitPose.h"
#include "Mission/BaseMission.h"
#include "Mission/Mission07.h"
#include "Mission/Mission13.h"
#include "Mission/Mission17.h"
#include "Mission/Mission20.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/Environment.h"
#include "World/HelpSys.h"

// Checks that a unit stands near a given point, facing the right way where a heading is asked for,
// and then changes its layer or visibility or calls a handler of the current mission. The passages
// take their data from m_aiValues: x and y first, then a heading or, for the tunnel, the ticks
// left. One-tick passages do their work in Update, which their Start runs through StartWithUpdate.
// The tunnel, cover, rope and redirect actions last longer and go by a counter or by an animation
// reaching its last frame.
KV2_REGISTER_ACTION(kActM07EnterBridge, CAction_M07_EnterBridge);
KV2_REGISTER_ACTION(kActM07LeaveBridge, CAction_M07_LeaveBridge);
KV2_REGISTER_ACTION(kActM13EnterBuilding, CAction_M13_EnterBuilding);
KV2_REGISTER_ACTION(kActM13EnterParliament, CAction_M13_EnterParliament);
KV2_REGISTER_ACTION(kActM13LeaveParliament, CAction_M13_LeaveParliament);
KV2_REGISTER_ACTION(kActM17EnterHole, CAction_M17_EnterHole);
KV2_REGISTER_ACTION(kActM17LeaveHole, CAction_M17_LeaveHole);
KV2_REGISTER_ACTION(kActM18EnterTunnel, CAction_M18_EnterTunnel);
KV2_REGISTER_ACTION(kActM20FixTransporter, CAction_M20_FixTransporter);
KV2_REGISTER_ACTION(kActM07ThrowCover, CAction_M07_ThrowCover);
KV2_REGISTER_ACTION(kActM03UseRope, CAction_M03_UseRope);
KV2_REGISTER_ACTION(kActM04Redirect, CAction_M04_Redirect);
KV2_REGISTER_ACTION(kActUseDoor, CAction_UseDoor);

namespace {
constexpr int kLoop = 1;
constexpr int kPlayOnce = 3;
// The bridge, room, hole, tunnel and tyre reaches are tolerances per axis for StandsAt, so they
// span a square around the point. kRopeReach is a radius, compared as a true distance in
// TargetNear.
constexpr int32_t kBridgeReach = 25;
constexpr int32_t kRoomReach = 20;
constexpr int32_t kHoleReach = 30;
constexpr int32_t kTunnelReach = 10;
constexpr int32_t kTyreReach = 40;
constexpr int32_t kRopeReach = 250;
constexpr int32_t kBridgeLayer = 3;
constexpr int32_t kTunnelLayer = 6;
constexpr int32_t kFlatTyre = 2;
constexpr int32_t kThrowFacing = 6;
constexpr const char* kTyreChanged = "Reifen gewechselt!";

// A null object gives null, as does one that is no CMovedObject, so callers pass GetOwner()
// straight in and test the result once.
CMovedObject* Mover(CBaseObject* o) { return dynamic_cast<CMovedObject*>(o); }

// Null stands both for an owner without a person type and for a type without that animation; the
// cover and rope actions then skip the wait for the last frame.
CAnimation* Anim(const CBaseObject& o, CAnimation* CPersonType::*member) {
    const CPersonType* t = unitpose::PersonTypeOf(&o);
    return t ? t->*member : nullptr;
}

// A bridge passage: the unit at the end point, facing its heading, takes the layer. A foot
// without a heading (-1) faces nobody, so nobody climbs there.
int32_t PassBridge(CBaseObject* unit, const int32_t* values, int32_t layer) {
    // The negative heading has to be refused here, because StandsAt takes a negative heading as
    // "any facing" and would let the unit pass.
    if (!unit || values[2] < 0 || !StandsAt(*unit, values[0], values[1], kBridgeReach, values[2]))
        return ActCancelled;
    unit->m_iLayer = layer;
    return ActFinished;
}

// The parliament and room passages run only in their own mission.
CMission13* ArrivedInMission13(CBaseObject* unit, const int32_t* values) {
    CMission13* mission = GetCurrentMissionAs<CMission13>(13);
    return unit && mission && StandsAt(*unit, values[0], values[1], kRoomReach, values[2]) ? mission : nullptr;
}
} // namespace

bool StandsAt(const CBaseObject& unit, int32_t x, int32_t y, int32_t tolerance, int32_t heading) {
    // Whole coordinates are compared and the limit itself counts as arrived: with a tolerance of
    // 25 around x = 100, a unit at 125.9 passes as 125 and one at 126 does not.
    if (std::abs(IntX(unit) - x) > tolerance || std::abs(IntY(unit) - y) > tolerance)
        return false;
    // The facing must match exactly; a neighbouring direction is not enough.
    return heading < 0 || unit.GetDirection() == heading;
}

void HideUnit(CBaseObject& unit, int32_t layer) {
    unit.m_bVisible = 0;
    // The selection flag is cleared before the rebuild hook runs, so a rebuild that reads it finds
    // the unit already deselected. The hook may be unset.
    if (CMovedObject* mover = Mover(&unit))
        mover->m_bSelected = 0;
    if (CPerson* person = AsPerson(&unit))
        person->m_dwLastCry = 0;
    if (g_EnvironmentHooks.rebuildSelection)
        g_EnvironmentHooks.rebuildSelection(0);
    unit.m_iLayer = layer;
}

// ---- 113, 114 ----

int32_t CAction_M07_EnterBridge::Update() { return PassBridge(GetOwner(), m_aiValues, kBridgeLayer); }

// Tests position and heading just as the way up does; the difference lies in the values given and
// in layer 0.
int32_t CAction_M07_LeaveBridge::Update() { return PassBridge(GetOwner(), m_aiValues, 0); }

// ---- 117, 118, 119 ----

int32_t CAction_M13_EnterBuilding::Update() {
    CBaseObject* unit = GetOwner();
    CMission13* mission = ArrivedInMission13(unit, m_aiValues);
    if (!mission)
        return ActCancelled;
    // Values 3 and 4 are the room left and the room entered, in that order.
    mission->PlacePersonInRoom(unit->m_ppHandle, m_aiValues[3], m_aiValues[4]);
    return ActFinished;
}

int32_t CAction_M13_EnterParliament::Update() {
    CBaseObject* unit = GetOwner();
    CMission13* mission = ArrivedInMission13(unit, m_aiValues);
    if (!mission)
        return ActCancelled;
    mission->OnParliamentEntered(unit->m_ppHandle);
    return ActFinished;
}

int32_t CAction_M13_LeaveParliament::Update() {
    CBaseObject* unit = GetOwner();
    CMission13* mission = ArrivedInMission13(unit, m_aiValues);
    if (!mission)
        return ActCancelled;
    mission->OnParliamentLeft(unit->m_ppHandle);
    return ActFinished;
}

// ---- 127, 128 ----

int32_t CAction_M17_EnterHole::Update() {
    CBaseObject* unit = GetOwner();
    if (!unit || !StandsAt(*unit, m_aiValues[0], m_aiValues[1], kHoleReach, m_aiValues[2]))
        return ActCancelled;
    // Outside mission 17 the action still finishes and just tells nobody, unlike the mission 13
    // passages, which cancel.
    if (CMission17* mission = GetCurrentMissionAs<CMission17>(17))
        mission->OnAction127(unit->m_ppHandle);
    return ActFinished;
}

int32_t CAction_M17_LeaveHole::Update() {
    CBaseObject* unit = GetOwner();
    if (!unit || !StandsAt(*unit, m_aiValues[0], m_aiValues[1], kHoleReach, m_aiValues[2]))
        return ActCancelled;
    if (CMission17* mission = GetCurrentMissionAs<CMission17>(17))
        mission->OnAction128(unit->m_ppHandle);
    return ActFinished;
}

// ---- 115 ----

int32_t CAction_M18_EnterTunnel::Start() {
    CBaseObject* unit = GetOwner();
    // The heading is passed as -1 because value 2 holds the remaining ticks here; used as a
    // heading it would turn away nearly every unit.
    if (!unit || !StandsAt(*unit, m_aiValues[0], m_aiValues[1], kTunnelReach, -1))
        return ActCancelled;
    HideUnit(*unit, kTunnelLayer);
    return ActRunning;
}

int32_t CAction_M18_EnterTunnel::Update() {
    // Counts before testing: a value of 3 gives two running ticks and finishes on the third, while
    // 0 or less finishes on the first Update.
    if (--m_aiValues[2] > 0)
        return ActRunning;
    CBaseObject* unit = GetOwner();
    if (CBaseMission* mission = GetCurrentMission(); mission && unit)
        mission->OnAction115(unit->m_ppHandle, nullptr);
    return ActFinished;
}

// ---- 131 ----

int32_t CAction_M20_FixTransporter::Update() {
    CBaseObject* unit = GetOwner();
    CMission20* mission = GetCurrentMissionAs<CMission20>(20);
    // The state is both condition and lock: the first unit to finish sets it from 2 to 0, so a
    // second one with the same order is cancelled.
    if (!unit || !mission || mission->m_iTransporterState != kFlatTyre ||
        !StandsAt(*unit, m_aiValues[0], m_aiValues[1], kTyreReach, m_aiValues[2]))
        return ActCancelled;
    mission->m_iTransporterState = 0;
    // The handle may yield no object; the tyre counts as changed all the same.
    if (CBaseObject* transporter = mission->m_hTransporter.Object())
        transporter->ClearActions();
    if (g_pHelpSys)
        g_pHelpSys->ShowMessage(kTyreChanged, 4000, 1);
    return ActFinished;
}

// ---- 130 ----

namespace {
// The blackmailer throws only in his mission, free and unhurt.
bool CanThrow(CBaseObject* owner) {
    // Callers rely on a true result to mean that the owner is there and mission 7 is current, and
    // use both without further tests.
    const CPerson* man = AsPerson(owner);
    return man && GetCurrentMissionAs<CMission07>(7) && !man->GetLeader() && !man->GetLed() &&
           man->m_iMedicalState == 0;
}
} // namespace

int32_t CAction_M07_ThrowCover::Start() {
    CMovedObject* man = Mover(GetOwner());
    if (!CanThrow(man))
        return ActCancelled;
    man->SetDirection(kThrowFacing);
    // Frame 0 makes the throw play from its beginning, since Update takes the last frame as the
    // moment of release.
    if (unitpose::Show(*man, Anim(*man, &CPersonType::m_pUse), kPlayOnce))
        man->m_iFrame = 0;
    return ActRunning;
}

int32_t CAction_M07_ThrowCover::Update() {
    CMovedObject* man = Mover(GetOwner());
    // Asked again on each tick because the man can be hurt or led off in mid-throw; he then goes
    // back to his standing pose and the mission hears nothing.
    if (!CanThrow(man)) {
        if (man)
            unitpose::Stay(*man, kLoop);
        return ActCancelled;
    }
    // Holds the event back until the throw animation is current and has reached its last frame.
    // Without such an animation the cover flies on the first Update.
    if (CAnimation* use = Anim(*man, &CPersonType::m_pUse))
        if (!unitpose::IsCurrent(*man, use) || man->m_iFrame < unitpose::LastFrame(*man))
            return ActRunning;
    GetCurrentMissionAs<CMission07>(7)->OnAction130();
    unitpose::Stay(*man, kLoop);
    return ActFinished;
}

// ---- 141 ----

CAction_M03_UseRope::CAction_M03_UseRope(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
}

// Checks the handle before reading the target, so a true result also lets Update pass m_hTarget
// on.
bool CAction_M03_UseRope::TargetNear() const {
    const CBaseObject* unit = GetOwner();
    if (!unit || !IsHandleValid(m_hTarget, m_iTargetId))
        return false;
    const double dx = IntX(*unit) - IntX(**m_hTarget), dy = IntY(*unit) - IntY(**m_hTarget);
    // Squares are compared in double, which saves the root and cannot overflow as int products
    // could. Offsets of 150 and 200 give 62500, exactly 250 squared, and still count as near.
    return dx * dx + dy * dy <= static_cast<double>(kRopeReach) * kRopeReach;
}

int32_t CAction_M03_UseRope::Start() { return TargetNear() ? ActRunning : ActFinished; }

int32_t CAction_M03_UseRope::Update() {
    CMovedObject* unit = Mover(GetOwner());
    if (!unit || !TargetNear())
        return ActFinished;
    // A type without the rope animation lets the rope down at once.
    if (CAnimation* use = Anim(*unit, &CPersonType::m_pUse)) {
        // The first Update starts the animation, later ones wait for its last frame. The distance
        // is tested anew each time, so a target that gets out of reach ends the action without the
        // event.
        if (!unitpose::IsCurrent(*unit, use)) {
            unit->SetAnimation(use);
            unit->m_iFrame = 0;
            return ActRunning;
        }
        if (unit->m_iFrame != unitpose::LastFrame(*unit))
            return ActRunning;
    }
    unitpose::Stay(*unit);
    if (CBaseMission* mission = GetCurrentMission())
        mission->OnAction141(unit->m_ppHandle, m_hTarget);
    return ActFinished;
}

// ---- 76 ----

int32_t CAction_M04_Redirect::Start() {
    CMovedObject* guide = Mover(GetOwner());
    if (!guide)
        return ActFinished;
    // A new order to a guide already in the redirect pose stands him up again; otherwise he begins
    // the go-down animation. In both cases the action runs on and Update keeps calling the
    // mission.
    if (unitpose::IsCurrent(*guide, Anim(*guide, &CPersonType::m_pRedirect)))
        unitpose::Stay(*guide);
    else
        unitpose::Show(*guide, Anim(*guide, &CPersonType::m_pGoDown), kPlayOnce);
    return ActRunning;
}

int32_t CAction_M04_Redirect::Update() {
    CMovedObject* guide = Mover(GetOwner());
    if (!guide)
        return ActFinished;
    CAnimation* down = Anim(*guide, &CPersonType::m_pGoDown);
    // Once the go-down animation has ended, the looping redirect pose takes its place, or the
    // standing pose if there is none to show. After the change this test fails, so the switch is
    // not repeated on later ticks.
    if (unitpose::IsCurrent(*guide, down) && guide->m_iFrame >= unitpose::LastFrame(*guide))
        if (!unitpose::Show(*guide, Anim(*guide, &CPersonType::m_pRedirect), kLoop))
            unitpose::Stay(*guide, kLoop);
    if (CBaseMission* mission = GetCurrentMission())
        mission->OnAction76(guide->m_ppHandle, nullptr);
    return ActRunning;
}

// ---- 109 ----

CAction_UseDoor::CAction_UseDoor(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
}

int32_t CAction_UseDoor::Start() { return IsHandleValid(m_hTarget, m_iTargetId) ? ActRunning : ActFinished; }

int32_t CAction_UseDoor::Update() {
    CBaseObject* unit = GetOwner();
    // The handle is tested again because the gate may have gone since Start. The mission is told
    // once and the action ends either way.
    if (unit && IsHandleValid(m_hTarget, m_iTargetId))
        if (CBaseMission* mission = GetCurrentMission())
            mission->OnAction109(unit->m_ppHandle, m_hTarget);
    return ActFinished;
}

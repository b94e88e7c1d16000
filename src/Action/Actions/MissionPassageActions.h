#pragma once
// Passages through the missions' scripted places (bridges, rooms, holes, a tunnel) and
// the actions that set off a mission's event: a unit that stands where its skill sent
// it changes its layer or visibility and tells its mission.
#include <cstdint>

#include "Action/Action.h"
#include "Action/Actions/IntsAction.h"

class ActionArgReader;

// The unit's truncated position lies within tolerance of (x, y) on each axis and, for a
// heading of 0 or more, it faces that heading.
bool StandsAt(const CBaseObject& unit, int32_t x, int32_t y, int32_t tolerance, int32_t heading);
// The unit leaves sight: invisible, deselected, on the layer given.
void HideUnit(CBaseObject& unit, int32_t layer);

// 113, 114: a unit at the end of a bridge goes onto it (layer 3) or off it (layer 0).
// Values: x, y, heading.
class CAction_M07_EnterBridge : public CIntsAction<3> {
public:
    using CIntsAction<3>::CIntsAction;
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
};

class CAction_M07_LeaveBridge : public CIntsAction<3> {
public:
    using CIntsAction<3>::CIntsAction;
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
};

// 117: a person at a door goes into the next room. Values: x, y, heading, room from,
// room to.
class CAction_M13_EnterBuilding : public CIntsAction<5> {
public:
    using CIntsAction<5>::CIntsAction;
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
};

// 118, 119: a person at the parliament door goes in or out. Values: x, y, heading.
class CAction_M13_EnterParliament : public CIntsAction<3> {
public:
    using CIntsAction<3>::CIntsAction;
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
};

class CAction_M13_LeaveParliament : public CIntsAction<3> {
public:
    using CIntsAction<3>::CIntsAction;
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
};

// 127, 128: the escape hole and the tower. Values: x, y, heading.
class CAction_M17_EnterHole : public CIntsAction<3> {
public:
    using CIntsAction<3>::CIntsAction;
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
};

class CAction_M17_LeaveHole : public CIntsAction<3> {
public:
    using CIntsAction<3>::CIntsAction;
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
};

// 115: a unit goes into the tunnel, out of sight on layer 6, and the mission hears of
// it when the duration has passed. Values: x, y, remaining ticks.
class CAction_M18_EnterTunnel : public CIntsAction<3> {
public:
    using CIntsAction<3>::CIntsAction;
    int32_t Start() override;
    int32_t Update() override;
};

// 131: a unit beside the transporter with the flat tyre changes it. Values: x, y,
// heading.
class CAction_M20_FixTransporter : public CIntsAction<3> {
public:
    using CIntsAction<3>::CIntsAction;
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
};

// 130: the blackmailer throws the cover.
class CAction_M07_ThrowCover : public CAction {
public:
    explicit CAction_M07_ThrowCover(CBaseObject** owner) : CAction(owner) {}
    CAction_M07_ThrowCover(CBaseObject** owner, ActionArgReader&) : CAction(owner) {}
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
};

// 141: a unit lets a rope down to a target within 250. The target is not saved: a
// loaded rope ends at once.
class CAction_M03_UseRope : public CAction {
public:
    explicit CAction_M03_UseRope(CBaseObject** owner) : CAction(owner) {}
    CAction_M03_UseRope(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;

private:
    bool TargetNear() const;
};

// 76: the traffic guide redirects until another order replaces it, telling the mission
// every tick.
class CAction_M04_Redirect : public CAction {
public:
    explicit CAction_M04_Redirect(CBaseObject** owner) : CAction(owner) {}
    CAction_M04_Redirect(CBaseObject** owner, ActionArgReader&) : CAction(owner) {}
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
};

// 109: a unit works a gate. The target is not saved: a loaded action ends at once.
class CAction_UseDoor : public CAction {
public:
    explicit CAction_UseDoor(CBaseObject** owner) : CAction(owner) {}
    CAction_UseDoor(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
};

#pragma once
#include "Action/Action.h"

class ActionArgReader;

// 138: a firefighter breaks a wagon window of mission 11 open, climbs in (6 s), stays
// inside (15 s) and comes back out, with the person trapped behind it if there is one.
class CAction_M11_OpenWindow : public CAction {
public:
    explicit CAction_M11_OpenWindow(CBaseObject** owner) : CAction(owner) {}
    CAction_M11_OpenWindow(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
    // Stand point and heading.
    int32_t m_aiPlace[3] = {};
    int32_t m_iTicks = 0;
    // 0 before, 1 climbing through the window, 2 inside the wagon.
    int32_t m_iPhase = 0;

private:
    bool Test() const;
};

// 139: the crane vehicle of mission 11 pulls the debris or wagon 7 (USE, then DOWN, the
// mission's move, both played back).
class CAction_M11_PullWagon : public CAction {
public:
    explicit CAction_M11_PullWagon(CBaseObject** owner) : CAction(owner) {}
    CAction_M11_PullWagon(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    int32_t m_aiPlace[3] = {};
    uint8_t m_bDone = 0;
    // Not saved: a loaded pull has no target and ends.
    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;

private:
    bool Test() const;
};

// 140: a firefighter climbs into mission 11's hole and comes back after 6 s.
class CAction_M11_EnterHole : public CAction {
public:
    explicit CAction_M11_EnterHole(CBaseObject** owner) : CAction(owner) {}
    CAction_M11_EnterHole(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    // x, y, heading, remaining ticks.
    int32_t m_aiValues[4] = {};
};

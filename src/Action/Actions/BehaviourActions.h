#pragma once
#include "Action/Action.h"

class ActionArgReader;

// 1: the owner turns in place toward a point, one direction a tick.
class CAction_TurnToPoint : public CAction {
public:
    explicit CAction_TurnToPoint(CBaseObject** owner) : CAction(owner) {}
    CAction_TurnToPoint(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    uint8_t m_cWanted = 255; // until Start computed it
    int32_t m_iX = 0;
    int32_t m_iY = 0;
};

// 2: the owner turns in place toward an object.
class CAction_TurnToObject : public CAction {
public:
    explicit CAction_TurnToObject(CBaseObject** owner) : CAction(owner) {}
    CAction_TurnToObject(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    uint8_t m_cWanted = 255;
    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
};

// 3: the owner runs away along a heading while pushes keep arriving in its push slot,
// and a grace time longer; it pushes civilians out of its way.
class CAction_Flee : public CAction {
public:
    explicit CAction_Flee(CBaseObject** owner);
    // Heading in degrees and push slot (0 to 5; any other ends the flight).
    CAction_Flee(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    // Fails on a push slot outside 0 to 5.
    bool Load(Platform::BinaryReader& in) override;

    float m_fAngle = 0.0f;
    int32_t m_iGrace = 20;
    int32_t m_iSlot = 0;

private:
    // 20 ticks, 100 for the shark.
    int32_t FullGrace() const;
};

// 43: stops another object: its queue becomes an idle action (duration -1), a freeze
// (hostile persons) or a wait of the duration.
class CAction_StopTarget : public CAction {
public:
    explicit CAction_StopTarget(CBaseObject** owner) : CAction(owner) {}
    CAction_StopTarget(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hTarget, m_iTargetId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
    int32_t m_iMaxDistance = -1; // -1: any
    int32_t m_iDuration = -1;    // ms; -1: for ever
};

// 44: queues the way to the nearest of up to four sides of an object, facing it.
class CAction_GoToSide : public CAction {
public:
    explicit CAction_GoToSide(CBaseObject** owner) : CAction(owner) {}
    CAction_GoToSide(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    // Fails on a side count outside 0 to 4.
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
    int32_t m_iCount = 0;
    int32_t m_aiHeadings[4] = {};
};

// The direction 0 to 15 from (x, y) toward a point, as the turning actions choose it:
// the angle from screen-up, taken from 360 when sideX is not left of the point.
int32_t GetTurnDirection(float x, float y, float toX, float toY, float sideX);

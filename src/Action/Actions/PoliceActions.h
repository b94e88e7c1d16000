#pragma once
// The police units' actions: arrest and lead away, checks, crowd and traffic control,
// and the roadblock rolled out and taken in segment by segment.
#include <cstdint>

#include "Action/Action.h"

class ActionArgReader;
class CObjectType;

// The one-step turn of the police and armed actions: one sector from current toward
// wanted, the shorter way (ties turn clockwise).
int32_t OneStepTurn(int32_t current, int32_t wanted);
// The direction from the owner's position toward a point (360 minus the angle when
// the owner is not left of the point).
int32_t HeadingTowards(const CBaseObject& owner, float x, float y);

// 40: a policeman takes a person into custody; the pair then walks together.
class CAction_LeadAway : public CAction {
public:
    explicit CAction_LeadAway(CBaseObject** owner) : CAction(owner) {}
    CAction_LeadAway(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return HasTarget(m_hTarget); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
    int32_t m_iMaxDistance = -1; // -1: any
    uint8_t m_bSameHeading = 0;
};

// 150: the policeman walks on the trail of the person he leads.
class CAction_Follow : public CAction {
public:
    explicit CAction_Follow(CBaseObject** owner) : CAction(owner) {}
    CAction_Follow(CBaseObject** owner, ActionArgReader& args);
    ~CAction_Follow() override;
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return HasTarget(m_hLed); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hLed, m_iLedId, id); }

    SHeldHandle m_hLed;
    int32_t& m_iLedId = m_hLed.id;
};

// 48: a policeman turns to a person or object and checks it; the mission hears of it.
class CAction_CheckPerson : public CAction {
public:
    explicit CAction_CheckPerson(CBaseObject** owner) : CAction(owner) {}
    CAction_CheckPerson(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hTarget, m_iTargetId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
    int32_t m_iMaxDistance = -1; // negative: any
    int32_t m_iFacing = -1;      // until computed

private:
    bool IsValid() const;
};

// 73: clears the carried flag of a person.
class CAction_Unlink : public CAction {
public:
    explicit CAction_Unlink(CBaseObject** owner) : CAction(owner) {}
    CAction_Unlink(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hTarget, m_iTargetId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
};

// 84: a policeman keeps civilians back until another order replaces it.
class CAction_BlockCivils : public CAction {
public:
    explicit CAction_BlockCivils(CBaseObject** owner) : CAction(owner) {}
    CAction_BlockCivils(CBaseObject** owner, ActionArgReader&) : CAction(owner) {}
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
};

// 85: a policeman pushes civilians away for 4000 ms.
class CAction_DisplaceCivils : public CAction {
public:
    explicit CAction_DisplaceCivils(CBaseObject** owner) : CAction(owner) {}
    CAction_DisplaceCivils(CBaseObject** owner, ActionArgReader&) : CAction(owner) {}
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    int32_t m_iTicks = 0;
};

// 120: a policeman stops the oncoming traffic.
class CAction_StopCars : public CAction {
public:
    explicit CAction_StopCars(CBaseObject** owner) : CAction(owner) {}
    CAction_StopCars(CBaseObject** owner, ActionArgReader&) : CAction(owner) {}
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
};

// 135: a policeman turns the oncoming traffic back along its path.
class CAction_Redirect : public CAction {
public:
    explicit CAction_Redirect(CBaseObject** owner) : CAction(owner) {}
    CAction_Redirect(CBaseObject** owner, ActionArgReader&) : CAction(owner) {}
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    int32_t m_iFacing = -1;
    uint8_t m_bNearPath = 0;
};

// 53: a policeman with a roadblock rolls it out, one segment a tick, up to seven.
class CAction_RollOutRoadblock : public CAction {
public:
    explicit CAction_RollOutRoadblock(CBaseObject** owner) : CAction(owner) {}
    CAction_RollOutRoadblock(CBaseObject** owner, ActionArgReader&) : CAction(owner) {}
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    // Fails on a name longer than its record allows; a type not found ends the roll-out.
    bool Load(Platform::BinaryReader& in) override;

    int32_t m_iRollDir = 2;
    int32_t m_iPlaced = 0;
    float m_fStep = 1.0f;
    CObjectType* m_pSegmentType = nullptr;
    // Saved without id; the id is kept to tell a reused slot.
    SHeldHandle m_hLast;
    int32_t& m_iLastId = m_hLast.id;
    float m_fNextX = 0.0f;
    float m_fNextY = 0.0f;

private:
    int32_t Finish();
};

// 54: a roadblock segment; it leaves the world when a neighbour is gone.
class CAction_BelongToRoadblock : public CAction {
public:
    explicit CAction_BelongToRoadblock(CBaseObject** owner) : CAction(owner) {}
    CAction_BelongToRoadblock(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    SHeldHandle m_hPrev;
    int32_t& m_iPrevId = m_hPrev.id;
    SHeldHandle m_hNext;
    int32_t& m_iNextId = m_hNext.id;
    int32_t m_iRollDir = 0;
};

// 55: a policeman takes a roadblock in from one of its ends, one segment a tick.
class CAction_UnrollRoadblock : public CAction {
public:
    explicit CAction_UnrollRoadblock(CBaseObject** owner) : CAction(owner) {}
    CAction_UnrollRoadblock(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    // The ends and the current segment are saved without id; the ids tell a reused slot.
    SHeldHandle m_hEndA;
    int32_t& m_iEndAId = m_hEndA.id;
    int32_t m_iXA = 0, m_iYA = 0, m_iHeadingA = 0;
    SHeldHandle m_hEndB;
    int32_t& m_iEndBId = m_hEndB.id;
    int32_t m_iXB = 0, m_iYB = 0, m_iHeadingB = 0;
    float m_fStep = 1.0f;
    int32_t m_iPullDir = 0;
    SHeldHandle m_hCurrent;
    int32_t& m_iCurrentId = m_hCurrent.id;
};

// The roadblock action a segment runs as its current action, or null.
CAction_BelongToRoadblock* SegmentLink(CBaseObject** segment, int32_t id);

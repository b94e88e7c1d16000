#pragma once
// The cages, bananas and chimpanzees of the zoo mission, and the persons who slide down
// the slope of the cable-car mission.
#include <cstdint>

#include "Action/Action.h"
#include "Action/Actions/IntsAction.h"

class ActionArgReader;
class CPerson;

// 99, 100, 103, 105: a unit hands a cage part (or the logs) to the mission one tick after
// the action became the front. The target is saved by object index and id.
class CCageHookAction : public CAction {
public:
    explicit CCageHookAction(CBaseObject** owner) : CAction(owner) {}
    CCageHookAction(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return ActRunning; }
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;

protected:
    // The target while it is still the one given, else null.
    CBaseObject** Target() const;
};

class CAction_M21_CloseCage : public CCageHookAction {
public:
    using CCageHookAction::CCageHookAction;
    int32_t Update() override;
};

class CAction_M21_OpenCage : public CCageHookAction {
public:
    using CCageHookAction::CCageHookAction;
    int32_t Update() override;
};

class CAction_M21_LooseLogs : public CCageHookAction {
public:
    using CCageHookAction::CCageHookAction;
    int32_t Update() override;
};

// The unit gives up its banana in any case.
class CAction_M21_PutBananaIntoCage : public CCageHookAction {
public:
    using CCageHookAction::CCageHookAction;
    int32_t Update() override;
};

// 106, 107: a chimpanzee goes into a cage, or out of it and on to (x, y). The point is
// not saved: a loaded action passes the owner's own position.
class CCagePassageAction : public CCageHookAction {
public:
    explicit CCagePassageAction(CBaseObject** owner) : CCageHookAction(owner) {}
    CCagePassageAction(CBaseObject** owner, ActionArgReader& args);
    bool Load(Platform::BinaryReader& in) override;

    int32_t m_iX = 0;
    int32_t m_iY = 0;

protected:
    // Replaces a loaded action's missing point by where the owner stands now.
    void TakeOwnPositionIfLoaded();
    uint8_t m_bPointFromOwner = 0;
};

class CAction_M21_EnterCage : public CCagePassageAction {
public:
    using CCagePassageAction::CCagePassageAction;
    int32_t Update() override;
};

// A caught chimpanzee, or an owner that is no person, stays: no hook.
class CAction_M21_LeaveCage : public CCagePassageAction {
public:
    using CCagePassageAction::CCagePassageAction;
    int32_t Update() override;
};

// 108: a chimpanzee jumps to (x, y): one run of JUMP, then it lands there. Values: x, y,
// the jump direction fixed when the action was built.
class CAction_M21_Jump : public CIntsAction<3> {
public:
    explicit CAction_M21_Jump(CBaseObject** owner) : CIntsAction<3>(owner) {}
    CAction_M21_Jump(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return ActRunning; }
    int32_t Update() override;
    bool Load(Platform::BinaryReader& in) override;
};

// 86: a person slides in a straight line for a number of ticks, then is put on a free
// spot and the mission is told. A slide that goes from the queue after its start still
// delivers the person, to the end point.
class CAction_M25_Slide : public CAction {
public:
    explicit CAction_M25_Slide(CBaseObject** owner) : CAction(owner) {}
    CAction_M25_Slide(CBaseObject** owner, ActionArgReader& args);
    ~CAction_M25_Slide() override;
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    // The start tick is not saved: a loaded slide runs again from its start point.
    bool Load(Platform::BinaryReader& in) override;

    int32_t m_iStartX = 0;
    int32_t m_iStartY = 0;
    int32_t m_iEndX = 0;
    int32_t m_iEndY = 0;
    int32_t m_iGivenX = 0;
    int32_t m_iGivenY = 0;
    int32_t m_iDuration = 0;
    int32_t m_iStartTick = 0;
    uint8_t m_bDone = 0;
    float m_fStepX = 0.0f;
    float m_fStepY = 0.0f;

private:
    void ComputeSteps();
    // Ticks since the start, across the mission clock's wrap.
    int32_t Elapsed() const;
    int32_t Now() const;
    // The end of the slide: out of any house, onto a free spot near (x, y), the hook,
    // back onto its path.
    void Deliver(CPerson& person, float x, float y);
    // Counts the ticks while no mission is current.
    int32_t m_iOwnTicks = 0;
};

#pragma once
#include "Action/Action.h"
#include "Action/Actions/CasualtyActions.h"
#include "Action/Actions/IntsAction.h"
#include "Action/StandPoints.h"

class ActionArgReader;
class CPerson;

// Carrying a person (taken up by 19 and 57, set down by 29 and 58).
namespace carry {
// The person leaves any house, hangs on the carrier (layer 1, its queue emptied) and
// the carrier holds it.
void TakeUp(CPerson& carrier, CPerson& person);
// A radioactive or biological person contaminates its carrier.
void Contaminate(CPerson& carrier, const CPerson& person);
// The person is put on the ground at (x, y) facing heading, in the carrier's house and
// door, with its blood puddle; the carrier's hands are free.
void SetDown(CPerson& carrier, CPerson& person, int32_t x, int32_t y, int32_t heading);
// The person the carrier holds (not a log or dog), while it is the one remembered.
CPerson* CarriedPerson(const CPerson& carrier);
} // namespace carry

// 19: a paramedic takes an injured person up.
class CAction_ParamedicPickupInjured : public CAction {
public:
    explicit CAction_ParamedicPickupInjured(CBaseObject** owner) : CAction(owner) {}
    CAction_ParamedicPickupInjured(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hTarget, m_iTargetId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
    int32_t m_iTargetX = 0;
    int32_t m_iTargetY = 0;
    CStandPoints m_Points; // two, without headings
};

// 29: the paramedic sets its person down.
class CAction_ParamedicDropInjured : public CIntsAction<3> {
public:
    using CIntsAction::CIntsAction;
    int32_t Start() override;
    int32_t Update() override { return ActFinished; }
};

// 27: a doctor kneels, treats and revives; a stand-up is left behind when it ends.
class CAction_HealInjured : public CAction {
public:
    explicit CAction_HealInjured(CBaseObject** owner) : CAction(owner) {}
    CAction_HealInjured(CBaseObject** owner, ActionArgReader& args);
    ~CAction_HealInjured() override;
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hTarget, m_iTargetId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    static constexpr int32_t kPoints = 4;
    enum : int32_t { kKneeling = 0, kTreating = 1, kReviving = 2 };
    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
    int32_t m_iTargetX = 0;
    int32_t m_iTargetY = 0;
    CStandPoints m_Points;
    int32_t m_iPhase = kKneeling;

private:
    CPerson* Test() const;
    // Leaves the stand-up the pose asks for and lets the patient call again.
    int32_t End(bool fromStart);
};

// 28: gets up from the start frame of "GOUP".
class CAction_StandUp : public CIntsAction<1> {
public:
    using CIntsAction::CIntsAction;
    int32_t Start() override;
    int32_t Update() override;
    int32_t StartFrame() const { return m_aiValues[0]; }
};

// 57: a firefighter kneels and takes a person up; the rescue lock keeps others off.
class CAction_PullAwayInjured : public CAction {
public:
    explicit CAction_PullAwayInjured(CBaseObject** owner) : CAction(owner) {}
    CAction_PullAwayInjured(CBaseObject** owner, ActionArgReader& args);
    ~CAction_PullAwayInjured() override;
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hTarget, m_iTargetId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
    int32_t m_iTargetX = 0;
    int32_t m_iTargetY = 0;
    CStandPoints m_Points; // two
    uint8_t m_bLockHeld = 0;
    int32_t m_bPickedUp = 0;

private:
    CPerson* Test() const;
};

// 58: the firefighter puts its person down.
class CAction_PutDownInjured : public CAction {
public:
    explicit CAction_PutDownInjured(CBaseObject** owner) : CAction(owner) {}
    CAction_PutDownInjured(CBaseObject** owner, ActionArgReader& args);
    ~CAction_PutDownInjured() override;
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    int32_t m_aiPlace[3] = {}; // x, y, heading
    SHeldHandle m_hCarried;
    int32_t& m_iCarriedId = m_hCarried.id;
    uint8_t m_bLockHeld = 0;
    int32_t m_bSetDown = 0;

private:
    CPerson* Carried() const;
};

// 95: a boat takes a drowning person aboard.
class CAction_PickupDrowning : public CAction {
public:
    explicit CAction_PickupDrowning(CBaseObject** owner) : CAction(owner) {}
    CAction_PickupDrowning(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hTarget, m_iTargetId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
    int32_t m_iMaxDistance = -1;
};

// 82: a contaminated unit steps into the decontamination place of an F109; the vehicle
// cleans it. Its fields and record are those of 80.
class CAction_Decontaminate : public CAction_FeedF204 {
public:
    explicit CAction_Decontaminate(CBaseObject** owner) : CAction_FeedF204(owner) {}
    CAction_Decontaminate(CBaseObject** owner, ActionArgReader& args) : CAction_FeedF204(owner, args) {}
    int32_t Start() override;
    int32_t Update() override;

private:
    CCar* Test() const;
};

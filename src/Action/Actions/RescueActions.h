#pragma once
#include "Action/Action.h"
#include "Action/Actions/IntsAction.h"
#include "Action/StandPoints.h"

class ActionArgReader;
class CSample;

// 20: the rescue shears cut a wreck open from a stand point; the mission learns of it
// at the end. 64 is the same for a mission item, without sound.
class CAction_UseShears : public CAction {
public:
    explicit CAction_UseShears(CBaseObject** owner) : CAction(owner) {}
    CAction_UseShears(CBaseObject** owner, ActionArgReader& args);
    ~CAction_UseShears() override;
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hTarget, m_iTargetId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    // The class holds four stand points.
    static constexpr int32_t kPoints = 4;
    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
    int32_t m_iRemaining = 0;
    int32_t m_iTargetX = 0;
    int32_t m_iTargetY = 0;
    CStandPoints m_Points;
    CSample* m_pSample = nullptr;

protected:
    bool Holds() const;
    // The test, then "USE"; false (and "STAY") when the test fails.
    bool Begin();
    virtual void Done();
};

class CAction_UseItem : public CAction_UseShears {
public:
    explicit CAction_UseItem(CBaseObject** owner) : CAction_UseShears(owner) {}
    CAction_UseItem(CBaseObject** owner, ActionArgReader& args) : CAction_UseShears(owner, args) {}
    int32_t Start() override;
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

protected:
    void Done() override;
};

// 21: the chainsaw fells a tree; a log (or a smaller one) is left where it stood.
class CAction_CutTree : public CAction {
public:
    explicit CAction_CutTree(CBaseObject** owner) : CAction(owner) {}
    CAction_CutTree(CBaseObject** owner, ActionArgReader& args);
    ~CAction_CutTree() override;
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hTarget, m_iTargetId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
    int32_t m_iRemaining = 0;
    int32_t m_iTargetX = 0;
    int32_t m_iTargetY = 0;
    CStandPoints m_Points;
    CSample* m_pSample = nullptr;
    uint8_t m_bSoundOn = 0;

private:
    int32_t Stop();
    void Fell();
};

// 49: axe blows break a locked house open.
class CAction_BreakHouseWithAxe : public CAction {
public:
    explicit CAction_BreakHouseWithAxe(CBaseObject** owner) : CAction(owner) {}
    CAction_BreakHouseWithAxe(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hHouse, m_iHouseId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hHouse, m_iHouseId, id); }

    SHeldHandle m_hHouse;
    int32_t& m_iHouseId = m_hHouse.id;
    int32_t m_iX = 0;
    int32_t m_iY = 0;
    int32_t m_iHeading = 0;
    int32_t m_iRemaining = 0;

private:
    bool Holds() const;
    int32_t Stop();
};

// 50: a unit operates a switch, valve or radio; the mission learns of it.
class CAction_UseObject : public CAction {
public:
    explicit CAction_UseObject(CBaseObject** owner) : CAction(owner) {}
    CAction_UseObject(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hTarget, m_iTargetId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
    // A heading below 0 accepts any direction.
    CStandPoints m_Points;
};

// 78: a firefighter takes a log up; 79 puts it down again.
class CAction_PullAwayLog : public CAction {
public:
    explicit CAction_PullAwayLog(CBaseObject** owner) : CAction(owner) {}
    CAction_PullAwayLog(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hLog, m_iLogId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hLog, m_iLogId, id); }

    SHeldHandle m_hLog;
    int32_t& m_iLogId = m_hLog.id;
    int32_t m_iLogX = 0;
    int32_t m_iLogY = 0;
    CStandPoints m_Points; // two
};

class CAction_PutDownLog : public CIntsAction<3> {
public:
    using CIntsAction::CIntsAction;
    int32_t Start() override;
    int32_t Update() override;
};

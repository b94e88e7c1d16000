#pragma once
// The fire fighting actions: the water jet, the hand extinguisher, hoses at a hydrant
// and the bonus mission's arsonist.
#include "Action/Action.h"
#include "Action/StandPoints.h"

#include <vector>

class ActionArgReader;
struct CFlameRecord;
class CEnvironment;
class CWaterStream;

// 30: a firefighter with a hose or a vehicle's cannon sprays water on a target; mode 1
// cools a target that does not burn (yet).
class CAction_Extinguish : public CAction {
public:
    static constexpr int32_t kMaxAimPoints = 64;
    struct SAimPoint {
        int32_t x = 0;
        int32_t y = 0;
    };

    explicit CAction_Extinguish(CBaseObject** owner) : CAction(owner) {}
    CAction_Extinguish(CBaseObject** owner, ActionArgReader& args);
    ~CAction_Extinguish() override;
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hTarget, m_iTargetId); }
    bool Save(Platform::BinaryWriter& out) override;
    // A point count above 64 or an index outside the count fails the record.
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    // The heat the jet takes from a house or object target each tick (U for others).
    static int32_t WaterAmount(int32_t u, const CBaseObject& target);
    // The launch angle of the jet: 25, 50 or 75 degrees.
    static int32_t LaunchAngle(int32_t nozzleHeight, int32_t targetHeight, float groundDistance);

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
    int32_t m_iTargetX = 0;
    int32_t m_iTargetY = 0;
    int32_t m_iTargetHeight = 20;
    int32_t m_iAimX = 0;
    int32_t m_iAimY = 0;
    uint8_t m_bCooling = 0;
    int32_t m_iWantedDir = -1;
    CWaterStream* m_pJet = nullptr;
    // The world whose list holds the jet.
    CEnvironment* m_pJetWorld = nullptr;
    SAimPoint m_aPoints[kMaxAimPoints] = {};
    int32_t m_iPointCount = 0;
    int32_t m_iPointIndex = 0;
    float m_fProgress = 0.0f;

private:
    CBaseObject* Test();
    void AddPoint(int32_t x, int32_t y);
    void AddFlames(const std::vector<CFlameRecord>& list);
    void Sweep();
    void RemoveJet();
    void Spray(CBaseObject& owner, CBaseObject& target);
};

// 63: a firefighter works a hand extinguisher on a small fire from one of four points.
class CAction_SmallExtinguish : public CAction {
public:
    explicit CAction_SmallExtinguish(CBaseObject** owner) : CAction(owner) {}
    CAction_SmallExtinguish(CBaseObject** owner, ActionArgReader& args);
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
    CStandPoints m_Points; // four, with directions

private:
    CBaseObject* Test() const;
};

// 96: a hose carrier plugs its hose into a hydrant.
class CAction_PlugHose : public CAction {
public:
    explicit CAction_PlugHose(CBaseObject** owner) : CAction(owner) {}
    CAction_PlugHose(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;

private:
    CBaseObject* Test() const;
    void Connect(CBaseObject& hydrant);
};

// 129: the hydrant's own action, alive while hoses are plugged into it.
class CAction_HoseConnected : public CAction {
public:
    explicit CAction_HoseConnected(CBaseObject** owner) : CAction(owner) {}
    CAction_HoseConnected(CBaseObject** owner, ActionArgReader&) : CAction(owner) {}
    int32_t Start() override;
    int32_t Update() override { return m_iHoseCount <= 0 ? ActFinished : ActRunning; }
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    int32_t m_iHoseCount = 1;
};
// The hydrant's running hose action, or null.
CAction_HoseConnected* HoseCounterOf(CBaseObject* hydrant);

// 51: a person of the bonus mission sets its target on fire.
class CAction_MB2_SetOnFire : public CAction {
public:
    explicit CAction_MB2_SetOnFire(CBaseObject** owner) : CAction(owner) {}
    CAction_MB2_SetOnFire(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return false; }
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
    CStandPoints m_Points;

private:
    bool Test() const;
};

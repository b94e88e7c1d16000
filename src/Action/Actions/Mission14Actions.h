#pragma once
#include "Action/Action.h"

class ActionArgReader;

// 126: the crane vehicle, at its stand point and heading, lifts mission 14's wagon with
// one play of USE; at its end the mission puts the wagon in place and USE plays back.
class CAction_M14_UseCrane : public CAction {
public:
    explicit CAction_M14_UseCrane(CBaseObject** owner) : CAction(owner) {}
    CAction_M14_UseCrane(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
    // The stand point and heading.
    int32_t m_aiPlace[3] = {};

private:
    bool AtPlace() const;
};

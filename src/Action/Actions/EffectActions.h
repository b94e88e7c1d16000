#pragma once
// What destruction and wounds leave behind: explosions, wrecks, smoke and blood.
#include "Action/Action.h"

class ActionArgReader;
class CCar;
class CEnvironment;

// The wreck of a car's type (mode 3) facing the car's direction, at its draw origin plus
// the type's wreck offset for that direction and the wreck type's hotspot; null when the
// type has no wreck.
CBaseObject* LeaveCarWreck(CEnvironment* world, const CCar& car);

// 18: a car or object blows up, leaves its wreck, smut and smoke and goes.
class CAction_Explode : public CAction {
public:
    explicit CAction_Explode(CBaseObject** owner) : CAction(owner) {}
    CAction_Explode(CBaseObject** owner, ActionArgReader&) : CAction(owner) {}
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hExplosion, m_iExplosionId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hExplosion, m_iExplosionId, id); }

    SHeldHandle m_hExplosion;
    int32_t& m_iExplosionId = m_hExplosion.id;

private:
    bool Exploding() const;
    void LeaveRemains();
};

// 33: a smoke effect follows its wreck for a while, then dies out.
class CAction_Smoke : public CAction {
public:
    explicit CAction_Smoke(CBaseObject** owner) : CAction(owner) {}
    CAction_Smoke(CBaseObject** owner, ActionArgReader& args);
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
    int32_t m_iRemaining = 0;
};

// 46: a blood spurt on a person that has been shot; the blood object lives as long as
// the action.
class CAction_Bleed : public CAction {
public:
    explicit CAction_Bleed(CBaseObject** owner) : CAction(owner) {}
    CAction_Bleed(CBaseObject** owner, ActionArgReader& args);
    ~CAction_Bleed() override;
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return false; }

    SHeldHandle m_hBlood;
    int32_t& m_iBloodId = m_hBlood.id;
    SHeldHandle m_hShooter;
    int32_t& m_iShooterId = m_hShooter.id;
};

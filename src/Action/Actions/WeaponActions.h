#pragma once
// Armed force: shooting with a line of fire, the sniper's aim, the flash grenade and
// the hostile person's threat.
#include <cstdint>
#include <string>

#include "Action/Action.h"

class ActionArgReader;

// The hit list of one bullet holds this many objects.
constexpr int32_t kMaxBulletHits = 64;

// 17: fires at a target; mode 0 keeps firing while it stays in range, mode 1 fires once.
class CAction_Shoot : public CAction {
public:
    explicit CAction_Shoot(CBaseObject** owner) : CAction(owner) {}
    CAction_Shoot(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hTarget, m_iTargetId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    // The range of the shooter (the bullet flies that far), 0 for no shooter.
    int32_t Range() const;

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
    int32_t m_iTargetX = 0;
    int32_t m_iTargetY = 0;
    int32_t m_iAim = -1;
    uint8_t m_bTutorialDone = 0;
    int32_t m_iMode = 0;
    int32_t m_iDelay = 0;
    uint8_t m_bFired = 0;
    // Mission 23's chase of an out-of-range single shot is queued once.
    bool m_bChaseQueued = false;

private:
    bool RangeTest();
    // Fires one bullet; false when the action ends at once (the transporter of mission 20).
    bool FireBullet();
    int32_t EndOfShot();
};

// 59: a sniper lies down and aims at a target.
class CAction_SniperTarget : public CAction {
public:
    explicit CAction_SniperTarget(CBaseObject** owner) : CAction(owner) {}
    CAction_SniperTarget(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hTarget, m_iTargetId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
    float m_fLastX = 0.0f;
    float m_fLastY = 0.0f;
    int32_t m_iAim = -1;
    uint8_t m_bKeepAiming = 0;
};

// 62: a flash grenade stuns everyone near the thrower.
class CAction_ThrowFlashGrenade : public CAction {
public:
    explicit CAction_ThrowFlashGrenade(CBaseObject** owner) : CAction(owner) {}
    CAction_ThrowFlashGrenade(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hTarget, m_iTargetId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
};

// 32: a hostile person warns its target before it attacks.
class CAction_Threaten : public CAction {
public:
    explicit CAction_Threaten(CBaseObject** owner) : CAction(owner) {}
    // The target and the duration in ticks (-1 none).
    CAction_Threaten(CBaseObject** owner, ActionArgReader& args);
    ~CAction_Threaten() override;
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hTarget, m_iTargetId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
    float m_fStartDistance = 0.0f;
    int32_t m_iTicks = -1;
    // The text shown, removed again when the action goes.
    std::string m_Shown;
    bool m_bShown = false;
};

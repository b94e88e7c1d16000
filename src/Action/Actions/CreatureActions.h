#pragma once
// The animals' bite and blow, the alien's ray and the fade it leaves, the attack on the
// alien, the chimpanzees' banana, and the units that talk.
#include <cstdint>
#include <string>

#include "Action/Action.h"
#include "Action/Actions/WeaponActions.h"

class ActionArgReader;
class CSample;

// 65: a cave bear pushes its victim every tick while it stays close; a shark bites once.
class CAction_Attack : public CAction {
public:
    explicit CAction_Attack(CBaseObject** owner) : CAction(owner) {}
    CAction_Attack(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hTarget, m_iTargetId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
    uint8_t m_bHit = 0;

private:
    bool InReach() const;
};

// 66: the alien aims like a shooter and casts its ray at the shot frame; the nearest
// one it meets fades out. Saved as the shot is.
class CAction_AlienAttack : public CAction_Shoot {
public:
    explicit CAction_AlienAttack(CBaseObject** owner) : CAction_Shoot(owner) {}
    CAction_AlienAttack(CBaseObject** owner, ActionArgReader& args) : CAction_Shoot(owner, args) {}
    ~CAction_AlienAttack() override;
    int32_t Start() override;
    int32_t Update() override;

    // The ray sound while it plays.
    CSample* m_pRaySound = nullptr;

private:
    bool InRange() const;
    void CastRay();
    void StopRay();
};

// 67: the owner fades out over its length in ticks and leaves the world.
class CAction_FadeOut : public CAction {
public:
    explicit CAction_FadeOut(CBaseObject** owner);
    CAction_FadeOut(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    int32_t m_iLength = 10;
    int32_t m_iCount = 0;
    int32_t m_iStartColor = -1;
};

// 68: a unit works on the alien with its saw; after the duration the alien is slain.
class CAction_SlayAlien : public CAction {
public:
    explicit CAction_SlayAlien(CBaseObject** owner) : CAction(owner) {}
    CAction_SlayAlien(CBaseObject** owner, ActionArgReader& args);
    ~CAction_SlayAlien() override;
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hTarget, m_iTargetId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
    int32_t m_iTicks = -1;
    CSample* m_pSaw = nullptr;
    uint8_t m_bSoundOn = 0;
};

// 31: the psychologist talks to a person that stays where it was.
class CAction_PsychologistSpeak : public CAction {
public:
    explicit CAction_PsychologistSpeak(CBaseObject** owner) : CAction(owner) {}
    CAction_PsychologistSpeak(CBaseObject** owner, ActionArgReader& args);
    ~CAction_PsychologistSpeak() override;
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
    // Kept and saved only.
    int32_t m_iStandX = 0;
    int32_t m_iStandY = 0;
    int32_t m_iStandHeading = 0;
    int32_t m_iTicks = -1;
};

// 47: shows a message once the owner stands where it was sent (tested once).
class CAction_MessageOnArrival : public CAction {
public:
    explicit CAction_MessageOnArrival(CBaseObject** owner) : CAction(owner) {}
    CAction_MessageOnArrival(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    // Fails on a text length outside 1 to kMaxText.
    bool Load(Platform::BinaryReader& in) override;

    static constexpr int32_t kMaxText = 4096;

    int32_t m_iX = -1;
    int32_t m_iY = -1;
    std::string m_Text;
    int32_t m_iPriority = 0;
    int32_t m_iDuration = 0;
    int32_t m_iHeading = -1;
    int32_t m_iRadius = -1;
};

// 104: a chimpanzee close to a banana eats it.
class CAction_Eat : public CAction {
public:
    explicit CAction_Eat(CBaseObject** owner) : CAction(owner) {}
    CAction_Eat(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hTarget, m_iTargetId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;

private:
    bool Close() const;
};

// 102: a unit takes a banana (the banana itself stays in the world). Its target is not
// saved.
class CAction_GetBanana : public CAction {
public:
    explicit CAction_GetBanana(CBaseObject** owner) : CAction(owner) {}
    CAction_GetBanana(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
};

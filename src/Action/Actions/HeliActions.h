#pragma once
#include "Action/Action.h"
#include "Action/StandPoints.h"
#include "Units/Car/Car.h"

class ActionArgReader;
class CCar;

// Landing and take-off count the drawing's lift between this and 0 in steps of 10.
constexpr int32_t kHeliFlightHeight = 160;

// A flying helicopter (place 4) comes down onto its ground point 160 further down the
// map, its drawing lowered tick by tick while a shadow follows the height.
class CAction_HeliLanding : public CAction {
public:
    explicit CAction_HeliLanding(CBaseObject** owner) : CAction(owner) {}
    CAction_HeliLanding(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    int32_t m_iX = 0;
    int32_t m_iY = 0;
    int32_t m_iHeading = 0;
    SHeldHandle m_Shadow;
};

// A landed helicopter goes up into place 4; once its height reaches 160 it waits for
// free air above and moves there.
class CAction_HeliTakeOff : public CAction {
public:
    explicit CAction_HeliTakeOff(CBaseObject** owner) : CAction(owner) {}
    CAction_HeliTakeOff(CBaseObject** owner, ActionArgReader&) : CAction(owner) {}
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Load(Platform::BinaryReader& in) override;

    SHeldHandle m_Shadow;
};

// A flying helicopter keeps above a target; never finishes by itself.
class CAction_HeliObserve : public CAction {
public:
    explicit CAction_HeliObserve(CBaseObject** owner) : CAction(owner) {}
    CAction_HeliObserve(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hTarget, m_iTargetId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
    int32_t m_iIdle = 0;
};

// The rescue helicopter winches an injured person up from its stand point.
class CAction_F203Pickup : public CAction {
public:
    explicit CAction_F203Pickup(CBaseObject** owner) : CAction(owner) {}
    CAction_F203Pickup(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
    CStandPoints m_Place; // the one point above the person
    uint8_t m_bLifted = 0;

private:
    bool InPlace(const CCar& heli) const;
};

// The rescue helicopter sets its person down below it, or beside where it can lie.
class CAction_F203Drop : public CAction {
public:
    explicit CAction_F203Drop(CBaseObject** owner) : CAction(owner) {}
    CAction_F203Drop(CBaseObject** owner, ActionArgReader&) : CAction(owner) {}
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    uint8_t m_bDropped = 0;

private:
    int32_t SetDown(CCar& heli);
};

// The police helicopter's searchlight on (132) or off (133); finishes on the next tick.
class CAction_F304_Light : public CAction {
public:
    explicit CAction_F304_Light(CBaseObject** owner, bool on = true) : CAction(owner), m_bOn(on) {}
    CAction_F304_Light(CBaseObject** owner, ActionArgReader&) : CAction(owner) {}
    int32_t Start() override;
    int32_t Update() override { return ActFinished; }
    bool CanSave() override { return true; }

protected:
    bool m_bOn = true;
};

class CAction_F304_LightOff : public CAction_F304_Light {
public:
    explicit CAction_F304_LightOff(CBaseObject** owner) : CAction_F304_Light(owner, false) {}
    CAction_F304_LightOff(CBaseObject** owner, ActionArgReader&) : CAction_F304_Light(owner, false) {}
};

// The fire-fighting plane flies along direction 6 until its y reaches the target's.
class CAction_F111Fly : public CAction {
public:
    explicit CAction_F111Fly(CBaseObject** owner) : CAction(owner) {}
    CAction_F111Fly(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    int32_t m_iX = 0; // kept, not used
    int32_t m_iY = 0;
};

// The plane drops its water: a splash effect follows it while persons around the
// splash point are pushed away and burning things are cooled.
class CAction_F111Splash : public CAction {
public:
    explicit CAction_F111Splash(CBaseObject** owner) : CAction(owner) {}
    CAction_F111Splash(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    int32_t m_iTicks = 0;
    SHeldHandle m_hEffect;
    int32_t& m_iEffectId = m_hEffect.id;
    int32_t m_iX = 0;
    int32_t m_iY = 0;

private:
    // A restored action looks once for the effect left in the world.
    void AdoptEffect(const CBaseObject& plane);
    void SplashAround();
    uint8_t m_bRestored = 0;
};

// One step of the plane along direction 6 by its type's speed; false when it cannot move.
bool FlyPlaneStep(CCar& plane);

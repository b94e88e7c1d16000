#pragma once
// The loaders' mission loads: cages, sandbags, waste barrels and bollards taken up and
// set down.
#include <cstdint>

#include "Action/Action.h"
#include "Action/StandPoints.h"

class ActionArgReader;
class CBaseMission;
class CCar;

// A loader at one of four stand points takes up or sets down at its target; the loader
// record. Subclasses do the work once the loader stands right.
class CMissionLoaderAction : public CAction {
public:
    explicit CMissionLoaderAction(CBaseObject** owner) : CAction(owner) {}
    CMissionLoaderAction(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return StartWithUpdate(); }
    bool CanSave() override { return IsTargetAlive(m_hTarget, m_iTargetId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
    int32_t m_iTargetX = 0;
    int32_t m_iTargetY = 0;
    CStandPoints m_Points;

protected:
    // The target is still where it was and the loader stands within 10 of a stand point
    // facing any of the headings; with the layer rule the target is not aboard a vehicle.
    bool IsInLoadPosition(const CCar& loader, bool layerRule) const;
};

// 98, 110: the loader takes up a cage or the sandbags; the mission hears of it.
class CMissionLoadUp : public CMissionLoaderAction {
public:
    using CMissionLoaderAction::CMissionLoaderAction;
    int32_t Update() override;

protected:
    virtual void Tell(CBaseMission& mission, CBaseObject** loader) = 0;
};

class CAction_M21_LoadUpCage : public CMissionLoadUp {
public:
    using CMissionLoadUp::CMissionLoadUp;

protected:
    void Tell(CBaseMission& mission, CBaseObject** loader) override;
};

class CAction_M15_LoadUpSand : public CMissionLoadUp {
public:
    using CMissionLoadUp::CMissionLoadUp;

protected:
    void Tell(CBaseMission& mission, CBaseObject** loader) override;
};

// 134: the loader sets its bollard down in the hole that is its target.
class CAction_M09_UnloadPoller : public CMissionLoaderAction {
public:
    using CMissionLoaderAction::CMissionLoaderAction;
    int32_t Update() override;
};

// 112: the loader takes up a waste barrel within 80.
class CAction_M15_LoadUpBarrel : public CAction {
public:
    explicit CAction_M15_LoadUpBarrel(CBaseObject** owner) : CAction(owner) {}
    CAction_M15_LoadUpBarrel(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hTarget, m_iTargetId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
};

// 101: the loader sets its cage down behind itself.
class CAction_M21_UnloadCage : public CAction {
public:
    explicit CAction_M21_UnloadCage(CBaseObject** owner) : CAction(owner) {}
    CAction_M21_UnloadCage(CBaseObject** owner, ActionArgReader&) : CAction(owner) {}
    int32_t Start() override;
    int32_t Update() override { return ActFinished; }
    bool CanSave() override { return true; }
};

// 111: the loader drops its sandbags into the dyke breach within 300.
class CAction_M15_DropSand : public CAction {
public:
    explicit CAction_M15_DropSand(CBaseObject** owner) : CAction(owner) {}
    CAction_M15_DropSand(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override { return ActFinished; }
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hBreach, m_iBreachId, id); }

    SHeldHandle m_hBreach;
    int32_t& m_iBreachId = m_hBreach.id;
};

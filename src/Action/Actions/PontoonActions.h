#pragma once
#include "Action/Action.h"
#include "Action/StandPoints.h"
#include "Units/Car/Car.h"

#include <vector>

class ActionArgReader;
class CCar;
class CSpot;

constexpr int32_t kMaxPontoonApproaches = 4;

// The pontoon vehicle builds a bridge of pieces across the two banks of a pontoon
// place: all pieces are placed hidden at once, then revealed one by one while the
// chain is pushed out.
class CAction_InstallPontoon : public CAction {
public:
    explicit CAction_InstallPontoon(CBaseObject** owner) : CAction(owner) {}
    CAction_InstallPontoon(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    CStandPoints m_Approaches;
    CSpot* m_pSpot = nullptr;
    int32_t m_iSlide = 0;
    uint8_t m_bBuilt = 0;
    int32_t m_iDir = 0;
    float m_fLength = 0.0f;
    int32_t m_iPhase = 0;
    float m_fFirstX = 0.0f;
    float m_fFirstY = 0.0f;
    SHeldHandle m_First;
    SHeldHandle m_Current;

private:
    int32_t Build(CCar& car);
    int32_t PushOut(CCar& car);
    // Chain walks stop after the pieces built (counted again after loading).
    int32_t Pieces();
    int32_t m_iPieces = 0;
    // Deletes every piece made so far; with the message when there was no room.
    int32_t Fail(CCar& car, std::vector<CBaseObject**>& pieces, bool noRoom);
};

// The permanent action of a bridge piece: the piece leaves the world once its pontoon
// vehicle or a neighbour in the chain is gone.
class CAction_BelongToBridge : public CAction {
public:
    explicit CAction_BelongToBridge(CBaseObject** owner) : CAction(owner) {}
    CAction_BelongToBridge(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    SHeldHandle m_Previous;
    SHeldHandle m_Next;
    int32_t m_iDir = 0;
    SHeldHandle m_Vehicle;
    CSpot* m_pSpot = nullptr;
};

// The pontoon vehicle takes its bridge in, the last piece first.
class CAction_DeinstallPontoon : public CAction {
public:
    explicit CAction_DeinstallPontoon(CBaseObject** owner) : CAction(owner) {}
    CAction_DeinstallPontoon(CBaseObject** owner, ActionArgReader&) : CAction(owner) {}
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    SHeldHandle m_First;
    SHeldHandle m_Current;
    int32_t m_iDir = 0;
    int32_t m_iSlide = 0;
    float m_fLength = 0.0f;

private:
    // Chain walks stop after the pieces found at the start (counted again after loading).
    int32_t Pieces();
    int32_t m_iPieces = 0;
};

// A vehicle at a bank hands itself to the idle pontoon vehicle, which moves it across.
class CAction_UseBridge : public CAction {
public:
    explicit CAction_UseBridge(CBaseObject** owner) : CAction(owner) {}
    CAction_UseBridge(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return IsHandleValid(m_hPontoon, m_iPontoonId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hPontoon, m_iPontoonId, id); }

    SHeldHandle m_hPontoon;
    int32_t& m_iPontoonId = m_hPontoon.id;
    CStandPoints m_Approaches;
};

// On the pontoon vehicle: moves the crossing vehicle over the bridge one unit a tick;
// the crossing vehicle has no skills meanwhile.
class CAction_TraverseBridge : public CAction {
public:
    explicit CAction_TraverseBridge(CBaseObject** owner);
    CAction_TraverseBridge(CBaseObject** owner, ActionArgReader& args);
    // A crossing that ends early gives the crossing vehicle its skills back.
    ~CAction_TraverseBridge() override;
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return IsHandleValid(m_hCrossing, m_iCrossingId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hCrossing, m_iCrossingId, id); }

    SHeldHandle m_hCrossing;
    int32_t& m_iCrossingId = m_hCrossing.id;
    int32_t m_iDir = 0;
    float m_fDistance = 0.0f;
    float m_fRemaining = 0.0f;

private:
    int32_t End(int32_t status);
    // Set while the crossing vehicle's skills are taken away.
    uint8_t m_bSkillsTaken = 0;
};

// The direction sector from one bank to the other.
int32_t GetBridgeDirection(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);

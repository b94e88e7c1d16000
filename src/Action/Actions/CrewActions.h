#pragma once
#include "Action/Action.h"
#include "Action/StandPoints.h"

class ActionArgReader;
class CCar;
class CPerson;

// 5: a person boards a vehicle from one of up to two door points. The safety-net team
// first takes its place at the door (137), then the doors open and the person is seated.
class CAction_EnterCar : public CAction {
public:
    explicit CAction_EnterCar(CBaseObject** owner) : CAction(owner) {}
    CAction_EnterCar(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hVehicle, m_iVehicleId); }
    bool Save(Platform::BinaryWriter& out) override;
    // Fails on a door point count outside 0 to 2.
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hVehicle, m_iVehicleId, id); }

    // The vehicle while the boarding rules let the owner in, else null.
    CCar* BoardingTest() const;

    SHeldHandle m_hVehicle;
    int32_t& m_iVehicleId = m_hVehicle.id;
    int32_t m_iVehicleX = 0;
    int32_t m_iVehicleY = 0;
    CStandPoints m_Doors; // up to two door points, no heading
    uint8_t m_bPrepared = 0;
};

// 137: a person at a vehicle door turns to direction 0 and plays its USE animation,
// backwards to take the seat (mode 0, at the expected point) or forwards to leave it (1).
class CAction_SeatInCar : public CAction {
public:
    explicit CAction_SeatInCar(CBaseObject** owner) : CAction(owner) {}
    CAction_SeatInCar(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    uint8_t m_cMode = 0;
    int32_t m_iX = 0;
    int32_t m_iY = 0;
    uint8_t m_bTurned = 0;

private:
    // Mode 0: the person still stands at the expected point.
    bool AtPlace(const CPerson& person) const;
};

// 142: a person waits near a point until its vehicle stands at the arrival point.
class CAction_WaitForCar : public CAction {
public:
    explicit CAction_WaitForCar(CBaseObject** owner) : CAction(owner) {}
    CAction_WaitForCar(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hVehicle, m_iVehicleId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hVehicle, m_iVehicleId, id); }

    SHeldHandle m_hVehicle;
    int32_t& m_iVehicleId = m_hVehicle.id;
    int32_t m_iArrivalX = 0;
    int32_t m_iArrivalY = 0;
    int32_t m_iWaitX = 0;
    int32_t m_iWaitY = 0;
};

// 16: one seat (or every seat, -1) of the owning vehicle gets out; with the flag only
// player units do (and "the_bitch" in mission 2).
class CAction_CrewGetOut : public CAction {
public:
    explicit CAction_CrewGetOut(CBaseObject** owner) : CAction(owner) {}
    CAction_CrewGetOut(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    int32_t m_iSeat = -1;
    uint8_t m_bPlayerUnitsOnly = 0;
};

// The rules the crew actions share.
// Helicopters and the boat open only where they may: a helicopter while it shows its
// LANDED or OPEN animation (F203WithInjured counts only for boarding), the boat "F116"
// only exactly at point B of the landing spot that holds it.
bool IsVehicleAccessible(const CCar& car, bool boarding);
// The number of units in the current view's selection (the selected units of the
// current world while there is no view).
int32_t GetSelectionCount();

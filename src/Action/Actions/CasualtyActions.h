#pragma once
#include "Action/Action.h"
#include "Action/StandPoints.h"

class ActionArgReader;
class CCar;
class CPerson;

// 80 and 81: a paramedic at one of the two rear door points of an F204 puts the
// injured person it carries into a patient seat (80) or takes the patient with the
// best health out (81).
class CAction_FeedF204 : public CAction {
public:
    explicit CAction_FeedF204(CBaseObject** owner) : CAction(owner) {}
    CAction_FeedF204(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hVehicle, m_iVehicleId, id); }

    SHeldHandle m_hVehicle;
    int32_t& m_iVehicleId = m_hVehicle.id;
    CStandPoints m_Doors; // the two rear door points
    int32_t m_iVehicleX = 0;
    int32_t m_iVehicleY = 0;
    int32_t m_iVehicleDir = 0;

protected:
    // The vehicle while the paramedic may load (or unload) at its door, else null.
    CCar* DoorTest(bool unloading) const;
    virtual bool Unloading() const { return false; }
};

class CAction_DischargeF204 : public CAction_FeedF204 {
public:
    explicit CAction_DischargeF204(CBaseObject** owner) : CAction_FeedF204(owner) {}
    CAction_DischargeF204(CBaseObject** owner, ActionArgReader& args) : CAction_FeedF204(owner, args) {}
    int32_t Update() override;

protected:
    bool Unloading() const override { return true; }
};

// 83: the decontamination vehicle lets the person it holds out beside it.
class CAction_F109Release : public CAction {
public:
    // Takes the vehicle's position and direction now.
    explicit CAction_F109Release(CBaseObject** owner);
    CAction_F109Release(CBaseObject** owner, ActionArgReader&) : CAction_F109Release(owner) {}
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    int32_t m_iX = 0;
    int32_t m_iY = 0;
    int32_t m_iDirection = 0;

private:
    bool StandsStill(const CCar& car) const;
};

// The vehicle opens its rear door (for half a second) unless it is open or opening.
void OpenRearDoorUnlessOpen(CCar& car);

// The door set by which an F109 lets its person out.
constexpr int32_t kF109ExitSet = 2;

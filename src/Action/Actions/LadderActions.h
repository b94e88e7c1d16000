#pragma once
// The turntable ladder (set up at a house, persons carried up and down) and the light
// mast.
#include "Action/Action.h"
#include "Action/Actions/IntsAction.h"

#include <cstdint>

class ActionArgReader;
class CCar;
class CPerson;

// The ladder vehicle raises its ladder to a house and is set up there.
class CAction_F106Install : public CAction {
public:
    explicit CAction_F106Install(CBaseObject** owner) : CAction(owner) {}
    CAction_F106Install(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
    // Stand x, y, heading.
    int32_t m_aiStand[3] = {};

private:
    bool Holds(const CCar& car) const;
};

// The ladder vehicle is packed up and gets its skills from its type again.
class CAction_F106Deinstall : public CAction {
public:
    explicit CAction_F106Deinstall(CBaseObject** owner) : CAction(owner) {}
    CAction_F106Deinstall(CBaseObject** owner, ActionArgReader&) : CAction(owner) {}
    int32_t Start() override;
    int32_t Update() override { return ActRunning; }
    bool CanSave() override { return true; }
};

// A person at the ladder foot (or in the house) steps onto the ladder: the ride is
// queued on the vehicle.
class CAction_EnterF106Ladder : public CAction {
public:
    explicit CAction_EnterF106Ladder(CBaseObject** owner) : CAction(owner) {}
    CAction_EnterF106Ladder(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hVehicle, m_iVehicleId, id); }

    SHeldHandle m_hVehicle;
    int32_t& m_iVehicleId = m_hVehicle.id;
    // The person's stand x, y, heading, then the vehicle's x, y, direction at the order.
    int32_t m_aiPlaces[6] = {};
    // 0 climb up, 1 climb down.
    uint8_t m_bDirection = 0;

private:
    bool Holds(const CPerson& person, const CCar& vehicle) const;
};

// The ride of the ladder with a rider (and the person the rider leads or is led by) or
// without: the base of both directions.
class CLadderRide : public CAction {
public:
    explicit CLadderRide(CBaseObject** owner) : CAction(owner) {}
    CLadderRide(CBaseObject** owner, ActionArgReader& args);
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hRider, m_iRiderId, id); }

    SHeldHandle m_hRider;
    int32_t& m_iRiderId = m_hRider.id;
    // Rider stand x, y, heading (kept and saved).
    int32_t m_aiStand[3] = {};
    SHeldHandle m_hPartner;
    int32_t& m_iPartnerId = m_hPartner.id;

protected:
    CPerson* Rider() const;
    CPerson* Partner() const;
    // Ends the rider's lead; the other person becomes the partner.
    void TakePartner(CPerson& rider);
    // The riders to the ladder point of the vehicle's frame.
    void Carry(CCar& vehicle);
    // The person on a free place near where it is; the hook of the direction, and the
    // partner's lead again.
    void StepOff(CCar& vehicle, CPerson& person, bool partner, int32_t hook);
    void EndRide(CCar& vehicle);
};

// From the upper posture down: the riders leave the house and are set down at the foot.
class CAction_F106LeaveUp : public CLadderRide {
public:
    using CLadderRide::CLadderRide;
    int32_t Start() override;
    int32_t Update() override;

private:
    bool RiderOk() const;
};

// From the lower posture up: at the top the riders enter the house at its last door.
class CAction_F106LeaveDown : public CLadderRide {
public:
    using CLadderRide::CLadderRide;
    int32_t Start() override;
    int32_t Update() override;

private:
    int32_t Finish(CCar& vehicle);
    void EnterHouse(CCar& vehicle, CPerson& person, CBaseObject** house, int32_t door, bool partner);
};

// The light mast is raised when the vehicle stands within reach + 50 of (x, y, reach).
class CAction_F120Light : public CIntsAction<3> {
public:
    using CIntsAction<3>::CIntsAction;
    int32_t Start() override;
    int32_t Update() override;

private:
    bool InReach(const CCar& car) const;
};

// The light mast is lowered again.
class CAction_F120LightOff : public CAction {
public:
    explicit CAction_F120LightOff(CBaseObject** owner) : CAction(owner) {}
    CAction_F120LightOff(CBaseObject** owner, ActionArgReader&) : CAction(owner) {}
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
};

// The ladder point offset for the animation (UP or DOWN), whether the vehicle faces 14,
// and the frame; frames past a table take its last row.
void GetLadderRiderOffset(bool up, bool direction14, int32_t frame, int32_t* x, int32_t* y);

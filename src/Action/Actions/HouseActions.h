#pragma once
#include "Action/Action.h"
#include "Action/Actions/IntsAction.h"

class ActionArgReader;

// 41: a person steps in at the house's entrance.
class CAction_EnterHouse : public CAction {
public:
    explicit CAction_EnterHouse(CBaseObject** owner) : CAction(owner) {}
    CAction_EnterHouse(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hHouse, m_iHouseId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hHouse, m_iHouseId, id); }

    SHeldHandle m_hHouse;
    int32_t& m_iHouseId = m_hHouse.id;
    int32_t m_iX = 0;
    int32_t m_iY = 0;
    uint8_t m_bForce = 0;

private:
    bool Holds() const;
};

// 42: a person at the entrance leaves its house.
class CAction_LeaveHouse : public CIntsAction<2> {
public:
    using CIntsAction::CIntsAction;
    int32_t Start() override;
    int32_t Update() override;

private:
    bool Holds() const;
};

// 45: the person walks through its house, hidden for seven ticks, and comes out at
// another door.
class CAction_ChangeExit : public CAction {
public:
    explicit CAction_ChangeExit(CBaseObject** owner) : CAction(owner) {}
    CAction_ChangeExit(CBaseObject** owner, ActionArgReader& args);
    ~CAction_ChangeExit() override;
    int32_t Start() override;
    int32_t Update() override;
    // Saved in a record of its own, so a game saved while the person is hidden brings
    // it out again.
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    int32_t m_iDoor = 0;
    SHeldHandle m_hVehicle;                // never set
    int32_t& m_iVehicleId = m_hVehicle.id; // never set
    int32_t m_iX = 0;
    int32_t m_iY = 0;
    int32_t m_iRemaining = 0;
    float m_fSavedX = 0.0f;
    float m_fSavedY = 0.0f;
    uint8_t m_bCheck = 1;
    uint8_t m_bMovedAway = 0;

private:
    int32_t PutBack();
};

// 74: a rescuer sends the persons in a house out.
class CAction_Evacuate : public CAction {
public:
    explicit CAction_Evacuate(CBaseObject** owner) : CAction(owner) {}
    CAction_Evacuate(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hHouse, m_iHouseId, id); }

    SHeldHandle m_hHouse;
    int32_t& m_iHouseId = m_hHouse.id;
    int32_t m_iX = 0;
    int32_t m_iY = 0;
    int32_t m_iHeading = 0;
    uint8_t m_bWaitForFire = 0;
    uint8_t m_bLastDoor = 0;
};

// 75: closes an evacuee's queue; ends at once.
class CAction_FollowRescuer : public CAction {
public:
    explicit CAction_FollowRescuer(CBaseObject** owner) : CAction(owner) {}
    CAction_FollowRescuer(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return ActFinished; }
    int32_t Update() override { return ActFinished; }
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hRescuer, m_iRescuerId, id); }

    SHeldHandle m_hRescuer;
    int32_t& m_iRescuerId = m_hRescuer.id;
    int32_t m_iRescuerX = -1;
    int32_t m_iRescuerY = -1;
};

// 69: the rescue dog goes back on its trainer's leash.
class CAction_DogJoinTrainer : public CAction {
public:
    explicit CAction_DogJoinTrainer(CBaseObject** owner) : CAction(owner) {}
    CAction_DogJoinTrainer(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override { return Holds() ? ActCancelled : ActFinished; }
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTrainer, m_iTrainerId, id); }

    SHeldHandle m_hTrainer;
    int32_t& m_iTrainerId = m_hTrainer.id;

private:
    bool Holds() const;
};

// 70: the dog barks at a person it found and stays until the person is carried away.
class CAction_DogReport : public CAction {
public:
    explicit CAction_DogReport(CBaseObject** owner) : CAction(owner) {}
    CAction_DogReport(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hPerson, m_iPersonId, id); }

    SHeldHandle m_hPerson;
    int32_t& m_iPersonId = m_hPerson.id;

private:
    bool PersonThere() const;
};

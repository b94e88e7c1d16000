#pragma once
#include "Action/Action.h"

class ActionArgReader;

// 9: a vehicle opens its doors (OPENING forwards, then OPEN), holds them open for a time
// (-1: for good, the action then ends open) and closes them (OPENING backwards) with the
// door sound.
class CAction_OpenDoors : public CAction {
public:
    explicit CAction_OpenDoors(CBaseObject** owner) : CAction(owner) {}
    // Hold time in ms, given to the action in ticks (-1 kept).
    CAction_OpenDoors(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    int32_t m_iHoldTicks = 0;
    // 0 opening, 1 open, 2 closing.
    int32_t m_iPhase = 0;
};

// 10: a vehicle shows its rear door open (HOPEN) for a time, then stands again.
class CAction_OpenRearDoor : public CAction {
public:
    explicit CAction_OpenRearDoor(CBaseObject** owner) : CAction(owner) {}
    CAction_OpenRearDoor(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    int32_t m_iHoldTicks = 0;
};

// 22: a unit at one of the level's exit points drives back to base and leaves the world.
class CAction_ReturnToBase : public CAction {
public:
    explicit CAction_ReturnToBase(CBaseObject** owner) : CAction(owner) {}
    CAction_ReturnToBase(CBaseObject** owner, ActionArgReader&) : CAction(owner) {}
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return true; }
};

// The door sound of vehicles (sound table entry 0).
constexpr int32_t kDoorSound = 0;

#pragma once
#include "Action/Action.h"

class ActionArgReader;

// A vehicle coasts along its heading, 0.2 slower every tick, until it stops.
class CAction_CarBrake : public CAction {
public:
    explicit CAction_CarBrake(CBaseObject** owner) : CAction(owner) {}
    CAction_CarBrake(CBaseObject** owner, ActionArgReader&) : CAction(owner) {}
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    float m_fSpeed = 0.0f; // world units per tick
};

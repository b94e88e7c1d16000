#pragma once
#include "Action/Action.h"

class ActionArgReader;

// The owner stands for a number of ticks, then the current mission hears of it.
class CAction_Wait : public CAction {
public:
    explicit CAction_Wait(CBaseObject** owner) : CAction(owner) {}
    // Duration in ms, given to the action in ticks.
    CAction_Wait(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    int32_t m_iTicks = 0;
};

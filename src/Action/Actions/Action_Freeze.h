#pragma once
#include "Action/Action.h"

class ActionArgReader;

// The owner stands frozen for a number of ticks.
class CAction_Freeze : public CAction {
public:
    explicit CAction_Freeze(CBaseObject** owner) : CAction(owner) {}
    // Duration in ms, given to the action in ticks.
    CAction_Freeze(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;

    int32_t m_iReserved = 0;
    int32_t m_iTicks = 0;
};

#pragma once
#include "Action/Action.h"

class ActionArgReader;

// Hold the front of the queue until it is cleared or replaced (0) or only keep the
// factory's numbering (34); both save the base record only.
class CAction_Idle : public CAction {
public:
    explicit CAction_Idle(CBaseObject** owner) : CAction(owner) {}
    CAction_Idle(CBaseObject** owner, ActionArgReader&) : CAction(owner) {}
    int32_t Start() override { return ActRunning; }
    int32_t Update() override { return ActRunning; }
    bool CanSave() override { return true; }
    bool HoldsStill() const override { return true; }
};

class CAction_DoNothing : public CAction {
public:
    explicit CAction_DoNothing(CBaseObject** owner) : CAction(owner) {}
    CAction_DoNothing(CBaseObject** owner, ActionArgReader&) : CAction(owner) {}
    int32_t Start() override { return ActRunning; }
    int32_t Update() override { return ActRunning; }
    bool CanSave() override { return true; }
    bool HoldsStill() const override { return true; }
};

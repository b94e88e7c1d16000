/*
 * Two actions that take their owner out of the world by returning ActRemoveOwner from Update, with
 * Start going through StartWithUpdate; neither adds fields, so the arguments go unread and the
 * base class's Save and Load are enough.
 */
#pragma once
#include "Action/Action.h"

class ActionArgReader;

// Removes its owner from the world, telling the current mission (8) or silently (77).
class CAction_Disappear : public CAction {
public:
    explicit CAction_Disappear(CBaseObject** owner) : CAction(owner) {}
    CAction_Disappear(CBaseObject** owner, ActionArgReader&) : CAction(owner) {}
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return true; }
};

class CAction_DisappearSilently : public CAction {
public:
    explicit CAction_DisappearSilently(CBaseObject** owner) : CAction(owner) {}
    CAction_DisappearSilently(CBaseObject** owner, ActionArgReader&) : CAction(owner) {}
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override { return ActRemoveOwner; }
    bool CanSave() override { return true; }
};

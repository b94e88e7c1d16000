/*
 * Lets a test watch or steer mission events without a class of its own: it assigns a function to a
 * public member, and the matching override passes its arguments on. The member is looked up at
 * each call, so a test may set, replace or clear it at any time between calls.
 */
#pragma once
// A mission whose hooks the test scripts: each hook calls its function when one is set
// and otherwise does what the base mission does.
#include "Mission/BaseMission.h"

#include <functional>

namespace kv2test {

class HookMission : public CBaseMission {
public:
    void OnAction8(CBaseObject** unit, CBaseObject** none) override {
        if (onAction8)
            onAction8(unit, none);
    }
    void OnAction22(CBaseObject** unit) override {
        if (onAction22)
            onAction22(unit);
    }
    void OnWaitDone(CBaseObject** unit) override {
        if (onWaitDone)
            onWaitDone(unit);
    }
    void OnPersonTypeChanged(CBaseObject** person) override {
        if (onPersonTypeChanged)
            onPersonTypeChanged(person);
    }
    // The function's answer goes back to the caller unchanged; with none set the answer is true.
    bool OnPathPointReached(CBaseObject** person) override {
        return onPathPointReached ? onPathPointReached(person) : true;
    }
    bool OnMoverBlocked(CBaseObject** unit, CBaseObject** blocker, int32_t index) override {
        return onMoverBlocked ? onMoverBlocked(unit, blocker, index) : true;
    }
    void AddMissionSkills(CBaseObject** unit) override {
        if (addMissionSkills)
            addMissionSkills(unit);
    }

    // Calling an empty std::function throws, which is why each hook tests its member first.
    // Whatever a function captures by reference must live as long as the mission can still call
    // it.
    std::function<void(CBaseObject**, CBaseObject**)> onAction8;
    std::function<void(CBaseObject**)> onAction22;
    std::function<void(CBaseObject**)> onWaitDone;
    std::function<void(CBaseObject**)> onPersonTypeChanged;
    std::function<bool(CBaseObject**)> onPathPointReached;
    std::function<bool(CBaseObject**, CBaseObject**, int32_t)> onMoverBlocked;
    std::function<void(CBaseObject**)> addMissionSkills;
};

} // namespace kv2test

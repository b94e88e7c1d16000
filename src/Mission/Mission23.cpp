#include "Mission/Mission23.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Units/UnitKinds.h"
#include "World/BaseObject.h"

CMission23::CMission23() { m_iMissionNumber = 23; }

namespace {
// Switches are worked from anywhere this near.
constexpr int32_t kSwitchReach = 40;

bool WorkSwitch(const SObjectHandle& handle, CBaseObject** unitHandle) {
    CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    const CBaseObject* sw = handle.Object();
    if (!unit || !sw)
        return false;
    unit->ClearActions();
    unit->QueueMoveToPoint(4, static_cast<float>(IntX(*sw)), static_cast<float>(IntY(*sw)), kSwitchReach);
    unit->AddAction(4, kActUseObject, ActionArgs().Handle(handle.slot).Int(0));
    return true;
}
} // namespace

bool CMission23::SwitchSignal(CBaseObject** target, CBaseObject** unit) {
    (void)target;
    return WorkSwitch(m_hSignalSwitch, unit);
}

bool CMission23::UseCrane(CBaseObject** target, CBaseObject** unit) {
    (void)target;
    return WorkSwitch(m_hCraneSwitch, unit);
}

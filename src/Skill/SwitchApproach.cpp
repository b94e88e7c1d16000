/*
 * Queues the walk to a switch and its operation; the two entry points differ only in whether house
 * moves come first.
 */
#include "Skill/SwitchApproach.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Skill/Skill.h"
#include "Skill/SkillKinds.h"
#include "World/BaseObject.h"

namespace {

bool Approach(CBaseObject** target, CBaseObject** unitHandle, bool houseMoves) {
    CBaseObject* unit = SkillObject(unitHandle);
    // Checked before the queue is cleared, so a refusal leaves the unit's present orders running.
    if (!unit || !SkillObject(target))
        return false;
    unit->ClearActions();
    // Has to follow ClearActions, which would drop these moves.
    if (houseMoves)
        CSkill::ReachTarget(target, unitHandle);
    const std::vector<SStandPoint> points = CSkill::QueueSidePoints(target, unitHandle, kSwitchPairs);
    ActionArgs use;
    // The number of points goes in ahead of the points themselves.
    use.Handle(target).Int(static_cast<int32_t>(points.size()));
    CSkill::AppendStandPoints(use, points);
    unit->AddAction(4, kActUseObject, use);
    return true;
}

} // namespace

bool ApplySwitchApproach(CBaseObject** target, CBaseObject** unit) { return Approach(target, unit, false); }

bool ApplySwitchApproachWithHouseMoves(CBaseObject** target, CBaseObject** unit) {
    return Approach(target, unit, true);
}

bool IsSwitchOneTarget(CBaseObject** target) {
    CBaseObject* t = SkillObject(target);
    return AsThing(t) && ObjectNamed(t, "switch_1");
}

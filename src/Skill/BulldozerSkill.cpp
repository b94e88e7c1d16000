/*
 * Lets a car take up the vehicle type "F114" by queueing an approach to one of its sides followed
 * by the work action, in a helper that other skills can reuse with their own action.
 */
#include "Skill/BulldozerSkill.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Skill/SkillKinds.h"
#include "World/BaseObject.h"

KV2_REGISTER_SKILL(17, CSkill_LoadUpBulldozer);

void QueueWorkFromLoadSides(CBaseObject** target, CBaseObject** unitHandle, int32_t work, bool withPoints) {
    CBaseObject* unit = SkillObject(unitHandle);
    if (!unit || !SkillObject(target))
        return;
    // The approach is queued in either case; withPoints only decides whether the places also
    // follow the target in the action's arguments, where the target comes first.
    const std::vector<SStandPoint> points = CSkill::QueueSidePoints(target, unitHandle, kLoadPairs, 0);
    ActionArgs args;
    args.Handle(target);
    if (withPoints)
        CSkill::AppendStandPoints(args, points);
    unit->AddAction(4, work, args);
}

void QueueLoadUpFromSides(CBaseObject** target, CBaseObject** unit) {
    QueueWorkFromLoadSides(target, unit, kActLoadUp);
}

bool CSkill_LoadUpBulldozer::CanApply(CBaseObject** target, CBaseObject** unit) const {
    return AsCar(SkillObject(unit)) && CarTypeIsExactly(AsCar(SkillObject(target)), {"F114"});
}

bool CSkill_LoadUpBulldozer::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    QueueLoadUpFromSides(target, unit);
    return true;
}

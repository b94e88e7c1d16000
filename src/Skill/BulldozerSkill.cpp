#include "Skill/BulldozerSkill.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Skill/SkillKinds.h"
#include "World/BaseObject.h"

KV2_REGISTER_SKILL(17, CSkill_LoadUpBulldozer);

namespace {
// Each side of the load, facing along it.
constexpr SSidePair kLoadSides[] = {{2, 2}, {6, 6}, {10, 10}, {14, 14}};
} // namespace

void QueueLoadUpFromSides(CBaseObject** target, CBaseObject** unitHandle) {
    CBaseObject* unit = SkillObject(unitHandle);
    if (!unit || !SkillObject(target))
        return;
    const std::vector<SStandPoint> points = CSkill::QueueSidePoints(target, unitHandle, kLoadSides, 0);
    ActionArgs load;
    load.Handle(target);
    CSkill::AppendStandPoints(load, points);
    unit->AddAction(4, kActLoadUp, load);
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

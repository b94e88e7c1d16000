/*
 * Decides when a unit may work on the wreck or the signal switch and queues that work on the unit.
 * Each Apply repeats its own CanApply before it touches the unit, so a refused order leaves the
 * queued actions as they were. The wreck's frame ties the two wreck skills together: outside the
 * tutorial cutting needs frame 0 and loading needs another frame, so they are not offered at once.
 */
#include "Skill/Mission01Skills.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Mission/Mission01.h"
#include "Skill/BulldozerSkill.h"
#include "Skill/SkillKinds.h"
#include "Skill/SwitchApproach.h"
#include "Skill/WreckMissionSkills.h"
#include "Units/Object/Object.h"

KV2_REGISTER_SKILL(52, CSkill_M01_OpenLandrover);
KV2_REGISTER_SKILL(53, CSkill_M01_LoadUpLandrover);
KV2_REGISTER_SKILL(54, CSkill_M01_SwitchSignal);

namespace {
constexpr int32_t kShearsSide = 6;
constexpr int32_t kShearsFacing = 14;
// The wreck's frame: 0 closed, 1 cut open.
bool IsOpened(const CObject* wreck) { return wreck->m_iFrame != 0; }
} // namespace

bool CSkill_M01_OpenLandrover::CanApply(CBaseObject** target, CBaseObject** unit) const {
    CObject* wreck = AsThing(SkillObject(target));
    if (!wreck || !AsPerson(SkillObject(unit)))
        return false;
    // The tutorial accepts an object of any name, frame and fire state, and needs no mission
    // object.
    if (IsTutorialRunning())
        return true;
    if (!ObjectNamed(wreck, "Landrover") || IsOpened(wreck) || wreck->m_iFireState != 0)
        return false;
    CMission01* mission = GetCurrentMissionAs<CMission01>(1);
    return mission && mission->CanOpenLandrover();
}

bool CSkill_M01_OpenLandrover::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    int32_t x = 0, y = 0;
    unit->GetPointBesideObject(target, kShearsSide, &x, &y);
    // The old actions must go before the shears are queued, or the clearing would drop the new
    // work too.
    unit->ClearActions();
    QueueShearsAt(unit, target, x, y, kShearsFacing);
    return true;
}

bool CSkill_M01_LoadUpLandrover::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CObject* wreck = AsThing(SkillObject(target));
    return wreck && ObjectNamed(wreck, "Landrover") && IsOpened(wreck) && AsCar(SkillObject(unit));
}

bool CSkill_M01_LoadUpLandrover::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    QueueLoadUpFromSides(target, unit);
    return true;
}

bool CSkill_M01_SwitchSignal::CanApply(CBaseObject** target, CBaseObject** unit) const {
    (void)unit;
    return IsSwitchOneTarget(target);
}

bool CSkill_M01_SwitchSignal::Apply(CBaseObject** target, CBaseObject** unit) const {
    return CanApply(target, unit) && ApplySwitchApproach(target, unit);
}

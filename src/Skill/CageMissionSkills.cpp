/*
 * Checks and queues the orders of the cage mission for loaders and persons. Each skill has a
 * CanApply that tests the target and the unit, and an Apply that repeats this test before it
 * queues anything, so a refused order leaves the unit's queue as it was. Apply then usually queues
 * the way to the target and, behind it, the work action that receives the target's handle.
 * Opening, closing and laying in a banana share one helper for walk, turn and work, and they
 * depend on the CMission21 object, which knows the state and the parts of a cage.
 */
#include "Skill/CageMissionSkills.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Mission/Mission21.h"
#include "Skill/BulldozerSkill.h"
#include "Skill/SkillKinds.h"
#include "Units/Car/Car.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"

KV2_REGISTER_SKILL(90, CSkill_M21_LoadUpCage);
KV2_REGISTER_SKILL(91, CSkill_M21_CloseCage);
KV2_REGISTER_SKILL(92, CSkill_M21_OpenCage);
KV2_REGISTER_SKILL(93, CSkill_M21_UnloadCage);
KV2_REGISTER_SKILL(94, CSkill_GetBanana);
KV2_REGISTER_SKILL(95, CSkill_M21_LooseLogs);
KV2_REGISTER_SKILL(96, CSkill_M21_PutBananaIntoCage);

namespace {

// The side of a cage part the units work it from.
constexpr int32_t kCageSide = 10;
// Where a person stands to open or close a cage: off that side, facing the door.
constexpr int32_t kCageDoorDX = -50;
constexpr int32_t kCageDoorDY = 30;
constexpr int32_t kCageDoorFacing = 6;
// A banana is laid in facing the back part.
constexpr int32_t kBananaFacing = 10;

bool IsCagePart(CBaseObject** target) {
    CBaseObject* t = SkillObject(target);
    // AsThing is tested first, so the type names are compared only for an object that passed it.
    return AsThing(t) && TypeIs(t, {"CageFront", "CageBack"});
}

// A cage part for a person, with mission 21 current to report whether that cage is open.
bool CageIs(CBaseObject** target, CBaseObject** unit, bool open) {
    const CMission21* mission = GetCurrentMissionAs<CMission21>(21);
    // The mission is tested before its flag is read, and the flag is read only for a cage part.
    // Without mission 21 the result is false for both values of open.
    return mission && IsCagePart(target) && AsPerson(SkillObject(unit)) && mission->GetCageFlag(target) == open;
}

// The walk to a point, the turn there and the work on the part; the queue is replaced.
void QueueAtCage(CBaseObject* unit, int32_t x, int32_t y, int32_t facing, int32_t work, CBaseObject** part) {
    unit->ClearActions();
    QueueMoveToPoint(unit, static_cast<float>(x), static_cast<float>(y));
    QueueTurnToAt(unit, static_cast<float>(x), static_cast<float>(y), facing);
    unit->AddAction(4, work, ActionArgs().Handle(part));
}

// Shared by both doors: the skill passes itself in, so its own CanApply decides whether the cage
// must be open or closed. That check also guarantees a person as the unit, which is why the
// pointer is used below without another test.
bool ApplyCageDoor(const CSkill& skill, CBaseObject** target, CBaseObject** unitHandle, int32_t work) {
    if (!skill.CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    int32_t x = 0, y = 0;
    unit->GetPointBesideObject(target, kCageSide, &x, &y);
    // The standing place is shifted from the side point: a side point of (400, 300) sends the
    // person to (350, 330).
    QueueAtCage(unit, x + kCageDoorDX, y + kCageDoorDY, kCageDoorFacing, work, target);
    return true;
}

} // namespace

// ---- the loader ----

bool CSkill_M21_LoadUpCage::CanApply(CBaseObject** target, CBaseObject** unit) const {
    return IsCagePart(target) && AsCar(SkillObject(unit));
}

bool CSkill_M21_LoadUpCage::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    ActionArgs load;
    load.Handle(target);
    // QueueSidePoints does two jobs here: it queues the approach and returns the places, which are
    // added behind the handle. It must run before the AddAction below, so that the loading comes
    // after the drive.
    CSkill::AppendStandPoints(load, CSkill::QueueSidePoints(target, unit, kLoadPairs));
    SkillObject(unit)->AddAction(4, kActM21LoadUpCage, load);
    return true;
}

bool CSkill_M21_UnloadCage::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CCar* loader = AsCar(SkillObject(unit));
    // The order is given on the loader itself, not on a cage, and is refused while it carries
    // nothing.
    return IsOwnSlot(target, unit) && loader && loader->GetCarriedObject() != nullptr;
}

bool CSkill_M21_UnloadCage::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    (*unit)->AddAction(4, kActM21UnloadCage);
    return true;
}

// ---- the cage doors ----

bool CSkill_M21_CloseCage::CanApply(CBaseObject** target, CBaseObject** unit) const {
    // Closing asks for an open cage and opening for a closed one, so at most one of the two
    // applies to the same part at a time.
    return CageIs(target, unit, true);
}

bool CSkill_M21_CloseCage::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplyCageDoor(*this, target, unit, kActM21CloseCage);
}

bool CSkill_M21_OpenCage::CanApply(CBaseObject** target, CBaseObject** unit) const {
    return CageIs(target, unit, false);
}

bool CSkill_M21_OpenCage::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplyCageDoor(*this, target, unit, kActM21OpenCage);
}

// ---- the bananas ----

bool CSkill_GetBanana::CanApply(CBaseObject** target, CBaseObject** unit) const {
    CBaseObject* t = SkillObject(target);
    return AsThing(t) && ObjectNamed(t, "Bananen") && AsPerson(SkillObject(unit));
}

bool CSkill_GetBanana::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    // The old queue is cleared first; done after LeaveHouseIfInside, the clearing would also drop
    // whatever that call had queued.
    unit->ClearActions();
    LeaveHouseIfInside(unit);
    CSkill::QueueSidePoints(target, unitHandle, kAroundPairs);
    unit->AddAction(4, kActGetBanana, ActionArgs().Handle(target));
    return true;
}

bool CSkill_M21_PutBananaIntoCage::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CPerson* person = AsPerson(SkillObject(unit));
    // Needs a person who already has a banana, which m_bBanana tells.
    return GetCurrentMissionAs<CMission21>(21) && IsCagePart(target) && person && person->m_bBanana;
}

// The banana goes into the back part of the cage whatever part was clicked.
bool CSkill_M21_PutBananaIntoCage::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    const CMission21* mission = GetCurrentMissionAs<CMission21>(21);
    // The mission pointer is needed below to look up the other part, so it is tested here in
    // addition to the check within CanApply.
    if (!mission || !CanApply(target, unitHandle))
        return false;
    CBaseObject** back = mission->GetCagePartner(target);
    // The part that was looked up goes through the same check as the clicked one; if it fails, the
    // order ends before the queue is touched.
    if (!CanApply(back, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    int32_t x = 0, y = 0;
    unit->GetPointBesideObject(back, kCageSide, &x, &y);
    // Unlike at the doors, the person stands on the side point itself, without the shift, and the
    // action gets the looked-up part instead of the clicked one.
    QueueAtCage(unit, x, y, kBananaFacing, kActM21PutBananaIntoCage, back);
    return true;
}

// ---- Skill_M21_LooseLogs ----

bool CSkill_M21_LooseLogs::CanApply(CBaseObject** target, CBaseObject** unit) const {
    CBaseObject* t = SkillObject(target);
    return AsThing(t) && ObjectNamed(t, "Baumstämme") && AsPerson(SkillObject(unit));
}

bool CSkill_M21_LooseLogs::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    // Queued before the work so that the person gets there first; the returned places are not
    // used, as the action takes only the target.
    CSkill::QueueSidePoints(target, unit, kLoadPairs);
    SkillObject(unit)->AddAction(4, kActM21LooseLogs, ActionArgs().Handle(target));
    return true;
}

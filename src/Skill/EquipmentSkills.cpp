/*
 * Turns player orders about tools, trees, locked houses and logs into queued actions on the
 * ordered unit. Each skill pairs a test, which changes nothing, with an apply step that repeats
 * the test and then adds walking, turning and working actions. The queued actions carry everything
 * they need as arguments: the target handle, points, directions and durations. The six fetch
 * skills share one test and one apply helper and differ in their vehicle names and work action.
 * Putting a log down is the exception to the plain pattern, since it changes the log for a moment
 * to find room and then restores it.
 */
#include "Skill/EquipmentSkills.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/Helper.h"
#include "Platform/Text.h"
#include "Skill/SkillKinds.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "World/Terrain.h"

#include <array>

namespace {

float F(int32_t v) { return static_cast<float>(v); }

// The terrain class whose value after a fire tells whether a burnt tree still stands.
constexpr int32_t kBurntTreeClass = 7;
// Handed to the work action as its last argument; the skill itself returns at once and does not
// wait.
constexpr int32_t kTreeCutMs = 10000;
constexpr int32_t kBreakOpenMs = 4000;

// The fetch test: a person at a vehicle of one of the names with an equipment door.
bool CanFetchFrom(CBaseObject** target, CBaseObject** unit, std::initializer_list<const char*> vehicles) {
    // The target must be a car and the unit a person. The car is tested first, so its type and
    // doors are read only once it is known to exist.
    const CCar* car = AsCar(SkillObject(target));
    if (!car || !AsPerson(SkillObject(unit)) || !CarTypeIs(car, vehicles))
        return false;
    const CCarType* type = car->GetCarType();
    // One usable door set out of 3 and 4 is enough here; the approach is given both numbers and
    // deals with the choice.
    return IsDoorSetUsable(type, 3) || IsDoorSetUsable(type, 4);
}

// Walks to the nearer equipment door, takes the tool and turns about.
bool ApplyFetch(const CSkill& skill, CBaseObject** target, CBaseObject** unit, int32_t work) {
    // The call goes through the skill reference, so each fetch skill is tested against its own
    // vehicle list. A refused order leaves the person's present actions untouched.
    if (!skill.CanApply(target, unit))
        return false;
    CBaseObject* person = SkillObject(unit);
    // Old orders go before anything is queued; clearing later would also remove the new walk.
    person->ClearActions();
    CSkill::ReachTarget(target, unit);
    // The turn is added only when a door approach was queued. The order counts as accepted either
    // way.
    if (CSkill::QueueDoorApproach(target, unit, 3, 4, work))
        person->QueueTurn(4, 8, 0);
    return true;
}

} // namespace

// ---- the fetch skills ----

KV2_REGISTER_SKILL(3, CSkill_GetAxeFromCar);
KV2_REGISTER_SKILL(4, CSkill_GetExtFromCar);
KV2_REGISTER_SKILL(5, CSkill_GetChainsawFromCar);
KV2_REGISTER_SKILL(6, CSkill_GetShearsFromCar);
KV2_REGISTER_SKILL(88, CSkill_GetHoseFromCar);
KV2_REGISTER_SKILL(118, CSkill_GetRopeFromCar);

bool CSkill_GetAxeFromCar::CanApply(CBaseObject** target, CBaseObject** unit) const {
    return CanFetchFrom(target, unit, {"F102", "F104", "F108"});
}
bool CSkill_GetAxeFromCar::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplyFetch(*this, target, unit, kActGetAxeFromCar);
}

bool CSkill_GetExtFromCar::CanApply(CBaseObject** target, CBaseObject** unit) const {
    return CanFetchFrom(target, unit, {"F102", "F104", "F105"});
}
bool CSkill_GetExtFromCar::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplyFetch(*this, target, unit, kActGetExtFromCar);
}

bool CSkill_GetShearsFromCar::CanApply(CBaseObject** target, CBaseObject** unit) const {
    return CanFetchFrom(target, unit, {"F102", "F108"});
}
bool CSkill_GetShearsFromCar::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplyFetch(*this, target, unit, kActGetShearsFromCar);
}

// The chainsaw, the hose and the rope share one test: only the "F102" carries them.
bool CSkill_GetChainsawFromCar::CanApply(CBaseObject** target, CBaseObject** unit) const {
    return CanFetchFrom(target, unit, {"F102"});
}
bool CSkill_GetChainsawFromCar::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplyFetch(*this, target, unit, kActGetChainsawFromCar);
}

bool CSkill_GetHoseFromCar::CanApply(CBaseObject** target, CBaseObject** unit) const {
    return CanFetchFrom(target, unit, {"F102"});
}
bool CSkill_GetHoseFromCar::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplyFetch(*this, target, unit, kActGetHoseFromCar);
}

bool CSkill_GetRopeFromCar::CanApply(CBaseObject** target, CBaseObject** unit) const {
    return CanFetchFrom(target, unit, {"F102"});
}
bool CSkill_GetRopeFromCar::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplyFetch(*this, target, unit, kActGetRopeFromCar);
}

// ---- Skill_DropEquipment ----

KV2_REGISTER_SKILL(10, CSkill_DropEquipment);

// The order is given to the unit itself, so there is no separate target to walk to.
bool CSkill_DropEquipment::CanApply(CBaseObject** target, CBaseObject** unit) const { return IsOwnSlot(target, unit); }

bool CSkill_DropEquipment::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    unit->ClearActions();
    // A hose layer goes back along its hose first; one without a connection (a savegame
    // can hold one) has nothing to walk back to and only drops.
    if (TypeIs(AsPerson(unit), {"FirefighterHose", "Firefighter2Hose"}))
        if (const CBaseObject* hose = HoseConnection(unit))
            QueueStraightLine(unit, F(IntX(*hose)), F(IntY(*hose)));
    // Added after the walk along the hose, so a hose layer reaches the connection before dropping.
    unit->AddAction(4, kActDropEquipment);
    return true;
}

// ---- Skill_CutTree ----

KV2_REGISTER_SKILL(14, CSkill_CutTree);

bool CSkill_CutTree::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CObject* tree = AsThing(SkillObject(target));
    // A tree with any fire state other than 0 is refused, as is a thing without the cuttable flag.
    if (!tree || !AsPerson(SkillObject(unit)) || !ThingFlag(tree, kThingCuttable) || tree->m_iFireState != 0)
        return false;
    // A tree that has not burnt down needs no look at the terrain; only a burnt one goes on to the
    // passage test.
    if (!tree->IsBurnedDown())
        return true;
    const CObjectType* type = tree->GetObjectType();
    // A burnt tree can still be felled while its value after the fire is below 100: 99 passes, 100
    // is refused. Without a type there is no terrain to ask, so the answer is no.
    return type && PassageValue(type->m_pTerrainAfterFire, kBurntTreeClass) < 100;
}

bool CSkill_CutTree::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    QueueWorkAround(target, unit, kActCutTree, ActionArgs().Handle(target).Int(kTreeCutMs));
    return true;
}

// ---- Skill_BreakHouseWithAxe ----

KV2_REGISTER_SKILL(35, CSkill_BreakHouseWithAxe);

// Shares its test with Skill_EnterLockedHouse.
bool CSkill_BreakHouseWithAxe::CanApply(CBaseObject** target, CBaseObject** unit) const {
    return IsLockedHouseFor(target, unit);
}

bool CSkill_BreakHouseWithAxe::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CHouse* house = AsHouse(SkillObject(target));
    CPerson* person = AsPerson(SkillObject(unitHandle));
    const CHouseType* type = house->GetHouseType();
    person->ClearActions();
    // A person already in a house is brought out before being sent to the new one.
    LeaveHouseIfInside(person);
    person->EnterHouse(target, 0, false);
    // A house without a type falls back to direction 0 and no entrance offset, so the point is
    // then reckoned from the draw position alone.
    const int32_t e = type ? type->m_iEntranceDir : 0;
    const float ex = house->m_fDrawX + F(type ? type->m_sEntranceX : 0);
    const float ey = house->m_fDrawY + F(type ? type->m_sEntranceY : 0);
    // Half the person's width plus 4 keeps the body clear of the entrance: a width of 20 gives 14.
    const float w = F(person->GetMaxWidth() / 2 + 4);
    // Directions run from 0 to 15, so adding 8 gives the opposite one: entrance direction 6 steps
    // back along 14. The person stands there and faces 6, towards the entrance.
    const SDirectionRow& back = g_DirectionTable[WrapDirection(static_cast<int8_t>(e + 8))];
    const int32_t px = TruncToInt(ex + w * back.fDirX), py = TruncToInt(ey + w * back.fDirY);
    person->AddAction(4, kActBreakHouseWithAxe, ActionArgs().Handle(target).Int(px).Int(py).Int(e).Int(kBreakOpenMs));
    return true;
}

// ---- Skill_PullAwayLog ----

KV2_REGISTER_SKILL(69, CSkill_PullAwayLog);

namespace {

// Each pair is the side to stand on and the direction to face there, so standing at 6 means facing
// 14, back towards the log. The two logs use different diagonals.
constexpr std::array<SSidePair, 2> kLog02Pairs{{{6, 14}, {14, 6}}};
constexpr std::array<SSidePair, 2> kLog06Pairs{{{2, 10}, {10, 2}}};

// Gives the target only if it is a thing of one of the two log types, ignoring case, and null
// otherwise. A result that is not null therefore has a type, which the apply step relies on.
const CObject* Log(CBaseObject** target) {
    const CObject* log = AsThing(SkillObject(target));
    const CObjectType* type = log ? log->GetObjectType() : nullptr;
    return type && (Platform::EqualsNoCase(type->m_pName, "log02") || Platform::EqualsNoCase(type->m_pName, "log06"))
               ? log
               : nullptr;
}

} // namespace

bool CSkill_PullAwayLog::CanApply(CBaseObject** target, CBaseObject**) const { return Log(target) != nullptr; }

bool CSkill_PullAwayLog::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    const CObject* log = Log(target);
    CBaseObject* unit = SkillObject(unitHandle);
    const bool across = Platform::EqualsNoCase(log->GetObjectType()->m_pName, "log06");
    const int32_t x = IntX(*log), y = IntY(*log);
    unit->ClearActions();
    ReachTarget(target, unitHandle);
    // One call both queues the walk and returns the stand points. They are passed on to the
    // pulling action so that it works with the same places the walk used.
    const std::vector<SStandPoint> points =
        across ? QueueSidePoints(target, unitHandle, kLog06Pairs) : QueueSidePoints(target, unitHandle, kLog02Pairs);
    ActionArgs args;
    args.Handle(target).Int(x).Int(y);
    AppendStandPoints(args, points);
    unit->AddAction(4, kActPullAwayLog, args);
    return true;
}

// ---- Skill_PutDownLog ----

KV2_REGISTER_SKILL(70, CSkill_PutDownLog);

namespace {

// The object the person carries (a log), while its slot still holds it.
CObject* CarriedThing(CBaseObject* unit) {
    const CPerson* person = AsPerson(unit);
    return person ? AsThing(CPerson::Resolve(person->m_hCarried, person->m_iCarriedId)) : nullptr;
}

} // namespace

bool CSkill_PutDownLog::CanApply(CBaseObject** target, CBaseObject** unit) const {
    return IsSameUnit(target, unit) && CarriedThing(SkillObject(unit)) != nullptr;
}

bool CSkill_PutDownLog::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    CObject* log = CarriedThing(unit);
    // Off its carrier for the length of the placement test only.
    CBaseObject** const link = log->m_ppLink;
    // The link, its id and the layer are saved together because all three are overwritten for the
    // test.
    const int32_t linkId = log->m_iLinkId, layer = log->m_iLayer;
    log->m_ppLink = nullptr;
    log->m_iLinkId = -1;
    log->m_iLayer = 0;
    bool placed = false;
    // The four diagonals are tried in this order and the first free one wins. If 2 is blocked and
    // 6 is free, the person turns to 6 and the log is put down at the point on that side; 10 and
    // 14 are not tried.
    for (int32_t d : {2, 6, 10, 14}) {
        int32_t x = 0, y = 0;
        log->GetPointBesideObject(unitHandle, d, &x, &y);
        // A true result means the place is blocked, so the loop goes on to the next side.
        if (log->SetPosition(F(x), F(y), true, 0))
            continue;
        unit->AddAction(0, kActTurn, ActionArgs().Double(0.0).Double(0.0).Int(d).Int(1).Int(0));
        unit->AddAction(4, kActPutDownLog, ActionArgs().Int(x).Int(y).Int(d));
        placed = true;
        break;
    }
    // Reached with or without a free side, so the log is linked to its carrier again in both
    // cases. With no room nothing was queued and the order is refused.
    log->m_ppLink = link;
    log->m_iLinkId = linkId;
    log->m_iLayer = layer;
    return placed;
}

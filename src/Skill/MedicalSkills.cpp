/*
 * Turns orders about casualties, frightened people, rescue dogs, evacuation, helicopter lifts and
 * decontamination into queued actions. Each apply step repeats its test, works out where the unit
 * must stand, then queues the walk, the turn and the work with the same coordinates as arguments.
 * Directions are numbers from 0 to 15, where adding 8 turns about and adding 4 makes a quarter
 * turn. Carrying links two people, so putting someone down must undo that link to test a place and
 * restore it when the person stays carried. Small helpers shared by several skills hold this
 * geometry.
 */
#include "Skill/MedicalSkills.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/Helper.h"
#include "Mission/Mission14.h"
#include "Platform/Random.h"
#include "Screens/View/GameView.h"
#include "Skill/SkillKinds.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarRules.h"
#include "Units/Car/CarType.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "World/Environment/Environment.h"

#include <utility>

namespace {

// The limit is inclusive: a dog exactly 1000 away can still be called.
constexpr float kDogCallRange = 1000.0f;
constexpr int32_t kMaxCalledDogs = 64;

float F(int32_t v) { return static_cast<float>(v); }
// Keeps the low four bits, which also works below zero: 18 becomes 2 and -4 becomes 12.
int32_t Wrap(int32_t d) { return d & 15; }

// Null gives false, so the callers need no check of their own.
bool IsRescueDog(const CPerson* person) { return person && person->GetTypeNumber() == kPtRescueDog; }

// Mission 14 keeps "kurshid" pinned under "mac" until a firefighter has pushed it aside.
bool IsHeldHostage(const CBaseObject* target) {
    // Without a current mission of this kind the pointer is null and nobody counts as held.
    const CMission14* mission = GetCurrentMissionAs<CMission14>(14);
    return mission && !mission->m_bMacMoved && ObjectNamed(target, "kurshid");
}

// An injured person a doctor or paramedic may care for.
CPerson* CareablePerson(CBaseObject** target, CBaseObject** unit) {
    CPerson* person = AsPerson(SkillObject(target));
    // The unit only has to be a person; its profession is not checked here.
    if (!person || !AsPerson(SkillObject(unit)) || IsHeldHostage(person) || IsRescueDog(person))
        return nullptr;
    // Animals are left out even when injured; rescue dogs were already refused by their type.
    return person->IsInjured() && person->m_iRole != kRoleAnimal ? person : nullptr;
}

// The casualty's lying direction brought to the diagonal of its quadrant: the stand
// points beside it exist only for the diagonals.
int32_t LyingDiagonal(const CBaseObject& casualty) { return QuadrantDiagonal(casualty.GetDirection()); }

// The side points along the casualty's length (a diagonal 2 or 10: directions 6 and
// 14; 6 or 14: 2 and 10) and across it (the other two), each facing the casualty.
std::pair<SSidePair, SSidePair> SidePairs(int32_t diagonal, bool across) {
    // The inequality swaps the axis when across is asked for. A diagonal of 2 gives sides 6 and 14
    // along and 2 and 10 across; a diagonal of 6 gives 2 and 10 along and 6 and 14 across.
    const bool first = (diagonal == 2 || diagonal == 10) != across;
    const int32_t d = first ? 6 : 2;
    return {{d, Wrap(d + 8)}, {Wrap(d + 8), d}};
}

// Replaces the unit's orders by the walk to the nearer of the two side points beside the
// casualty (each facing the casualty, or both facing against its lying direction).
std::vector<SStandPoint> ApproachCasualty(CBaseObject** target, CBaseObject** unitHandle, bool across,
                                          bool againstLying) {
    // Must run before the walk is queued, or it would remove it. Callers add their work action
    // after this function returns, for the same reason.
    SkillObject(unitHandle)->ClearActions();
    CSkill::ReachTarget(target, unitHandle);
    const int32_t a = LyingDiagonal(**target);
    auto [p, q] = SidePairs(a, across);
    // Both points then share one facing: for a casualty on diagonal 6 the unit faces 14 whichever
    // side it reaches.
    if (againstLying)
        p.facing = q.facing = Wrap(a + 8);
    const SSidePair pairs[2] = {p, q};
    // The returned points go into the work action, so it knows both places the unit may have
    // walked to.
    return CSkill::QueueSidePoints(target, unitHandle, pairs);
}

// ---- setting a carried person down ----

bool SetCarriedDown(CBaseObject** unitHandle, bool paramedic, int32_t work) {
    CPerson* unit = AsPerson(SkillObject(unitHandle));
    CPerson* carried = CarriedPersonOf(unit);
    // Nothing has been changed yet at this exit.
    if (!carried)
        return false;
    // The link is taken off so that the carried person can be given a heading and tested as a body
    // of its own.
    carried->AttachTo(nullptr, false);
    // The carried person takes over the carrier's house and door before places are tried; outside
    // a house the handle is cleared.
    carried->SetInHouse(InHouse(unit) ? unit->m_hHouse : nullptr);
    carried->SetHouseDoor(unit->m_iDoor);
    // A paramedic starts with heading 2. Anyone else starts opposite to the diagonal they face: a
    // carrier on diagonal 6 starts with 14.
    const int32_t first = paramedic ? 2 : Wrap(QuadrantDiagonal(unit->GetDirection()) + 8);
    // Steps of 4 visit each diagonal once. A start of 14 gives 14, 2, 6 and 10.
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t h = Wrap(first + 4 * k);
        // The heading is set before the point and the collision are worked out, so that both
        // belong to the heading being tried. The position stays the same.
        carried->SetPositionFacing(carried->m_fPosX, carried->m_fPosY, false, h);
        int32_t x = 0, y = 0;
        // For a paramedic the place lies a quarter turn from the body's heading, so heading 2 is
        // put down on side 6. For others the side equals the heading.
        carried->GetPointBesideObject(unitHandle, paramedic ? Wrap(h + 4) : h, &x, &y);
        if (carried->GetCollisionAt(F(x), F(y), h, -1))
            continue;
        // Carried until the drop action sets it down.
        carried->AttachTo(unitHandle, true);
        // The carrier turns opposite to the heading chosen for the body: heading 2 makes the
        // carrier face 10.
        unit->AddAction(0, kActTurn, ActionArgs().Double(0).Double(0).Int(Wrap(h + 8)).Int(1).Int(0));
        unit->AddAction(4, work, ActionArgs().Int(x).Int(y).Int(h));
        return true;
    }
    // All four places were blocked. The person is attached again and no action was queued, so the
    // carrier goes on as before.
    carried->AttachTo(unitHandle, true);
    return false;
}

// ---- the F204 and F109 doors ----

struct SDoorPoint {
    // Stays false when the door set cannot be used; the coordinates are then 0 and must not be
    // used as a place.
    bool present = false;
    int32_t x = 0, y = 0, facing = 0;
};

// The point at door set n of the vehicle, approached from the side of the door.
SDoorPoint DoorPoint(CBaseObject& unit, CBaseObject** vehicle, int32_t n) {
    SDoorPoint p;
    // The result is used without a check, so the handle must hold a car. The callers make sure of
    // this through their own tests.
    const CCarType* type = AsCar(SkillObject(vehicle))->GetCarType();
    if (!IsDoorSetUsable(type, n))
        return p;
    // Door sets are numbered from 1 while the array starts at 0, so door set 3 is entry 2.
    const CCarExitSet& set = type->m_ExitSets[n - 1];
    const int32_t a = Wrap((*vehicle)->GetDirection());
    int32_t side = 0;
    // A usable door set can still turn out not to be present for this direction, so callers look
    // at this field rather than at the set alone.
    p.present = GetDoorSide(set, a, &side, &p.facing);
    unit.GetApproachPoint(vehicle, side, PackDoorOffset(set, a), &p.x, &p.y);
    return p;
}

// The walk to the nearer of the ambulance bus's two side doors, facing the bus's own
// direction there, and the work.
bool ApplyAtBusDoors(const CSkill& skill, CBaseObject** vehicle, CBaseObject** unitHandle, int32_t work) {
    // The skill's own test is called, so feeding and discharging each keep their own condition on
    // how full the bus is.
    if (!skill.CanApply(vehicle, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    unit->ClearActions();
    CSkill::ReachTarget(vehicle, unitHandle);
    const int32_t a = Wrap((*vehicle)->GetDirection());
    // Both doors are worked out before any walk is queued, because the choice below depends on
    // whether one or both exist.
    SDoorPoint p3 = DoorPoint(*unit, vehicle, 3), p4 = DoorPoint(*unit, vehicle, 4);
    if (p3.present && p4.present) {
        // The leading 2 is the number of places that follow, each given as x, y and facing.
        unit->AddAction(4, kActGoNearest,
                        ActionArgs().Int(2).Double(p3.x).Double(p3.y).Int(a).Double(p4.x).Double(p4.y).Int(a).Int(0));
    } else {
        // With one door its point is copied into the other variable. If only door 4 exists, both
        // end up as door 4, and the work action below still gets two complete places.
        if (!p3.present)
            p3 = p4;
        p4 = p3;
        unit->QueueMoveTo(4, F(p3.x), F(p3.y), a);
    }
    // The argument layout is the same for one door and for two, so the action needs no special
    // case.
    unit->AddAction(4, work, ActionArgs().Handle(vehicle).Int(p3.x).Int(p3.y).Int(a).Int(p4.x).Int(p4.y).Int(a));
    return true;
}

bool IsBusWithSideDoor(CBaseObject** target) {
    const CCar* car = AsCar(SkillObject(target));
    const CCarType* type = car ? car->GetCarType() : nullptr;
    // The name is compared first, so the door sets are asked only for a matching car. One usable
    // side door is enough.
    return CarTypeIs(car, {"F204"}) && (IsDoorSetUsable(type, 3) || IsDoorSetUsable(type, 4));
}

// Null counts as not contaminated, which lets the caller ask about people who may not be there.
bool IsContaminated(const CPerson* person) { return person && person->m_cContamination != 0; }

// ---- the dog team ----

// A rescue dog of the trainer's that can be called back to him.
bool IsCallableDog(const CPerson* dog, const CPerson& trainer) {
    // Layer 1 is refused even when the trainer is on it too; on other layers both must match.
    if (!dog || dog->m_iLayer == 1 || !TypeIs(dog, {"RescueDog"}) || dog->m_iLayer != trainer.m_iLayer)
        return false;
    // A dog with another role or with any medical state other than 0 cannot be called.
    if (dog->m_iRole != kRolePlayer || dog->m_iMedicalState != 0)
        return false;
    return DistanceXY(dog->m_fPosX, dog->m_fPosY, trainer.m_fPosX, trainer.m_fPosY) <= kDogCallRange;
}

// The nearest callable dog among the first 64 of the world's person table.
CPerson* NearestDog(const CPerson& trainer) {
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return nullptr;
    CObjectTable<CBaseObject>& persons = world->Persons();
    CPerson* nearest = nullptr;
    float best = 0.0f;
    int32_t found = 0;
    // The loop ends at the table's high-water mark or once enough callable dogs have been
    // compared.
    for (int32_t i = 0; i < persons.GetHighWater() && found < kMaxCalledDogs; ++i) {
        CPerson* dog = AsPerson(persons.At(i));
        if (!IsCallableDog(dog, trainer))
            continue;
        // Counts only dogs that passed the test, so other people and empty slots do not use up the
        // limit of 64.
        ++found;
        const float d = DistanceXY(dog->m_fPosX, dog->m_fPosY, trainer.m_fPosX, trainer.m_fPosY);
        // The first dog found is taken as it is; later ones must be strictly nearer, so at equal
        // distance the earlier slot wins.
        if (!nearest || d < best)
            nearest = dog, best = d;
    }
    return nearest;
}

void SetTrainerType(CPerson& trainer, const char* name) {
    // If no type has this name, the trainer keeps the present one.
    if (CPersonType* type = FindPersonTypeNamed(name))
        trainer.InitType(type);
}

} // namespace

// ---- Skill_HealInjured ----

KV2_REGISTER_SKILL(15, CSkill_HealInjured);

bool CSkill_HealInjured::CanApply(CBaseObject** target, CBaseObject** unit) const {
    return CareablePerson(target, unit) != nullptr;
}

bool CSkill_HealInjured::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    // The unit stands along the casualty's length and faces the casualty from whichever side it
    // reaches.
    const std::vector<SStandPoint> points = ApproachCasualty(target, unitHandle, false, false);
    ActionArgs heal;
    heal.Handle(target).Int(2);
    AppendStandPoints(heal, points);
    SkillObject(unitHandle)->AddAction(4, kActHealInjured, heal);
    // Queued after the healing, so that it does not come into play before the work.
    QueueLeaveState(unitHandle, kLeaveStandUp);
    return true;
}

// ---- Skill_ParamedicPickupInjured, Skill_PullAwayInjured ----

KV2_REGISTER_SKILL(12, CSkill_ParamedicPickupInjured);
KV2_REGISTER_SKILL(40, CSkill_PullAwayInjured);

namespace {

// An injured person that no other rescuer is lifting or setting down.
bool CanTakeUp(CBaseObject** target, CBaseObject** unit) {
    // Healing has no such condition: being lifted rules out only a second pick-up.
    const CPerson* person = CareablePerson(target, unit);
    return person && !person->m_bBeingCarried;
}

} // namespace

bool CSkill_ParamedicPickupInjured::CanApply(CBaseObject** target, CBaseObject** unit) const {
    return CanTakeUp(target, unit);
}

bool CSkill_ParamedicPickupInjured::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    ActionArgs pickup;
    // The casualty's position is taken when the order is given and travels with the action,
    // separate from the stand points.
    pickup.Handle(target).Int(IntX(**target)).Int(IntY(**target));
    // Both stand points share one facing here, and only their x and y go into the arguments.
    for (const SStandPoint& s : ApproachCasualty(target, unitHandle, false, true))
        pickup.Int(s.x).Int(s.y);
    SkillObject(unitHandle)->AddAction(4, kActParamedicPickupInjured, pickup);
    return true;
}

bool CSkill_PullAwayInjured::CanApply(CBaseObject** target, CBaseObject** unit) const {
    return CanTakeUp(target, unit);
}

bool CSkill_PullAwayInjured::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    ActionArgs pull;
    pull.Handle(target).Int(IntX(**target)).Int(IntY(**target));
    // Across puts the stand points in line with the casualty's heading: for diagonal 6 these are
    // sides 6 and 14, each facing inwards.
    AppendStandPoints(pull, ApproachCasualty(target, unitHandle, true, false));
    SkillObject(unitHandle)->AddAction(4, kActPullAwayInjured, pull);
    return true;
}

// ---- Skill_ParamedicDropInjured, Skill_PutDownInjured ----

KV2_REGISTER_SKILL(13, CSkill_ParamedicDropInjured);
KV2_REGISTER_SKILL(41, CSkill_PutDownInjured);

bool CSkill_ParamedicDropInjured::CanApply(CBaseObject** target, CBaseObject** unit) const {
    return IsOwnSlot(target, unit) && CarriedPersonOf(AsPerson(*unit));
}

bool CSkill_ParamedicDropInjured::Apply(CBaseObject** target, CBaseObject** unit) const {
    // The result of the placement is passed on, so the order is refused when there is no room on
    // any side.
    return CanApply(target, unit) && SetCarriedDown(unit, true, kActParamedicDropInjured);
}

bool CSkill_PutDownInjured::CanApply(CBaseObject** target, CBaseObject** unit) const {
    return IsSameUnit(target, unit) && CarriedPersonOf(AsPerson(*unit));
}

bool CSkill_PutDownInjured::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    // The result is not passed on: the order counts as accepted even if no side was free and the
    // person stays carried.
    SetCarriedDown(unit, false, kActPutDownInjured);
    return true;
}

// ---- Skill_PickupDrowning ----

KV2_REGISTER_SKILL(86, CSkill_PickupDrowning);

bool CSkill_PickupDrowning::CanApply(CBaseObject** target, CBaseObject**) const {
    const CPerson* person = AsPerson(SkillObject(target));
    // Only the target's role decides; the ordered unit is not looked at.
    return person && person->m_iRole == kRoleInWater;
}

bool CSkill_PickupDrowning::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    unit->ClearActions();
    // The approach is queued ahead of the pick-up, which gets the handle and so can look up where
    // the person is by then.
    QueueCloseIn(target, unitHandle, 50);
    unit->AddAction(4, kActPickupDrowning, ActionArgs().Handle(target).Int(80));
    return true;
}

// ---- Skill_PsychologistSpeak ----

KV2_REGISTER_SKILL(25, CSkill_PsychologistSpeak);

bool CSkill_PsychologistSpeak::CanApply(CBaseObject** target, CBaseObject** unit) const {
    CBaseObject* t = SkillObject(target);
    // The handles themselves are compared here, so this refuses an order on the unit's own slot.
    if (!t || target == unit)
        return false;
    // In this one mission a house with this name can be spoken to, so it is let through before the
    // tests meant for people.
    if (CurrentMission() == 25 && AsHouse(t) && ObjectNamed(t, "Flugzeug"))
        return true;
    const CPerson* person = AsPerson(t);
    // Injured people and animals are refused, as is anyone on layer 1.
    return person && person->m_iRole != kRoleAnimal && !person->IsInjured() && person->m_iLayer != 1;
}

bool CSkill_PsychologistSpeak::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    CBaseObject* t = *target;
    const int32_t a = Wrap(t->GetDirection());
    const SDirectionRow& step = g_DirectionTable[a];
    // 100 in front of the target.
    const int32_t px = TruncToInt(F(IntX(*t)) + 100.0f * step.fDirX);
    // The point is taken from where the target stands and looks now. With the target at 300, 400
    // and a step of 1, 0 it is 400, 400.
    const int32_t py = TruncToInt(F(IntY(*t)) + 100.0f * step.fDirY);
    unit->ClearActions();
    ReachTarget(target, unitHandle);
    const CPerson* person = AsPerson(t);
    // People who are not hostile are approached from a free diagonal side. Hostile ones, and a
    // target that is not a person, are met from the front, except for the named one in mission 11.
    if ((person && person->m_iRole != kRoleHostile) || (CurrentMission() == 11 && ObjectNamed(t, "shocked"))) {
        // A person on the move is followed and stopped first: the whole close-in.
        if (t->GetActionCount() > 0)
            QueueCloseIn(target, unitHandle, 50);
        else
            unit->AddAction(4, kActGoToSide, ActionArgs().Handle(target).Int(4).Int(2).Int(6).Int(10).Int(14));
    } else {
        // This branch keeps a distance of 100 and turns to the target as a separate step, since it
        // does not end on one of its sides.
        QueueMoveToward(unit, F(px), F(py), target, 100);
        unit->AddAction(4, kActTurnToObject, ActionArgs().Handle(target));
    }
    // The action gets the point in front whichever way the unit came. The facing is the target's
    // turned about: a target looking to 2 is spoken to facing 10.
    unit->AddAction(4, kActPsychologistSpeak, ActionArgs().Handle(target).Int(px).Int(py).Int(Wrap(a + 8)).Int(5000));
    return true;
}

// ---- Skill_CallDog, Skill_SendDog ----

KV2_REGISTER_SKILL(60, CSkill_CallDog);
KV2_REGISTER_SKILL(61, CSkill_SendDog);

// Takes the dog off the leash and stands it beside the trainer. Null means there was no dog or no
// room, and in the second case everything is as it was before.
CPerson* PutDogDown(CBaseObject** trainerHandle) {
    CPerson* trainer = AsPerson(SkillObject(trainerHandle));
    CPerson* dog = trainer ? AsPerson(CPerson::Resolve(trainer->m_hCarried, trainer->m_iCarriedId)) : nullptr;
    if (!dog)
        return nullptr;
    // The leash consists of three things: this handle with its id, the trainer's type and the
    // dog's attachment. All three are undone before a place is tried.
    SetHandle(nullptr, trainer->m_hCarried, trainer->m_iCarriedId);
    SetTrainerType(*trainer, "RescueDogTrainer");
    dog->AttachTo(nullptr, false);
    const int32_t dir = Wrap(trainer->GetDirection());
    int32_t x = 0, y = 0;
    // The side is a quarter turn from where the trainer looks: direction 2 gives side 14.
    dog->GetPointBesideObject(trainerHandle, Wrap(dir - 4), &x, &y);
    // A true result means that the place is blocked; only then is a free spot searched for,
    // starting from that same point.
    if (dog->SetPositionFacing(F(x), F(y), true, dir)) {
        float fx = F(x), fy = F(y);
        if (!dog->FindFreeSpot(15, &fx, &fy, 200.0f)) {
            // No room beside the trainer: the dog stays on the leash.
            SetHandle(dog->m_ppHandle, trainer->m_hCarried, trainer->m_iCarriedId);
            // The three parts of the leash are put back together. Leaving one out would give a
            // trainer whose type does not match what he leads.
            SetTrainerType(*trainer, "RescueDogTrainerWithDog");
            dog->AttachTo(trainerHandle, true);
            return nullptr;
        }
        // The search has already found this spot free, so the dog is placed without another test.
        dog->SetPositionFacing(fx, fy, false, dir);
    }
    return dog;
}

bool CSkill_CallDog::CanApply(CBaseObject** target, CBaseObject** unitHandle) const {
    const CPerson* trainer = AsPerson(SkillObject(unitHandle));
    if (!trainer)
        return false;
    // An order on the trainer himself means any dog will do, and is refused while he still leads
    // one.
    if (IsSameUnit(target, unitHandle))
        return !CPerson::Resolve(trainer->m_hCarried, trainer->m_iCarriedId);
    // An order on a certain dog is judged by that dog alone.
    return IsCallableDog(AsPerson(SkillObject(target)), *trainer);
}

bool CSkill_CallDog::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CPerson* trainer = AsPerson(*unitHandle);
    CPerson* dog = IsSameUnit(target, unitHandle) ? NearestDog(*trainer) : AsPerson(*target);
    // With no dog in range the order still counts as accepted, but nobody's actions change.
    if (!dog)
        return true;
    dog->ClearActions();
    // The roles are swapped: the dog is the one that walks and the trainer is its target. The
    // trainer's own orders are not touched.
    QueueCloseIn(unitHandle, dog->m_ppHandle, 40, 60);
    dog->AddAction(4, kActDogJoinTrainer, ActionArgs().Handle(unitHandle));
    return true;
}

bool CSkill_SendDog::CanApply(CBaseObject** target, CBaseObject** unitHandle) const {
    const CPerson* trainer = AsPerson(SkillObject(unitHandle));
    // There must be a dog on the leash to send, and the trainer must be on layer 0.
    return trainer && IsSameUnit(target, unitHandle) && CPerson::Resolve(trainer->m_hCarried, trainer->m_iCarriedId) &&
           trainer->m_iLayer == 0;
}

bool CSkill_SendDog::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CPerson* trainer = AsPerson(*unitHandle);
    if (!CPerson::Resolve(trainer->m_hCarried, trainer->m_iCarriedId))
        return false;
    CPerson* dog = PutDogDown(unitHandle);
    // There was no room to put the dog down, so it is still on the leash and no search is queued.
    if (!dog)
        return true;
    // Nine points spread over the 1500 square at the view's top-left corner.
    int32_t cx = 0, cy = 0;
    // Without a view the square starts at 0, 0.
    if (const CGameView* view = GetCurrentView())
        cx = view->m_iCameraX, cy = view->m_iCameraY;
    SSkillPoint points[9];
    int32_t n = 0;
    // Three rows by three columns, 500 apart, with one random point in each cell. With the camera
    // at 200, the middle column covers x from 700 to 1199.
    for (int32_t r = 0; r <= 1000; r += 500)
        for (int32_t c = 0; c <= 1000; c += 500) {
            // The x is drawn before the y; changing the order would give other points for the same
            // random sequence.
            const int32_t px = cx + c + Platform::Rand() % 500;
            points[n++] = {px, cy + r + Platform::Rand() % 500};
        }
    auto distance = [&](const SSkillPoint& p) {
        return DistanceXY(trainer->m_fPosX, trainer->m_fPosY, F(p.x), F(p.y));
    };
    // Sorts by exchange so that the points nearest to the trainer come first. Distances are
    // measured from the trainer for every point, not from one point to the next.
    for (int32_t i = 0; i < 9; ++i)
        for (int32_t j = i + 1; j < 9; ++j)
            if (distance(points[j]) < distance(points[i]))
                std::swap(points[i], points[j]);
    dog->m_bDogSearch = 1;
    // Old orders are removed once, before the loop; inside it this would leave only the last
    // point.
    dog->ClearActions();
    for (const SSkillPoint& p : points) {
        dog->QueueMoveTo(4, F(p.x), F(p.y), -1);
        // A wait follows each walk, so the dog pauses at every point before going on.
        dog->AddAction(4, kActWait, ActionArgs().Int(23));
    }
    return true;
}

// ---- Skill_Evacuate ----

KV2_REGISTER_SKILL(64, CSkill_Evacuate);

bool CSkill_Evacuate::CanApply(CBaseObject** target, CBaseObject** unit) const {
    return AsHouse(SkillObject(target)) && !IsSameUnit(target, unit);
}

bool CSkill_Evacuate::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    CHouse* house = AsHouse(*target);
    const CHouseType* type = house->GetHouseType();
    // Leaves before anything is cleared, so a house without a type costs the unit none of its
    // orders.
    if (!type)
        return false;
    // The net decides both where the unit stands and the two flag bytes given to the action.
    const bool net = TypeIs(unit, {"FirefightersWithSafetyNet"});
    int32_t x = 0, y = 0, heading = -1;
    if (!net) {
        heading = type->m_iEntranceDir;
        // Half the unit's width plus 4, as a distance out from the entrance: a width of 30 gives
        // 19. The unit stands opposite to the entrance direction and faces along it.
        const int32_t w = unit->GetMaxWidth() / 2 + 4;
        const SDirectionRow& step = g_DirectionTable[Wrap(heading + 8)];
        x = TruncToInt(house->m_fDrawX + F(type->m_sEntranceX) + F(w) * step.fDirX);
        y = TruncToInt(house->m_fDrawY + F(type->m_sEntranceY) + F(w) * step.fDirY);
    } else if (!type->m_DoorData.empty()) {
        // The net goes under the last door.
        const CHouseDoor& door = type->m_DoorData.back();
        // The unit stands on the side opposite to the approach direction and then looks along it:
        // direction 2 gives side 10 and heading 2.
        const int32_t k = Wrap(door.m_iApproachDir + 8);
        const auto ox = static_cast<uint16_t>(door.m_Approach.x);
        const auto oy = static_cast<uint16_t>(door.m_Approach.y + door.m_iValue);
        // The offset packs x into the low 16 bits and y into the high 16. The 16-bit casts keep a
        // negative x from spilling into y: x -3 with y 5 becomes 0x0005FFFD.
        unit->GetApproachPoint(target, k, static_cast<int32_t>(ox | (static_cast<uint32_t>(oy) << 16)), &x, &y);
        heading = Wrap(k + 8);
    } else {
        // A house without doors is approached on side 6, facing back to it with 14.
        unit->GetPointBesideObject(target, 6, &x, &y);
        heading = 14;
    }
    unit->ClearActions();
    QueueMoveToPoint(unit, F(x), F(y));
    // The two net branches set a heading of 0 to 15, so only an entrance direction of -1 skips
    // this turn.
    if (heading != -1)
        QueueTurnToAt(unit, F(x), F(y), heading);
    unit->AddAction(4, kActEvacuate,
                    ActionArgs().Handle(target).Int(x).Int(y).Int(heading).Byte(net ? 1 : 0).Byte(net ? 1 : 0));
    return true;
}

// ---- Skill_F203Pickup, Skill_F203Drop ----

KV2_REGISTER_SKILL(62, CSkill_F203Pickup);
KV2_REGISTER_SKILL(63, CSkill_F203Drop);

bool CSkill_F203Pickup::CanApply(CBaseObject** target, CBaseObject**) const {
    const CPerson* person = AsPerson(SkillObject(target));
    // Any medical state other than 0 will do here, which is a different question from the injured
    // test used for care on the ground.
    if (!person || person->m_iMedicalState == 0 || person->m_iRole == kRoleAnimal || IsRescueDog(person))
        return false;
    // A hostile person is refused only while in mode 6.
    if (person->m_iRole == kRoleHostile && person->m_iMode == 6)
        return false;
    // Layer 0 is the rule; mission 7 also allows layer 3.
    const bool layer = person->m_iLayer == 0 || (CurrentMission() == 7 && person->m_iLayer == 3);
    return layer && !person->m_bBeingCarried;
}

bool CSkill_F203Pickup::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* heli = SkillObject(unitHandle);
    // The helicopter goes to a point 125 less in y than the person: a casualty at y 600 is lifted
    // from y 475.
    const int32_t x = IntX(**target), y = IntY(**target) - 125;
    const int32_t a = Wrap((*target)->GetDirection());
    heli->ClearActions();
    QueueMoveToPoint(heli, F(x), F(y));
    QueueTurnToAt(heli, F(x), F(y), a);
    heli->AddAction(4, kActF203Pickup, ActionArgs().Handle(target).Int(x).Int(y).Int(a));
    // Other units finish with the pick-up itself; only these two types get the extra closing step.
    if (CarTypeIs(AsCar(heli), {"F203", "F203WithInjured"}))
        QueueLeaveState(unitHandle, kLeaveTakeOff);
    return true;
}

bool CSkill_F203Drop::CanApply(CBaseObject** target, CBaseObject** unit) const {
    CCar* heli = AsCar(SkillObject(unit));
    // The order must be given to the helicopter itself, and someone must be on board.
    if (!heli || !IsSameUnit(target, unit) || !heli->m_hCarried.Get())
        return false;
    // Tests the ground 125 further down in y, the same offset as for the pick-up, and refuses
    // while something is in the way.
    return !heli->GetCollisionAt(heli->m_fPosX, heli->m_fPosY + 125.0f, 6, 0);
}

bool CSkill_F203Drop::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    CBaseObject* heli = *unit;
    heli->ClearActions();
    // Brought to the diagonal of its quadrant before the drop, which follows as the next action.
    heli->QueueTurn(4, QuadrantDiagonal(heli->GetDirection()), 1);
    heli->AddAction(4, kActF203Drop);
    return true;
}

// ---- Skill_FeedF204, Skill_DischargeF204, Skill_Decontaminate ----

KV2_REGISTER_SKILL(71, CSkill_FeedF204);
KV2_REGISTER_SKILL(72, CSkill_DischargeF204);
KV2_REGISTER_SKILL(73, CSkill_Decontaminate);

bool CSkill_FeedF204::CanApply(CBaseObject** target, CBaseObject**) const {
    // The cast is used directly because the bus test before it has already proved the target to be
    // a car. The order of the two conditions matters.
    return IsBusWithSideDoor(target) && !AsCar(*target)->IsF204CarFull();
}

bool CSkill_FeedF204::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplyAtBusDoors(*this, target, unit, kActFeedF204);
}

bool CSkill_DischargeF204::CanApply(CBaseObject** target, CBaseObject**) const {
    // The counterpart to feeding: a partly filled bus passes both tests.
    return IsBusWithSideDoor(target) && !AsCar(*target)->IsF204CarEmpty();
}

bool CSkill_DischargeF204::Apply(CBaseObject** target, CBaseObject** unit) const {
    return ApplyAtBusDoors(*this, target, unit, kActDischargeF204);
}

bool CSkill_Decontaminate::CanApply(CBaseObject** target, CBaseObject** unitHandle) const {
    const CCar* car = AsCar(SkillObject(target));
    const CPerson* unit = AsPerson(SkillObject(unitHandle));
    // Only the first side door leads into the decontamination place.
    if (!CarTypeIs(car, {"F109"}) || car->m_hCarried.Get() || !IsDoorSetUsable(car->GetCarType(), 3) || !unit)
        return false;
    // It is enough that one of the group is contaminated: the unit, the person carried, the one
    // led or the one leading. A clean rescuer can therefore bring a contaminated person.
    return IsContaminated(unit) || IsContaminated(CarriedPersonOf(unit)) || IsContaminated(unit->GetLed()) ||
           IsContaminated(unit->GetLeader());
}

bool CSkill_Decontaminate::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    unit->ClearActions();
    ReachTarget(target, unitHandle);
    // The test has already established a matching vehicle with this door set usable, which the
    // door calculation needs.
    const SDoorPoint p = DoorPoint(*unit, target, 3);
    QueueMoveToPoint(unit, F(p.x), F(p.y));
    QueueTurnToAt(unit, F(p.x), F(p.y), p.facing);
    // The one place is given twice, which matches the two-place layout used for the bus doors.
    unit->AddAction(4, kActDecontaminate,
                    ActionArgs().Handle(target).Int(p.x).Int(p.y).Int(p.facing).Int(p.x).Int(p.y).Int(p.facing));
    return true;
}

/*
 * Carries out the orders of the special vehicles: ladder, crane, light mast, water cannon,
 * searchlight, loaders, boats and pontoon bridge. CanApply tests without changing anything; Apply
 * checks again before it acts, since things can differ by then. The typical order replaces the
 * unit's queue with a move, a turn and the working action, which receives the same point and
 * direction as the move. The cannon is switched directly on the car instead, and the searchlight
 * and unload orders leave the queue standing. Landing places and bridge ends come from points 0
 * and 1 of the world's spots.
 */
#include "Skill/VehicleSkills.h"

#include "Skill/BulldozerSkill.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Action/Actions/PontoonActions.h"
#include "Base/BankSprite.h"
#include "Base/DayTime.h"
#include "Base/Helper.h"
#include "Mission/Mission25.h"
#include "Platform/Text.h"
#include "Skill/SkillKinds.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "Units/Object/Object.h"
#include "Units/Person/Person.h"
#include "World/Environment/Environment.h"
#include "World/Spot.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Compared with CarTypeNumber by both searchlight skills.
constexpr int32_t kTypeF304 = 32;
// Spots of the boats' landing places and of the pontoon bridge.
constexpr int32_t kBoatSpotKind = 1;
constexpr int32_t kPontoonSpotKind = 0;
// The value of a person's m_iLayer that InLadderHouse takes as being inside a house.
constexpr int32_t kInsideHouse = 2;
// Used twice by the light order: as the arrival distance of the drive and as a parameter of the
// light action, so both change together.
constexpr int32_t kMastRange = 150;
// How far from the door point a person on the way down may stop.
constexpr int32_t kLadderRange = 50;
// The day phase in which both searchlight orders are refused.
constexpr int32_t kAfternoon = 2;

float F(int32_t v) { return static_cast<float>(v); }
// Takes sums such as h - 4 or a + 8. With 16 directions these run from -4 to 23 and fit the signed
// byte; 12 + 8 = 20, for example, comes out as 4.
int32_t Wrap(int32_t d) { return WrapDirection(static_cast<int8_t>(d)); }

SSkillPoint SpotPoint(const CSpot& spot, int32_t i) { return {spot.m_aiPoints[i][0], spot.m_aiPoints[i][1]}; }

// The ladder's leave actions take a rider; these orders have none.
ActionArgs NoRider() { return ActionArgs().Handle(nullptr).Int(0).Int(0).Int(0); }

// A null animation matches nothing, so a car type that lacks the animation does not count as
// playing it even when the car has no current animation.
bool AnimationIs(const CCar& car, const CAnimation* animation) { return animation && car.m_pActAnim == animation; }

// ---- the turntable ladder ----

// Where the ladder meets a house: the outside point and direction of the house type's
// last door, from the house's current frame. False for a house type without doors.
bool LadderDoor(const CHouse& house, SSkillPoint* point, int32_t* direction) {
    // Both results are written only on success; after false the caller's values are unchanged.
    const CHouseType* type = house.GetHouseType();
    if (!type)
        return false;
    // The smaller of the stored count and the real list length keeps the index below in range: a
    // count of 3 with 2 doors in the list gives door 1.
    const int32_t doors = std::min(type->m_iDoorCount, static_cast<int32_t>(type->m_DoorData.size()));
    if (doors <= 0)
        return false;
    const CHouseDoor& door = type->m_DoorData[static_cast<size_t>(doors - 1)];
    float ox = house.m_fDrawX, oy = house.m_fDrawY;
    // The frame's offset shifts the drawn house, and the door data is added on top of it. Without
    // a picture or frame the draw position alone is the base.
    if (const CBankFrame* f = house.m_pPicture ? house.m_pPicture->GetFrame(house.m_iFrame) : nullptr) {
        ox += F(f->iXOffset);
        oy += F(f->iYOffset);
    }
    // The position is cut to whole pixels before the door's offset is added: 120.7 with an
    // approach of 15 gives 135.
    point->x = TruncToInt(ox) + door.m_Approach.x;
    point->y = TruncToInt(oy) + door.m_Approach.y;
    *direction = door.m_iApproachDir;
    return true;
}

// An idle player "F106" whose ladder stands at a house.
CCar* IdleLadder(CBaseObject** target) {
    // Gives null unless every condition holds, an empty action queue included, so a ladder that is
    // still busy takes no new climber.
    CCar* car = AsCar(SkillObject(target));
    if (!car || car->m_iMode != 2 || !CarTypeIs(car, {"F106"}) || !car->m_bInstalled || car->GetActionCount() > 0)
        return nullptr;
    return car;
}

// The person is inside the house the ladder stands at.
bool InLadderHouse(const CPerson* person, const CCar& ladder) {
    // The house is matched by id, and a null person counts as not inside.
    return person && person->m_iLayer == kInsideHouse && person->m_iHouseId == ladder.m_iInstalledAtId;
}

} // namespace

// The number picks the row of the registry's slot table, so class and number belong together: row
// 78 holds the texts of Skill_F106Install.
KV2_REGISTER_SKILL(78, CSkill_F106Install);
KV2_REGISTER_SKILL(79, CSkill_F106Deinstall);
KV2_REGISTER_SKILL(80, CSkill_F106GoUp);
KV2_REGISTER_SKILL(81, CSkill_F106GoDown);

bool CSkill_F106Install::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CHouse* house = AsHouse(SkillObject(target));
    const CCar* car = AsCar(SkillObject(unit));
    const CHouseType* type = house ? house->GetHouseType() : nullptr;
    // The house type needs a standard interior picture, and a ladder that already stands at a
    // house must be taken down before it can be set up again.
    if (!type || !car || car->m_bInstalled || !type->m_apPictures[kInStandard])
        return false;
    const int32_t doors = std::min(type->m_iDoorCount, static_cast<int32_t>(type->m_DoorData.size()));
    // The airliner of mission 25 takes the ladder at its single door; a type without
    // doors has no place for it.
    if (CurrentMission() == 25 && type->m_pName == "Airbus")
        return doors > 0;
    // Other houses need at least two doors. LadderDoor takes the last one, so door 0 is not the
    // ladder's there.
    return doors > 1;
}

bool CSkill_F106Install::Apply(CBaseObject** target, CBaseObject** unit) const {
    SSkillPoint p;
    int32_t e = 0;
    // The dereference relies on CanApply having found a house first, so the order of the two tests
    // matters.
    if (!CanApply(target, unit) || !LadderDoor(*AsHouse(*target), &p, &e))
        return false;
    CCar* car = AsCar(*unit);
    int32_t facing = 10;
    // The door's direction picks the side on which the car parks. A door point of (400, 300) with
    // direction 6 gives (310, 335) and facing 14; with direction 10 it gives (400, 350) and facing
    // 10.
    if (e < 8) {
        facing = 14;
        p.x -= 90;
        p.y += 35;
    } else {
        p.y += 50;
    }
    // The type's hot point is added last: with a hot point of (20, 10), the (310, 335) above
    // becomes (330, 345).
    if (const CCarType* type = car->GetCarType()) {
        p.x += type->m_iHotX;
        p.y += type->m_iHotY;
    }
    car->ClearActions();
    QueueMoveToPoint(car, F(p.x), F(p.y));
    QueueTurnToAt(car, F(p.x), F(p.y), facing);
    // Gets the very place and facing of the move and turn before it, so the three must be changed
    // together.
    car->AddAction(4, kActF106Install, ActionArgs().Handle(target).Int(p.x).Int(p.y).Int(facing));
    return true;
}

bool CSkill_F106Deinstall::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CCar* car = AsCar(SkillObject(target));
    // The order is given by pointing the ladder at itself, and only while it is installed.
    return car && IsSameUnit(target, unit) && car->m_bInstalled;
}

bool CSkill_F106Deinstall::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    CCar* car = AsCar(*target);
    const CCarType* type = car->GetCarType();
    car->ClearActions();
    // If the raised animation is current, the ladder first leaves that pose; this action has to
    // stand before the one that takes the ladder down.
    if (AnimationIs(*car, type ? type->m_pUp : nullptr))
        car->AddAction(4, kActF106LeaveUp, NoRider());
    car->AddAction(4, kActF106Deinstall);
    return true;
}

bool CSkill_F106GoUp::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CCar* ladder = IdleLadder(target);
    const CPerson* person = AsPerson(SkillObject(unit));
    // A person already in the ladder's house is refused here and served by CSkill_F106GoDown, so
    // the two skills never apply together.
    return ladder && person && !InLadderHouse(person, *ladder);
}

bool CSkill_F106GoUp::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    CCar* ladder = AsCar(*target);
    CPerson* person = AsPerson(*unit);
    const CCarType* type = ladder->GetCarType();
    ladder->ClearActions();
    // The ladder's part goes into its own queue, the person's into another; the ladder leaves its
    // raised pose without a rider before the climb.
    if (AnimationIs(*ladder, type ? type->m_pUp : nullptr))
        ladder->AddAction(4, kActF106LeaveUp, NoRider());
    const int32_t a = ladder->GetDirection();
    person->ClearActions();
    int32_t x = 0, y = 0;
    person->GetPointBesideObject(target, a, &x, &y);
    // The person stands on the side the ladder points to and turns to face back at it: ladder
    // direction 14 gives 22, which wraps to 6.
    const int32_t f = Wrap(a + 8);
    QueueMoveToPoint(person, F(x), F(y));
    QueueTurnToAt(person, F(x), F(y), f);
    // The leading byte 0 marks the way up; CSkill_F106GoDown queues the same action with 1.
    person->AddAction(4, kActEnterF106Ladder, ActionArgs().Byte(0).Handle(target).Int(x).Int(y).Int(f));
    return true;
}

bool CSkill_F106GoDown::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CCar* ladder = IdleLadder(target);
    if (!ladder || !InLadderHouse(AsPerson(SkillObject(unit)), *ladder))
        return false;
    // The way down starts at a door of the house; a house gone or without doors has none.
    const CHouse* house = AsHouse(CPerson::Resolve(ladder->m_hInstalledAt, ladder->m_iInstalledAtId));
    // Point and direction are thrown away; only whether a door exists counts here.
    SSkillPoint p;
    int32_t e = 0;
    return house && LadderDoor(*house, &p, &e);
}

bool CSkill_F106GoDown::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    CCar* ladder = AsCar(*target);
    CPerson* person = AsPerson(*unit);
    const CCarType* type = ladder->GetCarType();
    SSkillPoint l;
    int32_t e = 0;
    // Relies on CanApply, which has just resolved this handle to a house and found its door; that
    // is why the result is not looked at.
    LadderDoor(*AsHouse(*ladder->m_hInstalledAt), &l, &e);
    ladder->ClearActions();
    // The mirror of the way up: here the lowered animation is the one to be left first.
    if (AnimationIs(*ladder, type ? type->m_pDown : nullptr))
        ladder->AddAction(4, kActF106LeaveDown, NoRider());
    // The reverse of the door's outside direction: 6 becomes 14.
    const int32_t f = Wrap(e + 8);
    person->ClearActions();
    // The person may stop up to 50 away from the door point, so the turn after it names only a
    // direction and not a position as QueueTurnToAt does.
    person->QueueMoveToPoint(4, F(l.x), F(l.y), kLadderRange);
    person->QueueTurn(4, f, 1);
    person->AddAction(4, kActEnterF106Ladder, ActionArgs().Byte(1).Handle(target).Int(l.x).Int(l.y).Int(f));
    return true;
}

// ---- the crane ----

KV2_REGISTER_SKILL(85, CSkill_F112Drag);

namespace {
// The two directions of a pair are a quarter turn apart (14 + 4 wraps to 2), not a half turn as in
// kSwitchPairs, so the crane stands sideways to its load.
constexpr std::array<SSidePair, 4> kCranePairs{{{2, 6}, {6, 10}, {10, 14}, {14, 2}}};
} // namespace

bool CSkill_F112Drag::CanApply(CBaseObject** target, CBaseObject**) const {
    CBaseObject* t = SkillObject(target);
    if (!t)
        return false;
    // Mission 11 lifts its wagon 7 through its own skill.
    if (CurrentMission() == 11 && t->m_iKind == kKindObject && ObjectNamed(t, "wagon_07"))
        return false;
    // Otherwise the object's own liftable flag decides, and the unit plays no part in the test.
    return ThingFlag(AsThing(t), kThingLiftable);
}

bool CSkill_F112Drag::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    // The choice of the four places replaces the queue.
    const std::vector<SStandPoint> points = QueueSidePoints(target, unit, kCranePairs, 0);
    // Here the points follow the target without a count before them, unlike in the switch
    // approach, so the two argument lists cannot be swapped.
    ActionArgs args;
    args.Handle(target);
    AppendStandPoints(args, points);
    SkillObject(unit)->AddAction(4, kActF112Drag, args);
    return true;
}

// ---- the light mast ----

KV2_REGISTER_SKILL(83, CSkill_F120Light);
KV2_REGISTER_SKILL(84, CSkill_F120LightOff);

// Applies only where there is no target object, because the order is meant for a point on the
// ground.
bool CSkill_F120Light::CanApply(CBaseObject** target, CBaseObject**) const { return SkillObject(target) == nullptr; }

bool CSkill_F120Light::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    if (!CanApply(target, unitHandle))
        return false;
    // The point under the mouse, which the skill menu keeps while it is open.
    const SSkillPoint m = GetMousePoint();
    CBaseObject* unit = SkillObject(unitHandle);
    unit->ClearActions();
    // The car need not reach the point: it stops within 150 of it, then turns towards it and
    // lights it.
    unit->QueueMoveToPoint(4, F(m.x), F(m.y), kMastRange);
    unit->AddAction(4, kActTurnToPoint, ActionArgs().Int(m.x).Int(m.y));
    unit->AddAction(4, kActF120Light, ActionArgs().Int(m.x).Int(m.y).Int(kMastRange));
    // A car whose type is F120Light, ignoring case, gets the light-off action in addition, with 2
    // as first argument where the steps above pass 4.
    if (CarTypeIs(AsCar(unit), {"F120Light"}))
        unit->AddAction(2, kActF120LightOff);
    return true;
}

// Switching off is ordered by pointing the unit at itself, whereas lighting needs empty ground, so
// one target never offers both.
bool CSkill_F120LightOff::CanApply(CBaseObject** target, CBaseObject** unit) const { return IsSameUnit(target, unit); }

bool CSkill_F120LightOff::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    SkillObject(unit)->ClearActions();
    SkillObject(unit)->AddAction(4, kActF120LightOff);
    return true;
}

// ---- the water cannon ----

KV2_REGISTER_SKILL(49, CSkill_F303WaterOn);
KV2_REGISTER_SKILL(50, CSkill_F303WaterOff);

namespace {

// Returns the car only if its water is in the state asked for. The on skill asks for false and the
// off skill for true, so exactly one of them can apply to a given F303.
CCar* Cannon(CBaseObject** target, CBaseObject** unit, bool on) {
    CCar* car = AsCar(SkillObject(target));
    // The flag is a number, so it is reduced to true or false before the comparison; any value but
    // 0 counts as on.
    if (!car || !IsSameUnit(target, unit) || !CarTypeIs(car, {"F303"}) || (car->m_bWaterOn != 0) != on)
        return nullptr;
    return car;
}

// The car's own tick works the cannon; the skill only switches it and forgets what it
// aimed at.
void SwitchCannon(CCar& car, bool on) {
    car.m_bWaterOn = on ? 1 : 0;
    // Target, id and direction are reset together in both directions of the switch, so an old aim
    // cannot outlive it.
    car.m_hTarget = nullptr;
    car.m_iTargetId = -1;
    car.m_iAimDir = -1;
    if (car.m_pWaterJet) {
        // The stream belongs to a world: the car's own is asked first, the current one only if
        // that is missing.
        CEnvironment* world = GetWorldOf(car.m_ppHandle);
        if (!world)
            world = GetCurrentWorld();
        if (world)
            world->DeleteWaterStream(car.m_pWaterJet);
        // Cleared after the deletion, or the next switch would hand the same stream over a second
        // time.
        car.m_pWaterJet = nullptr;
    }
}

} // namespace

bool CSkill_F303WaterOn::CanApply(CBaseObject** target, CBaseObject** unit) const {
    return Cannon(target, unit, false) != nullptr;
}

bool CSkill_F303WaterOn::Apply(CBaseObject** target, CBaseObject** unit) const {
    CCar* car = Cannon(target, unit, false);
    if (!car)
        return false;
    // No queue is touched, so the car goes on with its orders while the water is switched.
    SwitchCannon(*car, true);
    return true;
}

bool CSkill_F303WaterOff::CanApply(CBaseObject** target, CBaseObject** unit) const {
    return Cannon(target, unit, true) != nullptr;
}

bool CSkill_F303WaterOff::Apply(CBaseObject** target, CBaseObject** unit) const {
    CCar* car = Cannon(target, unit, true);
    if (!car)
        return false;
    SwitchCannon(*car, false);
    return true;
}

// ---- the searchlight ----

KV2_REGISTER_SKILL(133, CSkill_F304_LightOff);
KV2_REGISTER_SKILL(134, CSkill_F304_Light);

bool CSkill_F304_Light::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CCar* car = AsCar(SkillObject(target));
    if (!car || !IsSameUnit(target, unit))
        return false;
    // A lit F304 is refused here and left to the light-off skill.
    if (CarTypeNumber(car) == kTypeF304 && IsSearchlightOn(car))
        return false;
    // Both searchlight skills also require a layer other than 0 and a day phase other than 2.
    return car->m_iLayer != 0 && GetDayPhase() != kAfternoon;
}

bool CSkill_F304_Light::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    // Added without clearing the queue, so a flight under way is not broken off.
    SkillObject(unit)->AddAction(2, kActF304Light);
    return true;
}

// Type, light and layer are read from the unit; the target only has to be a car.
bool CSkill_F304_LightOff::CanApply(CBaseObject** target, CBaseObject** unitHandle) const {
    const CCar* heli = AsCar(SkillObject(unitHandle));
    return AsCar(SkillObject(target)) && CarTypeNumber(heli) == kTypeF304 && IsSearchlightOn(heli) &&
           heli->m_iLayer != 0 && GetDayPhase() != kAfternoon;
}

bool CSkill_F304_LightOff::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    SkillObject(unit)->AddAction(2, kActF304LightOff);
    return true;
}

// ---- loading ----

KV2_REGISTER_SKILL(16, CSkill_LoadUp);
KV2_REGISTER_SKILL(19, CSkill_Unload);
KV2_REGISTER_SKILL(18, CSkill_LoadUpBoat);
KV2_REGISTER_SKILL(20, CSkill_UnloadBoat);
KV2_REGISTER_SKILL(27, CSkill_BoatLanding);

namespace {

// Compares only as many characters as the prefix has, ignoring case, so "Stau_2" matches "stau"
// while the shorter "sta" does not.
bool NameBegins(const CBaseObject* object, std::string_view prefix) {
    const std::string_view name(object->GetName());
    return name.size() >= prefix.size() && Platform::EqualsNoCase(name.substr(0, prefix.size()), prefix);
}

// Wrecks and inactive vehicles are loaded; in mission 20 civilian vehicles too.
bool IsLoadableCar(const CCar* car) {
    // Mode 1 counts in mission 20 only; CSkill_LoadUp::CanApply states the same rule on its own,
    // so a change belongs in both.
    return car && (car->m_iMode == 0 || car->m_iMode == 3 || (car->m_iMode == 1 && CurrentMission() == 20));
}

} // namespace

bool CSkill_LoadUp::CanApply(CBaseObject** target, CBaseObject** unitHandle) const {
    CBaseObject* t = SkillObject(target);
    CBaseObject* unit = SkillObject(unitHandle);
    const int32_t mission = CurrentMission();
    const CCar* car = AsCar(t);
    // Decided ahead of the other rules, so in mission 20 a vehicle of mode 1 does not have to pass
    // the mode test further down.
    if (mission == 20 && car && car->m_iMode == 1)
        return true;
    // In mission 4 these name prefixes keep a target out even if its mode or its loadable flag
    // would allow it, so this has to come before those tests.
    if (mission == 4 && t && (NameBegins(t, "stau") || NameBegins(t, "aufbrech") || NameBegins(t, "wrack")))
        return false;
    if (mission == 25) {
        if (!t)
            return false;
        const CMission25* m25 = GetCurrentMissionAs<CMission25>(25);
        // The wreck is held back only while the mission's flag is set; after that the ordinary
        // rules below decide.
        if (ObjectNamed(t, "Wrack") && m25 && m25->m_bWreckBlocked)
            return false;
    }
    if (!AsCar(unit))
        return false;
    // The unit is excluded as its own load.
    if (car && t != unit && (car->m_iMode == 0 || car->m_iMode == 3))
        return true;
    return ThingFlag(AsThing(t), kThingLoadable);
}

bool CSkill_LoadUp::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    CBaseObject* t = *target;
    // Covers the same targets as CanApply. A new kind of load must be added in both places, or
    // Apply would answer true without having queued anything.
    if (IsLoadableCar(AsCar(t)) || ThingFlag(AsThing(t), kThingLoadable))
        QueueLoadUpFromSides(target, unit);
    return true;
}

namespace {

// Null for a unit that is not a car and for a car that carries nothing.
CBaseObject* Loaded(CBaseObject* unit) {
    const CCar* car = AsCar(unit);
    return car ? car->m_hCarried.Object() : nullptr;
}

} // namespace

bool CSkill_Unload::CanApply(CBaseObject** target, CBaseObject** unit) const {
    // The slot comparison comes first and guards the dereference of the unit.
    const CBaseObject* load = IsOwnSlot(target, unit) ? Loaded(*unit) : nullptr;
    if (!load)
        return false;
    // Mission 9 sets its bollard down through its own skill.
    return !(CurrentMission() == 9 && ObjectNamed(load, "poller"));
}

bool CSkill_Unload::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    // Nothing is cleared, so orders already in the queue stay there.
    SkillObject(unit)->AddAction(4, kActUnload);
    return true;
}

namespace {

// The boat transporter "F119" and the boat "F116", whichever of the two each is.
bool BoatPair(CBaseObject** target, CBaseObject** unit, CCar** loader, CCar** boat) {
    // Tries both ways round, so the order can start from either vehicle. Names must match exactly,
    // and the two results are set only when a pair is found.
    CCar* a = AsCar(SkillObject(target));
    CCar* b = AsCar(SkillObject(unit));
    if (!a || !b)
        return false;
    if (CarTypeIsExactly(a, {"F119"}) && CarTypeIsExactly(b, {"F116"})) {
        *loader = a;
        *boat = b;
        return true;
    }
    if (CarTypeIsExactly(b, {"F119"}) && CarTypeIsExactly(a, {"F116"})) {
        *loader = b;
        *boat = a;
        return true;
    }
    return false;
}

// Without a current world there is no spot, which the callers treat like a place that has none.
CSpot* SpotAt(int32_t kind, SSkillPoint p) {
    CEnvironment* world = GetCurrentWorld();
    return world ? world->FindSpotAt(kind, p.x, p.y) : nullptr;
}

} // namespace

bool CSkill_LoadUpBoat::CanApply(CBaseObject** target, CBaseObject** unit) const {
    CCar* loader = nullptr;
    CCar* boat = nullptr;
    return BoatPair(target, unit, &loader, &boat);
}

bool CSkill_LoadUpBoat::Apply(CBaseObject** target, CBaseObject** unit) const {
    CCar* loader = nullptr;
    CCar* boat = nullptr;
    CEnvironment* world = GetCurrentWorld();
    if (!BoatPair(target, unit, &loader, &boat) || !world)
        return false;
    // Measured from the transporter, not from the boat. Without such a spot the order fails here,
    // before either queue is changed, although CanApply agreed.
    const CSpot* spot = world->FindNearestSpot(kBoatSpotKind, IntX(*loader), IntY(*loader));
    if (!spot)
        return false;
    // Both vehicles face against the spot's heading: heading 4 gives 12. Point 0 is the
    // transporter's place and point 1 the boat's.
    const int32_t g = Wrap(GetSpotHeading(*spot) + 8);
    const SSkillPoint a = SpotPoint(*spot, 0), b = SpotPoint(*spot, 1);
    loader->ClearActions();
    QueueMoveToPoint(loader, F(a.x), F(a.y));
    QueueTurnToAt(loader, F(a.x), F(a.y), g);
    loader->AddAction(4, kActLoadUpBoat,
                      ActionArgs().Int(a.x).Int(a.y).Int(g).Handle(boat->m_ppHandle).Int(b.x).Int(b.y));
    // The boat's queue is replaced too, even when the order went to the transporter.
    boat->ClearActions();
    QueueMoveToPoint(boat, F(b.x), F(b.y));
    QueueTurnToAt(boat, F(b.x), F(b.y), g);
    // The doors action has to come before the crew gets out, and the last one follows once the
    // crew's turn is done.
    boat->AddAction(4, kActOpenDoors, ActionArgs().Int(-1));
    boat->AddAction(4, kActCrewGetOut, ActionArgs().Int(-1).Byte(0));
    boat->AddAction(4, kActOpenDoors, ActionArgs().Int(500));
    return true;
}

bool CSkill_UnloadBoat::CanApply(CBaseObject** target, CBaseObject**) const {
    // The test looks under the mouse while Apply looks at the order's point, so Apply has to find
    // the spot again and may still refuse.
    return IsLandingTarget(SkillObject(target)) && SpotAt(kBoatSpotKind, GetMousePoint());
}

bool CSkill_UnloadBoat::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    const CSpot* spot = SpotAt(kBoatSpotKind, GetOrderPoint());
    if (!IsLandingTarget(SkillObject(target)) || !spot)
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    const int32_t f = Wrap(GetSpotHeading(*spot) + 8);
    const SSkillPoint a = SpotPoint(*spot, 0), b = SpotPoint(*spot, 1);
    unit->ClearActions();
    QueueMoveToPoint(unit, F(a.x), F(a.y));
    QueueTurnToAt(unit, F(a.x), F(a.y), f);
    // The unit drives to point 0 only; point 1 is handed to the action as the boat's place.
    unit->AddAction(4, kActUnloadBoat, ActionArgs().Int(a.x).Int(a.y).Int(f).Int(b.x).Int(b.y));
    return true;
}

bool CSkill_BoatLanding::CanApply(CBaseObject** target, CBaseObject** unitHandle) const {
    const CSpot* spot = IsLandingTarget(SkillObject(target)) ? SpotAt(kBoatSpotKind, GetMousePoint()) : nullptr;
    const CBaseObject* unit = SkillObject(unitHandle);
    // A boat already exactly on point 1 is refused: with the point at (500, 240), a boat at (501,
    // 240) may still land.
    return spot && (IntX(*unit) != spot->m_aiPoints[1][0] || IntY(*unit) != spot->m_aiPoints[1][1]);
}

bool CSkill_BoatLanding::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    const CSpot* spot = SpotAt(kBoatSpotKind, GetOrderPoint());
    if (!IsLandingTarget(SkillObject(target)) || !spot)
        return false;
    CBaseObject* unit = SkillObject(unitHandle);
    const int32_t f = Wrap(GetSpotHeading(*spot) + 8);
    const SSkillPoint b = SpotPoint(*spot, 1);
    unit->ClearActions();
    QueueMoveToPoint(unit, F(b.x), F(b.y));
    QueueTurnToAt(unit, F(b.x), F(b.y), f);
    // Only mission 15 gets a landing action; elsewhere the move and the turn are the whole order.
    if (CurrentMission() == 15)
        unit->AddAction(4, kActBoatLanding, ActionArgs().Int(b.x).Int(b.y).Int(f));
    return true;
}

// ---- the pontoon bridge ----

KV2_REGISTER_SKILL(26, CSkill_InstallPontoon);
KV2_REGISTER_SKILL(109, CSkill_DeinstallPontoon);
KV2_REGISTER_SKILL(110, CSkill_UseBridge);

namespace {

// A point from a spot's point out along a direction by a share of the unit type's
// width when it faces that direction.
SSkillPoint Beyond(SSkillPoint from, const CBaseObject& unit, int32_t across, float share, int32_t direction) {
    // Without a type the extent is 0 and the point comes back unchanged. From (100, 200), an
    // extent of 80 and a share of 0.75 along a step of (1, 0) give (160, 200).
    const float extent = unit.m_pType ? F(unit.m_pType->m_aiAcross[across & 15]) : 0.0f;
    const SDirectionRow& step = g_DirectionTable[direction & 15];
    return {TruncToInt(F(from.x) + share * extent * step.fDirX), TruncToInt(F(from.y) + share * extent * step.fDirY)};
}

// The go-nearest move to the two ends and the bridge action's points after it.
void QueueBothEnds(CBaseObject* unit, SSkillPoint p1, int32_t h1, SSkillPoint p2, int32_t h2, ActionArgs& work) {
    // Both lists hold the count 2 and the ends in the same order, but the move takes coordinates
    // as doubles and the work as integers. The caller puts its own leading argument into the work
    // first and queues it afterwards.
    unit->AddAction(4, kActGoNearest,
                    ActionArgs().Int(2).Double(p1.x).Double(p1.y).Int(h1).Double(p2.x).Double(p2.y).Int(h2).Int(0));
    work.Int(2).Int(p1.x).Int(p1.y).Int(h1).Int(p2.x).Int(p2.y).Int(h2);
}

// The bridge piece's own action, when its bridge vehicle is idle and its place known.
const CAction_BelongToBridge* IdleBridge(CBaseObject** target) {
    const CObject* piece = AsThing(SkillObject(target));
    // The number is compared before the cast, so only a bridge action at the front of the queue
    // counts.
    const auto* bridge = piece && piece->GetActionNumber() == kActBelongToBridge
                             ? dynamic_cast<const CAction_BelongToBridge*>(piece->GetFrontAction())
                             : nullptr;
    // A savegame may hold a bridge piece without its place: there are no ends to drive to.
    if (!bridge || !bridge->m_pSpot)
        return nullptr;
    const CBaseObject* vehicle = bridge->m_Vehicle.Object();
    // A bridge whose vehicle is gone or busy, for instance taking it down, cannot be used.
    return vehicle && vehicle->GetActionCount() == 0 ? bridge : nullptr;
}

} // namespace

bool CSkill_InstallPontoon::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CCar* car = AsCar(SkillObject(unit));
    // A car that has its pontoon out cannot lay a second one.
    return car && !car->m_bPontoon && IsLandingTarget(SkillObject(target)) && SpotAt(kPontoonSpotKind, GetMousePoint());
}

bool CSkill_InstallPontoon::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    CSpot* spot = SpotAt(kPontoonSpotKind, GetOrderPoint());
    const CCar* car = AsCar(SkillObject(unitHandle));
    if (!car || car->m_bPontoon || !IsLandingTarget(SkillObject(target)) || !spot)
        return false;
    CBaseObject* unit = *unitHandle;
    const int32_t h = GetSpotHeading(*spot);
    // The two directions are a quarter turn to either side of the spot's heading and opposite each
    // other: heading 2 gives 14 and 6. Each end lies outwards by 0.75 of the unit's width, and the
    // unit faces outwards there.
    const int32_t t = Wrap(h - 4), w = Wrap(h + 4);
    const SSkillPoint p1 = Beyond(SpotPoint(*spot, 0), *unit, t, 0.75f, t);
    const SSkillPoint p2 = Beyond(SpotPoint(*spot, 1), *unit, t, 0.75f, w);
    unit->ClearActions();
    ActionArgs work;
    // The spot has to be the first argument, ahead of the ends that QueueBothEnds appends.
    work.Spot(spot);
    QueueBothEnds(unit, p1, t, p2, w, work);
    unit->AddAction(4, kActInstallPontoon, work);
    return true;
}

bool CSkill_DeinstallPontoon::CanApply(CBaseObject** target, CBaseObject** unit) const {
    const CCar* car = AsCar(SkillObject(target));
    // Ordered on the vehicle itself, and only while its queue is empty.
    return car && IsSameUnit(target, unit) && car->m_bPontoon && car->GetActionCount() == 0;
}

bool CSkill_DeinstallPontoon::Apply(CBaseObject** target, CBaseObject** unit) const {
    if (!CanApply(target, unit))
        return false;
    SkillObject(unit)->ClearActions();
    SkillObject(unit)->AddAction(4, kActDeinstallPontoon);
    return true;
}

bool CSkill_UseBridge::CanApply(CBaseObject** target, CBaseObject**) const { return IdleBridge(target) != nullptr; }

bool CSkill_UseBridge::Apply(CBaseObject** target, CBaseObject** unitHandle) const {
    // Looked up anew, since the bridge vehicle may have become busy after the test; the result
    // also guarantees the spot used below.
    const CAction_BelongToBridge* bridge = IdleBridge(target);
    if (!bridge)
        return false;
    CBaseObject** vehicle = bridge->m_Vehicle.Get();
    const CSpot& spot = *bridge->m_pSpot;
    CBaseObject* unit = SkillObject(unitHandle);
    const int32_t h = GetSpotHeading(spot);
    const int32_t m = Wrap(h + 8);
    // The ends lie along the heading here, not across it, and the unit faces the bridge: with
    // heading 4 it waits beyond point 0 towards 12 facing 4, or beyond point 1 towards 4 facing
    // 12.
    const SSkillPoint p1 = Beyond(SpotPoint(spot, 0), *unit, h, 0.8f, m);
    const SSkillPoint p2 = Beyond(SpotPoint(spot, 1), *unit, h, 0.8f, h);
    unit->ClearActions();
    ActionArgs work;
    // The bridge's vehicle goes first, where the install order has the spot.
    work.Handle(vehicle);
    QueueBothEnds(unit, p1, h, p2, m, work);
    unit->AddAction(4, kActUseBridge, work);
    return true;
}

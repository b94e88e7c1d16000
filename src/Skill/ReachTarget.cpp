// CSkill: the placement procedures that bring a unit to where its work starts.
#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/Helper.h"
#include "Mission/Mission07.h"
#include "Mission/Mission13.h"
#include "Skill/Skill.h"
#include "Skill/SkillKinds.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarRules.h"
#include "Units/Car/CarType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "World/Animation.h"
#include "World/Spot.h"
#include "World/Terrain.h"

namespace {

// Door set n (1 to 4) of the vehicle's type while it is usable: present, with a side
// kind 0 to 3 (type files are data; any other kind counts as absent).
const CCarExitSet* UsableDoorSet(const CCarType* type, int32_t n) {
    // Door sets are counted from 1 and callers pass 0 for no set, so the range test must come
    // before n - 1 is used as an index into the four sets.
    if (!type || n < 1 || n > 4)
        return nullptr;
    const CCarExitSet& set = type->m_ExitSets[n - 1];
    return set.bPresent && set.iMode >= 0 && set.iMode <= 3 ? &set : nullptr;
}

} // namespace

bool IsDoorSetUsable(const CCarType* type, int32_t n) { return UsableDoorSet(type, n) != nullptr; }

// Works through four cases. Both outside: nothing. Unit outside, target in a house: enter. Unit
// inside, target outside: leave. Both inside: change the door within one house, or leave and enter
// when the houses differ. Units that are not persons are skipped.
void CSkill::ReachTarget(CBaseObject** target, CBaseObject** unit) {
    CPerson* person = AsPerson(SkillObject(unit));
    if (!person)
        return;
    // The routing of mission 7 comes in addition to the house steps below, unlike that of mission
    // 13, which replaces the leaving step.
    if (CMission07* mission = GetCurrentMissionAs<CMission07>(7))
        mission->RouteToTarget(target, unit);
    const SHouseLink* there = TargetHouseLink(SkillObject(target));
    // In mission 13 the mission's routing takes the place of leaving the house.
    auto leave = [&] {
        if (GetCurrentMissionAs<CMission13>(13))
            RouteInMission13(target, unit);
        else
            person->LeaveHouse();
    };
    if (!InHouse(person)) {
        if (there)
            person->EnterHouse(there->house, there->door, false);
        return;
    }
    if (!there) {
        leave();
        return;
    }
    // Houses are compared by id. With the same house and the same door there is nothing to walk
    // through, so nothing is added.
    if (there->houseId == person->m_iHouseId) {
        if (there->door != person->m_iDoor)
            person->UseHouseDoor(there->door);
        return;
    }
    // Leaving has to come before entering, since the person is still in the first house.
    leave();
    person->EnterHouse(there->house, there->door, false);
}

// Every test is made before the first action is added, so a false answer leaves the unit's queue
// as it was.
bool CSkill::QueueDoorApproach(CBaseObject** vehicle, CBaseObject** unitHandle, int32_t setA, int32_t setB,
                               int32_t work) {
    CCar* car = AsCar(SkillObject(vehicle));
    CBaseObject* unit = SkillObject(unitHandle);
    if (!car || !unit)
        return false;
    const CCarType* type = car->GetCarType();
    SStandPoint points[2];
    int32_t count = 0;
    for (int32_t n : {setA, setB})
        if (const CCarExitSet* set = UsableDoorSet(type, n)) {
            // Points are packed from the front: when only setB is usable, its point lands in
            // points[0], which the single-door branch below relies on.
            SStandPoint& p = points[count++];
            GetDoorStandPoint(*unit, vehicle, *set, &p.x, &p.y, &p.heading);
        }
    if (count == 0)
        return false;
    // The go-nearest action takes the number of points, then x, y and heading for each, then a
    // closing 0. A single door needs no choice and gets a plain move.
    if (count == 2) {
        ActionArgs nearest;
        nearest.Int(2);
        for (const SStandPoint& p : points)
            nearest.Double(p.x).Double(p.y).Int(p.heading);
        unit->AddAction(4, kActGoNearest, nearest.Int(0));
    } else {
        unit->QueueMoveTo(4, static_cast<float>(points[0].x), static_cast<float>(points[0].y), points[0].heading);
    }
    // The work action gets the vehicle, its position cut to integers, the count, and x and y per
    // door without the heading. Two doors make 1 + 2 + 1 + 4 = 8 arguments.
    ActionArgs args;
    args.Handle(vehicle).Int(TruncToInt(car->m_fPosX)).Int(TruncToInt(car->m_fPosY)).Int(count);
    for (int32_t i = 0; i < count; ++i)
        args.Int(points[i].x).Int(points[i].y);
    unit->AddAction(4, work, args);
    return true;
}

int32_t CSkill::GetSpotHeading(const CSpot& spot) {
    const int32_t ax = spot.m_aiPoints[0][0], ay = spot.m_aiPoints[0][1];
    const int32_t bx = spot.m_aiPoints[1][0], by = spot.m_aiPoints[1][1];
    const float dx = static_cast<float>(bx - ax), dy = static_cast<float>(by - ay);
    // Measured against a vector pointing towards smaller y. The angle alone does not tell left
    // from right, so it is mirrored when B does not lie at a greater x than A: 90 stays 90 for B
    // on the right and becomes 270 on the left.
    double angle = static_cast<double>(GetAngleBetween(dx, dy, 0.0f, -100.0f));
    if (ax >= bx)
        angle = 360.0 - angle;
    return GetDirectionIndex(static_cast<float>(angle), true);
}

std::vector<SStandPoint> CSkill::QueueSidePoints(CBaseObject** target, CBaseObject** unitHandle,
                                                 std::span<const SSidePair> pairs, int32_t mode) {
    std::vector<SStandPoint> points;
    CBaseObject* unit = SkillObject(unitHandle);
    // An empty result means nothing was queued: a slot is empty, or the number of pairs is outside
    // 1 to 4.
    if (!unit || !SkillObject(target) || pairs.empty() || pairs.size() > 4)
        return points;
    ActionArgs nearest;
    nearest.Int(static_cast<int32_t>(pairs.size()));
    // The same points go into the move and into the result, in the order of the pairs, so the work
    // action sees exactly the places the unit may walk to.
    for (const SSidePair& pair : pairs) {
        SStandPoint p;
        unit->GetPointBesideObject(target, pair.direction, &p.x, &p.y);
        p.heading = pair.facing;
        nearest.Double(p.x).Double(p.y).Int(p.heading);
        points.push_back(p);
    }
    unit->AddAction(mode, kActGoNearest, nearest.Int(0));
    return points;
}

// Adds three integers per point and no count, so four points add twelve; an action that needs the
// count must get it from the caller beforehand.
void CSkill::AppendStandPoints(ActionArgs& args, std::span<const SStandPoint> points) {
    for (const SStandPoint& p : points)
        args.Int(p.x).Int(p.y).Int(p.heading);
}

bool CSkill::AdmitsTerrainClass(const CTerrain* terrain, const CBaseObject* unit) {
    // A unit without a type gets -1 and is refused before the terrain is looked at, even where the
    // terrain is missing.
    const int32_t k = unit && unit->m_pType ? unit->m_pType->m_iPassClass : -1;
    if (k < 0 || k >= kPassClasses)
        return false;
    return PassageValue(terrain, k) > 0;
}

void CSkill::QueueLeaveState(CBaseObject** unitHandle, uint32_t parts) {
    CBaseObject* unit = SkillObject(unitHandle);
    if (CPerson* person = AsPerson(unit)) {
        const CPersonType* type = person->GetPersonType();
        // Persons react to kLeaveStandUp alone; the vehicle parts have no effect on them.
        if (!(parts & kLeaveStandUp) || !type || !type->m_pGoUp || !person->m_pActAnim)
            return;
        if (person->m_pActAnim == type->m_pUse) {
            person->AddAction(2, kActStandUp, ActionArgs().Int(0));
        } else if (person->m_pActAnim == type->m_pGoDown) {
            // Caught while still going down, the person stands up from the matching point: with 10
            // frames and frame 3 reached, 10 - 3 = 7 is passed. The mask keeps the direction
            // within the 16 animation entries.
            const int32_t d = person->GetDirection() & 15;
            const int32_t n = GetGraphicFrameCount((*type->m_pGoDown)[static_cast<size_t>(d)]);
            person->AddAction(2, kActStandUp, ActionArgs().Int(n - person->m_iFrame));
        }
        return;
    }
    CCar* car = AsCar(unit);
    if (!car)
        return;
    // "F203WithInjured" passes only through kLeaveTakeOff. A caller that wants it to stay down
    // passes kLeaveTakeOffNoInjured without kLeaveTakeOff, so kLeaveAll is not suitable there.
    const bool heli = ((parts & kLeaveTakeOff) && CarTypeIs(car, {"F203", "F203WithInjured", "F304"})) ||
                      ((parts & kLeaveTakeOffNoInjured) && CarTypeIs(car, {"F203", "F304"}));
    // A helicopter at height 0 that does not count as landed gets no take-off.
    if (heli && (IsLanded(car) || car->m_iHeight != 0))
        car->AddAction(2, kActHeliTakeOff);
    if ((parts & kLeaveMastOff) && CarTypeIs(car, {"F120Light"}))
        car->AddAction(2, kActF120LightOff);
}

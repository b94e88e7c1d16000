// CSkill: the base, the world view's points and what the skill files share about units.
#include "Skill/Skill.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Action/Actions/FireActions.h"
#include "Mission/Mission13.h"
#include "Mission/Mission20.h"
#include "Movement/MoverFacts.h"
#include "Platform/Text.h"
#include "Skill/SkillKinds.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarRules.h"
#include "Units/Car/CarType.h"
#include "Units/House/House.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/Environment/Environment.h"
#include "World/VObject.h"

// The callbacks start out empty, so each must be tested before it is called; calling an empty
// std::function throws.
SkillServices g_SkillServices;

SSkillPoint GetMousePoint() { return g_SkillServices.mousePoint ? g_SkillServices.mousePoint() : SSkillPoint{}; }
SSkillPoint GetOrderPoint() { return g_SkillServices.orderPoint ? g_SkillServices.orderPoint() : SSkillPoint{}; }

// A null name or label becomes an empty text because std::string must not be built from a null
// pointer. The cursor and symbol are kept as bare pointers and have to outlive the skill.
CSkill::CSkill(const char* name, const char* label, const char* cursor, const SSymbol* symbol)
    : m_pName(name ? name : ""), m_pLabel(label ? label : ""), m_pCursor(cursor), m_pSymbol(symbol) {}

// ---- units and targets ----

CVObject* SkillScenery(CBaseObject* object) {
    // The kind is compared first, so the dynamic cast runs only for objects that claim to be
    // scenery, and it still gives null if the class does not match.
    return object && object->m_iKind == kKindVObject ? dynamic_cast<CVObject*>(object) : nullptr;
}

// Ignores upper and lower case; CarTypeIsExactly does the same search but tells them apart.
bool CarTypeIs(const CCar* car, std::initializer_list<const char*> names) {
    if (!car || !car->m_pType)
        return false;
    for (const char* name : names)
        if (Platform::EqualsNoCase(car->m_pType->m_pName, name))
            return true;
    return false;
}

bool CarTypeIsExactly(const CCar* car, std::initializer_list<const char*> names) {
    if (!car || !car->m_pType)
        return false;
    for (const char* name : names)
        if (car->m_pType->m_pName == name)
            return true;
    return false;
}

// Answers -1 when there is no car or no type, so callers need no null test of their own.
int32_t CarTypeNumber(const CCar* car) {
    const CCarType* type = car ? car->GetCarType() : nullptr;
    return type ? type->m_iTypeNumber : -1;
}

bool IsLanded(const CCar* car) { return car && IsLandedOrOpen(*car); }

bool ObjectNamed(const CBaseObject* object, const char* name) {
    return object && Platform::EqualsNoCase(object->GetName(), name);
}

// A missing object counts as having an empty name. The length test comes first, so a name shorter
// than the prefix is refused without comparing.
bool ObjectNameBegins(const CBaseObject* object, std::string_view prefix) {
    const std::string_view name = object ? object->GetName() : std::string_view();
    return name.size() >= prefix.size() && Platform::EqualsNoCase(name.substr(0, prefix.size()), prefix);
}

bool InHouse(const CPerson* person) { return person && person->GetHouse() != nullptr; }

// Only persons and objects can be inside a house here. The link is given out only while its handle
// and id still fit together, so a caller may use the house without checking it again.
const SHouseLink* TargetHouseLink(const CBaseObject* target) {
    if (!target || (target->m_iKind != kKindPerson && target->m_iKind != kKindObject))
        return nullptr;
    const SHouseLink* link = target->GetHouseLink();
    return link && IsHandleValid(link->house, link->houseId) ? link : nullptr;
}

int32_t CurrentMission() { return GetCurrentMissionNumber(); }

// Does nothing outside mission 13. ReachTarget tests the mission first, because otherwise the
// person would neither be routed nor leave the house.
void RouteInMission13(CBaseObject** target, CBaseObject** unit) {
    if (CMission13* mission = GetCurrentMissionAs<CMission13>(13))
        mission->RouteToTarget(target, unit);
}

// The last argument is the heading, with -1 in place of a direction. This helper and the two below
// use the unit without a null test, so callers must pass a real one.
void QueueMoveToPoint(CBaseObject* unit, float x, float y) { unit->QueueMoveTo(4, x, y, -1); }

void QueueTurnToAt(CBaseObject* unit, float x, float y, int32_t direction) { unit->QueueTurnAt(4, x, y, direction, 1); }

void QueueStraightLine(CBaseObject* unit, float x, float y) {
    unit->AddAction(4, kActGoStraight, ActionArgs().Double(x).Double(y).Int(3).Int(MoveStraightLine));
}

// Using sizeof as the number of flags holds only while a flag takes one byte.
bool ThingFlag(const CObject* thing, int32_t index) {
    return thing && index >= 0 && index < static_cast<int32_t>(sizeof thing->m_abFlags) && thing->m_abFlags[index];
}

// Compares the slots themselves, whereas IsSameUnit compares the ids of the objects in them and so
// also matches one unit reached through two slots.
bool IsOwnSlot(CBaseObject** target, CBaseObject** unit) { return target && target == unit && *target; }

bool IsSameUnit(CBaseObject** target, CBaseObject** unit) {
    const CBaseObject* t = SkillObject(target);
    const CBaseObject* u = SkillObject(unit);
    return t && u && t->m_iId == u->m_iId;
}

// A click on the ground, scenery and liquid areas are accepted outright. Of the rest, only things
// whose type is on draw layer 2 pass; a thing without a type is refused.
bool IsLandingTarget(CBaseObject* target) {
    if (!target || target->m_iKind == kKindVObject || target->m_iKind == kKindLiquidArea)
        return true;
    const CObject* thing = AsThing(target);
    const CObjectType* type = thing ? thing->GetObjectType() : nullptr;
    return type && type->m_cDrawLayer == 2;
}

bool ThingTypeBegins(const CObject* thing, const char* prefix) {
    const CObjectType* type = thing ? thing->GetObjectType() : nullptr;
    const std::string_view p(prefix);
    return type && type->m_pName.size() >= p.size() &&
           Platform::EqualsNoCase(std::string_view(type->m_pName).substr(0, p.size()), p);
}

// The searchlight is the second light, so a car with fewer than two has none to ask.
bool IsSearchlightOn(const CCar* car) { return car && car->m_pLights.size() >= 2 && car->m_pLights[1].bDayState; }

// The stored handle is resolved together with its id; units that are not persons have no
// connection.
CBaseObject* HoseConnection(CBaseObject* unit) {
    const CPerson* person = AsPerson(unit);
    return person ? CPerson::Resolve(person->m_hHoseStart, person->m_iHoseStartId) : nullptr;
}

int32_t HydrantHoseCount(CBaseObject* hydrant) {
    const CAction_HoseConnected* counter = HoseCounterOf(hydrant);
    return counter ? counter->m_iHoseCount : 0;
}

// Being inside some other house does not rule the target out; only the house the person is already
// in does, along with interiors.
CHouse* EnterableHouse(CBaseObject** target, CBaseObject** unit) {
    CHouse* house = AsHouse(SkillObject(target));
    const CPerson* person = AsPerson(SkillObject(unit));
    if (!house || !person || house->m_bInterior)
        return nullptr;
    if (InHouse(person) && person->GetHouse() == house)
        return nullptr;
    return house;
}

// Built on EnterableHouse, so a locked house the person already stands in answers false.
bool IsLockedHouseFor(CBaseObject** target, CBaseObject** unit) {
    const CHouse* house = EnterableHouse(target, unit);
    return house && house->m_iEntry == kHouseLocked;
}

void LeaveHouseIfInside(CBaseObject* unit) {
    CPerson* person = AsPerson(unit);
    if (InHouse(person))
        person->LeaveHouse();
}

// The order matters: clearing comes first or it would wipe the new steps, then the way through
// houses, then the move beside the target, and the work last. The caller's arguments stay in front
// of the points. The unit's slot must not be empty.
void QueueWorkAround(CBaseObject** target, CBaseObject** unit, int32_t work, ActionArgs lead) {
    SkillObject(unit)->ClearActions();
    CSkill::ReachTarget(target, unit);
    CSkill::AppendStandPoints(lead, CSkill::QueueSidePoints(target, unit, kAroundPairs));
    SkillObject(unit)->AddAction(4, work, lead);
}

bool TypeIs(const CBaseObject* object, std::initializer_list<const char*> names) {
    if (!object || !object->m_pType)
        return false;
    for (const char* name : names)
        if (Platform::EqualsNoCase(object->m_pType->m_pName, name))
            return true;
    return false;
}

CPerson* CarriedPersonOf(const CPerson* unit) {
    return unit ? AsPerson(CPerson::Resolve(unit->m_hCarried, unit->m_iCarriedId)) : nullptr;
}

// Rounds one of 16 directions to the diagonal of its quarter: 0 to 3 give 2, 4 to 7 give 6, and 13
// gives 13 / 4 * 4 + 2 = 14. The mask also brings values outside 0 to 15 into range.
int32_t QuadrantDiagonal(int32_t direction) { return (direction & 15) / 4 * 4 + 2; }

// The action reads its arguments by position, so the fillers have to stay: the target is the ninth
// and the distance the twelfth.
void QueueMoveToward(CBaseObject* unit, float x, float y, CBaseObject** target, int32_t distance) {
    unit->AddAction(4, kActGo,
                    ActionArgs()
                        .Double(x)
                        .Double(y)
                        .Int(-1)
                        .Int(0)
                        .Int(0)
                        .Double(0)
                        .Double(0)
                        .Int(0)
                        .Handle(target)
                        .Double(0)
                        .Double(0)
                        .Int(distance));
}

void CSkill::QueueCloseIn(CBaseObject** target, CBaseObject** unitHandle, int32_t distance, int32_t hold) {
    CBaseObject* unit = SkillObject(unitHandle);
    if (!unit)
        return;
    // The three steps share one queue mode and are added in the order they are to run: approach,
    // hold the target, line up.
    unit->QueueMoveToObject(4, target, distance);
    unit->AddAction(4, kActStopTarget, ActionArgs().Handle(target).Int(hold).Int(10000));
    // The 4 is the number of sides that follow; 2, 6, 10 and 14 are the same diagonals
    // QuadrantDiagonal yields.
    unit->AddAction(4, kActGoToSide, ActionArgs().Handle(target).Int(4).Int(2).Int(6).Int(10).Int(14));
}

// Testing the object for null first keeps a null argument from matching an empty transporter
// handle.
bool IsMission20Transporter(const CBaseObject* object) {
    const CMission20* mission = GetCurrentMissionAs<CMission20>(20);
    return object && mission && mission->m_hTransporter.Object() == object;
}

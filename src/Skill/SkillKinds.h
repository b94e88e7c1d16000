#pragma once
// What the skills ask of units and targets: their concrete class by kind, type names,
// animations and the mission routings. Shared by the skill files only.
#include "Skill/Skill.h"
#include "Units/UnitKinds.h"

#include <cstdint>
#include <initializer_list>

class CCar;
class CCarType;
class CHouse;
class CObject;
class CPerson;
class CVObject;
struct SHouseLink;

CVObject* SkillScenery(CBaseObject* object);

// The car's type name is one of the names, ignoring case; exactly when asked.
bool CarTypeIs(const CCar* car, std::initializer_list<const char*> names);
bool CarTypeIsExactly(const CCar* car, std::initializer_list<const char*> names);
int32_t CarTypeNumber(const CCar* car);
// Door set n (1 to 4) of the type is present with a side kind 0 to 3.
bool IsDoorSetUsable(const CCarType* type, int32_t n);
// The helicopter stands on the ground (its LANDED or OPEN animation is current).
bool IsLanded(const CCar* car);
// The object's name ignoring case.
bool ObjectNamed(const CBaseObject* object, const char* name);

// The person's house link holds the house it names.
bool InHouse(const CPerson* person);
// The valid house link of a target: a person's for kind 2, an object's for kind 1.
const SHouseLink* TargetHouseLink(const CBaseObject* target);

int32_t CurrentMission();
// The mission routings, each only while its mission is current.
void RouteInMission13(CBaseObject** target, CBaseObject** unit);

// "Moves to P": the path move to the point, heading -1, nothing else.
void QueueMoveToPoint(CBaseObject* unit, float x, float y);
// "Turns to d at P": the absolute turn.
void QueueTurnToAt(CBaseObject* unit, float x, float y, int32_t direction);
// The straight move of mode 3 along a straight line.
void QueueStraightLine(CBaseObject* unit, float x, float y);

// The target is the unit itself: the same slot, or an object of the same id.
bool IsUnitItself(CBaseObject** target, CBaseObject** unit);
bool IsUnitItselfById(CBaseObject** target, CBaseObject** unit);
// The object's type name is one of the names, ignoring case.
bool TypeIs(const CBaseObject* object, std::initializer_list<const char*> names);
// The person the unit carries (not a log), while its handle holds it.
CPerson* CarriedPersonOf(const CPerson* unit);
// The diagonal of a direction's quadrant: 0 to 3 give 2, 4 to 7 give 6, 8 to 11 give
// 10, 12 to 15 give 14.
int32_t QuadrantDiagonal(int32_t direction);
// The path move to a point with the target to reach and an arrival distance.
void QueueMoveToward(CBaseObject* unit, float x, float y, CBaseObject** target, int32_t distance);
// A person inside a house walks out of it first.
void LeaveAnyHouse(CBaseObject* unit);
// In mission 20, the vehicle the mission keeps as its transporter.
bool IsMission20Transporter(const CBaseObject* object);

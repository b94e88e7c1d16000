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

#pragma once
// What the skills ask of units and targets: their concrete class by kind, type names,
// animations and the mission routings. Shared by the skill files only.
#include "Skill/Skill.h"
#include "Units/UnitKinds.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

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
// The object's name begins with the text, ignoring case.
bool ObjectNameBegins(const CBaseObject* object, std::string_view prefix);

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

// ---- shared by the equipment, fire and vehicle skills ----

// The object's own copies of its type's flag bytes that the skills ask.
constexpr int32_t kThingCoolable = 0;
constexpr int32_t kThingCuttable = 1;
constexpr int32_t kThingLoadable = 2;
// The type's sixth byte, which the object keeps at index 6.
constexpr int32_t kThingLiftable = 6;
bool ThingFlag(const CObject* thing, int32_t index);

// The target is the unit's own slot.
bool IsOwnSlot(CBaseObject** target, CBaseObject** unit);
// The target is the unit itself: an object with the unit's id.
bool IsSameUnit(CBaseObject** target, CBaseObject** unit);
// No target, a scenery object, a liquid area or an object whose type is drawn flat.
bool IsLandingTarget(CBaseObject* target);
// The object's type name begins with the text, ignoring case.
bool ThingTypeBegins(const CObject* thing, const char* prefix);
// The searchlight (the second light of the type) of the car is switched on.
bool IsSearchlightOn(const CCar* car);
// The object a hose-laying person's hose is plugged into, or null.
CBaseObject* HoseConnection(CBaseObject* unit);
// The hoses plugged into a hydrant: the count of its running CAction_HoseConnected; 0
// when the hydrant serves none.
int32_t HydrantHoseCount(CBaseObject* hydrant);
// A house with its interior hidden that the person is not inside already.
CHouse* EnterableHouse(CBaseObject** target, CBaseObject** unit);
// The locked-house test that entering and breaking open share.
bool IsLockedHouseFor(CBaseObject** target, CBaseObject** unit);
// A person inside a house walks out first.
void LeaveHouseIfInside(CBaseObject* unit);

// The four places beside a tree, a fire or a hydrant, each facing the target.
inline constexpr std::array<SSidePair, 4> kAroundPairs{{{6, 14}, {14, 6}, {10, 2}, {2, 10}}};
// Replaces the unit's queue: the walk to the target's house if need be, the nearest of
// the four places around the target, then the work with its leading parameters and
// those places.
void QueueWorkAround(CBaseObject** target, CBaseObject** unit, int32_t work, ActionArgs lead);

// The object's type name is one of the names, ignoring case.
bool TypeIs(const CBaseObject* object, std::initializer_list<const char*> names);
// The person the unit carries (not a log), while its handle holds it.
CPerson* CarriedPersonOf(const CPerson* unit);
// The diagonal of a direction's quadrant: 0 to 3 give 2, 4 to 7 give 6, 8 to 11 give
// 10, 12 to 15 give 14.
int32_t QuadrantDiagonal(int32_t direction);
// The path move to a point with the target to reach and an arrival distance.
void QueueMoveToward(CBaseObject* unit, float x, float y, CBaseObject** target, int32_t distance);
// In mission 20, the vehicle the mission keeps as its transporter.
bool IsMission20Transporter(const CBaseObject* object);

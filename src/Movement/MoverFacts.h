#pragma once
#include <cstdint>
#include <vector>

class CAction;
class CBaseObject;
class CFloorPolygon;
class CTerrain;
struct SFloatBounds;
struct SGridRange;
class CEnvironment;
class CHandleSet;
class CPathFollower;

// What the movement code asks of cars, persons, objects, houses and the current
// mission. Where a class does not keep a fact yet the neutral answer is given.

CPathFollower* AsPathFollower(CBaseObject* object);
const CPathFollower* AsPathFollower(const CBaseObject* object);

// -1 for anything but a car.
int32_t GetCarMode(const CBaseObject* object);
// The car type's ordering value of two blocked vehicles (2 by default).
int32_t GetCarTypeOrder(const CBaseObject* car);
// The car type's number (15 is the bulldozer F114); 0 when unknown.
int32_t GetCarTypeNumber(const CBaseObject* car);

// -1 for anything but a person.
int32_t GetPersonRole(const CBaseObject* object);
// The person of a person's lead link: the one that leads it, else the one it leads.
CPathFollower* GetLeadPartner(const CBaseObject* person);
bool HasLeadLink(const CBaseObject* person);
bool IsLyingDown(const CBaseObject* person);
bool IsBeingCarried(const CBaseObject* person);
// Whether other is the person the mover carries or leads.
bool IsCarriedOrLedBy(const CBaseObject* other, const CBaseObject* mover);
// The object a person has with it, or null.
CBaseObject** GetPersonLinkedObject(const CBaseObject* person);
void LieDownPerson(CBaseObject* person);

// The interior polygon of a house area (door index) that a person inside keeps to.
const CFloorPolygon* GetHouseInterior(const CBaseObject* house, int32_t area);
// The terrain an object, house or scenery object gives the ground it covers (the
// one after a fire once it burnt down); null when it has none.
const CTerrain* GetPassageTerrain(const CBaseObject* object);
// An object that the bulldozer may push ahead of it.
bool HasShoveFlag(const CBaseObject* object);

// The current mission's number, 0 when none is current.
int32_t GetCurrentMissionNumber();
// The current mission's OnMoverBlocked; a block always counts without a mission.
bool OnMoverBlocked(CBaseObject* mover, CBaseObject* blocker, int32_t index);

// The target of an action that keeps one (handle and id); false when it keeps none.
bool GetActionTarget(CAction* action, CBaseObject*** handle, int32_t* id);

// A car pushes a pedestrian aside (escape slot 5, weight 1000): from the car's
// position when the person lies threshold or more directions off the car's heading,
// else from behind the person along the direction to it, turned back by back steps.
void PushPedestrian(CPathFollower* car, CBaseObject* person, int threshold, int back);

// The handles registered in a range of cells, each object once where the walk
// (columns outer, each cell newest first) first meets it, and an empty slot's
// handle at each meeting. Valid until the next call.
const std::vector<CBaseObject**>& WalkGridCells(CEnvironment* world, const SGridRange& cells);

// The size of the current world in pixels.
int32_t WorldPixelWidth();
int32_t WorldPixelHeight();

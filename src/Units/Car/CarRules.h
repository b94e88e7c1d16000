#pragma once
// The rules about vehicles that actions, skills, the car and the panels share.
#include <cstdint>

class CBaseObject;
class CCar;
class CPerson;
struct CCarExitSet;

// The helicopter stands on the ground: its LANDED or OPEN animation is current.
bool IsLandedOrOpen(const CCar& car);
// The boat "F116" stands exactly at point B of the landing spot that holds it.
bool IsBoatAtLandingPointB(const CCar& car);
// The ambulances "F201" and "F203" take one paramedic (with or without an injured
// person) and one doctor; every other vehicle and person passes.
bool SeatRulesAllow(const CCar& car, const CPerson& person);

// The door-side geometry of an exit set at vehicle direction d (0 to 15): the direction
// a unit comes from (the side of the door) and the one it faces at the door; false for
// an absent set or a side kind outside 0 to 3.
bool GetDoorSide(const CCarExitSet& set, int32_t d, int32_t* side, int32_t* facing);
// The set's offset for direction d packed as GetApproachPoint takes it: x in the low 16
// bits, y in the high ones.
int32_t PackDoorOffset(const CCarExitSet& set, int32_t d);
// The point at the set's door where the unit stands, and its facing there, for the
// vehicle's current direction; false when the set has no door.
bool GetDoorStandPoint(CBaseObject& unit, CBaseObject** vehicle, const CCarExitSet& set, int32_t* x, int32_t* y,
                       int32_t* facing);

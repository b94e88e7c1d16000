#pragma once
#include <cstdint>

class CBaseMission;
class CBaseObject;
class CMaterial;

// The fire model that houses and objects share: fire states, the put-out value,
// the escape vector that carries heat and the map cells flagged around a fire.
constexpr int32_t kFireNone = 0;
constexpr int32_t kFireSmall = 1;
constexpr int32_t kFireBurning = 2;
constexpr int32_t kFireFull = 3;
// Heat left by a fire put out by water: it needs this much positive heat to warm up.
constexpr int32_t kPutOutHeat = -4000000;
constexpr int32_t kHeatSlot = 3;
constexpr int32_t kDamageSlot = 4;
// Cell bit of the fire's ambient sound.
constexpr int32_t kFireCellBit = 0x20;

// The current mission whose fire counters change; null when none runs.
CBaseMission* FireCounters();
void DecFireCounter(int32_t& counter);

// Heat arriving through the escape vector: positive heat always, water only while
// the fire is not yet put out.
void TakeInHeat(CBaseObject& thing);

// Sets or clears the fire bit in the object's cell box widened by 3 cells, kept
// inside the grid of the current world.
void SetFireCells(CBaseObject& object, bool on);

// Heat a amount into the receiver's escape vector, pointing away from (fromX, fromY);
// only the weight when the receiver stands on that point.
void ReceiveHeat(CBaseObject& receiver, float fromX, float fromY, int32_t amount);

// What a house or object hands to the things around it: the giver's heat falling
// off over the radius from the point (px, py); directions from the giver's position.
void HandOnHeat(CBaseObject& giver, float px, float py, int32_t radius, int32_t heat);

// The heat falloff: the full heat at d <= 0, nothing beyond the radius, else
// ((R - d) / R)^2 of it.
int32_t HeatAtDistance(int32_t heat, float d, int32_t radius);

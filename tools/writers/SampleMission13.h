#pragma once
#include "writers/LevelWriter.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Mission 13's level "level/mission13.klf": the parliament's shell "parliament" over its 24
// rooms "1" to "24" (a grid of six by four joined by doors "a_to_b"; rooms 11 and 17 open only
// into rooms 10 and 16), "sockel_a", "sockel_b", the border "pborder" and "pborder_secu", the
// doors "pdoor_a" and "pdoor_b", the president "präsi" and the putschists "gangster" in the
// rooms, a "ding" and a carpet, the tank "tank" with "tank_target", "thewall" and the truck
// "thetruck" beside it; with its types, map, briefing, tips and voices.
namespace kv2w {

// Where things stand, for the tests.
constexpr int16_t kMission13BorderX0 = 1000, kMission13BorderY0 = 400;
constexpr int16_t kMission13BorderX1 = 2200, kMission13BorderY1 = 1300;
constexpr int16_t kMission13DoorOutsideX = 1600, kMission13DoorOutsideY = 1360;
constexpr int16_t kMission13DoorInsideX = 1600, kMission13DoorInsideY = 1240;
constexpr int16_t kMission13TankX = 1600, kMission13TankY = 1800;
constexpr int16_t kMission13TankTargetX = 3000, kMission13TankTargetY = 2200;
constexpr int16_t kMission13WallX = 2600, kMission13WallY = 1500;
constexpr int16_t kMission13TruckX = 2640, kMission13TruckY = 1560;
// Where the player's task force stands at the start.
constexpr int16_t kMission13ForceX = 500, kMission13ForceY = 1760;
// Room i's house (0 to 23) stands at column i % 6 and row i / 6 of the grid.
constexpr int kMission13RoomX0 = 1060, kMission13RoomY0 = 480, kMission13RoomDX = 180, kMission13RoomDY = 200;
constexpr int kMission13PresidentRoom = 10;

LevelFile Mission13Level();
bool WriteMission13Types(std::string_view gameDir);
bool WriteMission13Sample(std::string* error);
// The mission's savegame block outside a world: the base block, then the handles and
// fields in the block's order, with that many gangsters and inside objects written.
std::vector<uint8_t> Mission13BlockBytes(int32_t gangsters, int32_t objects, int32_t presidentIndex);

} // namespace kv2w

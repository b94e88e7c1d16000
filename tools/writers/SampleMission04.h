#pragma once
#include "writers/LevelWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Mission 4's level "level/mission04.klf": a motorway in fog with the wrecks
// "aufbrech_1" and "wrack_1", the pipe "pipe", the signs "schild40" and their switch
// "schalter40", the three jams "stau_1" to "stau_3", the car "amok", "herbert" beside the
// road, the road area "highwaycheck", the paths and wait points; with its types, map
// picture, briefing, tips and voices.
namespace kv2w {

// Where things stand, for the tests.
constexpr int16_t kMission04RoadTop = 800, kMission04RoadBottom = 1100;
constexpr int16_t kMission04PoliceX = 950, kMission04PoliceY = 1180;
constexpr int16_t kMission04SwitchX = 700, kMission04SwitchY = 1180;
constexpr int16_t kMission04JamLimitX = 300, kMission04JamLimitY = 950;
constexpr int32_t kMission04FogA = 120, kMission04FogB = 80;

LevelFile Mission04Level();
// The object types of the level and the trapped drivers' person types.
bool WriteMission04Types(std::string_view gameDir);
bool WriteMission04Sample(std::string* error);
// The mission's savegame block outside a world (every index -1) with that many wrecks,
// the count written as given.
std::vector<uint8_t> Mission04BlockBytes(int32_t wrecks, int32_t writtenCount);

} // namespace kv2w

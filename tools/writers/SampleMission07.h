#pragma once
#include "writers/LevelWriter.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Mission 7's level "level/mission07.klf": a motorway running down the middle under four
// bridges, the blackmailer "badboy" on the first bridge with his paths and the manhole
// covers, two onlookers on the bridges, the accident with the wreck "dings", the car
// "schlampe", the person "holz" and the jam car "stau", and the car "bumm1" by the house
// "bumm2"; with its types, map picture, briefing, tips and voices.
namespace kv2w {

// Where things stand, for the tests. The motorway's two lanes run at x 1850 (traffic,
// upwards) and 1950 (the jam, downwards); the level's right side begins at x 1900.
constexpr int kMission07RoadX = 1900;
constexpr int kMission07BridgeY[4] = {500, 1000, 1500, 2100};
constexpr int kMission07FootLeftX = 1660, kMission07FootRightX = 2140;
constexpr int kMission07AccidentY = 1800;
constexpr int kMission07CoverX = 900, kMission07CoverY = 1250;

LevelFile Mission07Level();
bool WriteMission07Types(std::string_view gameDir);
bool WriteMission07Sample(std::string* error);
// The mission's savegame block outside a world: the base block and the fields with the
// given counts of bridges and onlookers (the counts as written, the records as many as
// are in use); handles as (-1, -1).
std::vector<uint8_t> Mission07BlockBytes(int32_t bridges, int32_t writtenBridges, int32_t gazers, int32_t state);

} // namespace kv2w

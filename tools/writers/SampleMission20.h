#pragma once
#include "writers/LevelWriter.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Mission 20's level "level/mission20.klf": the armoured car "transporter" at the start of
// "transpath", the captured leader "don", seven gangster houses and four car traps along
// the road, the media car with its crew, the parliament at the end of the road with
// "parlacheck" and "parlapoint", and "thehouse2" with the helicopter; with its types, map
// picture, briefing, tips and voices.
namespace kv2w {

// Where things stand, for the tests. The road runs at y 1300.
constexpr int kMission20RoadY = 1300;
constexpr int kMission20StartX = 300;
constexpr int kMission20HouseX[7] = {700, 1100, 1500, 1900, 2300, 2700, 3100};
constexpr int kMission20TrapX[4] = {500, 1300, 2100, 2900};
constexpr int kMission20EndX = 3300;
constexpr int kMission20ParlaX = 3500, kMission20ParlaY = 1230;

LevelFile Mission20Level();
bool WriteMission20Types(std::string_view gameDir);
bool WriteMission20Sample(std::string* error);
// The mission's savegame block outside a world: the base block and the fields with the
// given counts of ambushes, car traps and hideouts as written; handles as (-1, -1).
std::vector<uint8_t> Mission20BlockBytes(int32_t ambushes, int32_t traps, int32_t hideouts, int32_t state);

} // namespace kv2w

#pragma once
#include "writers/LevelWriter.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Mission 16's level "level/mission16.klf": the police station "wache" and the house
// beside it whose explosion "house_explo" waits off the map, the gas switch "switch_1",
// the escaped prisoner "gangster_1" and his way out "escapepoint", and a burning shed;
// with its types, map picture, briefing, tips and voices.
namespace kv2w {

// Where things stand, for the tests.
constexpr int16_t kMission16SwitchX = 1500, kMission16SwitchY = 1400;
constexpr int16_t kMission16GangsterX = 1000, kMission16GangsterY = 1200;
constexpr int16_t kMission16EscapeX = 2800, kMission16EscapeY = 1800;
constexpr int16_t kMission16HouseX = 1700, kMission16HouseY = 1000;

LevelFile Mission16Level();
bool WriteMission16Types(std::string_view gameDir);
bool WriteMission16Sample(std::string* error);
// The mission's savegame block outside a world: the base block, the prisoner, the gas
// flag, the switch, the countdown, the house's place, the explosion, its flag and the
// three hint flags; handles as index and id.
std::vector<uint8_t> Mission16BlockBytes(int32_t gangsterIndex, int32_t switchIndex, int32_t houseIndex,
                                         int32_t countdown);

} // namespace kv2w

#pragma once
#include "writers/LevelWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Mission 18's level "level/mission18.klf": the bank "thebank" on the high street with the
// hostages "hostage" and the robbers "eugen" and "manfred" inside, the tunnel's mouth
// "tunnel_entrance" in the bank (at its door 0) and its far end "tunnel_exit" in the park,
// the wait points "bankentrance" before the bank's door, "escapecar_wp" at the kerb and
// "escapepoint" at the park's far corner; with its types, map picture, briefing and voices.
namespace kv2w {

// Persons of each kind the level places.
constexpr int32_t kMission18Hostages = 3;
constexpr int32_t kMission18Eugens = 2;
constexpr int32_t kMission18Manfreds = 2;
// Where things stand, for the tests.
constexpr int16_t kMission18EntranceX = 1360, kMission18EntranceY = 995;
constexpr int16_t kMission18EscapeCarX = 1750, kMission18EscapeCarY = 1060;
constexpr int16_t kMission18ExitX = 3000, kMission18ExitY = 2000;
constexpr int16_t kMission18EscapeX = 3500, kMission18EscapeY = 2350;

// The level; extra persons named "manfred" beyond the two for the tests of a full list.
LevelFile Mission18Level(int32_t extraManfreds = 0);
// The bank, the tunnel's two ends, the robbers' type, the psychologist and the "F307".
bool WriteMission18Types(std::string_view gameDir);
bool WriteMission18Sample(std::string* error);
// The mission's savegame block outside a world (every handle -1) with that many hostages
// and robbers of each name, the counts written as given.
std::vector<uint8_t> Mission18BlockBytes(int32_t robbers, int32_t writtenHostages, int32_t writtenEugens);

} // namespace kv2w

#pragma once
#include "writers/LevelWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Mission 24's level "level/mission24.klf": the cave house "hoehle" by the river with the
// industrialist "olaf_drenk", the guard "jupp" and the "cave_gangster" inside, the
// "house_gangster" at the road where the escape vehicle is to stand ("escapecar_target"),
// the "river_guardian" on the bank, the road "escapepath" out of the level, the wait
// points "cavecheck", "escapecave" and "houseescape" and the escape paths on foot; with
// its types (the escape vehicle "F307"), map picture, briefing, tips and voices.
namespace kv2w {

// Where things stand, for the tests.
constexpr int16_t kMission24TargetX = 1400, kMission24TargetY = 1200;
constexpr int16_t kMission24CaveX = 2600, kMission24CaveY = 700;
constexpr int16_t kMission24CaveCheckX = 2600, kMission24CaveCheckY = 860;
constexpr int32_t kMission24HouseGangsters = 3;
constexpr int32_t kMission24CaveGangsters = 2;
constexpr int32_t kMission24RiverGuardians = 2;

LevelFile Mission24Level();
// The cave house and the escape vehicle "F307".
bool WriteMission24Types(std::string_view gameDir);
bool WriteMission24Sample(std::string* error);
// The mission's savegame block outside a world (every handle -1): that many house
// kidnappers, the count written as given, and the escape state.
std::vector<uint8_t> Mission24BlockBytes(int32_t houseGangsters, int32_t writtenCount, int32_t escapeState);

} // namespace kv2w

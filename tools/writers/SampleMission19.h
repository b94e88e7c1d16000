#pragma once
#include "writers/LevelWriter.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Mission 19's level "level/mission19.klf": the church "eisen", the crevice "spalte" with
// its gas, the rock "fels" the crane drops into it and "fels2" that then fills it, the
// stones "stein" that fall at the eruption, the bridge that collapses when it burns, two
// trucks "lkw", the villager "egon" and a burning shed; with its types, map picture,
// briefings, tips and voices.
namespace kv2w {

// Where things stand, for the tests.
constexpr int16_t kMission19CreviceX = 2000, kMission19CreviceY = 1600;
constexpr int16_t kMission19RockX = 2400, kMission19RockY = 1750;
constexpr int16_t kMission19DropX = 1400, kMission19DropY = 2000;
constexpr int16_t kMission19EgonX = 1200, kMission19EgonY = 1300;
constexpr int16_t kMission19BridgeX = 3000, kMission19BridgeY = 1000;
constexpr int16_t kMission19StoneX[] = {1500, 1700, 2700};
constexpr int16_t kMission19StoneY = 1200;
constexpr int32_t kMission19CreviceRadius = 100;
constexpr int32_t kMission19GasRadius = 450;

LevelFile Mission19Level();
bool WriteMission19Types(std::string_view gameDir);
bool WriteMission19Sample(std::string* error);
// The mission's savegame block outside a world: the base block, the stage and timer, the
// stone, fire, truck and "egon" tables of the given sizes (handles -1), the rest cleared;
// each written count as given.
std::vector<uint8_t> Mission19BlockBytes(int32_t stage, int32_t stones, int32_t fires, int32_t trucks, int32_t egons,
                                         int32_t writtenStones = -2);

} // namespace kv2w

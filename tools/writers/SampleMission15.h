#pragma once
#include "writers/LevelWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Mission 15's levels: "level/mission15.klf", the low land behind the main dike with its
// 23 numbered breaches and their hidden sandbags "s<name>", the eight gates ("Left%i",
// "Right%i", "Switch%i"), the waste barrels "Fass", the water outlines "WasserA" (the
// smaller flood) and "WasserB" (the wider one), the sand pile "Sand", people and cars in
// the low land and the town beyond; and its flooded versions "mission15a" and
// "mission15b" with the water, a landing place for the boats and no barrels. With its
// types, map pictures, briefings, tips and voices.
namespace kv2w {

// Where things stand, for the tests: the low land the smaller flood covers, the wider
// flood's band beside it, and the barrels (two in the smaller flood, one only in the
// wider one, one on the dry land).
constexpr int16_t kMission15LowLeft = 200, kMission15LowRight = 1800, kMission15LowTop = 700,
                  kMission15LowBottom = 1200;
constexpr int16_t kMission15WideRight = 3000;
constexpr int16_t kMission15BarrelsX[] = {600, 1200, 2400, 3400};
constexpr int16_t kMission15BarrelY = 1000;
constexpr int16_t kMission15LandingX = 1000, kMission15LandingY = 1500;

LevelFile Mission15Level();
// The flooded level: the wider flood's water when wide.
LevelFile Mission15FloodedLevel(bool wide);
// The object types of the levels, the barrels' swimming looks, the drowning person and
// the rescue loader "F116".
bool WriteMission15Types(std::string_view gameDir);
bool WriteMission15Sample(std::string* error);
// The mission's savegame block outside a world (every index -1), before or after the
// flood, with that many barrels and water outlines, the barrel count written as given.
std::vector<uint8_t> Mission15BlockBytes(bool flooded, int32_t barrels, int32_t waters, int32_t writtenBarrels);

} // namespace kv2w

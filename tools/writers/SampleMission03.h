#pragma once
#include "writers/LevelWriter.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Mission 3's levels: "level/mission03.klf" with the hospitals "Hospital1" (north-east)
// and "Hospital2" (south-west), their pick-up places "Brunhild" and "Gundolf", the
// paramedics "Gunni" and "Brunni" carrying their first patients, and the zones the
// meteorite strikes ("Mid", "Upper", "Lower" and their outer rings); and the crater levels
// "level/mission03NE.klf" and "level/mission03SW.klf" with "Krater", its dust and the
// pick-up place of the hospital left standing; with the types, map pictures, briefings,
// tips and voices.
namespace kv2w {

// Where the zones lie (boxes: left, top, right, bottom), for the tests.
constexpr int16_t kMission03Mid[] = {1600, 1000, 2200, 1500};
constexpr int16_t kMission03MidOuter[] = {1300, 800, 2500, 1700};
constexpr int16_t kMission03Upper[] = {2700, 200, 3600, 700};
constexpr int16_t kMission03UpperOuter[] = {2500, 100, 3800, 900};
constexpr int16_t kMission03Lower[] = {300, 1900, 1100, 2400};
constexpr int16_t kMission03LowerOuter[] = {100, 1750, 1300, 2500};
constexpr int16_t kMission03BrunhildX = 3000, kMission03BrunhildY = 600;
constexpr int16_t kMission03GundolfX = 700, kMission03GundolfY = 2000;

LevelFile Mission03Level();
// The crater level of a side: 1 south-west, 0 north-east.
LevelFile Mission03CraterLevel(int32_t side);
bool WriteMission03Types(std::string_view gameDir);
bool WriteMission03Sample(std::string* error);
// The mission's savegame block outside a world: the base block, the impact flag and side,
// the crater's two (id, index) pairs or the eight scenery indexes (all -1 but the first,
// which is given), the two unused values, the patients, the fire hint and, when asked,
// the trailer with the dust voice flag.
std::vector<uint8_t> Mission03BlockBytes(bool impacted, int32_t firstIndex, bool trailer,
                                         int32_t hospital2Patients = 12);

} // namespace kv2w

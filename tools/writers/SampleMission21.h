#pragma once
#include "writers/LevelWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Mission 21's level "level/mission21.klf": the three cages "Cage1F"/"Cage1B" to
// "Cage3F"/"Cage3B" by the road, the laboratory "Labor" with its doctor "Arzt", the apes
// "Affe1" (by the woods "Bäume" with the trees "Baum1" to "Baum8"), "Affe2" (hidden on
// the river's rocks "Fels2" to "Fels4" and "Fels5", running to "Affe2Ziel") and "Affe3"
// (by the playground), the logs "Baumstämme" with their path "Baumpfad", infected
// townspeople and "FluchtHannes" walking out of the area; with its types, map picture,
// briefing, tips and voices.
namespace kv2w {

// Where things stand, for the tests.
constexpr int16_t kMission21Cage1X = 900, kMission21CageY = 1000;
constexpr int16_t kMission21CageBackDX = 0, kMission21CageBackDY = -24;
constexpr int16_t kMission21LabX = 2400, kMission21LabY = 1000;
constexpr int16_t kMission21Affe2X = 1400, kMission21Affe2Y = 2200;
constexpr int32_t kMission21LogPoints = 14;
constexpr int32_t kMission21Infected = 2;

LevelFile Mission21Level();
// The object types of the level, the ape's person type and the vehicles "F203" and "F304".
bool WriteMission21Types(std::string_view gameDir);
bool WriteMission21Sample(std::string* error);
// The mission's savegame block outside a world (every index -1) with the given log
// segment and examined cage, with or without the trailer of the two flags.
std::vector<uint8_t> Mission21BlockBytes(int32_t logSegment, int32_t examinedCage, bool withTrailer);

} // namespace kv2w

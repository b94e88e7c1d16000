#pragma once
#include "writers/LevelWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Mission 10's level "level/mission10.klf": the road from the left edge to the house
// "Parlament" with its steps "Stairs" and the area "PräsiZiel" before them, the president
// "Minister" at the road's start, the lorry "Terroristen1" by the road with its gas "Gas1",
// the lorry "Terroristen2" with "Terrorist1" and "Terrorist2" inside, its gas "Gas2" and its
// tarpaulin "Plane" (hidden), "Terrorist3" on foot, and the terrorists' ways out; with its
// types (the lorry with its opening doors), map picture, briefing, tips and voices.
namespace kv2w {

// Where things stand, for the tests.
constexpr int16_t kMission10Lorry1X = 1500, kMission10Lorry1Y = 1150;
constexpr int16_t kMission10Lorry2X = 2500, kMission10Lorry2Y = 1700;
constexpr int16_t kMission10TargetX = 3150, kMission10TargetY = 1150;
constexpr int16_t kMission10PresidentX = 500, kMission10PresidentY = 1400;

LevelFile Mission10Level();
// The lorry "Terroristen-LKW", the gas sources "Gas1" and "Gas2", the tarpaulin and the parliament.
bool WriteMission10Types(std::string_view gameDir);
bool WriteMission10Sample(std::string* error);
// The mission's savegame block outside a world (every index -1), the attack started or
// not, with or without the trailer of the opening and hint flags.
std::vector<uint8_t> Mission10BlockBytes(bool attackStarted, bool lorryOpening, bool withTrailer);

} // namespace kv2w

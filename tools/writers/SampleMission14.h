#pragma once
#include "writers/LevelWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Mission 14's level "level/mission14.klf": a maglev track through the terminal
// "station", the head car and three wagons with their doors and the people behind them
// (the third wagon still down, "crane_wagon", where the crane lifts it), a bus with its
// passengers, the prisoner bus "jailbus" and its way out, "kurshid" under "mac", the gate
// and the aircraft "flugi" with its explosion; with its types, map picture, briefing,
// tips and voices.
namespace kv2w {

// Where things stand, for the tests.
constexpr int16_t kMission14GateX = 500, kMission14GateY = 1900;
constexpr int16_t kMission14PlaneX = 3000, kMission14PlaneY = 700;

LevelFile Mission14Level();
// The object types of the level, the prisoner bus and the crane "F112".
bool WriteMission14Types(std::string_view gameDir);
bool WriteMission14Sample(std::string* error);
// The mission's savegame block as the mission writes it outside a world: every handle
// -1, the given counts of passengers (each door) and prisoners, the gate state.
std::vector<uint8_t> Mission14BlockBytes(int32_t passengers, int32_t crew, int32_t gateState);

} // namespace kv2w

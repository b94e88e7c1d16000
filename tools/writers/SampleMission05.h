#pragma once
#include "writers/LevelWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Mission 5's level "level/mission05.klf": the burning pipeline "Pipe" with its oil
// patches "Oel" at the pumping plant "Anlage", the oil tanks "Tank" and the house
// "buero" beyond them, the supply switch "switch_1", the worker "Arbeiter" and the
// object "Bumm" that goes up at ten minutes; with its types, map picture, briefing,
// tips and voices.
namespace kv2w {

// Where things stand, for the tests.
constexpr int16_t kMission05SwitchX = 900, kMission05SwitchY = 1500;
constexpr int16_t kMission05WorkerX = 1300, kMission05WorkerY = 1700;

LevelFile Mission05Level();
bool WriteMission05Types(std::string_view gameDir);
bool WriteMission05Sample(std::string* error);
// The mission's savegame block outside a world: the switch's index, the worker and
// "Bumm" each as an id and an index (the single -1 for an id of -1), the countdown and
// the two flags.
std::vector<uint8_t> Mission05BlockBytes(int32_t switchIndex, int32_t workerId, int32_t workerIndex, int32_t bummId,
                                         int32_t bummIndex);

} // namespace kv2w

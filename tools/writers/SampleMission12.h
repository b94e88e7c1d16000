#pragma once
#include "writers/LevelWriter.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Mission 12's level "level/mission12.klf": the power plant with the reactor blocks
// "block_a" and "block_b", their master switches "masterswitch_a" and "masterswitch_b" in
// front of the control centers "ControlCenterA" and "ControlCenterB", the waste-water pipe
// "pipewater" with its switch "pipeswitch", the contaminated area "radiozone" around it,
// two injured workers, and the road "carpath" from the left edge to the gate "carcheck";
// with its types, map picture, briefing, tips and voices.
namespace kv2w {

// Where things stand, for the tests.
constexpr int16_t kMission12PipeSwitchX = 2300, kMission12PipeSwitchY = 1500;
constexpr int16_t kMission12ZoneX = 2500, kMission12ZoneY = 1700;
constexpr int16_t kMission12CheckX = 1700, kMission12CheckY = 1000;
constexpr int32_t kMission12InjuredWorkers = 2;

LevelFile Mission12Level();
bool WriteMission12Types(std::string_view gameDir);
bool WriteMission12Sample(std::string* error);
// The mission's savegame block outside a world (every handle -1 unless the pipe switch is
// given an index): the waste water, the overload countdown and the path timer.
std::vector<uint8_t> Mission12BlockBytes(bool flowing, int32_t overload, int32_t carTimer, int32_t pipeSwitchIndex);

} // namespace kv2w

#pragma once
#include "writers/LevelWriter.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Mission 23's level "level/mission23.klf": the freight yard with the track running up to
// the left edge, the train "train_a" to "train_f" with its wagon spots "dummycont", the
// containers "container" and the satellite container "container_x", the gantry crane
// ("crane_left", "crane_right", "crane_runningcat", "crane_claw") and its switch
// "craneswitch", the signal light "signal_01" with its switch "switch_01" and the
// "signal_guard", the guard house with the "houseguard" and "hidegangster" inside, the
// "entranceguard" and "guard_wt" at the gate, the wait points, the path "kabel" and the
// area "helicheck"; with its types, map picture, briefing, tips and voices.
namespace kv2w {

// Where things stand, for the tests.
constexpr int16_t kMission23GateX = 3300, kMission23GateY = 1950;
constexpr int16_t kMission23WatchX = 3000, kMission23WatchY = 1800;
constexpr int16_t kMission23SwitchX = 1250, kMission23SwitchY = 1250;
constexpr int16_t kMission23CraneSwitchX = 2750, kMission23CraneSwitchY = 1450;
constexpr int16_t kMission23SpawnX = 1150, kMission23SpawnY = 1200;
constexpr int16_t kMission23DeadX = 1100, kMission23DeadY = 1380;
constexpr int32_t kMission23Containers = 3;
constexpr int32_t kMission23WagonSpots = 3;
constexpr int32_t kMission23HouseGuards = 2;
constexpr int32_t kMission23HideGangsters = 2;
constexpr int32_t kMission23EntranceGuards = 2;
constexpr int32_t kMission23WatchPoints = 2;

LevelFile Mission23Level();
bool WriteMission23Types(std::string_view gameDir);
bool WriteMission23Sample(std::string* error);
// The mission's savegame block outside a world (every handle -1): the crane and train
// states, that many containers, the signal-light count written as given.
std::vector<uint8_t> Mission23BlockBytes(int32_t craneState, int32_t trainState, int32_t containers,
                                         int32_t writtenSignals);

} // namespace kv2w

#pragma once
#include "writers/LevelWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Mission 8's level "level/mission08.klf": the quay of a refinery harbour with the tank
// "ReactionTank" and the persons "Blocked1" and "Blocked3", the harbour water "Plums"
// with the burning supertanker, its sailors "Seemann", its containers, the object
// "Bumm", the three drowning routes "Ertrinken1" to "Ertrinken3" and two sharks; with
// its types (the explosion "Big03", the fish, the drowning sailor, the shark and the
// rescue boat "F116"), map picture, briefing, tips and voices.
namespace kv2w {

// Where things stand, for the tests.
constexpr int16_t kMission08QuayX = 1500;
constexpr int16_t kMission08WaterX = 1700, kMission08WaterY = 1800;
// The water area "Plums" begins below the tanker.
constexpr int16_t kMission08SplashTop = 1250;
constexpr int kMission08Sailors = 4, kMission08Containers = 3, kMission08Sharks = 2;

LevelFile Mission08Level();
bool WriteMission08Types(std::string_view gameDir);
bool WriteMission08Sample(std::string* error);
// The mission's savegame block outside a world (every index -1): the sailor,
// container and shark counts as given, one fish in the water.
std::vector<uint8_t> Mission08BlockBytes(int32_t sailors, int32_t containers, int32_t sharks, int32_t drownPath,
                                         int32_t startInjured = 0);

} // namespace kv2w

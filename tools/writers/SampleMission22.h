#pragma once
#include "writers/LevelWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Mission 22's level "level/mission22.klf": the burning submarine "Submarine3" in the
// harbour with its reactor "Reaktor" (scenery), the hidden missiles "Rakete" and their
// shaft cover "Silos", the switches "ReaktorSwitch" and "TorpedoSwitch" on the pier, the
// house "Konsulat" in the town and sailors on the quay; with its types, map picture,
// briefing, tips and voices.
namespace kv2w {

// Where things stand, for the tests.
constexpr int16_t kMission22ReactorX = 1800, kMission22ReactorY = 640;
constexpr int32_t kMission22Missiles = 3;

LevelFile Mission22Level();
// The object types of the level.
bool WriteMission22Types(std::string_view gameDir);
bool WriteMission22Sample(std::string* error);
// The mission's savegame block outside a world (every index -1): that many missiles
// (armed), the count written as given, with or without the trailer of the flags.
std::vector<uint8_t> Mission22BlockBytes(int32_t missiles, int32_t writtenCount, bool withTrailer);

} // namespace kv2w

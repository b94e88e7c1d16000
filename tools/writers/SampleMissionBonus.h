#pragma once
#include "writers/LevelWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The bonus mission's level "level/missionbonus.klf": the aliens "A1" to "A4" (type "Alien",
// hostile, behaviour mode 6) at their landing place, each on its own open path "Alien1" to
// "Alien4" that ends at the level's left edge, a street with traffic whose path carries the
// redirect flag, the houses of a village and its people; with the alien's type, the chainsaw
// firefighter who slays them, the map picture, briefing, tips and voices.
namespace kv2w {

// Where the aliens land, for the tests; the first alien's path ends at kBonusPathEndX.
constexpr int16_t kBonusLandingX = 3000, kBonusLandingY = 900;
constexpr int16_t kBonusPathEndX = 3780;
constexpr int32_t kBonusAliens = 4;

LevelFile MissionBonusLevel();
// The alien and the chainsaw firefighter.
bool WriteMissionBonusTypes(std::string_view gameDir);
bool WriteMissionBonusSample(std::string* error);
// The mission's savegame block outside a world: the alien count and the three hint flags
// as given.
std::vector<uint8_t> MissionBonusBlockBytes(bool escaped, int32_t aliens, bool seen, bool destroy, bool firearms);

} // namespace kv2w

#pragma once
#include "writers/LevelWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Mission 11's level "level/mission11.klf": the ten wagons of the train under the bridge
// with windows (some with a person trapped behind), wagon 7 under the debris "debri_10",
// the hole and its cap with the persons below, two live wires and their switch, the weir
// and its switch, the bridge and its falling part, a shocked person; with its types, map
// picture, briefing, tips and voices.
namespace kv2w {

LevelFile Mission11Level();
// The object types of the level, the weir's two looks, the crane "F112" and the persons
// the mission turns its units into.
bool WriteMission11Types(std::string_view gameDir);
bool WriteMission11Sample(std::string* error);
// The mission's savegame block outside a world (every handle -1): the wagon count, one
// window index in the first wagon, the trapped and wire counts.
std::vector<uint8_t> Mission11BlockBytes(int32_t wagons, int32_t windowIndex, int32_t trapped, int32_t sparkles);

} // namespace kv2w

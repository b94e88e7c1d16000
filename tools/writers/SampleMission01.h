#pragma once
#include "writers/LevelWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Mission 1's level "level/mission01.klf": a road over an unguarded level crossing, the
// off-road car "Landrover" wrecked on the crossing, the first train beyond it with its
// engine driver "man23", the second train waiting down the line, the signal switch and
// its two lamps; with the types only this level uses, its map picture and briefing.
namespace kv2w {

// Where the mission lays the wreck and shows its crash explosion.
constexpr int16_t kMission01WreckX = 4220, kMission01WreckY = 2910;

LevelFile Mission01Level();
// The object types of the level beside the sample's own: "Misc/Landrover", the train
// cars, switch and lamps, and the crash explosion "Explosions/MI01Special".
bool WriteMission01Types(std::string_view gameDir);
// Everything of the mission below the current directory (after the sample's parts).
bool WriteMission01Sample(std::string* error);
// The mission's savegame block as the mission writes it (outside a world: every handle
// -1), with or without the trailer that holds the train state.
std::vector<uint8_t> Mission01BlockBytes(int32_t countdown, int32_t trainState, bool withTrailer);

} // namespace kv2w

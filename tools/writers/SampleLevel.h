#pragma once
#include "writers/LevelWriter.h"

#include <string>

namespace kv2w {

// The sample's playable level "level/sample.klf": two crossing streets with traffic,
// houses, trees and a barrel, civilians walking the pavements, wait points, a pond
// and the tile sheet its ground is drawn from.
LevelFile SampleLevel();
// The sample level crowded on one screen of 1024 x 768 from (kBusyLeft, kBusyTop):
// 40 houses, 150 trees, 200 persons of all 11 person types of which 100 walk, 100 cars.
constexpr int kBusyLeft = 400, kBusyTop = 300;
LevelFile BusyLevel();
// A small level of the sample types with one record of every kind the version has.
LevelFile SmallSampleLevel(int32_t version);
// Writes the level, "Background/Back0001.pcx" and the liquid pictures below the
// current directory.
bool WriteSampleLevel(std::string* error);

} // namespace kv2w

#pragma once
#include "writers/LevelWriter.h"

#include <cstdint>
#include <functional>

namespace kv2w {

// An empty level of the current version, columns x rows cells, each cell's ground the
// tile that tileAt gives for the cell's world point (rows alternate by half a cell).
LevelFile TiledLevel(int16_t columns, int16_t rows, const std::function<int32_t(int x, int y)>& tileAt);

} // namespace kv2w

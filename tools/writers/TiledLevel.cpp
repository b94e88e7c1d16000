/*
 * Fills a level's tile list column by column, asking the callback for each cell's world point.
 */
#include "writers/TiledLevel.h"

namespace kv2w {

LevelFile TiledLevel(int16_t columns, int16_t rows, const std::function<int32_t(int x, int y)>& tileAt) {
    LevelFile level;
    level.version = 115;
    level.columns = columns;
    level.rows = rows;
    // Cell (1, 0) asks for (96, 0), cell (1, 1) for (64, 16).
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            level.tiles.push_back(tileAt(64 * c + 32 - (r % 2 ? 32 : 0), 16 * r));
    return level;
}

} // namespace kv2w

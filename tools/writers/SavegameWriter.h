#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The savegame format: the ".ksg" file around the blocks, and the world block with
// its slots given as finished object records.
namespace kv2w {

struct WorldBlockSlot {
    int32_t index = 0;
    // Persons only: 4 makes a hostile person.
    int32_t selector = 0;
    std::vector<uint8_t> record;
};

struct WorldBlockGazer {
    int32_t x = 0, y = 0, radius = 0;
    std::string name;
};

struct WorldBlock {
    std::string level = "sample";
    // Objects, houses, cars, persons, scenery: the high-water count of each table and
    // its occupied slots in ascending order (the others are written as -1).
    std::array<int32_t, 5> highWater = {};
    std::array<std::vector<WorldBlockSlot>, 5> slots;
    std::vector<std::optional<WorldBlockGazer>> gazers;
    int32_t tiles = 0;
    int16_t columns = 0, rows = 0;
    int32_t pixelWidth = 0, pixelHeight = 0;
    std::array<int32_t, 4> clock = {12, 0, 720, 0};
    int32_t idCounter = 0;
    std::array<int32_t, 3> specialCars = {}; // F101, F113, F117
    std::array<int32_t, 3> tint = {0, 0, -1};
};
std::vector<uint8_t> WorldBlockBytes(const WorldBlock& block);

// The overview screen's block: the vehicles on their way by place and the vehicle
// stack. The optional values write what a damaged file would hold in place of the
// real count or length.
struct OverviewRecord {
    int32_t route = 3;
    float progress = 0.0f;
    int32_t point = 1;
    int32_t targetX = 0, targetY = 0;
    int32_t x = 0, y = 0;
    int32_t spare = 0;
    // Person type names in seat order; "" is a seat without one.
    std::vector<std::string> crew;
    std::string car;
    std::optional<int32_t> crewCount;
    std::optional<int32_t> crewNameLength;
    std::optional<int32_t> carNameLength;
};

struct OverviewPlace {
    // The position in the list; the place number written there is the position unless given.
    int32_t at = 0;
    std::optional<int32_t> number;
    OverviewRecord record;
};

struct OverviewBlock {
    uint8_t arrived = 0;
    // The count of vehicles on their way; unset writes the number of entries.
    std::optional<int32_t> entryCount;
    int32_t stackSize = 64;
    std::vector<OverviewPlace> entries;
    std::vector<OverviewPlace> stack;
};
std::vector<uint8_t> OverviewBlockBytes(const OverviewBlock& block);

struct SavegameFile {
    int32_t version = 9;
    int32_t mission = 1;
    int32_t ticks = 0;
    std::optional<std::string> description;
    // 79 x 57 pixels 0xAARRGGBB; empty writes black.
    std::vector<uint32_t> thumbnail;
    // The game screen's, the overview screen's and the mission's blocks, as they follow.
    std::vector<uint8_t> blocks;
};
std::vector<uint8_t> SavegameBytes(const SavegameFile& file);

} // namespace kv2w

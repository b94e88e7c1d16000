#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Base/Helper.h"
#include "writers/CarRecordWriter.h"
#include "writers/InstanceWriter.h"
#include "writers/PersonRecordWriter.h"
#include "writers/TypeListWriter.h"

// Writer of level files ".klf", versions 102 to 115, and of the level's own records.
namespace kv2w {

using Ring = std::vector<SPoint16>;

struct VObjectRecord {
    int32_t version = 1;
    std::string name = "unnamed";
    Ring outline;
    std::string material; // empty: none
    std::string terrain;
    std::string terrain2;
    uint8_t sightBlock = 0;
    uint8_t auxFlag = 0;
};
std::vector<uint8_t> VObjectRecordBytes(const VObjectRecord& r);

struct PathRecord {
    int32_t version = 3;
    std::string name = "unnamed";
    uint8_t closed = 0;
    uint8_t traffic = 0;
    std::vector<std::pair<std::string, int32_t>> types; // car type name (empty: none), weight
    Ring points;
    std::vector<int32_t> values; // lane offsets, one per point (version 3, or with traffic)
    int32_t interval = 10;       // seconds (version 2 on, with traffic; version 3 always)
    int32_t speed = 6;
};
std::vector<uint8_t> PathRecordBytes(const PathRecord& r);

struct WaitPointRecord {
    int32_t version = 4;
    std::string name = "unnamed";
    int32_t x = 0, y = 0, radius = 50;
    int32_t time = 10;           // seconds
    int32_t mode = 0, turn = -1; // version 3 on
    std::string text;            // version 4 on
};
std::vector<uint8_t> WaitPointRecordBytes(const WaitPointRecord& r);

struct GazerTargetRecord {
    int32_t version = 3;
    std::string name = "unnamed"; // version 3 on
    int32_t x = 0, y = 0, radius = 100;
};
std::vector<uint8_t> GazerTargetRecordBytes(const GazerTargetRecord& r);

struct GlobalEdgeRecord {
    int32_t version = 1;
    std::string name = "unnamed";
    Ring points;
    std::vector<int32_t> values; // one per point; missing ones are written as 1
};
std::vector<uint8_t> GlobalEdgeRecordBytes(const GlobalEdgeRecord& r);

struct SpotRecord {
    int32_t version = 2;
    std::string name; // empty: no name
    int32_t kind = 0;
    int32_t x = 0, y = 0, radius = 50;
    std::array<std::array<int32_t, 2>, 3> points{}; // the third from version 2 on
};
std::vector<uint8_t> SpotRecordBytes(const SpotRecord& r);

struct AtmoAreaRecord {
    int32_t version = 0;
    std::string name = "unnamed";
    int32_t number = 1;
    Ring polygon;
};
std::vector<uint8_t> AtmoAreaRecordBytes(const AtmoAreaRecord& r);

struct LiquidRecord {
    int32_t version = 2;
    std::string name = "unnamed";
    int32_t transparency = 3, kind = 0, unused = 0; // version 2 on
    Ring outline;
};
std::vector<uint8_t> LiquidRecordBytes(const LiquidRecord& r);

struct LevelSettings {
    // As stored: the world takes 400 and 300 off.
    int32_t cameraX = 800, cameraY = 700;
    int32_t camera2X = 800, camera2Y = 700;
    std::array<std::array<int32_t, 4>, 5> arrivals{};
    std::string text;
    int32_t value = 0;
    int32_t startHour = 12, startMinute = 0; // version 108 on
    uint8_t clockRuns = 0;
    int32_t timeScale = 60;
    int32_t tintAlpha1 = 0, tintAlpha2 = 0;
    int32_t tintColor = -1, rainDrops = 0;                       // version 109 on
    std::array<int32_t, 6> overview{400, 400, 100, 100, 30, 20}; // version 111 on
    std::array<Ring, 4> polygons{Ring{{400, 400}, {100, 100}}, Ring{{400, 400}, {100, 100}},
                                 Ring{{400, 400}, {100, 100}}, Ring{{400, 400}, {100, 100}}};
};

struct LevelPerson {
    int32_t kind = 0; // 4: hostile person (version 107 on)
    PersonRecord record;
};

// A whole level. Sections the version does not have are left out; from version 114
// every section carries the byte length of its records.
struct LevelFile {
    int32_t version = 115;
    LevelTypeLists types; // version 115
    int16_t columns = 10, rows = 20;
    // Column by column (rows 0 to rows - 1 of column 0 first); missing entries are 0.
    std::vector<int32_t> tiles;
    std::vector<HouseRecord> houses;
    std::vector<ObjectRecord> objects;
    std::vector<LevelPerson> persons;
    std::vector<CarRecord> cars;
    std::vector<GlobalEdgeRecord> edges; // version 113 on
    int32_t edgePlaceholder = 0;         // before 113
    std::vector<PathRecord> paths;
    std::vector<GazerTargetRecord> gazerTargets;
    std::vector<VObjectRecord> vobjects;     // version 103 on
    std::vector<LiquidRecord> liquids;       // version 106 on
    std::vector<AtmoAreaRecord> atmos;       // version 112 on
    std::vector<SpotRecord> spots;           // version 110 on
    std::vector<WaitPointRecord> waitPoints; // version 104 on
    LevelSettings settings;                  // version 105 on
};
std::vector<uint8_t> LevelBytes(const LevelFile& level);
// The type lists a level needs for its placed records.
LevelTypeLists TypeListsOf(const LevelFile& level);

} // namespace kv2w

#pragma once
#include "Units/House/HouseType.h"
#include "writers/TypeWriterCommon.h"

// Writer of house type files ("Houses/<name>.kht", file id "HOUSETYP") in versions 0 to 12.
namespace kv2w {

struct HouseChild {
    std::string category;
    std::string name;
    SPoint16 offset{};
    bool lit = false;       // version 7 on (counts from 8)
    int32_t lightMode = 0;  // version 7 on
    bool lightFlag = false; // version 8 on
    uint32_t lightColor = 0;
    Quad lightQuad{};
    int32_t id = 0; // version 9 on
};

// Light from version 10 on, soot stain from 12 on.
using HouseFlame = FlameRecord;

struct HouseDoor {
    Polygon polygon;
    SPoint16 approach{};
    int32_t approachDir = 0;
    int32_t value = 20; // version 11 on
    SPoint16 point{};
    int32_t dir = -1;
};

struct HouseTypeFile {
    std::string name; // the file name; not stored in the file
    int32_t version = 12;
    std::array<GraphicWriter, kHousePictures> pictures; // by EHousePicture
    int32_t outdoorIdCounter = 0;                       // version 9 on
    int32_t indoorIdCounter = 0;
    std::string material; // version 4 on
    std::string terrain;
    std::string terrainAfterFire;
    Polygon footprint;
    std::vector<HouseDoor> doors;
    SPoint16 entrance{};
    int32_t entranceDir = -1;
    std::vector<HouseChild> outdoorChildren; // version 5 on
    std::vector<HouseChild> indoorChildren;
    // Outside fire state 1, outside 2 and 3, inside 1, inside 2 and 3 (version 6 on).
    std::array<std::vector<HouseFlame>, 4> flames;
};

std::vector<uint8_t> HouseTypeFileBytes(const HouseTypeFile& file);
// Writes "<gameDir>/Houses/<name>.kht".
bool WriteHouseType(std::string_view gameDir, const HouseTypeFile& file, bool compressed = false);

} // namespace kv2w

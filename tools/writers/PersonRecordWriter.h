#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Platform {
class BinaryWriter;
}

// Writer of the person record of a level file, versions 0 to 8.
namespace kv2w {

struct PersonRecord {
    int32_t version = 8;
    std::string name = "unnamed";
    std::string type;
    int32_t house = -1;
    int32_t houseDoor = 0; // only with a house
    int32_t path = -1, pathPoint = 0, pathForward = 1;
    int32_t path2 = -1, path2Point = 0, path2Forward = 1; // version 4 on
    int16_t drawX = 0, drawY = 0;
    int32_t height = 0; // version 6 on
    uint8_t visible = 1, vehicle = 0, injured = 0;
    uint8_t beingCarried = 0; // version 7 on
    int8_t drawLevel = 0;     // version 8 on
    int32_t animation = 0;
    uint8_t direction = 0;
    int32_t role = 0, mode = 0;
    uint8_t contamination = 0, bleeds = 1;
    int32_t health = 100; // percent; the person has 10000 times this
    int16_t healthLoss = 20, healing = 300;
    int32_t attackRange = 250;                  // version 3 on
    uint8_t alarmed = 0;                        // version 4 on
    int32_t attackCone = 360;                   // version 4 on
    int32_t viewDistance = 250, viewAngle = 15; // version 2 on
    int32_t shotStrength = 100, shotInterval = 1000;
    int32_t door = 0; // version 5 on
};

void WritePersonRecord(Platform::BinaryWriter& out, const PersonRecord& r);
std::vector<uint8_t> PersonRecordBytes(const PersonRecord& r);

} // namespace kv2w

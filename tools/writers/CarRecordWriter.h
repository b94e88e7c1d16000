#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writer of the car record of a level file, versions 0 to 4.
namespace kv2w {

struct CarRecord {
    int32_t version = 4;
    std::string name = "unnamed";
    std::string type; // empty: a car without type
    int16_t x = 0;    // draw origin
    int16_t y = 0;
    int32_t height = 0;   // version 3 on
    float speed = 1.0f;   // version 4 on
    int32_t unused = 0;   // version 4 on
    int8_t drawLevel = 0; // version 4 on
    uint8_t visible = 1;
    uint8_t vehicle = 1;
    int32_t animation = 0; // index into the type's animation list
    uint8_t direction = 0;
    uint8_t mode = 2;
};

std::vector<uint8_t> CarRecordBytes(const CarRecord& record);

} // namespace kv2w

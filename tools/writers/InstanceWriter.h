#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Base/Helper.h"

// Writers of the house and object records of a level file's placed-object sections.
namespace kv2w {

struct ObjectRecordChild {
    int32_t id = 0; // version 9 on; before, the position in the type's list names it
    uint8_t visible = 1;
    int32_t frame = 0;
    uint8_t playMode = 1;
};

// An object record, versions 3 to 15.
struct ObjectRecord {
    int32_t version = 15;
    std::string name = "unnamed";
    int32_t emitter = 0; // version 5 on
    std::string typeName;
    std::string category;
    int32_t houseIndex = -1;
    int32_t linkDoor = 0;  // only with a house
    int32_t houseDoor = 0; // version 11 on
    SPoint16 position{};
    int32_t height = 0; // version 8 on
    uint8_t visible = 1;
    uint8_t vehicle = 0;
    // Flags 1 to 7; flag 2 from version 4, 3 from 6, 4 from 10, 5 from 12, 6 from 13, 7 from 15.
    std::array<uint8_t, 7> flags{1, 0, 0, 0, 0, 0, 0};
    uint8_t graphicState = 1;
    int32_t frame = 0;
    uint8_t playMode = 1;
    uint8_t opacity = 100;
    int8_t drawLevel = 0;                    // version 14 on
    std::vector<ObjectRecordChild> children; // version 7 on
};
std::vector<uint8_t> ObjectRecordBytes(const ObjectRecord& r);

// One child slot of a house record's side.
struct HouseRecordChild {
    int32_t id = 0; // version 6 on; before, slot k names id k + 1
    uint8_t visible = 1;
    int32_t startFrame = 0;
    uint8_t playMode = 1;
};

// A house record, versions 0 to 8. Sides hold 64 slots from version 6 on, 32 before;
// slots not given are written empty.
struct HouseRecord {
    int32_t version = 8;
    std::string name = "unnamed";
    std::string typeName;
    SPoint16 position{};
    int32_t height = 0; // version 5 on
    uint8_t visible = 1;
    uint8_t vehicle = 0;
    uint8_t coolDown = 1;
    uint8_t graphicState = 1;
    int32_t frame = 0;
    uint8_t playMode = 1;
    uint8_t reserved = 100;
    int32_t entry = 2;    // version 4 on
    int8_t drawLevel = 0; // version 8 on
    uint8_t burning = 0;  // version 7 on
    std::vector<HouseRecordChild> outdoor;
    std::vector<HouseRecordChild> indoor;
};
std::vector<uint8_t> HouseRecordBytes(const HouseRecord& r);

} // namespace kv2w

#pragma once
#include "writers/CarTypeWriter.h"

// Writer of person type files ("Persons/<name>.kpt", file id "MENTYP") in versions 0 to 8.
namespace kv2w {

struct PersonTypeFile {
    std::string name; // the file name; not stored in the file
    int32_t version = 8;
    int32_t typeParamA = 100;
    float speed = 1.0f;
    int8_t voice = 0;
    uint8_t voiceVariant = 0;
    int32_t typeParamB = 1500;
    int16_t symbol = -1;
    int32_t value7 = 0; // version 7 on
    // Counted strings from version 6 on, 21-byte fields before.
    std::vector<std::string> canGoInCar;
    int16_t damageDivisor = 3;
    std::array<std::string, 16> blood; // category "Blood"
    std::array<SPoint16, 16> bloodOffset{};
    Polygon footprint;
    std::array<Polygon, 16> lyingFootprints; // version 3 on
    std::array<Box16, 16> standBoxes{};      // version 8 on
    std::array<Box16, 16> lyingBoxes{};      // version 8 on
    std::vector<Animation> animations;
};

std::vector<uint8_t> PersonTypeFileBytes(const PersonTypeFile& file);
// Writes "<gameDir>/Persons/<name>.kpt".
bool WritePersonType(std::string_view gameDir, const PersonTypeFile& file, bool compressed = false);

} // namespace kv2w

#pragma once
#include <cstdint>
#include <string>

namespace Platform {
class BinaryReader;
}

constexpr int kPassClasses = 9;

// How fast each passage class crosses ground of this kind: 0 blocks, otherwise
// the speed in percent.
class CTerrain {
public:
    CTerrain() = default;

    // One record of "Data\terrain.dat" in version 100 or 101; false when cut or damaged.
    bool Load(Platform::BinaryReader& in, int version);
    // A null text keeps the old name.
    void SetName(const char* text);
    // 100 for the classes 0, 1, 2, 3, 6, 7 and 8.
    bool IsFree() const;

    std::string m_pName;
    std::string m_pText;
    int32_t m_aiPassage[kPassClasses] = {};
};

// A terrain's value for a passage class: -1 for a class outside 0..8; a missing
// terrain hinders nobody (100).
int32_t PassageValue(const CTerrain* terrain, int32_t passClass);

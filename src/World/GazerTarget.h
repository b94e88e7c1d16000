#pragma once
#include <cstdint>
#include <string>

namespace Platform {
class BinaryReader;
class BinaryWriter;
} // namespace Platform

// A named circle of the level where onlookers gather.
class CGazerTarget {
public:
    // The level record, versions 0 to 3; false for another version.
    bool LoadInstance(Platform::BinaryReader& in);
    void SetName(const char* text);
    bool SaveState(Platform::BinaryWriter& out) const;
    bool LoadState(Platform::BinaryReader& in);

    int32_t m_iX = 0;
    int32_t m_iY = 0;
    int32_t m_iRadius = 0;
    int32_t m_iVersion = 0;
    std::string m_pName;
};

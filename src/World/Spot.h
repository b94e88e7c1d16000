#pragma once
#include <cstdint>
#include <string>

namespace Platform {
class BinaryReader;
}

// A place of a kind with a radius and three further points.
class CSpot {
public:
    // The level record; it has no failure result (a truncated file fails the reader).
    void LoadInstance(Platform::BinaryReader& in);

    std::string m_pName;
    int32_t m_iX = 0;
    int32_t m_iY = 0;
    int32_t m_aiPoints[3][2] = {};
    int32_t m_iRadius = 1;
    int32_t m_iKind = 0;
};

// A numbered ambient-sound area; it lives only while the level is read.
struct SAtmoArea {
    std::string name;
    int32_t iNumber = 0;
};

#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Base/Helper.h"

namespace Platform {
class BinaryReader;
}

// A named polyline along the roads; the world joins them into its road graph.
class CGlobalEdge {
public:
    // The level record, versions 0 and 1; false for another version.
    bool LoadInstance(Platform::BinaryReader& in);
    void SetName(const char* text);

    std::string m_pName;
    int32_t m_iVersion = 0;
    std::vector<SPoint16> m_Points;
    // The value of the road segment that starts at each point.
    std::vector<int32_t> m_piValues;
};

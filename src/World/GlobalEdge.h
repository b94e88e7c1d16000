#pragma once
#include <cstdint>
#include <string>

// A named polyline along the roads; the world joins them into its road graph.
class CGlobalEdge {
public:
    std::string m_pName;
    int32_t m_iVersion = 0;
};

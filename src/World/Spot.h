#pragma once
#include <cstdint>
#include <string>

// A place of a kind with a radius and three further points.
class CSpot {
public:
    std::string m_pName;
    int32_t m_iX = 0;
    int32_t m_iY = 0;
    int32_t m_aiPoints[3][2] = {};
    int32_t m_iRadius = 1;
    int32_t m_iKind = 0;
};

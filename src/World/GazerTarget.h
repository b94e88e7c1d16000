#pragma once
#include <cstdint>
#include <string>

// A named circle of the level where onlookers gather.
class CGazerTarget {
public:
    int32_t m_iX = 0;
    int32_t m_iY = 0;
    int32_t m_iRadius = 0;
    int32_t m_iVersion = 0;
    std::string m_pName;
};

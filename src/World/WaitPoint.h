#pragma once
#include <cstdint>
#include <string>

// A named circle of the level that makes persons wait, lets cars pick them up or
// shows a hint once.
class CWaitPoint {
public:
    // The per-tick tracking of the units inside.
    void Update();

    std::string m_pName;
    int32_t m_iX = 0;
    int32_t m_iY = 0;
    int32_t m_iTime = 0;
    float m_fRadius = 0;
    float m_fRadiusSquared = 0;
    int32_t m_iMode = 0;
};

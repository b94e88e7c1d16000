#pragma once
#include "Mission/MissionCounters.h"

#include <cstdint>

// Base of every mission. Only what the world needs so far: the mission number and
// the statistics counters.
class CBaseMission : public CMissionCounters {
public:
    CBaseMission() = default;
    virtual ~CBaseMission() = default;
    CBaseMission(const CBaseMission&) = delete;
    CBaseMission& operator=(const CBaseMission&) = delete;

    int32_t m_iMissionNumber = 100;
    int32_t m_iTicks = 0;
    // Set while the tutorial runs.
    uint8_t m_bTutorial = 0;
};

#pragma once
// Mission 25: the hijacked airliner. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission25 : public CBaseMission {
public:
    CMission25();

    // ---- reached by the mission's skills ----

    // The object "Else" still lies on the wreck; set at the start.
    uint8_t m_bWreckBlocked = 1;

    // ---- reached by the mission's actions ----
};

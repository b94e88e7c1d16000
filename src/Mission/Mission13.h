#pragma once
// Mission 13: the paratroopers' coup. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission13 : public CBaseMission {
public:
    CMission13();

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----
};

#pragma once
// Mission 19: the eruption. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission19 : public CBaseMission {
public:
    CMission19();

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----
};

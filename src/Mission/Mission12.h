#pragma once
// Mission 12: the fusion reactor. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission12 : public CBaseMission {
public:
    CMission12();

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----
};

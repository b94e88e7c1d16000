#pragma once
// Mission 23: the crashed satellite. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission23 : public CBaseMission {
public:
    CMission23();

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----
};

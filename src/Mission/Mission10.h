#pragma once
// Mission 10: the state visit. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission10 : public CBaseMission {
public:
    CMission10();

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----
};

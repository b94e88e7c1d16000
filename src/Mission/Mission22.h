#pragma once
// Mission 22: the submarine fire. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission22 : public CBaseMission {
public:
    CMission22();

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----
};

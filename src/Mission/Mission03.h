#pragma once
// Mission 3: the meteorite. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission03 : public CBaseMission {
public:
    CMission03();

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----
};

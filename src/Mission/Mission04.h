#pragma once
// Mission 4: the pile-up in fog. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission04 : public CBaseMission {
public:
    CMission04();

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----
};

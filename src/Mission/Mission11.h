#pragma once
// Mission 11: the train in the bridge. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission11 : public CBaseMission {
public:
    CMission11();

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----
};

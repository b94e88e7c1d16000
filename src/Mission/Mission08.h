#pragma once
// Mission 8: the burning supertanker. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission08 : public CBaseMission {
public:
    CMission08();

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----
};

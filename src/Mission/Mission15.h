#pragma once
// Mission 15: the broken dike. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission15 : public CBaseMission {
public:
    CMission15();

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----
};

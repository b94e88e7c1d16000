#pragma once
// Mission 14: the maglev train in the terminal. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission14 : public CBaseMission {
public:
    CMission14();

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----
};

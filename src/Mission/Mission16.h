#pragma once
// Mission 16: the gas explosion. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission16 : public CBaseMission {
public:
    CMission16();

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----
};

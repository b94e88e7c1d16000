#pragma once
// Mission 18: the bank robbery with hostages. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission18 : public CBaseMission {
public:
    CMission18();

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----
};

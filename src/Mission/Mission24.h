#pragma once
// Mission 24: the kidnapped industrialist. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission24 : public CBaseMission {
public:
    CMission24();

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----
};

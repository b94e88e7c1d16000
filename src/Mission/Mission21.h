#pragma once
// Mission 21: the escaped laboratory apes. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission21 : public CBaseMission {
public:
    CMission21();

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----
};

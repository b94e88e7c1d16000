#pragma once
// Mission 26: the aliens (the bonus mission). Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMissionBonus : public CBaseMission {
public:
    CMissionBonus();

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----
};

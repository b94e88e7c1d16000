#pragma once
// Mission 5: the burning oil pipeline. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission05 : public CBaseMission {
public:
    CMission05();

    // ---- reached by the mission's skills ----

    // The oil supply has been switched off at "switch_1".
    uint8_t m_bOilSupplyOff = 0;

    // ---- reached by the mission's actions ----
};

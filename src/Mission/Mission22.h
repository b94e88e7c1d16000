#pragma once
// Mission 22: the submarine fire. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission22 : public CBaseMission {
public:
    CMission22();

    // ---- reached by the mission's skills ----

    // The reactor runs (set at the start, cleared once "ReaktorSwitch" has been used);
    // the missile shafts are open (set once "TorpedoSwitch" has been used).
    uint8_t m_bReactorOn = 1;
    uint8_t m_bSilosOpen = 0;

    // ---- reached by the mission's actions ----
};

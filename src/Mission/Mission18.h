#pragma once
// Mission 18: the bank robbery with hostages. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission18 : public CBaseMission {
public:
    CMission18();

    // ---- reached by the mission's skills ----

    // Sends the unit through the bank into the tunnel.
    bool EnterTunnel(CBaseObject** unit, CBaseObject** target);

    // ---- reached by the mission's actions ----
};

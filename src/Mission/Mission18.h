#pragma once
// Mission 18: the bank robbery with hostages. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission18 : public CBaseMission {
public:
    CMission18();

    // ---- reached by the mission's skills ----

    // The bank "thebank" and the object "tunnel_entrance" (its house door is the bank's
    // door into the tunnel).
    SObjectHandle m_hBank;
    SObjectHandle m_hTunnelEntrance;
    // Sends the unit through the bank into the tunnel.
    bool EnterTunnel(CBaseObject** unit, CBaseObject** target);

    // ---- reached by the mission's actions ----
};

#pragma once
// Mission 15: the broken dike. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission15 : public CBaseMission {
public:
    CMission15();

    // ---- reached by the mission's skills ----

    // The flood has overrun the defences; the flood has come and the defences held.
    uint8_t m_bDefencesBroken = 0;
    uint8_t m_bFlooded = 0;
    // Once the flood has come the gates stay as they are.
    bool IsGateLocked() const { return m_bFlooded || m_bDefencesBroken; }

    // An object of a breach type ("defekt_a", "defekt_a2", "defekt_b", "defekt_b2").
    static bool IsDykeBreach(CBaseObject** target);
    // The breach's sandbags ("s" and its name) are not shown yet.
    static bool NeedsSandbags(CBaseObject** target);

    // ---- reached by the mission's actions ----
};

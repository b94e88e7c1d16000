#pragma once
// Mission 23: the crashed satellite. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission23 : public CBaseMission {
public:
    CMission23();

    // ---- reached by the mission's skills ----

    // The signal switch "switch_01", the crane switch "craneswitch" and whether the crane
    // may be used (from the end of loading until the train leaves).
    SObjectHandle m_hSignalSwitch;
    SObjectHandle m_hCraneSwitch;
    uint8_t m_bCraneSwitchUsable = 0;

    // The walk to the switch and its use.
    bool SwitchSignal(CBaseObject** target, CBaseObject** unit);
    bool UseCrane(CBaseObject** target, CBaseObject** unit);

    // ---- reached by the mission's actions ----
};

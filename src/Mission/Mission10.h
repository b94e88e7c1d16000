#pragma once
// Mission 10: the state visit. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission10 : public CBaseMission {
public:
    CMission10();

    // ---- reached by the mission's skills ----

    // The lorries "Terroristen1" and "Terroristen2" (slot and id each) and whether their
    // gas flows.
    CBaseObject** m_pLorry[2] = {};
    int32_t m_iLorryId[2] = {-1, -1};
    uint8_t m_bGasOn[2] = {1, 0};

    // The lorry is still there and its gas flows.
    bool CanSwitchGas1() const;
    bool CanSwitchGas2() const;

    // ---- reached by the mission's actions ----
};

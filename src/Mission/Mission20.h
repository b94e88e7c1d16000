#pragma once
// Mission 20: the prisoner transport. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission20 : public CBaseMission {
public:
    CMission20();

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----
    SObjectHandle m_hTransporter;
    // 0 waiting, 1 being stopped, 2 a flat tyre, 3 driving, 4 arrived.
    int32_t m_iTransporterState = 0;
};

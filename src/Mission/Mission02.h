#pragma once
// Mission 2: the elite soldier who threatens his family. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission02 : public CBaseMission {
public:
    CMission02();

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----
};

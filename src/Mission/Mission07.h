#pragma once
// Mission 7: the blackmailer's manhole covers and the bridges. Until the mission itself is built the class holds only
// what its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission07 : public CBaseMission {
public:
    CMission07();

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----
};

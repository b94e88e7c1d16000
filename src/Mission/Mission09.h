#pragma once
// Mission 9: the airship landing. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission09 : public CBaseMission {
public:
    CMission09();

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----
    // A bollard has been set down in its hole.
    void OnPollerPlaced(CBaseObject** bollard);
};

#pragma once
// Mission 17: the prison mutiny. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission17 : public CBaseMission {
public:
    CMission17();

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----
    // A person has gone through the hole (127) or come down the tower (128).
    void OnAction127(CBaseObject** person);
    void OnAction128(CBaseObject** person);
};

#pragma once
// Mission 13: the paratroopers' coup. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission13 : public CBaseMission {
public:
    CMission13();

    // ---- reached by the mission's skills ----

    // ---- reached by the mission's actions ----
    // A person at a door moves from one room into the next.
    void PlacePersonInRoom(CBaseObject** person, int32_t fromRoom, int32_t toRoom);
    void OnParliamentEntered(CBaseObject** person);
    void OnParliamentLeft(CBaseObject** person);
};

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
    // The person goes in (layer 3, near the wait point "pdoor_b") or out (layer 0, near
    // "pdoor_a"); without a free place there it keeps its layer and place.
    void OnParliamentEntered(CBaseObject** person);
    void OnParliamentLeft(CBaseObject** person);
};

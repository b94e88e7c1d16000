#pragma once
// Mission 3: the meteorite. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission03 : public CBaseMission {
public:
    CMission03();

    // ---- reached by the mission's skills ----

    // Where the patients of "Hospital1" and "Hospital2" are picked up: the scenery objects
    // "Brunhild" and "Gundolf" (bare scenery slots).
    CBaseObject** m_pGundolf = nullptr;
    CBaseObject** m_pBrunhild = nullptr;
    // The pick-up slot of a hospital ("Hospital1": Brunhild, "Hospital2": Gundolf), null
    // for any other target.
    CBaseObject** GetPatientsToEvacuate(CBaseObject** target) const;

    // The meteorite has struck: its crater object and the dust rising above it, looked up
    // when it struck.
    uint8_t m_bImpact = 0;
    SObjectHandle m_hCrater;
    SObjectHandle m_hDust;
    // The particle emitter of the crater has stopped emitting; false without a crater.
    bool IsCraterStopped() const;

    // ---- reached by the mission's actions ----
    // The helicopters' landing: the impact flag, the crater and the dust (above).
};

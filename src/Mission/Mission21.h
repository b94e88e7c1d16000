#pragma once
// Mission 21: the escaped laboratory apes. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission21 : public CBaseMission {
public:
    CMission21();

    // ---- reached by the mission's skills ----

    // The front and back parts of the three cages ("Cage1F", "Cage1B" ...: bare slots)
    // and whether each cage is open.
    CBaseObject** m_hCage1Front = nullptr;
    CBaseObject** m_hCage1Back = nullptr;
    CBaseObject** m_hCage2Front = nullptr;
    CBaseObject** m_hCage2Back = nullptr;
    CBaseObject** m_hCage3Front = nullptr;
    CBaseObject** m_hCage3Back = nullptr;
    uint8_t m_bCageOpen[3] = {1, 1, 1};

    // The open flag of the cage one of whose parts is the slot; false for any other.
    bool GetCageFlag(CBaseObject** part) const;
    // The back part of the cage whose front part is the slot; the slot itself otherwise.
    CBaseObject** GetCagePartner(CBaseObject** part) const;

    // ---- reached by the mission's actions ----
};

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

    // ---- reached by the mission's actions ----
};

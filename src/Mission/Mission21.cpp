#include "Mission/Mission21.h"

CMission21::CMission21() { m_iMissionNumber = 21; }

bool CMission21::GetCageFlag(CBaseObject** part) const {
    if (!part)
        return false;
    CBaseObject** const parts[3][2] = {
        {m_hCage1Front, m_hCage1Back}, {m_hCage2Front, m_hCage2Back}, {m_hCage3Front, m_hCage3Back}};
    for (int i = 0; i < 3; ++i)
        if (part == parts[i][0] || part == parts[i][1])
            return m_bCageOpen[i] != 0;
    return false;
}

CBaseObject** CMission21::GetCagePartner(CBaseObject** part) const {
    if (part && part == m_hCage1Front)
        return m_hCage1Back;
    if (part && part == m_hCage2Front)
        return m_hCage2Back;
    if (part && part == m_hCage3Front)
        return m_hCage3Back;
    return part;
}

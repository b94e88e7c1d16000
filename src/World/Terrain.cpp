/*
 * Reads terrain records, whose nine passage values say how each class crosses the ground, and
 * answers questions about those values.
 */
#include "World/Terrain.h"

#include "Platform/Stream.h"
#include "World/StuffHolder.h"

bool CTerrain::Load(Platform::BinaryReader& in, int version) {
    in.CountedString(m_pName, kStuffStringMax);
    in.CountedString(m_pText, kStuffStringMax);
    for (int i = 0; i < 8; ++i)
        m_aiPassage[i] = in.I32();
    // Version 1.00 knew eight classes; the ninth moves like the eighth.
    m_aiPassage[8] = version >= 101 ? in.I32() : m_aiPassage[7];
    // Reading errors are checked once, here, so after false the fields may be partly filled.
    return in.Ok();
}

void CTerrain::SetName(const char* text) {
    if (text)
        m_pName = text;
}

bool CTerrain::IsFree() const {
    // Classes 4 and 5 are left out, so ground that hinders only them still counts as free.
    for (int c : {0, 1, 2, 3, 6, 7, 8})
        if (m_aiPassage[c] != 100)
            return false;
    return true;
}

int32_t PassageValue(const CTerrain* terrain, int32_t passClass) {
    if (passClass < 0 || passClass >= kPassClasses)
        return -1;
    return terrain ? terrain->m_aiPassage[passClass] : 100;
}

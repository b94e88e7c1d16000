/*
 * Reads a material's texts and fire values from a stream in file order; Load's result tells
 * whether the whole record was read.
 */
#include "World/Material.h"

#include "Platform/Stream.h"
#include "World/StuffHolder.h"

bool CMaterial::Load(Platform::BinaryReader& in) {
    in.CountedString(m_pName, kStuffStringMax);
    in.CountedString(m_pText, kStuffStringMax);
    m_iIgnitionHeat = in.I32();
    m_iCooling = in.I32();
    m_iEnergy = in.I32();
    m_iMaxHeat = in.I32();
    m_iBurnRate = in.I32();
    m_iHeatRadius = in.I32();
    // The fields are already overwritten when this answers false.
    return in.Ok();
}

void CMaterial::SetName(const char* text) {
    if (text)
        m_pName = text;
}

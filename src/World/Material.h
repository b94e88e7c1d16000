#pragma once
#include <cstdint>
#include <string>

namespace Platform {
class BinaryReader;
}

// The six fire properties of a thing's stuff, in file order.
class CMaterial {
public:
    CMaterial() = default;

    // One record of "Data\material.dat"; false when the record is cut or damaged.
    bool Load(Platform::BinaryReader& in);
    // A null text keeps the old name.
    void SetName(const char* text);

    std::string m_pName;
    std::string m_pText;
    int32_t m_iIgnitionHeat = 0;
    int32_t m_iCooling = 0; // heat lost per tick while not burning
    int32_t m_iEnergy = 0;  // fuel of a fresh thing
    int32_t m_iMaxHeat = 0;
    int32_t m_iBurnRate = 0;   // heat gained per tick while burning
    int32_t m_iHeatRadius = 0; // world units
};

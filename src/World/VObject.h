#pragma once
#include "Base/FloorPolygon.h"
#include "World/BaseObject.h"

#include <cstdint>

class CMaterial;
class CTerrain;

// An invisible area of the level with a terrain that slows or stops the units of
// some passage classes (object kind 5).
class CVObject : public CBaseObject {
public:
    CVObject();
    ~CVObject() override = default;
    // Scenery draws nothing and does not animate.
    void Draw() override {}
    void Animate() override {}
    bool SaveState(Platform::BinaryWriter& out) override;
    bool LoadState(Platform::BinaryReader& in) override;

    // The level record (versions 0 and 1); false for another version or a damaged record.
    bool LoadInstance(Platform::BinaryReader& in);
    // A null text keeps the old name.
    void SetName(const char* text);

    int32_t m_iVersion = 0;
    CMaterial* m_pMaterial = nullptr;
    CTerrain* m_pTerrain = nullptr;
    CTerrain* m_pTerrain2 = nullptr;
    uint8_t m_cSightBlock = 0;
    uint8_t m_cAuxFlag = 0;
    // Ground outline in world coordinates.
    CFloorPolygon m_Outline;
    int32_t m_iCenterX = 0;
    int32_t m_iCenterY = 0;

private:
    // The footprint becomes the outline, its rectangle and the centre follow.
    void PlaceFootprint();
};

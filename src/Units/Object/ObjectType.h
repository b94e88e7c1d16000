#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Units/Emitter.h"
#include "World/BaseType.h"
#include "World/TypeFile.h"

class CBankSprite;
class CObjectType;
class CTerrain;

constexpr const char* kParticleCategory = "Particle FX";
// A visibility table has one byte per frame of the parent's picture.
constexpr int32_t kMaxVisibilityBytes = 4096;

// Picture slots, in the order of the file's presence bytes.
enum EObjectPicture { kPicNormal, kPicFire, kPicSmallFire, kPicHalfburned, kPicFullburned, kObjectPictures };

struct CObjectChild {
    int32_t m_iGroup = 0; // 0 a child that objects show
    std::string m_Category;
    std::string m_Name;
    CObjectType* m_pType = nullptr;
    int16_t m_sX = 0;
    int16_t m_sY = 0;
    bool m_bLit = false;
    int32_t m_iLightMode = 0; // 0 window light, 1 lamp, other off
    bool m_bGlow = false;     // drawn with additive blending
    bool m_bLightFlag = false;
    int32_t m_iStoredValue = 0;
    SPoint32 m_StoredQuad[4] = {};
    uint32_t m_iLightColor = 0;
    SPoint32 m_LightQuad[4] = {};
    // One byte per frame of the parent's Normal picture; shown where not 0.
    std::vector<uint8_t> m_Visibility;
    SPoint32 m_LightCentre = {};
    int32_t m_iLightRadius = 0;
    int32_t m_iId = 0;
};

using CObjectFire = CFlameRecord;

// An object type, read from "Objects/<category>/<name>.kot". Types of the
// category "Particle FX" carry an emitter instead of pictures.
class CObjectType : public CBaseType {
public:
    CObjectType(std::string_view name, std::string_view category);
    ~CObjectType() override;

    void Init();
    // Reads the file of the type's name and category; false (with its message)
    // when the file cannot be used.
    bool Load();
    bool HasFreeTerrain() override;
    bool IsParticleType() const { return m_pEmitter != nullptr; }

    std::string m_Category;
    uint8_t m_abFlags[6] = {};
    std::unique_ptr<CBankSprite> m_apPictures[kObjectPictures];
    uint8_t m_cOpacity = 100;
    uint8_t m_cDrawLayer = 0;
    CTerrain* m_pTerrain = nullptr;
    CTerrain* m_pTerrainAfterFire = nullptr;
    uint8_t m_cSight = 2; // 0 see-through, 1 blocks all but snipers, 2 blocks
    uint8_t m_cBurntSight = 2;
    CObjectType* m_pExplosionType = nullptr;
    int16_t m_sExplosionX = 0;
    int16_t m_sExplosionY = 0;
    std::string m_ExplosionName;
    int32_t m_iExplosionValue1 = 0;
    int32_t m_iExplosionValue2 = 0;
    CObjectType* m_pWreckType = nullptr;
    std::string m_WreckName;
    int16_t m_sWreckX = 0;
    int16_t m_sWreckY = 0;
    CObjectType* m_pSmutType = nullptr;
    std::string m_SmutName;
    int16_t m_sSmutX = 0;
    int16_t m_sSmutY = 0;
    CObjectType* m_pSmokeType = nullptr;
    std::string m_SmokeName;
    int16_t m_sSmokeX = 0;
    int16_t m_sSmokeY = 0;
    int32_t m_iChildCount = 0;
    std::vector<CObjectChild> m_Children;
    std::unique_ptr<CEmitter> m_pEmitter;
    int32_t m_iSmallFireCount = 0;
    int32_t m_iBigFireCount = 0;
    std::vector<CObjectFire> m_SmallFires;
    std::vector<CObjectFire> m_BigFires;
};

#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Base/Helper.h"
#include "World/MovedObjectType.h"
#include "World/TypeFile.h"

class CBankSprite;
class CObjectType;

struct CCarCannon {
    CCarCannon();
    ~CCarCannon();
    CCarCannon(const CCarCannon&) = delete;
    CCarCannon& operator=(const CCarCannon&) = delete;

    // One frame per direction: frame d shows the cannon turned to d.
    std::unique_ptr<CBankSprite> pGraphic;
    SPoint16 Mount[16] = {};  // per body direction, from the STAY graphic's frame-0 offset
    SPoint16 Nozzle[16] = {}; // per cannon direction, from the cannon's frame
    int16_t sWaterPower = 0;
    int16_t sNozzleHeight = 0;
    int16_t sRange = 0;
};

struct CCarExitSet {
    bool bPresent = false;
    SPoint16 Points[16] = {};
    int32_t iMode = 0;
};

struct CCarTypeLight {
    bool bFront[16] = {};
    SPoint32 Pos[16] = {};
    SPoint32 Quad[16][4] = {};
    SPoint32 Centre[16] = {};
    int32_t Radius[16] = {};
    int32_t iBlinkRate = 0;
    int32_t iPhase = 0;
    bool bNightOnly = false;
    int32_t iColor = 0;
    int32_t iGroundColor = 0;
    bool bEnabled = false;
    bool bGroundLight = false;
};

// Limits on counts a car type file may give.
constexpr int32_t kMaxCarCrew = 32;
constexpr int32_t kMaxCarLights = 64;

// A vehicle type, read from "Cars/<name>.kct".
class CCarType : public CMovedObjectType {
public:
    explicit CCarType(std::string_view name);
    ~CCarType() override;

    void Init();
    // Reads the file of the type's name; false (with its message) when the file
    // cannot be used.
    bool Load();
    void SetTypeNumber();
    // The sound-table entry of the type's siren, or -1 for none.
    static int GetSirenSound(std::string_view typeName);
    static int GetTypeNumber(std::string_view typeName);

    float m_fOverviewSpeed = 0.02f;
    int32_t m_iCrew = 0;
    bool m_bCannon = false;
    int32_t m_iTypeNumber = 0;
    CObjectType* m_pExplosionType = nullptr;
    int16_t m_sExplosionX = 0;
    int16_t m_sExplosionY = 0;
    int32_t m_iExplosionDelay = 0;
    CCarType* m_pWreckType = nullptr;
    std::string m_pWreckName;
    SPoint16 m_WreckOffset[16] = {};
    CObjectType* m_pSmutType = nullptr;
    int16_t m_sSmutX = 0;
    int16_t m_sSmutY = 0;
    CObjectType* m_pSmokeType = nullptr;
    int16_t m_sSmokeX = 0;
    int16_t m_sSmokeY = 0;
    int32_t m_iPriority = 2;
    std::unique_ptr<CCarCannon> m_pCannon;
    CCarExitSet m_ExitSets[4];
    int32_t m_iAnimCount = 0;
    std::vector<CAnimation*> m_pAnims;
    CAnimation* m_pOpening = nullptr;
    CAnimation* m_pOpen = nullptr;
    CAnimation* m_pHOpen = nullptr;
    CAnimation* m_pLanded = nullptr;
    CAnimation* m_pUp = nullptr;
    CAnimation* m_pDown = nullptr;
    CAnimation* m_pShoot = nullptr;
    CAnimation* m_pUse = nullptr;
    std::vector<CCarTypeLight> m_pLights;
    int32_t m_iLightCount = 0;
};

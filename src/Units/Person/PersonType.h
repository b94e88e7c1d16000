#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Base/FloorPolygon.h"
#include "Base/Helper.h"
#include "World/MovedObjectType.h"
#include "World/TypeFile.h"

class CObjectType;

constexpr int32_t kMaxVehicleNames = 256;
// Names in person type files fit a buffer of 256 bytes.
constexpr int32_t kPersonNameMax = 255;

enum EUnitCategory : int32_t { kUnitOther = 1, kUnitPolice = 2, kUnitFire = 3, kUnitMedical = 4 };

// A person or animal type, read from "Persons/<name>.kpt".
class CPersonType : public CMovedObjectType {
public:
    explicit CPersonType(std::string_view name);
    ~CPersonType() override;

    void Init();
    // Reads the file of the type's name; false (with its message) when the file
    // cannot be used.
    bool Load();
    void SetTypeNumber();
    void SetUnitCategory();
    static int GetTypeNumber(std::string_view typeName);
    static int GetUnitCategory(std::string_view typeName);

    int16_t m_sDamageDivisor = 3;
    uint8_t m_cVoiceVariant = 0;
    int32_t m_iValue7 = 0;
    int32_t m_iUnitCategory = kUnitOther;
    int32_t m_iTypeNumber = 0;
    CFloorPolygon m_LyingFootprint[16];
    CFloorPolygon m_LyingBoxes[16];
    int32_t m_iCanGoInCarCount = 0;
    // An empty name stands for none.
    std::vector<std::string> m_ppCanGoInCar;
    CObjectType* m_pBloodType[16] = {};
    SPoint16 m_BloodOffset[16] = {};
    int32_t m_iAnimCount = 0;
    std::vector<CAnimation*> m_pAnims;
    CAnimation* m_pLay = nullptr;
    CAnimation* m_pShoot = nullptr;
    CAnimation* m_pFallDown = nullptr;
    CAnimation* m_pToGun = nullptr;
    CAnimation* m_pFromGun = nullptr;
    CAnimation* m_pUse = nullptr;
    CAnimation* m_pGoDown = nullptr;
    CAnimation* m_pGoUp = nullptr;
    CAnimation* m_pCheck = nullptr;
    CAnimation* m_pFromGd = nullptr;
    CAnimation* m_pToGd = nullptr;
    CAnimation* m_pAttack = nullptr;
    CAnimation* m_pRedirect = nullptr;
    CAnimation* m_pToLog = nullptr;
    CAnimation* m_pFromLog = nullptr;
    CAnimation* m_pBlock = nullptr;
    CAnimation* m_pJump = nullptr;
};

#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Base/Helper.h"
#include "World/BaseType.h"
#include "World/TypeFile.h"

class CBankSprite;
class CFloorPolygon;
class CObjectType;
class CTerrain;

// A house holds at most this many doors.
constexpr int32_t kMaxHouseDoors = 5;

// Picture slots, in the order of the file's presence bytes.
enum EHousePicture {
    kOutStandard,
    kOutHalfburned1,
    kOutHalfburned2,
    kOutFullburned,
    kInStandard,
    kInHalfburned1,
    kInHalfburned2,
    kInFullburned,
    kHousePictures
};
// Flame lists by the fire state they show.
enum EHouseFlames { kFlamesIn1, kFlamesIn23, kFlamesOut1, kFlamesOut23, kHouseFlameLists };

struct CHouseChild {
    std::string m_Category;
    std::string m_Name;
    CObjectType* m_pType = nullptr;
    int16_t m_sX = 0; // from the first frame's offset of the side's standard picture
    int16_t m_sY = 0;
    bool m_bLit = false;      // a lighting child, shown only while lit
    int32_t m_iLightMode = 0; // 0 window light, 1 lamp, other never lit
    bool m_bLightFlag = false;
    uint32_t m_iLightColor = 0;
    SPoint32 m_LightQuad[4] = {};
    SPoint32 m_LightCentre = {};
    int32_t m_iLightRadius = 0;
    int32_t m_iId = 0;
};

using CHouseFlame = CFlameRecord;

struct CHouseDoor {
    SPoint16 m_Approach = {}; // read by skills
    int32_t m_iApproachDir = 0;
    int32_t m_iValue = 20;
    SPoint16 m_Point = {}; // where a person inside walks to use the door
    int32_t m_iDir = -1;
};

// A house type, read from "Houses/<name>.kht".
class CHouseType : public CBaseType {
public:
    explicit CHouseType(std::string_view name);
    ~CHouseType() override;

    void Init();
    // Reads the file of the type's name; false (with its message) when the file
    // cannot be used.
    bool Load();
    bool HasFreeTerrain() override;

    std::unique_ptr<CBankSprite> m_apPictures[kHousePictures];
    CTerrain* m_pTerrain = nullptr;
    CTerrain* m_pTerrainAfterFire = nullptr;
    int32_t m_iDoorCount = 0;
    std::vector<std::unique_ptr<CFloorPolygon>> m_pDoors;
    int16_t m_sEntranceX = 0;
    int16_t m_sEntranceY = 0;
    int32_t m_iEntranceDir = -1;
    std::vector<CHouseDoor> m_DoorData;
    int32_t m_iIndoorChildCount = 0;
    int32_t m_iOutdoorChildCount = 0;
    std::vector<CHouseChild> m_IndoorChildren;
    std::vector<CHouseChild> m_OutdoorChildren;
    int32_t m_aiFlameCount[kHouseFlameLists] = {};
    std::vector<CHouseFlame> m_aFlames[kHouseFlameLists];
    int32_t m_iOutdoorIdCounter = 0;
    int32_t m_iIndoorIdCounter = 0;
    // Set when the flame list holds a flame with a soot stain.
    bool m_abSoot[kHouseFlameLists] = {};
};

#pragma once
#include <cstdint>
#include <string_view>

#include "Base/FloorPolygon.h"
#include "World/Animation.h"
#include "World/BaseType.h"

// What car and person types share: speed, the standing and walking animations, the
// selection frames and the two boxes around the footprints of all directions.
class CMovedObjectType : public CBaseType {
public:
    explicit CMovedObjectType(std::string_view name);
    ~CMovedObjectType() override;

    // Builds the outer and inner boxes from the 16 footprints.
    void CalcFootprintBoxes();

    int32_t m_iTypeParamA = 100;
    float m_fSpeed = 1.0f;
    // Sound variant 0 to 2 of the type's skill voices.
    int8_t m_cVoice = 0;
    int16_t m_sSymbol = -1;
    int32_t m_iTypeParamB = 1500;
    // Owned by the concrete types.
    CAnimation* m_pStand = nullptr;
    CAnimation* m_pGo = nullptr;
    CFloorPolygon m_aSelFrame[16];
    // Distance step of the movement actions along a path (the look-ahead count).
    int32_t m_iStep = 10;
    CFloorPolygon m_OuterBox;
    CFloorPolygon m_InnerBox;
    int32_t m_iOuterW = 0;
    int32_t m_iOuterH = 0;
    int32_t m_iInnerW = 0;
    int32_t m_iInnerH = 0;
};

#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Base/Helper.h"

namespace Platform {
class BinaryReader;
}
class CCarType;

// A named route of the level that persons walk and traffic spawners drive.
class CPath {
public:
    CPath() = default;
    virtual ~CPath() = default;
    CPath(const CPath&) = delete;
    CPath& operator=(const CPath&) = delete;

    // The level record, versions 0 to 3; false for another version.
    bool LoadInstance(Platform::BinaryReader& in);
    void SetName(const char* text);
    // The direction index of the first segment.
    void ComputeStartDirection();
    // The traffic spawner, once per tick.
    void Update();

    std::string m_pName;
    int32_t m_iVersion = 0;
    uint8_t m_bClosed = 0;
    uint8_t m_bTraffic = 0;
    // Ticks once read (the file gives seconds).
    int32_t m_iInterval = 15;
    int32_t m_iCarSpeed = 6;
    int32_t m_iCountdown = 0;
    int32_t m_iLastType = -1;
    int32_t m_iWeightMax = 0;
    int32_t m_iStartDirection = 0;
    int32_t m_iTypeCount = 0;
    std::vector<CCarType*> m_pTypes;
    std::vector<int32_t> m_piWeights;
    // The route's points, in walking order.
    std::vector<SPoint16> m_Points;
    // The lane offset at each point.
    std::vector<int32_t> m_piValues;
    // The next car spawned is an "F307".
    uint8_t m_bF307 = 0;

private:
    int32_t ChooseType();
};

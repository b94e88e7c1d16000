#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Base/Helper.h"

// A named route of the level that persons walk and traffic spawners drive.
class CPath {
public:
    CPath() = default;
    virtual ~CPath() = default;
    CPath(const CPath&) = delete;
    CPath& operator=(const CPath&) = delete;

    // The traffic spawner, once per tick.
    void Update();

    std::string m_pName;
    int32_t m_iVersion = 0;
    uint8_t m_bClosed = 0;
    uint8_t m_bTraffic = 0;
    // The route's points, in walking order.
    std::vector<SPoint16> m_Points;
};

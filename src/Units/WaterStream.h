#pragma once
#include <cstdint>

// The visible stream of water from a nozzle to its target; the world keeps every
// jet in its list. Its arc and drawing come with its own work.
class CWaterStream {
public:
    CWaterStream() = default;
    virtual ~CWaterStream() = default;
    CWaterStream(const CWaterStream&) = delete;
    CWaterStream& operator=(const CWaterStream&) = delete;

    int32_t m_iStartX = 0;
    int32_t m_iStartY = 0;
    int32_t m_iEndX = 0;
    int32_t m_iEndY = 0;
};

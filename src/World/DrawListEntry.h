#pragma once
#include <cstdint>

// An entry of the world's light list, rebuilt every frame by the render preparation.
class CDrawListEntry {
public:
    CDrawListEntry() = default;
    virtual ~CDrawListEntry() = default;
    CDrawListEntry(const CDrawListEntry&) = delete;
    CDrawListEntry& operator=(const CDrawListEntry&) = delete;

    int32_t m_iX = 0;
    int32_t m_iY = 0;
    const void* m_pGraphic = nullptr;
    // Flames: the flame record as the graphic, its frame as the value, light colour
    // and radius of the record in the first two fields.
    int32_t m_iValue = -1;
    int32_t m_aiFields[4] = {};
    CDrawListEntry* m_pNext = nullptr;
    // The house whose light this is; null for every other entry.
    const void* m_pHouse = nullptr;
};

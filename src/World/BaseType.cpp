/*
 * Reduces the 16 per-direction extents of a type to their smallest and largest values, and answers
 * the squared length of one fixed direction. CalcExtents reads the arrays as they stand, so it has
 * to run after they are filled.
 */
#include "World/BaseType.h"

#include "Base/Helper.h"

CBaseType::CBaseType(std::string_view name) : m_pName(name) {}

CBaseType::~CBaseType() = default;

bool CBaseType::HasFreeTerrain() { return false; }

void CBaseType::CalcExtents() {
    // The start values also act as bounds: if all 16 lengths exceed 1000, the smallest stays 1000.
    int32_t maxLength = -1000, minLength = 1000, maxWidth = -1000, minWidth = 1000;
    for (int d = 0; d < 16; ++d) {
        maxLength = m_aiAlong[d] > maxLength ? m_aiAlong[d] : maxLength;
        minLength = m_aiAlong[d] < minLength ? m_aiAlong[d] : minLength;
        maxWidth = m_aiAcross[d] > maxWidth ? m_aiAcross[d] : maxWidth;
        minWidth = m_aiAcross[d] < minWidth ? m_aiAcross[d] : minWidth;
    }
    m_iMinLength = minLength;
    m_iMaxLength = maxLength;
    m_iMinWidth = minWidth;
    m_iMaxWidth = maxWidth;
}

int32_t CBaseType::GetLengthSquared(int32_t, int32_t) const {
    const float angle = 0.12345f;
    int direction = 0;
    for (int d = 0; d < 16; ++d) {
        const SDirectionRow& r = g_DirectionTable[d];
        // A sector that starts above its end wraps past heading zero.
        bool inside = r.fSectorStart > r.fSectorEnd ? (angle >= r.fSectorStart || angle < r.fSectorEnd)
                                                    : (r.fSectorStart <= angle && angle < r.fSectorEnd);
        if (inside) {
            direction = d;
            break;
        }
    }
    return m_aiAlong[direction] * m_aiAlong[direction];
}

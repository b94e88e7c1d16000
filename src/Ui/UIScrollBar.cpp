/*
 * Turns arrow clicks, track clicks and thumb drags into a position between m_iMin and m_iMax, and
 * draws the bar from it. Setting a limit recomputes thumb height and scale; Draw then places the
 * thumb and stores its top, which OnLButtonDown tests clicks against. A press on the thumb makes
 * the bar modal in its owner until the button is released, while a press on an arrow steps once
 * and leaves Update to repeat.
 */
#include "Ui/UIScrollBar.h"

#include "Base/Direct3d.h"
#include "Base/Draw2D.h"
#include "Base/MPGManager.h"
#include "Platform/Clock.h"
#include "Platform/Input.h"
#include "Ui/Location.h"

#include <algorithm>

CUIScrollBar::CUIScrollBar(CLocation* owner, int x, int y, int height) : CUIWidget(owner, x, y, 13, height) {
    if (g_pMPGManager) {
        m_pUp = g_pMPGManager->Get("data/database/scrl_up", false);
        m_pDown = g_pMPGManager->Get("data/database/scrl_down", false);
    }
    // A bar shorter than its two arrows has no track.
    m_iThumbHeight = std::max(height - 26, 0);
}

CUIScrollBar::~CUIScrollBar() {
    // The pictures go back only while the manager that handed them out still exists.
    if (g_pMPGManager) {
        if (m_pUp)
            g_pMPGManager->Release(m_pUp);
        if (m_pDown)
            g_pMPGManager->Release(m_pDown);
    }
}

void CUIScrollBar::UpdateScale() {
    // Below 26 pixels the arrows leave no track: no thumb, and no division by a zero sum.
    int track = std::max(m_iHeight - 26, 0);
    // The thumb shrinks as the maximum grows: height 126 leaves a track of 100, so a maximum of
    // 100 gives 50, and the remaining 50 pixels of travel make 0.5 pixels a unit.
    if (m_iMax > 0)
        m_iThumbHeight = track * track / (track + m_iMax);
    if (m_iMax - m_iMin > 0)
        m_fPixelsPerUnit = static_cast<float>(track - m_iThumbHeight) / static_cast<float>(m_iMax - m_iMin);
}

void CUIScrollBar::SetMax(int value) {
    m_iMax = value;
    UpdateScale();
}

void CUIScrollBar::SetMin(int value) {
    m_iMin = value;
    UpdateScale();
}

void CUIScrollBar::Draw() {
    if (!m_pUp || !m_pDown)
        return;
    ClearCurrentTexture();
    FillRect2D(0xFF405060u, m_iX, m_iY, m_iX + m_iWidth, m_iY + m_iHeight, 0.8f);
    m_pUp->Draw(m_iX, m_iY, 0.8f);
    m_pDown->Draw(m_iX, m_iY + m_iHeight - 13, 0.8f);
    // The thumb counts from the minimum, so a range that starts above 0 still fits the track.
    m_iThumbTop = static_cast<int>((m_iPos - m_iMin) * m_fPixelsPerUnit) + m_iY + 13;
    ClearCurrentTexture();
    if (m_iMin < m_iMax)
        FillRect2D(0xFFC0D0E0u, m_iX + 1, m_iThumbTop, m_iX + 12, m_iThumbTop + m_iThumbHeight, 0.8f);
    else
        FillRect2D(0xFFC0D0E0u, m_iX + 1, m_iY + 13, m_iX + 12, m_iY + m_iHeight - 13, 0.8f);
}

bool CUIScrollBar::OnLButtonDown(int x, int y) {
    if (x < m_iX || x >= m_iX + m_iWidth || y < m_iY || y >= m_iY + m_iHeight)
        return false;
    if (y > m_iThumbTop && y < m_iThumbTop + m_iThumbHeight) {
        m_bDragging = true;
        // Keeps the grabbed point of the thumb under the mouse while dragging.
        m_iDragOffset = y - m_iThumbTop;
        if (m_pOwner)
            m_pOwner->SetModalWidget(this);
        return true;
    }
    m_bDragging = false;
    if (y < m_iY + 13) {
        m_iPos = std::max(m_iMin, m_iPos - 1);
        m_bSteppingUp = true;
    } else if (y > m_iY + m_iHeight - 13) {
        m_iPos = std::min(m_iMax, m_iPos + 1);
        m_bSteppingDown = true;
    } else if (y < m_iThumbTop) {
        // A click on the track moves by the thumb's height, taken as units and not as pixels.
        m_iPos = std::max(m_iMin, m_iPos - m_iThumbHeight);
    } else if (y > m_iThumbTop + m_iThumbHeight) {
        m_iPos = std::min(m_iMax, m_iPos + m_iThumbHeight);
    } else {
        return false; // exactly on the thumb's edge
    }
    return true;
}

bool CUIScrollBar::OnLButtonUp(int, int) {
    m_bDragging = false;
    m_bSteppingUp = m_bSteppingDown = false;
    if (m_pOwner)
        m_pOwner->SetModalWidget(nullptr);
    return false;
}

bool CUIScrollBar::OnMouseMove(int, int y) {
    if (!m_bDragging)
        return false;
    int r = m_iHeight - m_iThumbHeight - 26;
    // Wanted thumb offset within the track, held to 0..r; with r = 50 and a range of 0 to 100, an
    // offset of 25 gives position 50.
    int c = y - m_iDragOffset - m_iY - 13;
    if (std::min(r, c) < 0)
        c = 0;
    else if (c > r)
        c = r;
    // A track without travel (r = 0) keeps the position at the minimum instead of dividing by zero.
    m_iPos = m_iMin + (r > 0 ? (m_iMax - m_iMin) * c / r : 0);
    return true;
}

bool CUIScrollBar::Update(bool) {
    if (!Platform::IsKeyDown(1))
        return false;
    uint32_t now = Platform::Clock::GetTickCount();
    // Repeats at most once per 10 ticks; the unsigned difference stays right when the tick count
    // wraps.
    if (now - m_dwLastStep <= 9)
        return false;
    if (m_bSteppingUp)
        m_iPos = std::max(m_iMin, m_iPos - 2);
    else if (m_bSteppingDown)
        m_iPos = std::min(m_iMax, m_iPos + 2);
    m_dwLastStep = now;
    return true;
}

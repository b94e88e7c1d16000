/*
 * Lays out the bar once in Setup and then paints, on each Draw, a ground and a gradient whose
 * width follows m_iValue against m_iMaximum.
 */
#include "Ui/UIProgressBar.h"

#include "Base/Direct3d.h"
#include "Base/Draw2D.h"
#include "Ui/UIDraw.h"

#include <algorithm>

void CUIProgressBar::Setup(const char* text, int maximum, int left, int top, int right, int bottom) {
    m_Text = text ? text : "";
    m_iMaximum = maximum < 2 ? 1 : maximum;
    m_iValue = 0;
    m_iOuterLeft = left;
    m_iOuterTop = top;
    m_iOuterRight = right;
    m_iOuterBottom = bottom;
    int a = std::max(1, static_cast<int>((right - left) * 0.15));
    int b = std::max(1, static_cast<int>((bottom - top) * 0.15));
    // The smaller side sets the border: a 200 by 30 bar gives 30 and 4, so the inset is 4 and the
    // inner width 192.
    int inset = std::min(a, b);
    m_iInnerLeft = left + inset;
    m_iInnerTop = top + inset;
    m_iInnerRight = right - inset;
    m_iInnerBottom = bottom - inset;
    m_iInnerWidth = m_iInnerRight - m_iInnerLeft;
}

void CUIProgressBar::Draw() {
    ClearCurrentTexture();
    FillRect2D(0x80000000u, m_iInnerLeft, m_iInnerTop, m_iInnerRight, m_iInnerBottom, 0.0f);
    // Multiplying before dividing keeps the fraction: 192 * 50 / 100 ends 96 pixels in.
    int right = m_iInnerLeft + m_iInnerWidth * m_iValue / m_iMaximum;
    FillGradient2D(m_dwStartColor, m_dwEndColor, m_iInnerLeft, m_iInnerTop, right, m_iInnerBottom, 0.8f);
}

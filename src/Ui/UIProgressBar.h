/*
 * Holds the rectangles, value, range and colours of a bar; Setup fills in all but the colours
 * before Draw reads them.
 */
#pragma once
#include "Ui/UIWidget.h"

#include <string>

// A bar that fills from left to right over a half-transparent black ground.
class CUIProgressBar : public CUIWidget {
public:
    CUIProgressBar(CLocation* owner, int x, int y, int width, int height) : CUIWidget(owner, x, y, width, height) {}

    void Setup(const char* text, int maximum, int left, int top, int right, int bottom);
    void Draw() override;

    int32_t m_iOuterLeft = 0, m_iOuterTop = 0, m_iOuterRight = 0, m_iOuterBottom = 0;
    int32_t m_iInnerLeft = 0, m_iInnerTop = 0, m_iInnerRight = 0, m_iInnerBottom = 0;
    int32_t m_iValue = 0;
    // Draw divides by this; Setup turns anything below 2 into 1.
    int32_t m_iMaximum = 1;
    int32_t m_iInnerWidth = 0;
    std::string m_Text;
    uint32_t m_dwStartColor = 0;
    uint32_t m_dwEndColor = 0;
};

#pragma once
#include "Ui/UIWidget.h"

class CMPGItem;

// A vertical bar 13 pixels wide with two arrow pictures and a draggable thumb. Its
// owner must be a screen: the bar is the screen's modal widget while dragged.
class CUIScrollBar : public CUIWidget {
public:
    CUIScrollBar(CLocation* owner, int x, int y, int height);
    ~CUIScrollBar() override;

    void SetMax(int value);
    void SetMin(int value);
    // The position becomes the value clamped to the range.
    void SetScrollPos(int position) { m_iPos = position < m_iMin ? m_iMin : position > m_iMax ? m_iMax : position; }
    void Draw() override;
    bool OnLButtonDown(int x, int y) override;
    bool OnLButtonUp(int x, int y) override;
    bool OnMouseMove(int x, int y) override;
    bool Update(bool firstTick) override;

    CMPGItem* m_pUp = nullptr;
    CMPGItem* m_pDown = nullptr;
    int32_t m_iMax = 0;
    int32_t m_iMin = 0;
    int32_t m_iPos = 0;
    int32_t m_iThumbTop = 0;
    float m_fPixelsPerUnit = 0.0f;
    int32_t m_iThumbHeight = 0;
    bool m_bDragging = false;
    int32_t m_iDragOffset = 0;
    bool m_bSteppingDown = false;
    bool m_bSteppingUp = false;
    uint32_t m_dwLastStep = 0;

private:
    void UpdateScale();
};

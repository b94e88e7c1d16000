#pragma once
#include "Ui/UIWidget.h"

class CMPGItem;

// A check box of two pictures from the picture cache: "%s" plain and "%s_checked" ticked.
class CUICheckBox : public CUIWidget {
public:
    CUICheckBox(CLocation* owner, int x, int y, const char* pictureName);
    ~CUICheckBox() override;
    void Draw() override;
    bool OnLButtonDown(int x, int y) override;

    CMPGItem* m_pPlain = nullptr;
    CMPGItem* m_pTicked = nullptr;
    bool m_bTicked = false;
};

#pragma once
#include "Base/Block.h"
#include "Ui/UIAlphaMask.h"
#include "Ui/UIWidget.h"

// The mission countdown at the top left of the game screen.
class CClock : public CUIWidget {
public:
    explicit CClock(CLocation* owner);

    void Draw() override;
    bool OnLButtonDown(int x, int y) override { return OnButton(x, y); }
    bool OnLButtonUp(int x, int y) override { return OnButton(x, y); }
    bool OnRButtonDown(int x, int y) override { return OnButton(x, y); }
    bool OnRButtonUp(int x, int y) override { return OnButton(x, y); }
    bool OnMouseMove(int x, int y) override;

private:
    // No mission, or one whose countdown runs.
    bool Shown() const;
    bool OnButton(int x, int y);
    bool OnPicture(int x, int y) const;

    CBlock m_Picture{1};
    CUIAlphaMask m_Mask;
    int32_t m_iOffset = 0;
    int32_t m_iState = 0;
};

#pragma once
#include "Base/Block.h"
#include "Ui/UIAlphaMask.h"
#include "Ui/UIWidget.h"

// The bar at the bottom right of the game screen: the mission's money, the button to
// mission control and a help line that slides out to its left.
class CStatusBar : public CUIWidget {
public:
    enum EHelpLineState : int32_t { kOut = 0, kSlidingOut = 1, kIn = 2, kSlidingIn = 3 };
    static constexpr int32_t kMissionControlKey = 32;

    explicit CStatusBar(CLocation* owner);

    void Draw() override;
    bool Update(bool firstTick) override;
    bool OnLButtonDown(int x, int y) override { return InActiveRegion(x, y); }
    bool OnLButtonUp(int x, int y) override;
    bool OnRButtonDown(int x, int y) override { return OnLButtonDown(x, y); }
    bool OnRButtonUp(int x, int y) override { return OnLButtonDown(x, y); }
    bool OnMouseMove(int x, int y) override;
    void OnDeviceReset() override;

    int32_t GetHelpLineX() const { return m_iHelpX; }
    int32_t GetHelpLineY() const { return m_iHelpY; }
    int32_t GetHelpLineState() const { return m_iHelpState; }

private:
    bool InRegion(int x, int y) const;
    bool InActiveRegion(int x, int y) const;
    bool OnMissionControlButton(int x, int y) const;

    CBlock m_Pictures{2};
    int32_t m_iHelpX = 0;
    int32_t m_iHelpY = 0;
    int32_t m_iHelpWidth = 0;
    int32_t m_iHelpHeight = 0;
    CUIAlphaMask m_BarMask;
    CUIAlphaMask m_HelpMask;
    int32_t m_iHelpState = kOut;
};

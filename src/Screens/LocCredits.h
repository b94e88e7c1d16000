#pragma once
#include "Screens/View/GameView.h"
#include "Screens/View/GameViewNoCursor.h"

#include <cstdint>

class CMPGItem;

// Screen 8: nine full-screen pictures fading in and out one after the other, then
// back to the main menu. Timed by the system tick count, not by game ticks.
class CLocCredits : public CGameView {
public:
    static constexpr int kMaxPictures = 9;

    CLocCredits();
    ~CLocCredits() override;

    void Draw() override;
    bool Activate() override;
    bool Deactivate() override;
    bool OnLButtonDown(int, int) override { return OnMouseDown(); }
    bool OnRButtonDown(int, int) override { return OnMouseDown(); }
    bool OnLButtonUp(int, int) override { return OnMouseUp(); }
    bool OnRButtonUp(int, int) override { return OnMouseUp(); }
    bool OnKeyDown(uint32_t key) override;
    void ChooseCursor() override { ChooseNoCursor(this); }
    void Update(bool firstTick) override;
    void FreeStuff() override {}
    void ReloadStuff() override {}

    bool OnMouseDown();
    bool OnMouseUp();
    // A picture's alpha (0 to 255) at the time shown, or -1 while it is not drawn.
    static int PictureAlpha(int index, int32_t elapsed);

    int32_t m_iPictureCount = kMaxPictures;
    CMPGItem* m_pPictures[kMaxPictures] = {};
    uint32_t m_dwStart = 0;
    int32_t m_iElapsed = 0;
    bool m_bPressed = false;

private:
    void Leave();
    void ReleasePictures();
};

#pragma once
#include "Screens/View/GameView.h"
#include "Screens/View/GameViewNoCursor.h"

#include <cstdint>

class CMPGItem;

// Screen 2: freezes the game by being current (the main loop ticks no mission under
// it) and shows the paused screen under its tiles, logo, panel and "Pause".
class CLocPause : public CGameView {
public:
    CLocPause();
    ~CLocPause() override;

    void Draw() override;
    bool Activate() override {
        ReloadStuff();
        return true;
    }
    bool Deactivate() override {
        FreeStuff();
        return true;
    }
    bool OnLButtonDown(int, int) override { return true; }
    bool OnLButtonUp(int, int) override { return true; }
    bool OnRButtonDown(int, int) override { return true; }
    bool OnRButtonUp(int, int) override { return true; }
    bool OnKeyDown(uint32_t key) override;
    void ChooseCursor() override { ChooseNoCursor(this); }
    // Nothing moves while paused.
    void Update(bool) override {}
    void FreeStuff() override;
    void ReloadStuff() override;

    CMPGItem* m_pTile = nullptr;
    CMPGItem* m_pPanel = nullptr;
    CMPGItem* m_pLogo = nullptr;
};

#pragma once
#include "Screens/View/GameView.h"

#include <functional>

class CMPGItem;

// The mission-end screen (screen id 7): the result over the frozen game screen, the
// title and failure text after a loss, bars, play time and statistics after a win. A
// click goes on with the campaign. It has no world and shows no cursor.
class CLocMissionEnd : public CGameView {
public:
    CLocMissionEnd() = default;
    ~CLocMissionEnd() override;

    void Draw() override;
    bool Activate() override;
    bool Deactivate() override;
    bool OnLButtonDown(int x, int y) override { return OnButtonDown(x, y); }
    bool OnRButtonDown(int x, int y) override { return OnButtonDown(x, y); }
    bool OnLButtonUp(int x, int y) override { return OnButtonUp(x, y); }
    bool OnRButtonUp(int x, int y) override { return OnButtonUp(x, y); }
    bool OnKeyDown(uint32_t key) override;
    void ChooseCursor() override;
    void FreeStuff() override;
    void ReloadStuff() override;

    // After a loss the main menu; after a win the medal on mission control, the
    // credits after the bonus mission, or the next mission's start.
    void Continue();

    CMPGItem* m_pEndPicture = nullptr;
    bool m_bLost = false;
    bool m_bAward = false;
    bool m_bPressed = false;

private:
    bool OnButtonDown(int x, int y);
    bool OnButtonUp(int x, int y);
    void DrawGameScreen();
};

// Mission control's part in going on after a win, set by whoever makes mission control;
// while empty a win that would start the next mission returns to the main menu.
struct MissionEndServices {
    // Mission control's won state (5): it shows the medal and a blinking mission button.
    std::function<void()> showAward;
    // CLocMissionControl::StartMission.
    std::function<void(int32_t number)> startMission;
};
extern MissionEndServices g_MissionEndServices;

// Whether a won mission earns a medal: missions 4, 11, 14, 17, 20 and 25.
bool MissionEarnsAward(int32_t mission);

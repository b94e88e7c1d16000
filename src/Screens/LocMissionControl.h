#pragma once
#include "Screens/View/GameView.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CBaseMission;
class CBlock;
class CMPGItem;
class CUIProgressBar;
class CUIWidget;

// Mission control (screen id 4): the command room between missions and the hub during
// one. It starts missions, counts down to the intro video, draws the loading bar while
// the level is read, holds the new mission until the player goes over to it, and shows
// six pages, the level map, the units on their way, the base-area buttons, clocks and
// money. It has no world of its own: it draws the game screen's world in a window.
class CLocMissionControl : public CGameView {
public:
    // Tutorial permission bits.
    static constexpr int32_t kControlGame = 1, kControlOverview = 2, kControlPages = 4, kControlBase = 8;
    static constexpr int32_t kBaseArea2 = 1, kBaseArea0 = 2, kBaseArea3 = 4;
    static constexpr int32_t kPageVideo = 1, kPageDatabase = 2, kPageMission = 4, kPageBriefing = 8, kPageTips = 16,
                             kPageAwards = 32;

    // Pages.
    static constexpr int32_t kModeNone = 0, kModeVideo = 1, kModeDatabase = 2, kModeMission = 3, kModeBriefing = 4,
                             kModeTips = 5, kModeAwards = 6;
    // Load states.
    static constexpr int32_t kIdle = 0, kCountdown = 1, kLoading = 2, kLoaded = 3, kRunning = 4, kWon = 5,
                             kVideoCountdown = 6;

    // The live-view window: top-left corner per layout and its size.
    static constexpr int kLiveWidth = 414, kLiveHeight = 307;

    CLocMissionControl();
    ~CLocMissionControl() override;

    void Draw() override;
    void OnDeviceReset() override;
    bool Activate() override;
    bool Deactivate() override;
    bool OnLButtonDown(int x, int y) override;
    bool OnLButtonUp(int x, int y) override;
    bool OnMouseMove(int x, int y) override;
    bool OnKeyDown(uint32_t key) override;
    bool OnMouseWheel(uint32_t direction) override;
    bool OnWidgetCommand(CUIWidget* widget) override;
    void Update(bool firstTick) override;
    bool Init() override;
    void PreDraw() override {}
    void DrawOverlay() override {}
    bool OnMessageShown() override { return true; }
    bool OnMessageHidden() override { return true; }
    bool OnHintShown() override { return true; }
    bool OnHintHidden() override { return true; }

    void SetMode(int page);
    void LoadMissionTexts(int number);
    void ReloadMissionTexts(int number);
    // A frame of its own while a level loads: the screen, then the widgets when asked.
    void DrawLoadFrame(bool widgets);
    // The type name to open on the database page at the next activation; none clears it.
    void SetDatabaseEntry(const char* typeName);

    // Stops the current mission, makes the new one and counts down to it; the mission
    // is reset and started by Update.
    void StartMission(int number);
    // The level-loading bar, each call drawing and presenting a frame of its own.
    void StartLoadProgress(int steps);
    void StepLoadProgress(int steps);
    // The briefing panel over the game screen (mission 13's transmission).
    void DrawBriefingOverlay();
    // Night flag: release and load the pictures of that set.
    void ReloadButtons(bool night);

    // The game screen minimap's level picture; 1 when it has none.
    int GetMapWidth() const;
    int GetMapHeight() const;

    // Layout of the configured screen (800 or 1024 wide).
    static int LiveViewX();
    static int LiveViewY();

    int32_t m_iControlMask = 15;
    int32_t m_iBaseAreaMask = 7;
    int32_t m_iPageMask = 63;
    CBlock* m_pBackground = nullptr;
    CMPGItem* m_apButtons[6] = {};
    // TV animations a to d: frames, current frame and the game time of its last change.
    CMPGItem* m_apTvFrames[4][4] = {};
    int32_t m_aiTvFrame[4] = {};
    uint32_t m_adwTvTime[4] = {};
    // "touch_green", "touch_red", "operation", "activation".
    CMPGItem* m_apStatus[4] = {};
    // briefing, database, help, hints, mission, video, operation: on, then off.
    CMPGItem* m_apLabels[14] = {};
    int32_t m_iMode = kModeMission;
    bool m_bHoldMission = false;
    std::optional<std::string> m_pPendingDatabaseEntry;
    CUIWidget* m_pDatabaseDialog = nullptr;
    CUIWidget* m_pTipsPanel = nullptr;
    CUIWidget* m_pBriefingPanel = nullptr;
    CUIWidget* m_pAwardsPanel = nullptr;
    bool m_bMissionEntered = false;
    int32_t m_iLoadState = kIdle;
    int32_t m_iStateTicks = 0;
    int32_t m_iRequestedMission = 0;
    CUIProgressBar* m_pProgressBar = nullptr;
    bool m_bMapDragging = false;
    bool m_bNight = false;
    bool m_bVehicleDispatched = false;
    bool m_bPressed = false;

private:
    void LoadPictures();
    void ReleasePictures();
    // Loads the other picture set when the game world's day phase no longer matches.
    void MatchDayPhase();
    void SkipCountdown();
    // The game screen minimap's level picture, none while it has none.
    const CMPGItem* MapPicture() const;
    // The large map's top-left corner as drawn; false without a level picture.
    bool MapOrigin(int& left, int& top) const;
    bool InsideMap(int x, int y) const;
    void MoveViewToMapPoint(int x, int y);
    // The game screen's world in the live-view window.
    void DrawLiveView();
    void DrawCountdownBand();
    void DrawLabels();
    void DrawClocks();
    // A click on one of the buttons of states 0, 3 and 4; true when one matched.
    bool OnButtonClick(int x, int y);
    // The page behind a click into the live-view window.
    void OnLiveViewClick();
    bool PageWidgetVisible() const;
    // Page 3, then the base screen with its camera on the area.
    void GoToBase(int area, bool atOnce);
    void ReleaseMission();
    bool IsTutorial() const;
    // Missions 3, 9, 15 and 19 before their second phase have no video page.
    bool VideoPageClosed() const;
};

// The number of updates the countdowns of states 1 and 6 last.
constexpr int32_t kMissionControlCountdown = 50;

// What mission control reaches in the panels, screens and missions built beside it; each
// entry may stay empty while its object does not exist. Panels are widgets of mission
// control's list.
struct MissionControlPages {
    // Made by the constructor (the database viewer) and by Init (tips, briefing, awards).
    std::function<CUIWidget*(CLocMissionControl* screen)> makeDatabase;
    std::function<CUIWidget*(CLocMissionControl* screen)> makeTips;
    std::function<CUIWidget*(CLocMissionControl* screen)> makeBriefing;
    std::function<CUIWidget*(CLocMissionControl* screen)> makeAwards;
    // The database viewer: reread its unit database, reset and release its page pictures,
    // show a type's entry.
    std::function<void(CUIWidget* viewer)> loadDatabase;
    std::function<void(CUIWidget* viewer)> resetDatabase;
    std::function<void(CUIWidget* viewer)> releaseDatabase;
    std::function<void(CUIWidget* viewer, const char* typeName)> showEntry;
    // The panels' texts and medal state for a mission number.
    std::function<void(CUIWidget* tips, int number)> loadTips;
    std::function<void(CUIWidget* briefing, int number)> loadBriefing;
    std::function<void(CUIWidget* awards, int number)> loadAwards;
    // Showing the awards page enables its medals (the tips page picks its tips anew
    // when it is made visible).
    std::function<void(CUIWidget* awards, int number)> showAwards;
    // The page's button handler (a click into the live-view window or a widget command).
    std::function<bool(CUIWidget* page, CUIWidget* widget)> onDatabaseButton;
    std::function<bool(CUIWidget* page, CUIWidget* widget)> onTipsButton;
    std::function<bool(CUIWidget* page, CUIWidget* widget)> onBriefingButton;
    std::function<bool(CUIWidget* page, CUIWidget* widget)> onAwardsButton;
    std::function<bool(CUIWidget* viewer, uint32_t direction)> onDatabaseWheel;
    // The briefing panel's overlay mode (mission 13's transmission over the game screen).
    std::function<void(CUIWidget* briefing, bool overlay)> setBriefingOverlay;
    // The citation of the medal the current mission earns, if any.
    std::function<void(CUIWidget* awards)> drawCitation;

    // The overview screen's small map with the icons of the units on their way.
    std::function<void(int x, int y, float scale, bool icons)> drawOverviewMap;
    // The base screen's camera to a garage area.
    std::function<void(int area, bool atOnce)> moveBaseCamera;
    // Optional: plays a video by name; empty: the video player's PlayVideo.
    std::function<bool(const char* name)> playVideo;
    // Missions 3, 9, 15 and 19: whether their second phase has begun. The mission services
    // fill it at start-up; empty, no mission has a second phase.
    std::function<bool(const CBaseMission* mission)> inSecondPhase;
};
extern MissionControlPages g_MissionControlPages;

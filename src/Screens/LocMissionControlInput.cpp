// Mission control: mouse and keys, the button table and the large map.
#include "Base/Config.h"
#include "Base/MPGManager.h"
#include "Mission/BaseMission.h"
#include "Mission/MissionFactory.h"
#include "Screens/Hud/MiniMap.h"
#include "Screens/LocGame.h"
#include "Screens/LocMissionControl.h"
#include "Screens/ScreenKeys.h"
#include "Shell/Shell.h"
#include "World/Environment/Environment.h"

using namespace ScreenKeys;

namespace {

CLocGame* Game() { return static_cast<CLocGame*>(g_pLocGame); }

bool Small() { return g_Config.ScreenWidth == 800; }

// Open bounds: the edges themselves do not count.
struct OpenRect {
    // Mind the order: both x bounds come first, then both y bounds. {379, 506, 497, 532} accepts x
    // from 380 to 505 and y from 498 to 531.
    int left, right, top, bottom;
    bool Contains(int x, int y) const { return left < x && x < right && top < y && y < bottom; }
};

enum class Button { Mission, Database, Tips, Briefing, Video, Awards, BaseArea2, BaseArea0, BaseArea3, Overview };

// One clickable area in both layouts, with the tutorial bits it needs. A page or base bit of 0
// asks for nothing beyond the control bit.
struct ButtonRow {
    Button button;
    OpenRect small, large;
    int32_t control; // tutorial control bit
    int32_t page;    // tutorial page bit (0: none)
    int32_t base;    // tutorial base-area bit (0: none)
};

constexpr int32_t kC = CLocMissionControl::kControlPages, kB = CLocMissionControl::kControlBase;

// The mission row must stay first, because OnLButtonUp reads kButtons[0] for the click after a
// win. Order also settles overlaps, since the first match is taken: in the small layout y 462 lies
// in both the tips and the briefing area, and tips gets it.
const ButtonRow kButtons[] = {
    {Button::Mission, {379, 506, 497, 532}, {470, 597, 635, 670}, kC, CLocMissionControl::kPageMission, 0},
    {Button::Database, {379, 506, 462, 498}, {469, 596, 599, 635}, kC, CLocMissionControl::kPageDatabase, 0},
    {Button::Tips, {549, 680, 461, 497}, {640, 771, 599, 635}, kC, CLocMissionControl::kPageTips, 0},
    {Button::Briefing, {549, 680, 430, 463}, {639, 770, 567, 600}, kC, CLocMissionControl::kPageBriefing, 0},
    {Button::Video, {379, 506, 429, 462}, {470, 597, 567, 600}, kC, CLocMissionControl::kPageVideo, 0},
    {Button::Awards, {549, 680, 497, 532}, {640, 771, 635, 670}, kC, CLocMissionControl::kPageAwards, 0},
    {Button::BaseArea2, {7, 98, 429, 492}, {28, 119, 568, 631}, kB, 0, CLocMissionControl::kBaseArea2},
    {Button::BaseArea0, {122, 214, 430, 494}, {141, 233, 568, 632}, kB, 0, CLocMissionControl::kBaseArea0},
    {Button::BaseArea3, {234, 328, 431, 495}, {254, 348, 568, 632}, kB, 0, CLocMissionControl::kBaseArea3},
    {Button::Overview, {4, 178, 90, 221}, {88, 262, 177, 308}, CLocMissionControl::kControlOverview, 0, 0},
};

// The same window that DrawLiveView fills, written out as bounds: 191 + 414 = 605 and 62 + 307 =
// 369. A change to LiveViewX, LiveViewY or the window size must be repeated here.
const OpenRect kLiveSmall{191, 605, 62, 369}, kLiveLarge{300, 714, 149, 456};
// A click in this area leaves for the main menu.
const OpenRect kExitSmall{754, 800, 263, 384}, kExitLarge{952, 1017, 350, 487};

} // namespace

// Unlike OpenRect, the left and top edges count: a picture 100 wide with its corner at 659 takes x
// from 659 to 758. Without a picture no point is inside.
bool CLocMissionControl::InsideMap(int x, int y) const {
    int left = 0, top = 0;
    if (!MapOrigin(left, top))
        return false;
    return left <= x && x < left + GetMapWidth() && top <= y && y < top + GetMapHeight();
}

// Scrolls the game screen so that the clicked map point comes to the middle of its view.
void CLocMissionControl::MoveViewToMapPoint(int x, int y) {
    CLocGame* game = Game();
    int left = 0, top = 0;
    if (!game || !game->m_pWorld || !MapOrigin(left, top))
        return;
    const int mapWidth = MapPicture()->m_iWidth, mapHeight = MapPicture()->m_iHeight;
    // A map picture of no size gives no jump (the scale would divide by 0).
    if (mapWidth <= 0 || mapHeight <= 0)
        return;
    const CEnvironment* world = game->m_pWorld;
    // A zoom of 0 or less is replaced by 1, since the zoom is a divisor below.
    const float zoom = game->m_fZoom > 0 ? game->m_fZoom : 1.0f;
    // Whole world pixels per map pixel, with the remainder dropped: 4096 / 128 gives 32, but 4000
    // / 128 gives 31, so the far edge is then reached slightly short.
    const int scaleX = world->m_iPixelWidth / mapWidth, scaleY = world->m_iPixelHeight / mapHeight;
    // ScrollTo is given the view's corner, so half the visible world is taken off. At scale 32,
    // zoom 1 and width 1024, a click 64 pixels into the map gives 2048 - 512 = 1536. Near the
    // map's left edge the result is negative and is passed on as it is.
    const int targetX = scaleX * (x - left) - static_cast<int>(g_Config.ScreenWidth / zoom / 2);
    const int targetY = scaleY * (y - top) - static_cast<int>(g_Config.ScreenHeight / zoom / 2);
    game->ScrollTo(targetX, targetY, true);
}

bool CLocMissionControl::OnLButtonDown(int x, int y) {
    // OnLButtonUp acts only after a press seen here, so a release whose press went to another
    // screen does nothing.
    m_bPressed = true;
    CLocGame* game = Game();
    // A drag can begin only here, under these conditions; OnMouseMove does not test the world or
    // the load state again.
    if (game && game->m_pWorld && game->m_pWorld->m_iF101Count > 0 && m_iLoadState != kWon && InsideMap(x, y)) {
        MoveViewToMapPoint(x, y);
        m_bMapDragging = true;
    }
    return true;
}

bool CLocMissionControl::OnMouseMove(int x, int y) {
    int left = 0, top = 0;
    if (!m_bMapDragging || !MapOrigin(left, top))
        return false;
    if (InsideMap(x, y)) {
        MoveViewToMapPoint(x, y);
        return true;
    }
    // Leaving the map ends the drag for good; coming back with the button still held needs a new
    // press.
    m_bMapDragging = false;
    return false;
}

void CLocMissionControl::SkipCountdown() {
    // Leaves a single update of the 50 to run instead of changing the state here, so the countdown
    // still ends by its usual way.
    m_iStateTicks = kMissionControlCountdown - 1;
    if (m_iLoadState == kCountdown)
        g_bLoadingInGame = true;
}

// Tells whether a panel covers the live-view window. Panels that were not made are passed over,
// and the video page has no panel to count.
bool CLocMissionControl::PageWidgetVisible() const {
    for (CUIWidget* w : {m_pDatabaseDialog, m_pTipsPanel, m_pBriefingPanel, m_pAwardsPanel})
        if (w && w->IsVisible())
            return true;
    return false;
}

void CLocMissionControl::OnLiveViewClick() {
    auto call = [](const std::function<bool(CUIWidget*, CUIWidget*)>& handler, CUIWidget* page) {
        // The null widget tells the page's handler that the click went into the window and not to
        // one of its buttons.
        if (page && page->IsVisible() && handler)
            handler(page, nullptr);
    };
    switch (m_iMode) {
    case kModeDatabase:
        call(g_MissionControlPages.onDatabaseButton, m_pDatabaseDialog);
        break;
    case kModeMission:
        if (!IsTutorial() || (m_iControlMask & kControlGame))
            SwitchScreen(g_pLocGame);
        break;
    case kModeBriefing:
        call(g_MissionControlPages.onBriefingButton, m_pBriefingPanel);
        break;
    case kModeTips:
        call(g_MissionControlPages.onTipsButton, m_pTipsPanel);
        break;
    case kModeAwards:
        call(g_MissionControlPages.onAwardsButton, m_pAwardsPanel);
        break;
    default:
        break;
    }
}

// Sets the camera before the switch, then returns mission control to the mission page so that this
// page is open on the next visit.
void CLocMissionControl::GoToBase(int area, bool atOnce) {
    if (g_MissionControlPages.moveBaseCamera)
        g_MissionControlPages.moveBaseCamera(area, atOnce);
    SwitchScreen(g_pLocBase);
    SetMode(kModeMission);
    ReleaseMission();
}

bool CLocMissionControl::OnButtonClick(int x, int y) {
    const bool small = Small();
    for (const ButtonRow& row : kButtons) {
        if (!(small ? row.small : row.large).Contains(x, y))
            continue;
        if (IsTutorial()) {
            bool allowed = (m_iControlMask & row.control) && (!row.page || (m_iPageMask & row.page)) &&
                           (!row.base || (m_iBaseAreaMask & row.base));
            // A forbidden button still uses up the click. With m_iPageMask at 61 the database bit
            // 2 is missing, so 61 & 2 is 0 and nothing opens.
            if (!allowed)
                return true;
        }
        switch (row.button) {
        case Button::Mission:
            // The button works in two steps: from another page it opens the mission page, and from
            // there it goes on to the game screen.
            if (m_iMode == kModeMission)
                SwitchScreen(g_pLocGame);
            else
                SetMode(kModeMission);
            break;
        case Button::Database:
            SetMode(kModeDatabase);
            break;
        case Button::Tips:
            SetMode(kModeTips);
            break;
        case Button::Briefing:
            SetMode(kModeBriefing);
            break;
        case Button::Video:
            SetMode(kModeVideo);
            break;
        case Button::Awards:
            SetMode(kModeAwards);
            break;
        case Button::BaseArea2:
            GoToBase(2, true);
            break;
        case Button::BaseArea0:
            GoToBase(0, true);
            break;
        case Button::BaseArea3:
            GoToBase(3, true);
            break;
        case Button::Overview:
            SwitchScreen(g_pLocOverview);
            SetMode(kModeMission);
            break;
        }
        return true;
    }
    return false;
}

// Handles a click according to the load state. The live window, the buttons and the exit do not
// overlap in either layout, so one click reaches at most one of them.
bool CLocMissionControl::OnLButtonUp(int x, int y) {
    if (!m_bPressed)
        return false;
    m_bPressed = false;
    m_bMapDragging = false;
    // During a countdown a click anywhere only shortens it; whatever lies under the pointer is not
    // triggered.
    if (m_iLoadState == kCountdown || m_iLoadState == kVideoCountdown) {
        SkipCountdown();
        return true;
    }
    const bool small = Small();
    if (m_iLoadState != kWon && (small ? kLiveSmall : kLiveLarge).Contains(x, y))
        OnLiveViewClick();
    if (m_iLoadState == kWon && (small ? kButtons[0].small : kButtons[0].large).Contains(x, y)) {
        // Without a current mission the number is 0 and goes to GetNextMission like any other.
        // Mission 26 has no successor here and leads to the credits.
        int number = g_pCurrentMission ? g_pCurrentMission->m_iMissionNumber : 0;
        if (number == 26)
            SwitchScreen(g_pLocCredits);
        else
            StartMission(GetNextMission(number));
    }
    if ((m_iLoadState == kIdle || m_iLoadState == kLoaded || m_iLoadState == kRunning))
        OnButtonClick(x, y);
    // The state is tested again because StartMission above may have begun a countdown since the
    // first test. The exit also works while loading and after a win.
    if (m_iLoadState != kCountdown && m_iLoadState != kVideoCountdown &&
        (small ? kExitSmall : kExitLarge).Contains(x, y))
        SwitchScreen(g_pLocMainMenu);
    return true;
}

// During a countdown any key shortens it and does nothing else. Otherwise the key is also passed
// to the base class at the end, even when it has just switched the screen.
bool CLocMissionControl::OnKeyDown(uint32_t key) {
    if (m_iLoadState == kCountdown || m_iLoadState == kVideoCountdown) {
        SkipCountdown();
        return true;
    }
    // In the tutorial the function keys do nothing, so they cannot get round the permission masks.
    if (!IsTutorial()) {
        switch (key) {
        case VK_F1:
        case VK_F2:
        case VK_F3:
            SetMode(kModeMission);
            if (g_MissionControlPages.moveBaseCamera)
                g_MissionControlPages.moveBaseCamera(key == VK_F1 ? 2 : key == VK_F2 ? 0 : 3, false);
            ReleaseMission();
            SwitchScreen(g_pLocBase);
            break;
        case VK_F4:
            SetMode(kModeMission);
            ReleaseMission();
            SwitchScreen(g_pLocOverview);
            break;
        case VK_F5:
            SetMode(kModeMission);
            ReleaseMission();
            SwitchScreen(g_pLocGame);
            break;
        default:
            break;
        }
    }
    if (key == 'P' || key == VK_PAUSE) {
        SwitchScreen(g_pLocPause);
    } else if (key == VK_ESCAPE) {
        if (m_iLoadState == kIdle || m_iLoadState == kLoaded || m_iLoadState == kRunning)
            SwitchScreen(g_pLocMainMenu);
    } else if (key == VK_SPACE) {
        // Unlike Escape, Space is ignored in kLoaded, and an open page panel blocks it as well.
        if ((m_iLoadState == kIdle || m_iLoadState == kRunning) && !PageWidgetVisible() &&
            (!IsTutorial() || (m_iControlMask & kControlGame)))
            SwitchScreen(g_pLocGame);
    }
    return CGameView::OnKeyDown(key);
}

bool CLocMissionControl::OnMouseWheel(uint32_t direction) {
    if (m_iMode == kModeDatabase && m_pDatabaseDialog && m_pDatabaseDialog->IsVisible() &&
        g_MissionControlPages.onDatabaseWheel)
        return g_MissionControlPages.onDatabaseWheel(m_pDatabaseDialog, direction);
    return false;
}

// The first visible panel in this order gets the command, and an empty handler reports it as not
// handled. The briefing panel is the exception: it reacts only when it is itself the sender, and
// then closes by going back to the mission page.
bool CLocMissionControl::OnWidgetCommand(CUIWidget* widget) {
    const MissionControlPages& pages = g_MissionControlPages;
    if (m_pDatabaseDialog && m_pDatabaseDialog->IsVisible())
        return pages.onDatabaseButton ? pages.onDatabaseButton(m_pDatabaseDialog, widget) : false;
    if (m_pTipsPanel && m_pTipsPanel->IsVisible())
        return pages.onTipsButton ? pages.onTipsButton(m_pTipsPanel, widget) : false;
    if (m_pBriefingPanel && m_pBriefingPanel->IsVisible() && widget == m_pBriefingPanel) {
        SetMode(kModeMission);
        return true;
    }
    if (m_pAwardsPanel && m_pAwardsPanel->IsVisible())
        return pages.onAwardsButton ? pages.onAwardsButton(m_pAwardsPanel, widget) : false;
    return false;
}

// Mission control: drawing, the live view of the game world and the loading frames.
#include "Base/BitmapFont.h"
#include "Base/Block.h"
#include "Base/Config.h"
#include "Base/Direct3d.h"
#include "Base/Draw2D.h"
#include "Base/MPGManager.h"
#include "Mission/BaseMission.h"
#include "Platform/Clock.h"
#include "Platform/GraphicsDevice.h"
#include "Screens/Hud/MiniMap.h"
#include "Screens/LocGame.h"
#include "Screens/LocMissionControl.h"
#include "Shell/Shell.h"
#include "Ui/UIProgressBar.h"

#include <algorithm>

using Platform::CompareFunc;
using Platform::RenderState;

namespace {

// The cast is unchecked, so g_pLocGame must hold a CLocGame or null; a null stays null for callers
// to test.
CLocGame* Game() { return static_cast<CLocGame*>(g_pLocGame); }

// Only a width of exactly 800 picks the small layout; every other width gets the 1024 positions.
// DrawLiveView overwrites the configured width for a while, so this answer is wrong between its
// swap and its restore.
bool Small() { return g_Config.ScreenWidth == 800; }

void DrawAt(CMPGItem* item, int x, int y, float z) {
    if (item)
        item->Draw(x, y, z);
}

// Label pictures: on/off pairs by index (on at i, off at i + 7).
enum Label { kBriefing, kDatabase, kHelp, kHints, kMission, kVideo, kOperation };

// Centres the text on (cx, cy) by measuring it first. The text goes through "%s", so a percent
// sign in it is printed and not read as a format.
void PrintCentred(CBitmapFont* font, int cx, int cy, const char* text) {
    if (!font)
        return;
    STextSize size;
    font->GetTextSize(&size, "%s", text);
    font->Print(cx - size.iWidth / 2, cy - size.iHeight / 2, "%s", text);
}

} // namespace

int CLocMissionControl::LiveViewX() { return Small() ? 191 : 300; }
int CLocMissionControl::LiveViewY() { return Small() ? 62 : 149; }

// Borrows the game screen for one draw: the globals and fields that define its screen size, zoom
// and origin are replaced, its own Draw runs, and all are put back. A return between the swap and
// the restore would leave the whole program at window size.
void CLocMissionControl::DrawLiveView() {
    CLocGame* game = Game();
    if (!game)
        return;
    Platform::GraphicsDevice* device = g_Direct3d.m_pDevice;
    // Read before the configured width changes below, because the window's corner depends on it.
    const int x = LiveViewX(), y = LiveViewY();
    Platform::Viewport saved = device ? device->GetViewport() : Platform::Viewport();
    if (device) {
        Platform::Viewport window = saved;
        window.x = x;
        window.y = y;
        window.width = kLiveWidth;
        window.height = kLiveHeight;
        device->SetViewport(window);
    }
    CLocation* self = g_pCurrentLocation;
    const int32_t width = g_Config.ScreenWidth, height = g_Config.ScreenHeight;
    const uint8_t overlay = game->m_bShowOverlay;
    const float zoom = game->m_fZoom;
    const unsigned int originX = g_iDrawOriginX, originY = g_iDrawOriginY;
    g_pCurrentLocation = game;
    g_Config.ScreenWidth = kLiveWidth;
    g_Config.ScreenHeight = kLiveHeight;
    game->m_bShowOverlay = 0;
    // Zooms out so that the window shows about the width a full screen shows at zoom 1: 414 / 800
    // gives 0.5175 and 414 / 1024 about 0.404. The local width is used since the configured one is
    // already 414 here; the minimum keeps the zoom from rising above 1.
    game->m_fZoom = std::min(1.0f, static_cast<float>(kLiveWidth) / static_cast<float>(width));
    // Added to the origin in force, not set outright, so an offset that is already active is kept.
    g_iDrawOriginX = originX + static_cast<unsigned int>(x);
    g_iDrawOriginY = originY + static_cast<unsigned int>(y);
    game->Draw();
    g_iDrawOriginX = originX;
    g_iDrawOriginY = originY;
    game->m_fZoom = zoom;
    game->m_bShowOverlay = overlay;
    g_Config.ScreenWidth = width;
    g_Config.ScreenHeight = height;
    g_pCurrentLocation = self;
    if (device)
        device->SetViewport(saved);
}

void CLocMissionControl::DrawCountdownBand() {
    const int x = LiveViewX(), y = LiveViewY();
    // The band leaves 37.0625 pixels of the window free above and below.
    const float inset = 37.0625f;
    ClearCurrentTexture();
    // The casts cut off the fraction: with the window at y 62 the band runs from 99 to 331.
    FillRect2D(0xFFA02000u, x, static_cast<int>(y + inset), x + kLiveWidth, static_cast<int>(y + kLiveHeight - inset),
               0.9f);
    if (CBitmapFont* font = g_pFontMisc2) {
        font->SetColor(CColor(255, 255, 255, 255));
        // The text blinks by the clock and not by the updates: it shows for 100 of every 250 clock
        // ticks.
        if (Platform::Clock::GetTickCount() % 250 < 100) {
            PrintCentred(font, x + 207, y + 50, "BILDINFORMATIONEN");
            PrintCentred(font, x + 207, y + 80, "WERDEN ÜBERTRAGEN!");
        }
        char count[16];
        // Ten updates per digit: ticks 0 to 9 show 5 and ticks 40 to 49 show 1. The 5 and the 10
        // belong to kMissionControlCountdown being 50 and must change with it.
        std::snprintf(count, sizeof count, "%i", 5 - m_iStateTicks / 10);
        // Each digit fades as its ten updates pass, from alpha 255 down to 255 - 25 * 9 = 30, and
        // the next one starts opaque again.
        font->SetColor(CColor(255, 255, 255, static_cast<uint8_t>(255 - 25 * (m_iStateTicks % 10))));
        PrintCentred(font, x + 207, y + 200, count);
        // The font is shared, so the faded colour must not stay set for its next user.
        font->SetColor(CColor(255, 255, 255, 255));
    }
}

// Draws the label of the open page from the on pictures and the others from the off pictures. The
// tips page uses the hints label and the awards page the help label.
void CLocMissionControl::DrawLabels() {
    const bool small = Small();
    auto label = [this](int which, bool on) { return m_apLabels[on ? which : which + 7]; };
    if (!VideoPageClosed())
        DrawAt(label(kVideo, false), small ? 427 : 518, small ? 441 : 577, 0.9f);
    DrawAt(label(kDatabase, m_iMode == kModeDatabase), small ? 427 : 518, small ? 472 : 608, 0.9f);
    DrawAt(label(kMission, m_iMode == kModeMission), small ? 427 : 518, small ? 508 : 644, 0.9f);
    DrawAt(label(kBriefing, m_iMode == kModeBriefing), small ? 540 : 631, small ? 441 : 577, 0.9f);
    DrawAt(label(kHints, m_iMode == kModeTips), small ? 541 : 632, small ? 473 : 609, 0.9f);
    DrawAt(label(kHelp, m_iMode == kModeAwards), small ? 542 : 633, small ? 509 : 645, 0.9f);
    // The order is video, database, mission, briefing, tips, awards, which is not the order of the
    // page numbers. These spots go with the click areas in kButtons, so a button that moves here
    // has to move there too.
    const int buttons800[6][2] = {{379, 429}, {379, 462}, {379, 497}, {649, 430}, {649, 461}, {649, 497}};
    const int buttons1024[6][2] = {{470, 567}, {469, 599}, {470, 635}, {739, 567}, {740, 599}, {740, 635}};
    for (int i = 0; i < 6; ++i) {
        const int* at = small ? buttons800[i] : buttons1024[i];
        DrawAt(m_apButtons[i], at[0], at[1], 0.8f);
    }
}

// The left clock shows the countdown while the mission runs one and the play time otherwise; the
// other two both show the play time. Without a mission all three stay at 00:00:00.
void CLocMissionControl::DrawClocks() {
    CBitmapFont* font = g_pFontTime;
    if (!font)
        return;
    const bool small = Small();
    int32_t h = 0, m = 0, s = 0, ch = 0, cm = 0, cs = 0;
    if (CBaseMission* mission = g_pCurrentMission) {
        mission->GetPlayTime(&h, &m, &s);
        if (mission->m_bCountdownOn)
            mission->GetCountdownTime(&ch, &cm, &cs);
        else
            ch = h, cm = m, cs = s;
    }
    font->SetColor(CColor(255, 255, 255, 255));
    font->Print(small ? 210 : 319, small ? 10 : 97, "%02d:%02d:%02d", ch, cm, cs);
    font->Print(small ? 360 : 469, small ? 10 : 97, "%02d:%02d:%02d", h, m, s);
    font->Print(small ? 510 : 619, small ? 10 : 97, "%02d:%02d:%02d", h, m, s);
}

bool CLocMissionControl::MapOrigin(int& left, int& top) const {
    const CMPGItem* map = MapPicture();
    if (!map || !Game()->m_pMiniMap)
        return false;
    // The picture is centred on a fixed point, so its corner depends on its size: 200 pixels wide
    // in the small layout gives 709 - 100 = 609.
    left = (Small() ? 709 : 833) - map->m_iWidth / 2;
    top = (Small() ? 141 : 262) - map->m_iHeight / 2;
    return true;
}

void CLocMissionControl::Draw() {
    const bool small = Small();
    if (!m_bShowOverlay) {
        if (m_pBackground)
            m_pBackground->Draw(0, 0, 0, 0.1f, 1.0f);
        return;
    }
    if (m_iMode == kModeMission && g_pCurrentMission)
        DrawLiveView();
    if (m_pBackground)
        m_pBackground->Draw(0, 0, 0, 0.8f, 1.0f);
    int left = 0, top = 0;
    // MapOrigin comes last and also guarantees the minimap pointer used in the next line.
    if (m_iLoadState != kCountdown && m_iLoadState != kLoading && m_iLoadState != kWon && MapOrigin(left, top))
        Game()->m_pMiniMap->RenderMap(left, top);
    if (g_MissionControlPages.drawOverviewMap)
        g_MissionControlPages.drawOverviewMap(small ? 4 : 88, small ? 90 : 177, 1.0f, m_iLoadState != kLoading);
    const int statusX = small ? 415 : 506, statusY = small ? 414 : 550;
    switch (m_iLoadState) {
    case kIdle:
    case kLoaded:
    case kRunning:
        DrawAt(m_apStatus[0], statusX, statusY, 0.8f);
        DrawLabels();
        break;
    case kCountdown:
    case kVideoCountdown:
        // Both countdowns share the band; only the mission countdown has the "operation" picture.
        DrawAt(m_apStatus[m_iLoadState == kCountdown ? 2 : 0], statusX, statusY, 0.8f);
        DrawCountdownBand();
        break;
    case kLoading:
        DrawAt(m_apStatus[3], statusX, statusY, 0.8f);
        if (m_pProgressBar)
            m_pProgressBar->Draw();
        break;
    case kWon: {
        DrawAt(m_apStatus[0], statusX, statusY, 0.8f);
        // DrawLabels is not called in this state, so the blinking mission label is the only one
        // shown. It marks the button that OnLButtonUp accepts for going on to the next mission.
        bool on = Platform::Clock::GetTickCount() % 500 < 250;
        DrawAt(m_apLabels[on ? kMission : kMission + 7], small ? 427 : 518, small ? 508 : 644, 0.9f);
        if (m_pAwardsPanel && g_MissionControlPages.drawCitation)
            g_MissionControlPages.drawCitation(m_pAwardsPanel);
        break;
    }
    default:
        break;
    }
    if (!small) {
        // Listed by animation and not from left to right: d stands between a and b.
        const int xs[4] = {53, 171, 232, 112}; // a, b, c, d
        for (int a = 0; a < 4; ++a)
            DrawAt(m_apTvFrames[a][m_aiTvFrame[a]], xs[a], 416, 0.8f);
    }
    DrawClocks();
    if (CBaseMission* mission = g_pCurrentMission) {
        // An amount of -1 means that no money is shown. Other amounts are padded to six digits, so
        // 4500 prints as 004500.
        if (m_iLoadState != kCountdown && m_iLoadState != kLoading && m_iLoadState != kWon && mission->m_iMoney != -1 &&
            g_pFontMoney) {
            g_pFontMoney->SetColor(CColor(0, 128, 0, 255));
            g_pFontMoney->Print(small ? 715 : 876, small ? 432 : 570, "%06d", mission->m_iMoney);
        }
    }
}

// Draws and presents a whole frame by itself, since the caller is busy loading and does not return
// to the main loop. When BeginFrame fails, nothing is drawn or presented and the loading simply
// goes on.
void CLocMissionControl::DrawLoadFrame(bool widgets) {
    if (!g_Direct3d.BeginFrame())
        return;
    Platform::GraphicsDevice* device = g_Direct3d.m_pDevice;
    device->SetRenderState(RenderState::ZWriteEnable, 0);
    // With the depth test always passing, the order of the calls in Draw decides what lies on top,
    // not the depths passed to them.
    device->SetRenderState(RenderState::ZFunc, static_cast<uint32_t>(CompareFunc::Always));
    Draw();
    if (widgets)
        Render(false);
    // Fixed values are set here, not the ones found on entry, so a change to the program's usual
    // depth states has to be repeated here.
    device->SetRenderState(RenderState::ZFunc, static_cast<uint32_t>(CompareFunc::GreaterEqual));
    device->SetRenderState(RenderState::ZWriteEnable, 1);
    device->EndScene();
    device->Present();
    ++g_Direct3d.m_iPresentCount;
}

void CLocMissionControl::StartLoadProgress(int steps) {
    if (m_pProgressBar) {
        if (Small())
            m_pProgressBar->Setup("", steps, 420, 518, 635, 528);
        else
            m_pProgressBar->Setup("", steps, 512, 652, 727, 662);
    }
    DrawLoadFrame(false);
}

void CLocMissionControl::StepLoadProgress(int steps) {
    // Capped at the maximum, so too many steps only fill the bar: 95 of 100 plus 10 gives 100.
    if (m_pProgressBar)
        m_pProgressBar->m_iValue = std::min(m_pProgressBar->m_iMaximum, m_pProgressBar->m_iValue + steps);
    DrawLoadFrame(true);
}

void CLocMissionControl::DrawBriefingOverlay() {
    CUIWidget* panel = m_pBriefingPanel;
    if (!panel)
        return;
    bool visible = panel->IsVisible();
    // Shown just for this draw and then put back, because PageWidgetVisible and OnWidgetCommand
    // take a visible panel for an open page.
    panel->SetVisible(true);
    if (g_MissionControlPages.setBriefingOverlay)
        g_MissionControlPages.setBriefingOverlay(panel, true);
    panel->Draw();
    panel->SetVisible(visible);
    if (g_MissionControlPages.setBriefingOverlay)
        g_MissionControlPages.setBriefingOverlay(panel, false);
}

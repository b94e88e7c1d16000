/*
 * Covers the paused screen with its own layers until a key ends the pause. Activate loads the
 * three pictures and Deactivate lets them go, so they are held while the pause is shown. Draw
 * paints the screen beneath first, then the tiles, logo, panel and text, and OnKeyDown goes back
 * to g_pPreviousLocation.
 */
#include "Screens/LocPause.h"

#include "Base/BitmapFont.h"
#include "Base/Config.h"
#include "Base/Log.h"
#include "Base/MPGManager.h"
#include "Screens/ScreenOverlay.h"
#include "Screens/View/GameViewNoCursor.h"
#include "Shell/Shell.h"

namespace {
constexpr uint32_t kKeyPause = 19;
constexpr uint32_t kKeyP = 80;
} // namespace

CLocPause::CLocPause() { ChooseNoCursor(this); }

CLocPause::~CLocPause() { FreeStuff(); }

void CLocPause::ReloadStuff() {
    Log(1, "LocPause ReloadStuff");
    // Lets go of pictures from an earlier load first, so a repeated reload does not hold them
    // twice.
    FreeStuff();
    m_pTile = GetScreenPicture("data/menuback0");
    m_pPanel = GetScreenPicture("data/menuback1", "data/menuback1_86");
    m_pLogo = GetScreenPicture("data/logo0", "data/logo0_86");
}

void CLocPause::FreeStuff() {
    Log(1, "LocPause FreeStuff");
    ReleaseScreenPicture(m_pTile);
    ReleaseScreenPicture(m_pPanel);
    ReleaseScreenPicture(m_pLogo);
}

void CLocPause::Draw() {
    // The paused screen keeps its cursor where it was.
    DrawScreenUnderneath(this, g_pPreviousLocation, true);
    COverlayDepth overlay;
    const int w = g_Config.ScreenWidth, h = g_Config.ScreenHeight;
    TileScreen(m_pTile, 0.9f);
    if (m_pLogo)
        m_pLogo->Draw(w / 2 - m_pLogo->m_iWidth / 2, 0, 0.9f);
    // Centred by half sizes: a panel 400 wide on an 800 wide screen starts at x = 200.
    if (m_pPanel)
        m_pPanel->Draw(w / 2 - m_pPanel->m_iWidth / 2, h / 2 - m_pPanel->m_iHeight / 2 + 10, 0.9f);
    if (CBitmapFont* font = g_pFontMenu3) {
        STextSize size;
        font->GetTextSize(&size, "Pause");
        font->SetColor(CColor(255, 255, 255, 255));
        font->Print(w / 2 - size.iWidth / 2, h / 2 - size.iHeight / 2, "Pause");
    }
}

bool CLocPause::OnKeyDown(uint32_t key) {
    // With no previous screen recorded, mission control opens; other keys are swallowed.
    if (key == kKeyPause || key == kKeyP)
        SwitchScreen(g_pPreviousLocation ? g_pPreviousLocation : g_pLocMissionControl);
    return true;
}

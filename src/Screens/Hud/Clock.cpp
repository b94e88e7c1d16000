/*
 * Draws the mission countdown over a picture and takes mouse input only where that picture's mask
 * is set. One visibility test governs both drawing and hits, so a hidden clock lets clicks
 * through.
 */
#include "Screens/Hud/Clock.h"

#include "Base/BitmapFont.h"
#include "Mission/BaseMission.h"
#include "Screens/Hud/HudCommon.h"
#include "Shell/Shell.h"

CClock::CClock(CLocation* owner) : CUIWidget(owner, 0, 0) {
    hud::LoadFrames(m_Picture, {"data/clock0.tga"});
    hud::LoadMask(m_Mask, "data/clock0.tga");
    m_iWidth = m_Picture.GetFrameWidth(0);
    m_iHeight = m_Picture.GetFrameHeight(0);
}

bool CClock::Shown() const { return !g_pCurrentMission || g_pCurrentMission->m_bCountdownOn; }

void CClock::Draw() {
    if (!Shown())
        return;
    hud::Draw(m_Picture, 0, 0, m_iOffset);
    // With no mission the clock is still shown and reads 00:00:00.
    int32_t hours = 0, minutes = 0, seconds = 0;
    if (g_pCurrentMission)
        g_pCurrentMission->GetCountdownTime(&hours, &minutes, &seconds);
    if (g_pFontTime)
        g_pFontTime->Print(13, m_iOffset + 10, "%02d:%02d:%02d", hours, minutes, seconds);
}

bool CClock::OnPicture(int x, int y) const { return Shown() && m_Mask.Test(x - m_iX, y - m_iY - m_iOffset); }

bool CClock::OnButton(int x, int y) { return OnPicture(x, y); }

bool CClock::OnMouseMove(int x, int y) {
    if (!OnPicture(x, y))
        return false;
    hud::SetDefaultCursor();
    // Within the edge margin the cursor is set but the move is reported as not taken.
    return x > hud::kEdge && y > hud::kEdge;
}

/*
 * Draws the bar in the bottom right corner with its help line, and turns clicks on them into a key
 * press or a slide. Both pictures are placed from the screen size and their own frame sizes;
 * drawing, hit tests and Update then share those positions. A click on the help line changes
 * m_iHelpState alone, and Update moves m_iHelpX over the following ticks. The help line's text and
 * click area are offsets from m_iHelpX, so they travel with it.
 */
#include "Screens/Hud/StatusBar.h"

#include "Base/BitmapFont.h"
#include "Mission/BaseMission.h"
#include "Screens/Hud/HudCommon.h"
#include "Shell/Shell.h"
#include "Ui/Location.h"
#include "World/HelpSys.h"

namespace {
constexpr int kSlideStep = 18;
constexpr int kHelpLineOverlap = 50;
// Pixels by which the closed help line still sticks out to the left of the bar.
constexpr int kHelpLineEdge = 6;
} // namespace

CStatusBar::CStatusBar(CLocation* owner) : CUIWidget(owner, 0, 0) {
    hud::LoadFrames(m_Pictures, {"data/status0.tga", "data/status_helpline.tga"});
    hud::LoadMask(m_BarMask, "data/status0.tga");
    hud::LoadMask(m_HelpMask, "data/status_helpline.tga");
    OnDeviceReset();
}

void CStatusBar::OnDeviceReset() {
    m_iWidth = m_Pictures.GetFrameWidth(0);
    m_iHeight = m_Pictures.GetFrameHeight(0);
    m_iHelpWidth = m_Pictures.GetFrameWidth(1);
    m_iHelpHeight = m_Pictures.GetFrameHeight(1);
    m_iX = hud::ScreenWidth() - m_iWidth;
    m_iY = hud::ScreenHeight() - m_iHeight;
    // The open position. It equals Update's m_iX - m_iHelpWidth + kHelpLineOverlap, so the two
    // formulas must change together.
    m_iHelpX = hud::ScreenWidth() - m_iWidth - m_iHelpWidth + kHelpLineOverlap;
    m_iHelpY = hud::ScreenHeight() - m_iHelpHeight;
}

void CStatusBar::Draw() {
    // Drawn before the bar, so that the bar covers the part of the help line lying under it.
    hud::Draw(m_Pictures, 1, m_iHelpX, m_iHelpY);
    if (m_iHelpState != kIn && g_pFontMisc1) {
        // A tooltip takes precedence; the tutorial's hint shows only while there is none.
        if (g_pHelpSys && g_pHelpSys->m_pTooltip && !g_pHelpSys->m_pTooltip->empty()) {
            g_pFontMisc1->SetColor(CColor(255, 255, 255, 255));
            g_pFontMisc1->Print(m_iHelpX + 52, m_iHelpY + 16, "%s", g_pHelpSys->m_pTooltip->c_str());
        } else if (hud::TutorialRuns() && g_HudServices.tutorialStepHint) {
            if (const char* hint = g_HudServices.tutorialStepHint(g_pCurrentMission)) {
                g_pFontMisc1->SetColor(CColor::FromARGB(0xFF00FF00u));
                g_pFontMisc1->Print(m_iHelpX + 52, m_iHelpY + 16, "%s", hint);
            }
        }
    }
    hud::Draw(m_Pictures, 0, m_iX, m_iY);
    const int32_t money = g_pCurrentMission ? g_pCurrentMission->m_iMoney : 0;
    // Without a mission the amount is 0 and prints as 000000, while -1 leaves the field blank.
    if (money != -1 && g_pFontMoney2) {
        g_pFontMoney2->SetColor(CColor(255, 255, 255, 255));
        g_pFontMoney2->Print(m_iX + 50, m_iY + 22, "%06d", money);
    }
    DrawTooltip();
}

bool CStatusBar::InRegion(int x, int y) const {
    return x > m_iHelpX && y > m_iY && x < hud::ScreenWidth() - hud::kEdge && y < hud::ScreenHeight() - hud::kEdge;
}

bool CStatusBar::InActiveRegion(int x, int y) const {
    // Each mask is tested in its own picture's coordinates, so transparent parts of the rectangle
    // let the mouse through.
    return InRegion(x, y) && (m_BarMask.Test(x - m_iX, y - m_iY) || m_HelpMask.Test(x - m_iHelpX, y - m_iHelpY));
}

bool CStatusBar::OnMissionControlButton(int x, int y) const {
    return x > m_iX + 75 && x < m_iX + 125 && y > m_iY + 50 && y < m_iY + 80;
}

bool CStatusBar::OnLButtonUp(int x, int y) {
    if (!InActiveRegion(x, y))
        return false;
    if (OnMissionControlButton(x, y)) {
        // Takes the same path as the Space key, so the current screen's own key rules decide
        // whether mission control opens.
        if (CLocation* screen = GetCurrentScreen())
            screen->OnKeyDown(kMissionControlKey);
        return true;
    }
    // In the tutorial the click is used up, but the help line stays where it is.
    if (hud::TutorialRuns())
        return true;
    // A click during a slide reverses it from the current position.
    if (x > m_iHelpX + 15 && x < m_iHelpX + 55 && y > m_iHelpY + 15 && y < m_iHelpY + 55)
        m_iHelpState = (m_iHelpState == kOut || m_iHelpState == kSlidingOut) ? kSlidingIn : kSlidingOut;
    return true;
}

bool CStatusBar::OnMouseMove(int x, int y) {
    // Cleared first, so the button's label goes away as soon as the mouse leaves it.
    SetText("");
    if (!InRegion(x, y))
        return false;
    if (OnMissionControlButton(x, y))
        SetText("zur Einsatzzentrale");
    if (!InActiveRegion(x, y))
        return false;
    hud::SetDefaultCursor();
    return true;
}

bool CStatusBar::Update(bool firstTick) {
    if (!firstTick)
        return false;
    if (m_iHelpState == kSlidingOut) {
        m_iHelpX -= kSlideStep;
        const int32_t open = m_iX - m_iHelpWidth + kHelpLineOverlap;
        if (m_iHelpX <= open) {
            m_iHelpX = open;
            m_iHelpState = kOut;
        }
    } else if (m_iHelpState == kSlidingIn) {
        m_iHelpX += kSlideStep;
        const int32_t closed = m_iX - kHelpLineEdge;
        if (m_iHelpX >= closed) {
            m_iHelpX = closed;
            m_iHelpState = kIn;
        }
    }
    return false;
}

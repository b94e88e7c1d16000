/*
 * Runs the message panel as a small state machine. Show copies the help system's text and starts
 * the slide down, Update moves the panel and times the message, and Draw prints the text clipped
 * to the panel. When the time is up or the message is hidden, the panel slides up and then clears
 * the message in the help system too.
 */
#include "Screens/Hud/InfoDisplay.h"

#include "Base/BitmapFont.h"
#include "Base/Direct3d.h"
#include "Platform/GraphicsDevice.h"
#include "Screens/Hud/HudCommon.h"
#include "World/HelpSys.h"

#include <algorithm>

namespace {
constexpr int kSlideStep = 4;
constexpr int kScrollStep = 3;
constexpr int kScrollTail = 50;
} // namespace

CInfoDisplay::CInfoDisplay(CLocation* owner) : CUIWidget(owner, 250, 0) {
    hud::LoadFrames(m_Picture, {"data/infodisplay.tga"});
    m_iWidth = m_Picture.GetFrameWidth(0);
    m_iHeight = m_Picture.GetFrameHeight(0);
    // Starts just above the top edge, where the slide down begins.
    m_iY = -m_iHeight;
}

void CInfoDisplay::Show() {
    m_bMessage = g_pHelpSys && g_pHelpSys->m_pMessage.has_value();
    if (!m_bMessage)
        return;
    m_Text = *g_pHelpSys->m_pMessage;
    // A panel on its way up turns round where it is; one already down just gets the new text.
    if (m_iState != kShown && m_iState != kSlidingDown)
        m_iState = kSlidingDown;
    m_iTicks = g_pHelpSys->m_iMessageTicks;
    STextSize size;
    if (g_pFontMisc1)
        g_pFontMisc1->GetLineSize(&size, "%s", m_Text.c_str());
    m_iTextWidth = size.iWidth;
    // -1 marks a text that fits and stands still, 0 or more is the distance scrolled.
    m_iScroll = m_iTextWidth > kFitWidth ? 0 : -1;
}

void CInfoDisplay::OnMessageHidden() {
    if (m_iState != kHidden && m_iState != kSlidingUp)
        m_iState = kSlidingUp;
}

// Unlike the end of a slide up, this leaves the help system's message alone.
void CInfoDisplay::Hide() {
    m_iState = kHidden;
    m_iY = -m_iHeight;
    m_bMessage = false;
    m_Text.clear();
    m_iTicks = 0;
    m_iScroll = -1;
    m_iTextWidth = 0;
}

void CInfoDisplay::Draw() {
    if (m_iState == kHidden)
        return;
    hud::Draw(m_Picture, 0, m_iX, m_iY);
    if (!m_bMessage || !g_pFontMisc1)
        return;
    g_pFontMisc1->SetColor(CColor(255, 255, 255, 255));
    Platform::GraphicsDevice* device = g_Direct3d.m_pDevice;
    Platform::Viewport previous;
    if (device) {
        previous = device->GetViewport();
        Platform::Viewport clip = previous;
        // The viewport cuts off scrolling text at the panel's inner edges and must be put back, or
        // later drawing would be clipped too.
        clip.x = m_iX + 12;
        clip.y = 0;
        clip.width = 375;
        clip.height = 50;
        device->SetViewport(clip);
    }
    if (m_iScroll < 0)
        g_pFontMisc1->Print(m_iX + 14, m_iY + 10, "%s", m_Text.c_str());
    else
        g_pFontMisc1->Print(m_iX + m_iWidth - m_iScroll - 12, m_iY + 10, "%s", m_Text.c_str());
    if (device)
        device->SetViewport(previous);
}

bool CInfoDisplay::Update(bool firstTick) {
    if (!firstTick)
        return false;
    switch (m_iState) {
    case kSlidingDown:
        // The state changes one tick after the panel reaches 0. From -2 a step of 4 is capped at
        // 0.
        if (m_iY < 0)
            m_iY = std::min(0, m_iY + kSlideStep);
        else
            m_iState = kShown;
        break;
    case kSlidingUp:
        if (m_iY > -m_iHeight) {
            m_iY -= kSlideStep;
        } else {
            m_iState = kHidden;
            m_bMessage = false;
            m_Text.clear();
            m_iTicks = 0;
            if (g_pHelpSys)
                g_pHelpSys->ClearMessage();
        }
        break;
    case kShown:
        // A message that came with no ticks stays until OnMessageHidden.
        if (!m_bMessage || m_iTicks <= 0)
            break;
        if (m_iScroll < 0) {
            if (--m_iTicks == 0)
                m_iState = kSlidingUp;
        } else {
            m_iScroll += kScrollStep;
            // A scrolling text is timed by its way, not by m_iTicks: 400 wide, it runs to 450 in
            // steps of 3, which is 150 ticks.
            if (m_iScroll >= m_iTextWidth + kScrollTail) {
                m_iScroll = 0;
                m_iState = kSlidingUp;
            }
        }
        break;
    default:
        break;
    }
    return false;
}

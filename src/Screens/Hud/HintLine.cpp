/*
 * Draws the hint with a fade driven by the tick counter in g_pHelpSys. Update counts it down, Draw
 * turns it into an alpha, and hiding just sets it to 0.
 */
#include "Screens/Hud/HintLine.h"

#include "Base/BitmapFont.h"
#include "World/HelpSys.h"

void CHintLine::OnHintShown() {
    m_bHint = g_pHelpSys && g_pHelpSys->m_pHint.has_value();
    m_iTicks = m_bHint ? g_pHelpSys->m_iHintTicks : 0;
}

void CHintLine::OnHintHidden() {
    // Alpha is 0 at 0 ticks, so the line vanishes without a fade; the next counted tick makes it
    // -1 and Draw stops.
    if (m_bHint && g_pHelpSys)
        g_pHelpSys->m_iHintTicks = 0;
}

int32_t CHintLine::AlphaFor(int32_t ticks) {
    if (ticks < 0)
        return 0;
    // For example 4 ticks give 100, 10 give 250 and 11 give 255.
    return ticks > 10 ? 255 : ticks * 25;
}

void CHintLine::Draw() {
    if (!m_bHint || !g_pHelpSys || !g_pHelpSys->m_pHint || !g_pFontMisc1)
        return;
    const int32_t ticks = g_pHelpSys->m_iHintTicks;
    if (ticks < 0)
        return;
    const uint8_t alpha = static_cast<uint8_t>(AlphaFor(ticks));
    const char* text = g_pHelpSys->m_pHint->c_str();
    // A black copy one pixel off goes first as a shadow.
    g_pFontMisc1->SetColor(CColor(0, 0, 0, alpha));
    g_pFontMisc1->Print(m_iX + 1, m_iY + 1, "%s", text);
    g_pFontMisc1->SetColor(CColor(255, 255, 255, alpha));
    g_pFontMisc1->Print(m_iX, m_iY, "%s", text);
}

bool CHintLine::Update(bool firstTick) {
    if (firstTick && m_bHint && g_pHelpSys && g_pHelpSys->m_iHintTicks >= 0)
        --g_pHelpSys->m_iHintTicks;
    return false;
}

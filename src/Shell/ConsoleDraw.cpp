/*
 * Draws the console and advances its fade, one step for each call of Draw. The panel and its frame
 * come first, then the stored lines from the bottom up, then the input line, all sharing the fade
 * as their alpha. LineHeight also feeds Layout, which derives the number of visible lines from it.
 */
#include "Base/Direct3d.h"
#include "Base/Draw2D.h"
#include "Base/Font.h"
#include "Shell/Console.h"
#include "Shell/Shell.h"
#include <algorithm>

// The console font's metrics give the line height; 12 until it is loaded.
int CConsole::LineHeight() {
    if (!g_pConsoleFont)
        return 12;
    int h = g_pConsoleFont->m_aMetrics[static_cast<unsigned char>('A')][3];
    return h > 0 ? h : 12;
}

void CConsole::Draw() {
    // About 500 fade levels a second; the first second has no frame rate yet.
    int step = static_cast<int>(500.0f / (g_fFPS > 0.0f ? g_fFPS : 20.0f) + 1.0f);
    // At 60 frames a second the step is 9, so the full fade takes 19 frames. Without a rate, 20 is
    // assumed and the step is 26.
    if (m_bOpen && m_iFade < kMaxFade)
        m_iFade = std::min(kMaxFade, m_iFade + step);
    else if (!m_bOpen && m_iFade > 0)
        m_iFade = std::max(0, m_iFade - step);
    if (!m_bOpen && m_iFade == 0)
        return;
    Platform::GraphicsDevice* device = g_Direct3d.m_pDevice;
    if (!device)
        return;
    uint32_t alpha = static_cast<uint32_t>(m_iFade) << 24;
    // Lets the panel cover whatever depth is already there. The early returns come before this, so
    // the comparison is always put back at the end.
    device->SetRenderState(Platform::RenderState::ZFunc, static_cast<uint32_t>(Platform::CompareFunc::Always));
    ClearCurrentTexture();
    int right = m_iX + m_iPanelWidth, bottom = m_iY + m_iPanelHeight;
    FillRect2D(alpha | 0x283C50u, m_iX, m_iY, right, bottom, 0.8f);
    DrawLine2D(alpha | 0xFFFFFFu, m_iX, m_iY, right, m_iY, 0.8f);
    DrawLine2D(alpha | 0xFFFFFFu, m_iX, bottom, right, bottom, 0.8f);
    DrawLine2D(alpha | 0xFFFFFFu, m_iX, bottom - 18, right, bottom - 18, 0.8f);
    if (m_iLineCount > 0 && g_pConsoleFont) {
        g_pConsoleFont->SetColor(alpha | 0xFFFFFFu);
        int y = bottom - 32;
        // Indices past the last line are skipped without moving y, so a short text sits directly
        // above the input line.
        for (int i = m_iScroll + m_iVisibleLines; i >= m_iScroll; --i) {
            if (i >= 0 && i < m_iLineCount)
                y -= g_pConsoleFont->Print(m_iX + 2, y, "%s", m_Lines[static_cast<size_t>(i)].c_str());
        }
    }
    if (!m_Input.empty() && g_pConsoleFont) {
        g_pConsoleFont->SetColor(alpha | 0x00FF00u);
        g_pConsoleFont->Print(m_iX + 2, bottom - 14, "%s", m_Input.c_str());
    }
    device->SetRenderState(Platform::RenderState::ZFunc, static_cast<uint32_t>(Platform::CompareFunc::GreaterEqual));
}

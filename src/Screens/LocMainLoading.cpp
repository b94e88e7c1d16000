/*
 * Draws and presents its own frames while a long load runs, so the caller only has to report
 * progress. StartProgress sets the caption, font and bar and draws at once; each StepProgress call
 * moves the bar and may draw again. Draw does nothing until ReloadStuff has fetched the
 * background, so that must come before StartProgress. m_dwLastFrame ties the two together: Draw
 * stamps it and StepProgress measures from it.
 */
#include "Screens/LocMainLoading.h"

#include "Base/BitmapFont.h"
#include "Base/Config.h"
#include "Base/Direct3d.h"
#include "Base/Log.h"
#include "Base/MPGManager.h"
#include "Cursors/Cursors.h"
#include "Platform/Clock.h"
#include "Ui/UIProgressBar.h"

#include <cstdio>
#include <cstring>

CLocMainLoading::CLocMainLoading() { m_pCursor = &g_aCursors[0]; }

CLocMainLoading::~CLocMainLoading() { FreeStuff(); }

void CLocMainLoading::Init() {
    m_pProgress = new CUIProgressBar(this, 0, 0, 1, 1);
    m_pProgress->m_dwEndColor = 0xFF8080FFu;
    m_pProgress->m_dwStartColor = 0;
    AddWidget(m_pProgress);
    m_pProgress->Setup("", 1, 0, 0, 0, 0);
    g_Direct3d.m_bClearTarget = true;
    if (g_Direct3d.BeginFrame()) {
        g_Direct3d.m_pDevice->EndScene();
        g_Direct3d.m_pDevice->Present();
        ++g_Direct3d.m_iPresentCount;
    }
}

void CLocMainLoading::ReloadStuff() {
    Log(1, "LocMainLoading ReloadStuff");
    // A picture already held is kept, so repeated calls take one Get, which FreeStuff pairs with
    // one Release and a null pointer.
    if (!m_pBackground && g_pMPGManager)
        m_pBackground = g_pMPGManager->Get(g_Config.ScreenWidth == 800 ? "data/loading0_86" : "data/loading0", false);
}

void CLocMainLoading::FreeStuff() {
    Log(1, "LocMainLoading FreeStuff");
    if (m_pBackground && g_pMPGManager)
        g_pMPGManager->Release(m_pBackground);
    m_pBackground = nullptr;
}

void CLocMainLoading::StartProgress(const char* text, CBitmapFont* font, int steps) {
    std::snprintf(m_szText, sizeof m_szText, "%s", text ? text : "");
    m_pFont = font ? font : g_pFontMisc1; // the font of "Data/Fonts/misc1.tga"
    // The second set is the first scaled by 1024/800 = 1.28: 379 becomes 485 and 425 becomes 544.
    const int32_t bar800[4] = {66, 379, 729, 425}, bar1024[4] = {85, 485, 934, 544};
    std::memcpy(m_rcBar, g_Config.ScreenWidth == 800 ? bar800 : bar1024, sizeof m_rcBar);
    if (m_pProgress) {
        m_pProgress->Setup("", steps, m_rcBar[0], m_rcBar[1], m_rcBar[2], m_rcBar[3]);
        m_pProgress->m_dwStartColor = 0xA0000064u;
        m_pProgress->m_dwEndColor = 0xA00000FFu;
    }
    Draw();
}

void CLocMainLoading::StepProgress() {
    bool filled = false;
    // With a maximum of 3 and a value of 2, this call sets 3 and filled; later calls leave the
    // value at 3 and draw only on the interval.
    if (m_pProgress && m_pProgress->m_iValue < m_pProgress->m_iMaximum)
        filled = ++m_pProgress->m_iValue == m_pProgress->m_iMaximum;
    if (filled || Platform::Clock::GetTickCount() - m_dwLastFrame >= kStepFrameInterval)
        Draw();
}

void CLocMainLoading::Draw() {
    if (!m_pBackground || !g_Direct3d.BeginFrame())
        return;
    Platform::GraphicsDevice* device = g_Direct3d.m_pDevice;
    // With depth writes off and every depth test passing, draw order alone decides: picture, then
    // text, then bar. Both states are put back before the scene ends.
    device->SetRenderState(Platform::RenderState::ZWriteEnable, 0);
    device->SetRenderState(Platform::RenderState::ZFunc, static_cast<uint32_t>(Platform::CompareFunc::Always));
    m_pBackground->Draw(0, 0, 0.9f);
    if (m_szText[0] && m_pFont) {
        STextSize size;
        m_pFont->GetTextSize(&size, "%s", m_szText);
        m_pFont->SetColor(CColor(255, 255, 255, 255));
        int y = g_Config.ScreenWidth == 800 ? 285 : 365;
        m_pFont->Print(g_Config.ScreenWidth / 2 - size.iWidth / 2, y, "%s", m_szText);
    }
    if (m_pProgress)
        m_pProgress->Draw();
    device->SetRenderState(Platform::RenderState::ZFunc, static_cast<uint32_t>(Platform::CompareFunc::GreaterEqual));
    device->SetRenderState(Platform::RenderState::ZWriteEnable, 1);
    device->EndScene();
    device->Present();
    ++g_Direct3d.m_iPresentCount;
    m_dwLastFrame = Platform::Clock::GetTickCount();
}

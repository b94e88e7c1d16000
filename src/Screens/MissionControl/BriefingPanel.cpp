/*
 * Shows a mission's briefing text, wrapped and clipped to a fixed window, over a background
 * picture. LoadBriefing fills the text once and Draw lays it out again on each call. A click on
 * the panel itself leaves through the m_ShowMissionPage callback.
 */
#include "Screens/MissionControl/BriefingPanel.h"

#include "Base/BitmapFont.h"
#include "Base/Config.h"
#include "Base/Direct3d.h"
#include "Base/MPGManager.h"
#include "Mission/BaseMission.h"
#include "Platform/GraphicsDevice.h"
#include "Screens/MissionControl/TextLayout.h"
#include "Screens/MissionControl/TipsPanel.h"
#include "Shell/Shell.h"

#include <cstdio>

std::function<bool(const CBaseMission& mission)> g_MissionInSecondPhase;

namespace {
constexpr int kClipWidth = 375, kClipHeight = 245;
bool Wide() { return g_Config.ScreenWidth == 1024; }
} // namespace

CBriefingPanel::CBriefingPanel(CLocation* owner) : CUIContainer(owner, 0, 0, 10, 10) {
    if (g_pMPGManager)
        m_pBackground = g_pMPGManager->Get("data/briefing/bg", true);
}

CBriefingPanel::~CBriefingPanel() {
    if (m_pBackground && g_pMPGManager)
        g_pMPGManager->Release(m_pBackground);
}

void CBriefingPanel::LoadBriefing(int32_t mission) {
    m_bOverlay = false;
    // Emptied up front, so the previous mission's text is gone before the new file is read.
    m_pBriefingText.clear();
    // The second phase counts only if the running mission is the one asked for. The hook is tested
    // before the call because calling an empty std::function throws. Mission 9 then reads 9b.txt
    // instead of 9.txt.
    bool second = g_pCurrentMission && g_pCurrentMission->m_iMissionNumber == mission && g_MissionInSecondPhase &&
                  g_MissionInSecondPhase(*g_pCurrentMission);
    char path[kConfigTextSize + 64];
    std::snprintf(path, sizeof path, second ? "%s/%s%ib.txt" : "%s/%s%i.txt", g_Config.GamePath, "data/briefing/",
                  mission);
    ReadWholeFile(path, m_pBriefingText);
}

bool CBriefingPanel::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return m_bShown && CUIContainer::HandleMessage(message, wParam, lParam);
}

void CBriefingPanel::SetVisible(bool visible) {
    m_bShown = visible;
    // Showing and hiding both end overlay mode, so a caller that wants it must set m_bOverlay
    // afterwards.
    m_bOverlay = false;
}

bool CBriefingPanel::OnButton(CUIWidget* widget) {
    if (widget != this)
        return false;
    if (m_ShowMissionPage)
        m_ShowMissionPage();
    return true;
}

void CBriefingPanel::Draw() {
    if (!m_bShown)
        return;
    int wx = 0, wy = 0;
    PanelWindow(wx, wy);
    if (m_pBackground) {
        // The overlay alpha is 0xC8, or 200 of 255. Opaque white is put back after drawing because
        // the colour stays with the picture.
        m_pBackground->SetColor(m_bOverlay ? 0xC8FFFFFFu : 0xFFFFFFFFu);
        m_pBackground->Draw(wx, wy, 0.8f);
        m_pBackground->SetColor(0xFFFFFFFFu);
    }
    DrawChildren();
    if (!g_pFontBrief || m_pBriefingText.empty())
        return;
    const int tx = Wide() ? 306 : 197, ty = Wide() ? 179 : 92;
    Platform::GraphicsDevice* device = g_Direct3d.m_pDevice;
    Platform::Viewport old;
    if (device) {
        // The narrowed viewport cuts off text beyond 375 by 245 pixels. The old one is restored
        // below, or later drawing would be clipped as well.
        old = device->GetViewport();
        Platform::Viewport clip = old;
        clip.x = tx, clip.y = ty, clip.width = kClipWidth, clip.height = kClipHeight;
        device->SetViewport(clip);
    }
    g_pFontBrief->SetColor(CColor::FromARGB(0xFF000000u));
    DrawWrappedText(g_pFontBrief, m_pBriefingText, tx, ty, kClipHeight);
    if (device)
        device->SetViewport(old);
}

/*
 * Shows a mission's tips one at a time and lets the player page through those whose time has come.
 * LoadTips reads the file and ParseTips cuts it into parallel arrays indexed by tip number.
 * SetVisible unlocks tips by mission time and picks the one to show, OnButton moves between them,
 * and Draw prints the current one and marks it seen. That mark steers the choice at the next
 * SetVisible. A current tip of -1 means there is nothing to show.
 */
#include "Screens/MissionControl/TipsPanel.h"

#include "Base/BitmapFont.h"
#include "Base/Config.h"
#include "Base/MPGManager.h"
#include "Mission/BaseMission.h"
#include "Screens/MissionControl/TextLayout.h"
#include "Shell/Shell.h"
#include "Ui/UIButton.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr size_t kMaxTagBytes = 63;

bool Wide() { return g_Config.ScreenWidth == 1024; }

// A tag without a leading number counts as 0, which makes its tip available from the start.
int32_t TagNumber(std::string_view tag) {
    std::string digits(tag.substr(0, kMaxTagBytes));
    long long v = std::strtoll(digits.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}
} // namespace

void PanelWindow(int& x, int& y) {
    x = Wide() ? 300 : 191;
    y = Wide() ? 149 : 62;
}

// The product is formed in 64 bits so that a long mission does not overflow. With a tick length of
// 40, 7500 ticks are 300 seconds, or 5 minutes.
int32_t CurrentMissionMinutes() {
    if (!g_pCurrentMission)
        return 0;
    // Hours x 60 + minutes of the play time: the whole minutes of the tick count.
    int64_t seconds = static_cast<int64_t>(g_pCurrentMission->m_iTicks) * g_iTickLength / 1000;
    return static_cast<int32_t>(seconds / 60);
}

// "<0>A\r\n<5>B\n" gives a tip for minute 0 with the text "A\n" and one for minute 5 with the text
// "B": carriage returns are left out and the final byte is cut off.
std::vector<STip> ParseTips(std::string_view bytes) {
    std::vector<STip> tips;
    size_t pos = bytes.find('<');
    while (pos != std::string_view::npos && tips.size() < static_cast<size_t>(kMaxTips)) {
        size_t close = bytes.find('>', pos + 1);
        if (close == std::string_view::npos)
            break;
        size_t textStart = close + 1;
        size_t next = bytes.find('<', textStart);
        // The last tip ends one byte before the end of the file; never before its start.
        size_t textEnd = next != std::string_view::npos ? next : std::max(textStart, bytes.size() - 1);
        STip tip;
        tip.minutes = TagNumber(bytes.substr(pos + 1, close - pos - 1));
        for (size_t i = textStart; i < textEnd && i < bytes.size(); ++i)
            if (bytes[i] != '\r')
                tip.text += bytes[i];
        tips.push_back(std::move(tip));
        pos = next;
    }
    return tips;
}

CTipsPanel::CTipsPanel(CLocation* owner) : CUIContainer(owner, 0, 0, 10, 10) {
    if (g_pMPGManager)
        m_pBackground = g_pMPGManager->Get("data/tipps/bg", true);
    m_pPrevious = new CUIButton(owner, 0, 0, "data/tipps/prev", false);
    m_pNext = new CUIButton(owner, 0, 0, "data/tipps/next", false);
    AddChild(m_pPrevious);
    AddChild(m_pNext);
    // Places the buttons, which were created at 0, 0, so both must exist by now.
    OnDeviceReset();
    m_pPrevious->SetVisible(false);
    m_pNext->SetVisible(false);
}

CTipsPanel::~CTipsPanel() {
    if (m_pBackground && g_pMPGManager)
        g_pMPGManager->Release(m_pBackground);
}

void CTipsPanel::OnDeviceReset() {
    m_pPrevious->SetPosition(Wide() ? 619 : 510, Wide() ? 427 : 340);
    m_pNext->SetPosition(Wide() ? 646 : 537, Wide() ? 427 : 340);
}

// The arrays share one index and must be emptied together with the count. The current tip is not
// touched here; LoadTips resets it.
void CTipsPanel::FreeTips() {
    m_iTipCount = 0;
    m_pTipMinutes.clear();
    m_pTipAvailable.clear();
    m_pTipSeen.clear();
    m_pTipTexts.clear();
}

void CTipsPanel::LoadTips(int32_t mission) {
    FreeTips();
    m_iCurrentTip = -1;
    char path[kConfigTextSize + 64];
    std::snprintf(path, sizeof path, "%s/%s%i.ktf", g_Config.GamePath, "data/tipps/", mission);
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        return;
    for (STip& tip : ParseTips(bytes)) {
        m_pTipMinutes.push_back(tip.minutes);
        // Later tips stay locked until SetVisible compares their minutes with the mission time.
        m_pTipAvailable.push_back(tip.minutes == 0);
        m_pTipSeen.push_back(0);
        m_pTipTexts.push_back(std::move(tip.text));
    }
    m_iTipCount = static_cast<int32_t>(m_pTipTexts.size());
}

bool CTipsPanel::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return m_bShown && CUIContainer::HandleMessage(message, wParam, lParam);
}

void CTipsPanel::UpdateButtons() {
    if (m_iCurrentTip < 0) {
        m_pPrevious->SetVisible(false);
        m_pNext->SetVisible(false);
        return;
    }
    m_pPrevious->SetVisible(m_iCurrentTip > 0 && m_iTipCount > 1);
    const int following = m_iCurrentTip + 1;
    // Looks just one tip ahead: a locked neighbour hides the button even if a tip beyond it is
    // available.
    m_pNext->SetVisible(following < m_iTipCount && m_pTipAvailable[static_cast<size_t>(following)]);
}

// Unlocking happens here and not while drawing, so a tip that falls due while the page is open
// appears at the next showing. The first available unseen tip wins, then the tip shown last, then
// the first available one. With tips at 0, 5 and 10 minutes, the first one seen and 6 minutes
// played, the second is chosen.
void CTipsPanel::SetVisible(bool visible) {
    m_bShown = visible;
    if (!visible)
        return;
    const int32_t minutes = CurrentMissionMinutes();
    for (int i = 0; i < m_iTipCount; ++i)
        if (m_pTipMinutes[static_cast<size_t>(i)] <= minutes)
            m_pTipAvailable[static_cast<size_t>(i)] = 1;
    int firstAvailable = -1, firstUnseen = -1;
    for (int i = 0; i < m_iTipCount; ++i) {
        if (!m_pTipAvailable[static_cast<size_t>(i)])
            continue;
        if (firstAvailable < 0)
            firstAvailable = i;
        if (firstUnseen < 0 && !m_pTipSeen[static_cast<size_t>(i)])
            firstUnseen = i;
    }
    if (firstUnseen >= 0)
        m_iCurrentTip = firstUnseen;
    else if (m_iCurrentTip < 0)
        m_iCurrentTip = firstAvailable;
    UpdateButtons();
}

// Its own buttons count as handled even when there is no current tip.
bool CTipsPanel::OnButton(CUIWidget* widget) {
    if (widget != m_pPrevious && widget != m_pNext)
        return false;
    if (m_iCurrentTip >= 0) {
        if (widget == m_pPrevious) {
            m_iCurrentTip = std::max(0, m_iCurrentTip - 1);
        } else {
            m_iCurrentTip = std::min(m_iTipCount - 1, m_iCurrentTip + 1);
            // Steps back from a locked tip, so a move from 1 to a locked 2 ends at 1 again.
            while (m_iCurrentTip > 0 && !m_pTipAvailable[static_cast<size_t>(m_iCurrentTip)])
                --m_iCurrentTip;
        }
    }
    UpdateButtons();
    return true;
}

void CTipsPanel::Draw() {
    if (!m_bShown)
        return;
    int wx = 0, wy = 0;
    PanelWindow(wx, wy);
    if (m_pBackground)
        m_pBackground->Draw(wx, wy, 0.8f);
    DrawChildren();
    if (m_iCurrentTip < 0 || m_iCurrentTip >= m_iTipCount)
        return;
    if (g_pFontBrief) {
        g_pFontBrief->SetColor(CColor::FromARGB(0xFF000000u));
        DrawWrappedText(g_pFontBrief, m_pTipTexts[static_cast<size_t>(m_iCurrentTip)], Wide() ? 304 : 193,
                        Wide() ? 179 : 92);
    }
    // Set after the range check above, so a tip counts as seen once the page has been drawn with
    // it current.
    m_pTipSeen[static_cast<size_t>(m_iCurrentTip)] = 1;
}

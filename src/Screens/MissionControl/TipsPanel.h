#pragma once
#include "Ui/UIWidget.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CLocation;
class CMPGItem;
class CUIButton;

constexpr int kMaxTips = 128;

struct STip {
    int32_t minutes = 0;
    std::string text;
};

// The tags of a tips file: "<minutes>" and the text up to the next "<"; the file's
// last byte belongs to no tip. An unclosed tag ends the parse, tags beyond 128 are
// dropped, and a tag's number is read from its first 63 bytes.
std::vector<STip> ParseTips(std::string_view bytes);

// The tips page of mission control: the mission's tips, each available once the
// mission has run its minutes, browsed with previous and next.
class CTipsPanel : public CUIContainer {
public:
    explicit CTipsPanel(CLocation* owner);
    ~CTipsPanel() override;

    void Draw() override;
    bool HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void SetVisible(bool visible) override;
    // Mission control and the message routing ask the page's own shown flag.
    bool IsVisible() override { return m_bShown; }
    void OnDeviceReset() override;

    // Reads data/tipps/<mission>.ktf.
    void LoadTips(int32_t mission);
    void FreeTips();
    // True for the panel's two buttons.
    bool OnButton(CUIWidget* widget);
    bool IsShown() const { return m_bShown; }

    CMPGItem* m_pBackground = nullptr;
    CUIButton* m_pPrevious = nullptr;
    CUIButton* m_pNext = nullptr;
    int32_t m_iTipCount = 0;
    std::vector<int32_t> m_pTipMinutes;
    std::vector<uint8_t> m_pTipAvailable;
    std::vector<uint8_t> m_pTipSeen;
    std::vector<std::string> m_pTipTexts;
    bool m_bShown = false;
    int32_t m_iCurrentTip = -1;

private:
    void UpdateButtons();
};

// Whole minutes the current mission has run (0 without a mission).
int32_t CurrentMissionMinutes();
// The panels' window: (300, 149) on a 1024 wide screen, (191, 62) otherwise.
void PanelWindow(int& x, int& y);

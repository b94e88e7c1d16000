#pragma once
#include "Ui/UIWidget.h"

#include <cstdint>
#include <functional>
#include <string>

class CBaseMission;
class CLocation;
class CMPGItem;

// Whether the mission is in its second phase (missions 3, 9, 15 and 19 answer from
// their own flags); the mission services fill it at start-up, empty answers false.
extern std::function<bool(const CBaseMission& mission)> g_MissionInSecondPhase;

// The briefing page of mission control: the mission's briefing text over a
// background, half transparent in overlay mode.
class CBriefingPanel : public CUIContainer {
public:
    explicit CBriefingPanel(CLocation* owner);
    ~CBriefingPanel() override;

    void Draw() override;
    bool HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void SetVisible(bool visible) override;
    // Mission control and the message routing ask the page's own shown flag.
    bool IsVisible() override { return m_bShown; }

    // Reads data/briefing/<mission>.txt, or <mission>b.txt in the mission's second phase.
    void LoadBriefing(int32_t mission);
    // The panel itself goes to the mission page; true then.
    bool OnButton(CUIWidget* widget);
    bool IsShown() const { return m_bShown; }

    CMPGItem* m_pBackground = nullptr;
    bool m_bShown = false;
    bool m_bOverlay = false;
    std::string m_pBriefingText;
    // Mission control's page change to the mission page.
    std::function<void()> m_ShowMissionPage;
};

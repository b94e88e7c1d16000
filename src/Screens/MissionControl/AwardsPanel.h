#pragma once
#include "Ui/UIWidget.h"

#include <cstdint>

class CLocation;
class CMPGItem;
class CUIButton;

constexpr int kMedalCount = 6;

// The awards page of mission control: six medals that appear as the campaign
// advances, each opening its citation picture.
class CAwardsPanel : public CUIContainer {
public:
    explicit CAwardsPanel(CLocation* owner);
    ~CAwardsPanel() override;

    void Draw() override;
    bool HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void SetVisible(bool visible) override;
    // Mission control and the message routing ask the page's own shown flag.
    bool IsVisible() override { return m_bShown; }
    void OnDeviceReset() override;

    // The medals earned before the mission's campaign place.
    void SetProgress(int32_t mission);
    // True for the back button while a citation shows and for the medals.
    bool OnButton(CUIWidget* widget);
    // The citation of the medal the mission earns, at the window; nothing for others.
    void DrawCitation(int32_t mission);
    void ShowAwardForMission(int32_t mission);
    bool IsShown() const { return m_bShown; }
    // The medal a mission's win earns, -1 none.
    static int MedalOfMission(int32_t mission);

    CMPGItem* m_pBackground = nullptr;
    CMPGItem* m_pCitations[kMedalCount] = {};
    CUIButton* m_pBack = nullptr;
    CUIButton* m_pMedals[kMedalCount] = {};
    bool m_bShown = false;
    bool m_bCitationMode = false;
    int32_t m_iCitation = -1;
    int32_t m_iAwardMission = 0;
    bool m_bCitationKept = false;
    static constexpr int32_t m_aMedalMissions[kMedalCount] = {4, 14, 17, 20, 11, 25};
};

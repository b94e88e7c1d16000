/*
 * Draws the awards page, either as a background with medal buttons or as one citation picture in
 * its place. m_bCitationMode chooses between the two, and SetProgress derives the visibility of
 * the buttons from that flag and the campaign place. Clicks and the award display set the flags
 * around their call to SetProgress, so the order of those lines matters. The constructor hides the
 * medals, and they stay hidden until SetProgress runs.
 */
#include "Screens/MissionControl/AwardsPanel.h"

#include "Base/Config.h"
#include "Base/MPGManager.h"
#include "Mission/MissionFactory.h"
#include "Screens/MissionControl/TipsPanel.h"
#include "Ui/UIButton.h"

#include <cstdio>

namespace {
bool Wide() { return g_Config.ScreenWidth == 1024; }

// The campaign place from which each medal shows: once its mission has been passed.
constexpr int kMedalPlaces[kMedalCount] = {4, 9, 12, 15, 20, 24};
} // namespace

int CAwardsPanel::MedalOfMission(int32_t mission) {
    // The index found here also selects the citation picture: mission 17 gives 2, which is
    // data/awards/sa2.
    for (int k = 0; k < kMedalCount; ++k)
        if (m_aMedalMissions[k] == mission)
            return k;
    return -1;
}

CAwardsPanel::CAwardsPanel(CLocation* owner) : CUIContainer(owner, 0, 0, 10, 10) {
    char name[64];
    if (g_pMPGManager) {
        m_pBackground = g_pMPGManager->Get("data/awards/bg", true);
        for (int k = 0; k < kMedalCount; ++k) {
            std::snprintf(name, sizeof name, "data/awards/sa%d", k);
            m_pCitations[k] = g_pMPGManager->Get(name, true);
        }
    }
    m_pBack = new CUIButton(owner, 0, 0, "data/awards/back", false);
    AddChild(m_pBack);
    for (int k = 0; k < kMedalCount; ++k) {
        std::snprintf(name, sizeof name, "data/awards/m%d", k);
        m_pMedals[k] = new CUIButton(owner, 0, 0, name, true);
        AddChild(m_pMedals[k]);
    }
    // The buttons were created at 0, 0 and get their real places here, so all of them must exist
    // by now.
    OnDeviceReset();
    m_pBack->SetVisible(false);
    for (CUIButton* medal : m_pMedals)
        medal->SetVisible(false);
}

CAwardsPanel::~CAwardsPanel() {
    if (!g_pMPGManager)
        return;
    if (m_pBackground)
        g_pMPGManager->Release(m_pBackground);
    for (CMPGItem* citation : m_pCitations)
        if (citation)
            g_pMPGManager->Release(citation);
}

void CAwardsPanel::OnDeviceReset() {
    m_pBack->SetPosition(Wide() ? 317 : 208, Wide() ? 425 : 338);
    for (int k = 0; k < kMedalCount; ++k)
        m_pMedals[k]->SetPosition(Wide() ? 311 : 202, (Wide() ? 188 : 101) + 40 * k);
}

// A hidden page answers false without passing the message to its children.
bool CAwardsPanel::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return m_bShown && CUIContainer::HandleMessage(message, wParam, lParam);
}

void CAwardsPanel::SetProgress(int32_t mission) {
    const int place = GetCampaignIndex(mission);
    m_iAwardMission = mission;
    // An open citation survives a progress update. Otherwise both flags and the index are cleared
    // together.
    if (m_bCitationMode || (m_bCitationKept && m_iCitation >= 0)) {
        m_bCitationMode = m_bCitationKept = true;
        m_pBack->SetVisible(true);
    } else {
        m_bCitationMode = m_bCitationKept = false;
        m_pBack->SetVisible(false);
        m_iCitation = -1;
    }
    // The campaign place counts here, not the mission number: place 12 shows the first three
    // medals, and citation mode hides all six.
    for (int k = 0; k < kMedalCount; ++k)
        m_pMedals[k]->SetVisible(place >= kMedalPlaces[k] && !m_bCitationMode);
}

bool CAwardsPanel::OnButton(CUIWidget* widget) {
    if (widget == m_pBack && m_bCitationMode) {
        // Both flags must fall before SetProgress, which would otherwise keep the citation open
        // and the medals hidden.
        m_bCitationMode = m_bCitationKept = false;
        m_pBack->SetVisible(false);
        SetProgress(m_iAwardMission);
        return true;
    }
    for (int k = 0; k < kMedalCount; ++k) {
        if (widget != m_pMedals[k])
            continue;
        // The medals act as a radio group, so the others are released.
        for (int other = 0; other < kMedalCount; ++other)
            if (other != k)
                m_pMedals[other]->SetPressed(false);
        // Set before SetProgress so that the call hides the medals and leaves the index alone.
        m_bCitationMode = true;
        SetProgress(m_iAwardMission);
        m_iCitation = k;
        m_pBack->SetVisible(true);
        return true;
    }
    return false;
}

void CAwardsPanel::ShowAwardForMission(int32_t mission) {
    // Forgets the citation kept from an earlier award before the progress is worked out.
    m_iCitation = -1;
    m_bCitationKept = false;
    SetProgress(mission);
    m_bCitationMode = true;
    const int medal = MedalOfMission(mission);
    if (medal < 0)
        return;
    m_iCitation = medal;
    m_bCitationKept = true;
    // An award is shown as the bare picture, without the back button that SetProgress may have
    // turned on.
    m_pBack->SetVisible(false);
    for (CUIButton* m : m_pMedals)
        m->SetVisible(false);
}

void CAwardsPanel::SetVisible(bool visible) {
    m_bShown = visible;
    if (!m_bCitationMode)
        m_pBack->SetVisible(false);
}

void CAwardsPanel::Draw() {
    if (!m_bShown)
        return;
    int wx = 0, wy = 0;
    PanelWindow(wx, wy);
    if (m_bCitationMode) {
        if (m_iCitation >= 0 && m_iCitation < kMedalCount && m_pCitations[m_iCitation])
            m_pCitations[m_iCitation]->Draw(wx, wy, 0.8f);
    } else if (m_pBackground) {
        m_pBackground->Draw(wx, wy, 0.8f);
    }
    DrawChildren();
}

// Ignores the shown flag and the citation mode, so the picture can be drawn while the page itself
// is hidden.
void CAwardsPanel::DrawCitation(int32_t mission) {
    const int medal = MedalOfMission(mission);
    if (medal < 0 || !m_pCitations[medal])
        return;
    int wx = 0, wy = 0;
    PanelWindow(wx, wy);
    m_pCitations[medal]->Draw(wx, wy, 0.8f);
}

/*
 * Runs the screen a mission is played on, from building the HUD to handing over to the mission-end
 * screen. Init publishes the world, a clock source and the soot textures for code outside this
 * class, and the destructor withdraws them. Update serves a pending request for mission control,
 * ticks the view while m_iEndState is negative, and then lets the unit panel follow the selection.
 * EndMission sets m_iEndState, which halts the view's ticking, and Reset returns it to -1.
 */
#include "Screens/LocGame.h"

#include "Base/Config.h"
#include "Base/DayTime.h"
#include "Base/Log.h"
#include "Mission/BaseMission.h"
#include "Platform/Stream.h"
#include "Screens/Hud/Clock.h"
#include "Screens/Hud/ECG.h"
#include "Screens/Hud/HintLine.h"
#include "Screens/Hud/InfoDisplay.h"
#include "Screens/Hud/MiniMap.h"
#include "Screens/Hud/SelectionPanel.h"
#include "Screens/Hud/StatusBar.h"
#include "Screens/LocMissionControl.h"
#include "Screens/ScreenKeys.h"
#include "Screens/ScreenSeams.h"
#include "Shell/Console.h"
#include "Shell/Shell.h"
#include "Sound/SoundManager.h"
#include "Units/Car/Car.h"
#include "Units/Person/Person.h"
#include "World/Environment/Environment.h"
#include "World/HelpSys.h"

using namespace ScreenKeys;

LocGameServices g_LocGameServices;
int32_t g_iGameTabIndex = 0;

namespace {

CLocMissionControl* MissionControl() { return static_cast<CLocMissionControl*>(g_pLocMissionControl); }

// Gives -1 without a mission, so comparisons with a mission number simply fail and callers need no
// null test.
int CurrentMissionNumber() { return g_pCurrentMission ? g_pCurrentMission->m_iMissionNumber : -1; }

void ReleaseEcg() {
    if (g_pECG)
        g_pECG->FollowPatient(nullptr);
}

} // namespace

CLocGame::CLocGame() = default;

// The unit is passed as the address of a slot holding its pointer. The slot may be empty while its
// address is still valid, which is why UpdateUnitPanel tests both levels for groups. The panel
// does not exist before Init, hence the check.
void CLocGame::SetPanelUnit(CBaseObject** unit) {
    m_ppPanelUnit = unit;
    if (m_pSelectionPanel)
        m_pSelectionPanel->SetUnit(unit);
}

CLocGame::~CLocGame() {
    RemoveGameScreenHooks();
    // Withdrawn only if the published world is still this screen's own, so a world set by someone
    // else stays in place.
    if (GetGameWorld() == m_pWorld)
        SetGameWorld(nullptr);
    SetDayClockSource(nullptr);
    // The shared pointer goes before the textures are released, so nobody can reach them through
    // it afterwards.
    SetSootTextures(nullptr);
    m_SootTextures.Release();
}

bool CLocGame::Init() {
    CGameView::Init();
    SetGameWorld(m_pWorld);
    // Returns the minute of the day, for example 870 at 14:30. It looks the game screen up on each
    // call instead of capturing it: -1 means there is no game screen, and 720, noon, stands in
    // while there is no world.
    SetDayClockSource([] {
        const auto* game = static_cast<const CLocGame*>(g_pLocGame);
        if (!game)
            return -1;
        if (!game->m_pWorld)
            return 720;
        return game->m_pWorld->m_Clock.iHour * 60 + game->m_pWorld->m_Clock.iMinute;
    });
    // Drawing order: minimap, clock, message panel, hint line, status bar, unit panel.
    m_pMiniMap = new CMiniMap(this);
    AddWidget(m_pMiniMap);
    m_pClock = new CClock(this);
    AddWidget(m_pClock);
    m_pInfoDisplay = new CInfoDisplay(this);
    AddWidget(m_pInfoDisplay);
    m_pHintLine = new CHintLine(this);
    m_pHintLine->SetVisible(true);
    AddWidget(m_pHintLine);
    m_pStatusBar = new CStatusBar(this);
    AddWidget(m_pStatusBar);
    m_pSelectionPanel = new CSelectionPanel(this);
    AddWidget(m_pSelectionPanel);
    m_iEndState = -1;
    m_bMissionControlRequested = false;
    m_bSpaceAllowed = true;
    m_bInputSeen = true;
    m_iSootTextureCount = m_SootTextures.Load(g_Config.GamePath);
    SetSootTextures(&m_SootTextures);
    InstallGameScreenHooks(this);
    return true;
}

bool CLocGame::Reset(bool keepWorld) {
    CGameView::Reset(keepWorld);
    m_bMissionControlRequested = false;
    m_iEndState = -1;
    m_bSpaceAllowed = true;
    m_bInputSeen = true;
    // The panel and the ECG are let go of here, so neither keeps pointing at a unit from before
    // the reset.
    SetPanelUnit(nullptr);
    ReleaseEcg();
    return true;
}

bool CLocGame::Activate() {
    // The modifiers start as released, so a Shift or Ctrl held when the screen was left does not
    // still count on return.
    m_bShift = false;
    m_bCtrl = false;
    ChooseCursor();
    if (g_pHelpSys)
        g_pHelpSys->SetTooltip(nullptr);
    return true;
}

bool CLocGame::Deactivate() {
    if (g_pHelpSys)
        g_pHelpSys->SetTooltip(nullptr);
    return true;
}

void CLocGame::Update(bool firstTick) {
    // Served before the view ticks, and the return skips the rest of this update. While
    // m_bShowOverlay is off the request stays pending.
    if (m_bShowOverlay && m_bMissionControlRequested) {
        m_bMissionControlRequested = false;
        SwitchScreen(g_pLocMissionControl);
        return;
    }
    // After an end the world stands still, but the unit panel below is still brought up to date.
    if (m_iEndState < 0)
        CGameView::Update(firstTick);
    UpdateUnitPanel();
    // The screen-id test reads the screen the last switch made current, so the overview's
    // own update (which runs this one as current screen) does not call back without end.
    if (g_iCurrentLocationId != 6 && g_pCurrentMission && g_pLocOverview) {
        // The overview updates as if it were the current screen; the pointer is put back right
        // after, so this screen stays the current one.
        CLocation* self = g_pCurrentLocation;
        g_pCurrentLocation = g_pLocOverview;
        g_pLocOverview->Update(firstTick);
        g_pCurrentLocation = self;
    }
}

void CLocGame::UpdateUnitPanel() {
    if (m_iSelected == 1) {
        SetPanelUnit(m_pSelected[0]);
        return;
    }
    if (m_iSelected == 2) {
        CBaseObject** first = m_pSelected[0];
        CBaseObject** second = m_pSelected[1];
        // Two linked people are treated as a pair. If neither of them is a player unit, the return
        // below leaves the panel as it was; an unlinked pair falls through to the group rule.
        if (first && *first && second && *second && (*first)->m_iKind == kKindPerson &&
            (*second)->m_iKind == kKindPerson) {
            const auto* lead = static_cast<const CPerson*>(*first);
            // One of the first's links names the second (it leads, is led by or carries
            // it): the panel shows the player unit of the two.
            if (lead->m_hCarried == second || lead->m_hLed == second || lead->m_hLeader == second) {
                if (lead->m_iRole == kRolePlayer)
                    SetPanelUnit(first);
                else if (static_cast<const CPerson*>(*second)->m_iRole == kRolePlayer)
                    SetPanelUnit(second);
                return;
            }
        }
    }
    // A group shows its first unit, as a band or a Ctrl click put it first.
    if (m_iSelected > 0 && m_pSelected[0] && *m_pSelected[0]) {
        SetPanelUnit(m_pSelected[0]);
        return;
    }
    // Reached with nothing selected, or when a group's first slot is empty.
    SetPanelUnit(nullptr);
    ReleaseEcg();
}

// The flags are set before the switch, so the mission-end screen finds them ready. The selection
// must also be cleared before DropWorldInput, which throws away what depended on it.
void CLocGame::EndMission(bool won) {
    const int number = CurrentMissionNumber();
    if (won) {
        m_iEndState = 2;
        // Winning one of these missions raises the award flag; a loss raises the lost flag
        // instead, so the two are not set together.
        const bool award = number == 4 || number == 11 || number == 14 || number == 17 || number == 20 || number == 25;
        if (g_LocGameServices.setMissionEndFlags)
            g_LocGameServices.setMissionEndFlags(award, false);
    } else {
        m_iEndState = 1;
        if (g_LocGameServices.setMissionEndFlags)
            g_LocGameServices.setMissionEndFlags(false, true);
    }
    // Stops new rubber bands in OnLButtonDown. OnLButtonUp and Space go by m_iEndState instead, so
    // they can still continue the campaign.
    m_bInputEnabled = 0;
    StopSounds();
    if (g_pSoundManager)
        g_pSoundManager->StopLoopingSamples();
    ClearSelection(false);
    // The menu's rows and a band in progress belong to the selection just cleared.
    DropWorldInput();
    SwitchScreen(g_pLocMissionEnd);
}

void CLocGame::ClearMessages() {
    if (g_pHelpSys)
        g_pHelpSys->ClearMessage();
    if (m_pInfoDisplay)
        m_pInfoDisplay->Hide();
}

// This and the next three handlers pass the event to its widget and report it as handled even if
// the widget does not exist yet.
bool CLocGame::OnMessageShown() {
    if (m_pInfoDisplay)
        m_pInfoDisplay->Show();
    return true;
}

bool CLocGame::OnMessageHidden() {
    if (m_pInfoDisplay)
        m_pInfoDisplay->OnMessageHidden();
    return true;
}

bool CLocGame::OnHintShown() {
    if (m_pHintLine)
        m_pHintLine->OnHintShown();
    return true;
}

bool CLocGame::OnHintHidden() {
    if (m_pHintLine)
        m_pHintLine->OnHintHidden();
    return true;
}

void CLocGame::DrawOverlay() {
    // The view's overlay comes first, so that the briefing picture lies on top of it.
    CGameView::DrawOverlay();
    if (m_bShowOverlay && !m_bInputSeen && CurrentMissionNumber() == 13 && MissionControl())
        MissionControl()->DrawBriefingOverlay();
}

bool CLocGame::SaveGame(Platform::BinaryWriter* out) {
    if (!CGameView::SaveGame(out))
        return false;
    // Written after the view's block; LoadGame must read in the same order, or both would take the
    // wrong bytes.
    if (m_pMiniMap && out)
        m_pMiniMap->SaveState(*out);
    return true;
}

bool CLocGame::LoadGame(Platform::BinaryReader* in) {
    if (!CGameView::LoadGame(in))
        return false;
    if (m_pMiniMap && in)
        return m_pMiniMap->LoadState(*in);
    return true;
}

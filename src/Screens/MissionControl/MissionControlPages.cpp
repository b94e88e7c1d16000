/*
 * Fills global tables of callbacks through which mission control, the mission-end screen, the HUD
 * and the game screen reach one another's functions. The pages travel through these tables as
 * plain CUIWidget pointers: a make function creates the concrete page, and the later callbacks
 * cast the pointer back to that class. Screens are looked up from their globals at the time of the
 * call, so they may be created after the installation. The slots hold these functions once
 * InstallMissionControlPages has run.
 */
#include "Screens/MissionControl/MissionControlPages.h"

#include "Mission/BaseMission.h"
#include "Screens/Hud/HudCommon.h"
#include "Screens/LocGame.h"
#include "Screens/LocMissionControl.h"
#include "Screens/LocMissionEnd.h"
#include "Screens/MissionControl/AwardsPanel.h"
#include "Screens/MissionControl/BriefingPanel.h"
#include "Screens/MissionControl/DatabaseDialog.h"
#include "Screens/MissionControl/TipsPanel.h"
#include "Shell/Shell.h"

namespace {

// The cast is unchecked: the widget must be the page made by the matching make function, or the
// call works on the wrong class.
template <class T> T* As(CUIWidget* widget) { return static_cast<T*>(widget); }

// Null when the global is unset or holds another kind of screen, so callers test the result before
// using it.
CLocMissionControl* MissionControl() { return dynamic_cast<CLocMissionControl*>(g_pLocMissionControl); }

int32_t CurrentNumber() { return g_pCurrentMission ? g_pCurrentMission->m_iMissionNumber : 0; }

// A click into the live-view window reaches the page itself.
template <class T> bool PageButton(CUIWidget* page, CUIWidget* widget) {
    // Without a widget the page is passed to itself. The database viewer takes that as a click at
    // the mouse position, while the tips page answers false because it matches neither of its
    // buttons.
    return As<T>(page)->OnButton(widget ? widget : page);
}

} // namespace

void InstallMissionControlPages() {
    MissionControlPages& p = g_MissionControlPages;
    p.makeDatabase = [](CLocMissionControl* screen) -> CUIWidget* { return new CDatabaseDialog(screen); };
    p.makeTips = [](CLocMissionControl* screen) -> CUIWidget* { return new CTipsPanel(screen); };
    p.makeBriefing = [](CLocMissionControl* screen) -> CUIWidget* {
        auto* briefing = new CBriefingPanel(screen);
        // The callback keeps the raw screen pointer, so the screen must still exist whenever the
        // briefing calls it.
        briefing->m_ShowMissionPage = [screen] { screen->SetMode(CLocMissionControl::kModeMission); };
        return briefing;
    };
    p.makeAwards = [](CLocMissionControl* screen) -> CUIWidget* { return new CAwardsPanel(screen); };
    p.loadDatabase = [](CUIWidget* viewer) { As<CDatabaseDialog>(viewer)->Load(); };
    p.resetDatabase = [](CUIWidget* viewer) { As<CDatabaseDialog>(viewer)->Reset(); };
    p.releaseDatabase = [](CUIWidget* viewer) { As<CDatabaseDialog>(viewer)->ReleasePictures(); };
    p.showEntry = [](CUIWidget* viewer, const char* typeName) {
        // A string_view cannot be built from a null pointer, so null turns into an empty name
        // first.
        As<CDatabaseDialog>(viewer)->ShowEntry(typeName ? typeName : "");
    };
    p.loadTips = [](CUIWidget* tips, int number) { As<CTipsPanel>(tips)->LoadTips(number); };
    p.loadBriefing = [](CUIWidget* briefing, int number) { As<CBriefingPanel>(briefing)->LoadBriefing(number); };
    // Loading and showing the awards both come down to SetProgress with the given number.
    p.loadAwards = [](CUIWidget* awards, int number) { As<CAwardsPanel>(awards)->SetProgress(number); };
    p.showAwards = [](CUIWidget* awards, int number) { As<CAwardsPanel>(awards)->SetProgress(number); };
    p.onDatabaseButton = [](CUIWidget* page, CUIWidget* widget) { return PageButton<CDatabaseDialog>(page, widget); };
    p.onTipsButton = [](CUIWidget* page, CUIWidget* widget) { return PageButton<CTipsPanel>(page, widget); };
    p.onBriefingButton = [](CUIWidget* page, CUIWidget* widget) { return PageButton<CBriefingPanel>(page, widget); };
    p.onAwardsButton = [](CUIWidget* page, CUIWidget* widget) { return PageButton<CAwardsPanel>(page, widget); };
    p.onDatabaseWheel = [](CUIWidget* viewer, uint32_t direction) {
        return As<CDatabaseDialog>(viewer)->OnMouseWheel(direction);
    };
    p.setBriefingOverlay = [](CUIWidget* briefing, bool overlay) {
        As<CBriefingPanel>(briefing)->m_bOverlay = overlay;
    };
    // The mission number is read at each draw, not at installation, and is 0 without a mission.
    p.drawCitation = [](CUIWidget* awards) { As<CAwardsPanel>(awards)->DrawCitation(CurrentNumber()); };

    g_MissionEndServices.startMission = [](int32_t number) {
        if (CLocMissionControl* control = MissionControl())
            control->StartMission(number);
    };
    g_MissionEndServices.showAward = [] {
        CLocMissionControl* control = MissionControl();
        if (!control)
            return;
        // The load state is written after the switch, so the value set here stands whatever the
        // switch did to it.
        SwitchScreen(control);
        // The won state draws the earned medal's citation over the live view.
        control->m_iLoadState = CLocMissionControl::kWon;
    };
    // The selection panel's portrait clicks open the unit's entry on mission control.
    g_HudServices.isEntryKnown = [](const char* typeName) {
        CLocMissionControl* control = MissionControl();
        // This pointer is checked, unlike in the page callbacks above. A missing screen, a missing
        // viewer or a null type name all answer false before IsEntryKnown is reached.
        auto* viewer = control ? dynamic_cast<CDatabaseDialog*>(control->m_pDatabaseDialog) : nullptr;
        return viewer && typeName && viewer->IsEntryKnown(typeName);
    };
    g_HudServices.setDatabaseEntry = [](const char* typeName) {
        if (CLocMissionControl* control = MissionControl())
            control->SetDatabaseEntry(typeName);
    };
    g_LocGameServices.setMissionEndFlags = [](bool award, bool lost) {
        // The flags are dropped silently when no mission-end screen exists.
        if (auto* end = dynamic_cast<CLocMissionEnd*>(g_pLocMissionEnd)) {
            end->m_bAward = award;
            end->m_bLost = lost;
        }
    };
}

/*
 * Carries the menu and the credits over into the missions by way of the global screen and mission
 * pointers: a start may first change the current screen, and a won bonus mission is taken down
 * together with the game view's state.
 */
#include "Screens/MenuMissionSteps.h"

#include "Mission/BaseMission.h"
#include "Mission/MissionFactory.h"
#include "Screens/LocMissionControl.h"
#include "Screens/View/GameView.h"
#include "Shell/Shell.h"

// Mission control's own start: it stops the old mission, makes the new one and counts
// down to it.
void StartMissionFromMenu(int number) {
    if (g_pCurrentLocation != g_pLocMissionControl)
        SwitchScreen(g_pLocMissionControl);
    // If the location is not a mission control object, the cast gives null and no mission starts.
    if (auto* control = dynamic_cast<CLocMissionControl*>(g_pLocMissionControl))
        control->StartMission(number);
}

bool StartTutorialFromMenu(CLocation* screen) {
    if (!IsTutorialBuilt())
        return StartTutorial();
    SwitchScreen(screen);
    return StartTutorial();
}

void EndWonBonusMission() {
    CBaseMission* mission = g_pCurrentMission;
    if (!mission || mission->m_iMissionNumber != 26 || !(mission->IsAccomplished() || mission->m_iForcedResult == 1))
        return;
    mission->Stop(0);
    // The global is cleared before the delete, so neither the destructor nor the Reset below can
    // reach a dying mission through it.
    g_pCurrentMission = nullptr;
    delete mission;
    if (auto* game = dynamic_cast<CGameView*>(g_pLocGame))
        game->Reset(false);
}

#include "Screens/MenuMissionSteps.h"

#include "Mission/BaseMission.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionScreens.h"
#include "Screens/View/GameView.h"
#include "Shell/Shell.h"
#include "World/BaseObject.h"

// Mission control's own start (countdown, intro video, level loading) takes over from
// here once it exists; until then the menu makes the mission current, not yet started.
void StartMissionFromMenu(int number) {
    if (g_pCurrentLocation != g_pLocMissionControl)
        SwitchScreen(g_pLocMissionControl);
    if (CBaseMission* old = g_pCurrentMission) {
        old->Stop(0);
        g_pCurrentMission = nullptr;
        delete old;
    }
    g_iObjectCounter = 0;
    if (g_MissionScreens.clearMissionFlags)
        g_MissionScreens.clearMissionFlags();
    if (g_MissionScreens.setPage)
        g_MissionScreens.setPage(1);
    g_pCurrentMission = CreateMission(number);
}

void StartTutorialFromMenu() { StartTutorial(); }

void EndWonBonusMission() {
    CBaseMission* mission = g_pCurrentMission;
    if (!mission || mission->m_iMissionNumber != 26 || !(mission->IsAccomplished() || mission->m_iForcedResult == 1))
        return;
    mission->Stop(0);
    g_pCurrentMission = nullptr;
    delete mission;
    if (auto* game = dynamic_cast<CGameView*>(g_pLocGame))
        game->Reset(false);
}

#include "Screens/MenuMissionSteps.h"

#include "Mission/BaseMission.h"
#include "Shell/Shell.h"

void StartMissionFromMenu(int number) {
    (void)number;
    if (g_pCurrentLocation != g_pLocMissionControl)
        SwitchScreen(g_pLocMissionControl);
}

void StartTutorialFromMenu() {}

void EndWonBonusMission() {}

/*
 * Answers the menu panels' questions about the mission tables, with an empty string in place of
 * null, and passes a restart to mission control if that screen exists.
 */
#include "Screens/Menu/MenuLinks.h"

#include "Mission/MissionFactory.h"
#include "Screens/LocMissionControl.h"
#include "Shell/Shell.h"

const char* MissionTitleOf(int32_t missionNumber) {
    const char* title = GetMissionTitle(missionNumber);
    return title ? title : "";
}

const char* CampaignIdOf(int32_t row) { return row >= 0 && row < kCampaignLength ? MissionIds[row] : ""; }

void RestartMission(int32_t missionNumber) {
    if (g_pLocMissionControl)
        static_cast<CLocMissionControl*>(g_pLocMissionControl)->StartMission(missionNumber);
}

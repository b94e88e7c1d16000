#include "Screens/Menu/MenuLinks.h"

const char* MissionTitleOf(int32_t) { return ""; }
const char* CampaignIdOf(int32_t) { return ""; }
void RestartMission(int32_t) {}

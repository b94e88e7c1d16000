#pragma once
#include <cstdint>

// What the menu's panels need of the mission tables and mission control.
const char* MissionTitleOf(int32_t missionNumber);
const char* CampaignIdOf(int32_t row);
void RestartMission(int32_t missionNumber);

#pragma once
#include "World/CampaignOrder.h"

#include <cstdint>

class CBaseMission;

// The ids of the campaign places ("mi01" ... "bonus"), also the intro videos' names.
extern const char* const MissionIds[kCampaignLength];
// The titles by mission number 1 to 27 (index 0 is unused and empty).
extern const char* const MissionTitles[28];
// The title of a mission number, or null outside 1 to 27.
const char* GetMissionTitle(int32_t number);

// A new mission object of a number (1 to 25 without 6, and 26), neither reset nor
// started; null for any other number, and for a number whose class is not built yet
// (the console says so).
CBaseMission* CreateMission(int32_t number);
// Ends the current mission and starts the tutorial (42) at once. While the tutorial's
// class is not built, nothing changes (the console and the log say so) and the answer
// is false.
bool StartTutorial();
bool IsTutorialBuilt();
// The number at the next campaign place; 0 after the last place; -1 when the number
// is not in the campaign.
int32_t GetNextMission(int32_t missionNumber);

// The mission classes register their constructors here (each mission's own file), so
// the factory knows a class once it is built; null takes a class out again. Answers
// false for a number outside the campaign.
using MissionMaker = CBaseMission* (*)();
bool RegisterMissionClass(int32_t number, MissionMaker make);
// The tutorial's constructor, once its class is built.
void RegisterTutorialClass(MissionMaker make);
// A new tutorial object (number 42), neither reset nor started; null while its class
// is not built. The savegame reader and StartTutorial use it.
CBaseMission* CreateTutorialMission();

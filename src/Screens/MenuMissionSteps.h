#pragma once

// What the menu and the credits start or end in mission control and the missions.

// Mission control starts the mission of that number.
void StartMissionFromMenu(int number);
class CLocation;

// The screen becomes current and the tutorial starts; while the tutorial's class is not
// built nothing changes and the answer is false.
bool StartTutorialFromMenu(CLocation* screen);
// A won bonus mission (accomplished or forced won) is stopped and deleted and the game
// screen's world cleared; any other mission stays.
void EndWonBonusMission();

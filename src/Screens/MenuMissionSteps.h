#pragma once

// What the menu and the credits start or end in mission control and the missions.

// Mission control starts the mission of that number.
void StartMissionFromMenu(int number);
void StartTutorialFromMenu();
// A won bonus mission (accomplished or forced won) is stopped and deleted and the game
// screen's world cleared; any other mission stays.
void EndWonBonusMission();

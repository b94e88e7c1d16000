#pragma once
class CBaseMission;

// Routes the shell's tick and stop entries and the savegame reader's and writer's
// mission entries to the current mission's own operations. The game initialisation
// installs them; RemoveMissionServices empties them again.
void InstallMissionServices();
void RemoveMissionServices();

// Stops the current mission with 0, deletes it and empties the pointer.
void EndCurrentMission();

// The bare mission (100) on a level name: the current mission is ended and a
// "dummy mission" with budget 666666 is made current, reset and started. A name
// with a separator, ".." or a control character is refused with a console line (a
// name is no path). Null when refused; otherwise the mission, whether or not its
// start succeeded (a failed start never ticks).
CBaseMission* StartBareMission(const char* levelName);

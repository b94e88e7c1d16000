#pragma once
#include <string>
class CBaseMission;

// Routes the shell's tick and stop entries and the savegame reader's and writer's
// mission entries to the current mission's own operations. The game initialisation
// installs them; RemoveMissionServices empties them again.
void InstallMissionServices();
void RemoveMissionServices();

// Stops the current mission with 0, deletes it and empties the pointer.
void EndCurrentMission();
// Why the last mission ended without a result, handed out once for the main menu to
// show; empty when none did.
std::string TakeMissionEndNote();

// The bare mission (100) on a level name: the current mission is ended and a
// "dummy mission" with budget 666666 is made current, reset and started. A name
// with a separator, ".." or a control character is refused with a console line (a
// name is no path). A level file that does not exist is reported (box and log) before
// the running mission is ended, which then stays. Null when refused or when the start
// failed (that mission is ended again); otherwise the started mission.
CBaseMission* StartBareMission(const char* levelName);

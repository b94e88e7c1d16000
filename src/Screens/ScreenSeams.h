#pragma once

class CLocGame;
class CLocMissionControl;

// Points the base mission's, the savegame's and the shell's screen entries at the game
// screen and at mission control (their Init does it), and empties them again (their
// destructors).
void InstallGameScreenHooks(CLocGame* game);
void RemoveGameScreenHooks();
void InstallMissionControlHooks(CLocMissionControl* control);
void RemoveMissionControlHooks();

#pragma once

// Gives mission control its four pages (database viewer, tips, briefing, awards) and
// the mission-end screen its links to mission control and the game screen.
void InstallMissionControlPages();

#pragma once

class CLocOverview;

// Points the base mission's, mission control's and the savegame's overview entries at
// the overview screen (its Init does it), and empties those that still point at it
// (its destructor).
void InstallOverviewHooks(CLocOverview* overview);
void RemoveOverviewHooks(const CLocOverview* overview);

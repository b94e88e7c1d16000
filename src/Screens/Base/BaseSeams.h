#pragma once

class CLocBase;

// Points the base mission's, the savegame's, the tutorial's and the other screens'
// base-screen entries at the base screen (its Init does it), and empties them again
// (its destructor).
void InstallBaseScreenHooks(CLocBase* base);
void RemoveBaseScreenHooks();

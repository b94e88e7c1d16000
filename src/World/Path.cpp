#include "World/Path.h"

// The spawner comes with the level's paths and traffic; until then no path spawns.
void CPath::Update() {}

#include "World/WaitPoint.h"

// The tracking comes with the level's wait points; until then nobody waits.
void CWaitPoint::Update() {}

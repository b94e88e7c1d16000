#include "Cursors/Cursors.h"

// The status icons come from the picture cache.
void LoadStatusIcons() {}
void FreeStatusIcons() {}

#include "Mission/Mission08.h"

CMission08::CMission08() { m_iMissionNumber = 8; }

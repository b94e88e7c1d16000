#include "Mission/Mission13.h"

CMission13::CMission13() { m_iMissionNumber = 13; }

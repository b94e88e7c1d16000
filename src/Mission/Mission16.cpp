#include "Mission/Mission16.h"

CMission16::CMission16() { m_iMissionNumber = 16; }

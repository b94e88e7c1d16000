#include "Mission/Mission05.h"

CMission05::CMission05() { m_iMissionNumber = 5; }

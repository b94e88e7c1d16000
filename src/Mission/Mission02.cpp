#include "Mission/Mission02.h"

CMission02::CMission02() { m_iMissionNumber = 2; }

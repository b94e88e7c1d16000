#include "Mission/Mission15.h"

CMission15::CMission15() { m_iMissionNumber = 15; }

#include "Mission/Mission10.h"

CMission10::CMission10() { m_iMissionNumber = 10; }

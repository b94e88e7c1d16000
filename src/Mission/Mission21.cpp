#include "Mission/Mission21.h"

CMission21::CMission21() { m_iMissionNumber = 21; }

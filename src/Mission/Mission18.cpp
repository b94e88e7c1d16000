#include "Mission/Mission18.h"

CMission18::CMission18() { m_iMissionNumber = 18; }

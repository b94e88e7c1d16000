#include "Mission/MissionBonus.h"

CMissionBonus::CMissionBonus() { m_iMissionNumber = 26; }

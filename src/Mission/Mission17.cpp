#include "Mission/Mission17.h"

CMission17::CMission17() { m_iMissionNumber = 17; }

void CMission17::OnAction127(CBaseObject** person) { (void)person; }

void CMission17::OnAction128(CBaseObject** person) { (void)person; }

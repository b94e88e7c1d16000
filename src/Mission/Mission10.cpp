#include "Mission/Mission10.h"

#include "World/BaseObject.h"

CMission10::CMission10() { m_iMissionNumber = 10; }

bool CMission10::CanSwitchGas1() const { return IsHandleValid(m_pLorry[0], m_iLorryId[0]) && m_bGasOn[0]; }

bool CMission10::CanSwitchGas2() const { return IsHandleValid(m_pLorry[1], m_iLorryId[1]) && m_bGasOn[1]; }

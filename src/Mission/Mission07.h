#pragma once
// Mission 7: the blackmailer's manhole covers and the bridges. Until the mission itself is built the class holds only
// what its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CMission07 : public CBaseMission {
public:
    CMission07();

    // ---- reached by the mission's skills ----

    // The bridge of the mission one of whose parts is the target, with the point under
    // the mouse on its deck; -1 for none.
    int32_t FindBridge(CBaseObject** target) const;
    // Walks the unit off its bridge, onto the clicked one and to the clicked point.
    bool GoOnBridge(CBaseObject** target, CBaseObject** unit);

    // ---- reached by the mission's actions ----
    // The blackmailer's throw has reached its end: unhurt and free, he has thrown.
    void OnAction130();
    SObjectHandle m_hBlackmailer;
    // 15: the throw succeeded.
    int32_t m_iBlackmailerState = 0;
};

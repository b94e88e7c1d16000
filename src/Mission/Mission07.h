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
    // A person on a bridge (layer 3) walks down at the foot on the side of (x, y); in
    // front of its queue (mode 1) or appended.
    void LeaveBridge(CBaseObject** unit, int32_t mode, int32_t x, int32_t y);
    // Before a skill's own walk: a unit on a bridge comes down, a unit below climbs the
    // bridge its target stands on.
    void RouteToTarget(CBaseObject** target, CBaseObject** unit);

    // ---- reached by the mission's actions ----
    // The blackmailer's throw has reached its end: unhurt and free, he has thrown.
    void OnAction130();
    SObjectHandle m_hBlackmailer;
    // 15: the throw succeeded.
    int32_t m_iBlackmailerState = 0;
};

#pragma once
// Mission 9: the airship landing. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CWaitPoint;

class CMission09 : public CBaseMission {
public:
    CMission09();

    // ---- reached by the mission's skills ----

    // 0 until the landing, 1 from the landing on.
    int32_t m_iPhase = 0;
    // "gondela", the gondola, and whether it has been broken open.
    SObjectHandle m_hGondola;
    uint8_t m_bGondolaOpened = 0;
    // "gondela_wp", where a unit stands to break the gondola open.
    CWaitPoint* m_pGondolaPoint = nullptr;
    // The moorings "small_a" and "small_b" of the small zeppelin and whether the rope at
    // each has been loosened.
    SObjectHandle m_hSmallA;
    uint8_t m_bRopeALoosened = 0;
    SObjectHandle m_hSmallB;
    uint8_t m_bRopeBLoosened = 0;

    // A recorded bollard hole, with the unit carrying a "poller".
    bool CanUnloadPoller(CBaseObject** target, CBaseObject** unit) const;
    // The nearest side of the hole, then the bollard set down.
    bool UnloadPoller(CBaseObject** unit, CBaseObject** target);
    // A set-down bollard ("deadpoller") with a rope recorded near it.
    bool CanKnotRope(CBaseObject** target) const;
    bool KnotRope(CBaseObject** target, CBaseObject** unit);
    // The walk to the gondola's wait point and the shears.
    bool OpenGondel(CBaseObject** unit, CBaseObject** target);
    // After the landing, a mooring whose rope is still fast.
    bool CanLoosenRope(CBaseObject** target) const;
    bool LoosenRope(CBaseObject** unit, CBaseObject** target);

    // ---- reached by the mission's actions ----
};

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
    // The landing ropes ("seil") and the bollard holes ("loch"), at most 16 each.
    static constexpr int32_t kMaxRopes = 16;
    static constexpr int32_t kMaxHoles = 16;
    int32_t m_iRopeCount = 0;
    SObjectHandle m_Ropes[kMaxRopes];
    int32_t m_iHoleCount = 0;
    SObjectHandle m_Holes[kMaxHoles];
    // The rope of a valid handle nearest to the point (the first of equally near ones);
    // -1 for none.
    int32_t FindNearestRope(int32_t x, int32_t y) const;
    // The first hole that is the target; -1 for none.
    int32_t FindHole(CBaseObject** target) const;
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
    // A bollard has been set down in its hole.
    void OnPollerPlaced(CBaseObject** bollard);
};

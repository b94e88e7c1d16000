#pragma once
// Mission 17: the prison mutiny. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CWaitPoint;

class CMission17 : public CBaseMission {
public:
    CMission17();

    // ---- reached by the mission's skills ----

    // "smallgate", "maingate_left" and "maingate_right", and the state of the small and
    // the main gate: 0 open, 1 opening, 2 closing, 3 closed.
    SObjectHandle m_hSmallGate;
    SObjectHandle m_hMainGateLeft;
    SObjectHandle m_hMainGateRight;
    int32_t m_iSmallGateState = 0;
    int32_t m_iMainGateState = 0;
    // The inner sides of the gates ("smallgate_re", "maingate_reg": bare scenery slots)
    // and where a unit stands to work them: the small gate closed from outside (1),
    // opened from outside (2), opened from inside (3), closed from inside (4); the main
    // gate from outside (1) and inside (2).
    CBaseObject** m_pSmallGateRegion = nullptr;
    CBaseObject** m_pMainGateRegion = nullptr;
    CWaitPoint* m_pSmallGatePoint1 = nullptr;
    CWaitPoint* m_pSmallGatePoint2 = nullptr;
    CWaitPoint* m_pSmallGatePoint3 = nullptr;
    CWaitPoint* m_pSmallGatePoint4 = nullptr;
    CWaitPoint* m_pMainGatePoint1 = nullptr;
    CWaitPoint* m_pMainGatePoint2 = nullptr;
    // The house with the hole ("holehouse"), the place to click on it ("holeclick") and
    // the hole's entrance ("holewp_1").
    SObjectHandle m_hHoleHouse;
    CWaitPoint* m_pHoleClick = nullptr;
    CWaitPoint* m_pHolePoint1 = nullptr;

    // A closed cell door ("celldoor" of type "CellPartRightClosed"), and the walk beside
    // it and its opening.
    bool CanOpenCell(CBaseObject** target) const;
    bool OpenCell(CBaseObject** target, CBaseObject** unit);
    // A gate that is closed (to open) or open (to close), and the walk to the gate's
    // wait point on the unit's side.
    bool CanOpenGate(CBaseObject** target) const;
    bool OpenGate(CBaseObject** target, CBaseObject** unit);
    bool CanCloseGate(CBaseObject** target) const;
    bool CloseGate(CBaseObject** target, CBaseObject** unit);
    // The shown house with the hole, the point under the mouse at the hole, and the walk
    // through the house into it.
    bool CanEnterHole(CBaseObject** target) const;
    bool EnterHole(CBaseObject** unit, CBaseObject** target);

    // ---- reached by the mission's actions ----
    // A person has gone through the hole (127) or come down the tower (128).
    void OnAction127(CBaseObject** person);
    void OnAction128(CBaseObject** person);
};

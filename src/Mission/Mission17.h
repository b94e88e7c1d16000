#pragma once
// Mission 17: the prison mutiny. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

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
};

#pragma once
// Mission 20: the prisoner transport. Until the mission itself is built the class holds only what
// its skills and actions reach, answering "not possible", and is not registered.
#include "Mission/BaseMission.h"

#include <cstdint>

class CWaitPoint;

class CMission20 : public CBaseMission {
public:
    CMission20();

    // ---- reached by the mission's skills ----

    // The car "transporter" and its state: 0 waiting, 1 being stopped, 2 stopped by an
    // attack (a tyre to change), 3 driving, 4 arrived.
    SObjectHandle m_hTransporter;
    int32_t m_iTransporterState = 0;
    // The person "don", the terrorist leader: he alone boards the transporter while led,
    // and walks only within "parlacheck".
    SObjectHandle m_hLeader;
    // The area in front of the parliament ("parlacheck", a bare scenery slot) and the
    // place to enter it from ("parlapoint").
    CBaseObject** m_hParlaCheck = nullptr;
    CWaitPoint* m_pParlaPoint = nullptr;

    // Starts the transporter, or says why it cannot start.
    bool StartTransporter(CBaseObject** target, CBaseObject** unit);
    // The walk to the transporter's side and the tyre change.
    bool FixTransporter(CBaseObject** target, CBaseObject** unit);
    // The object "parliament" with the unit in front of it, and the walk into it.
    bool CanEnterParliament(CBaseObject** target, CBaseObject** unit) const;
    bool EnterParliament(CBaseObject** target, CBaseObject** unit);

    // ---- reached by the mission's actions ----
    // (the transporter and its state, above)
};

#pragma once
// Vehicles that take up and set down other world objects: the loaders, the boat
// transporter and the crane.
#include "Action/Action.h"
#include "Action/Actions/IntsAction.h"
#include "Action/StandPoints.h"

#include <cstdint>

class ActionArgReader;
class CCar;

// A loader takes a wreck or an object onto its back from one of four approach points.
class CAction_LoadUp : public CAction {
public:
    explicit CAction_LoadUp(CBaseObject** owner) : CAction(owner) {}
    CAction_LoadUp(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hTarget, m_iTargetId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
    int32_t m_iTargetX = 0;
    int32_t m_iTargetY = 0;
    CStandPoints m_Approaches;

private:
    bool CanLoad(const CCar& loader) const;
};

// The loader sets its load down behind itself.
class CAction_Unload : public CAction {
public:
    explicit CAction_Unload(CBaseObject** owner) : CAction(owner) {}
    CAction_Unload(CBaseObject** owner, ActionArgReader&) : CAction(owner) {}
    int32_t Start() override;
    int32_t Update() override { return ActFinished; }
    bool CanSave() override { return true; }
};

// The transporter waits at its stand point for the boat to arrive, turn and empty,
// then takes it up.
class CAction_LoadUpBoat : public CAction {
public:
    explicit CAction_LoadUpBoat(CBaseObject** owner) : CAction(owner) {}
    CAction_LoadUpBoat(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hBoat, m_iBoatId); }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hBoat, m_iBoatId, id); }

    SHeldHandle m_hBoat;
    int32_t& m_iBoatId = m_hBoat.id;
    // Stand x, y, boat x, y, heading: the record's order.
    int32_t m_aiPlace[5] = {};
};

// The transporter puts its boat into the water at the drop point: stand x, y,
// heading, drop x, y.
class CAction_UnloadBoat : public CIntsAction<5> {
public:
    using CIntsAction<5>::CIntsAction;
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
};

// A boat that stops at its landing point (x, y, heading) tells the mission.
class CAction_BoatLanding : public CIntsAction<3> {
public:
    using CIntsAction<3>::CIntsAction;
    int32_t Start() override { return ActRunning; }
    int32_t Update() override;
};

// The crane lifts an object and swings it to a free place. What hangs on the hook is a
// copy on layer 3; the target itself waits hidden on layer 3 until it is set down.
class CAction_F112Drag : public CAction {
public:
    explicit CAction_F112Drag(CBaseObject** owner) : CAction(owner) {}
    CAction_F112Drag(CBaseObject** owner, ActionArgReader& args);
    // A lift that ends early puts the target back and gives the crane its skills.
    ~CAction_F112Drag() override;
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override;
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hTarget, m_iTargetId, id); }

    SHeldHandle m_hTarget;
    int32_t& m_iTargetId = m_hTarget.id;
    int32_t m_iTargetX = 0;
    int32_t m_iTargetY = 0;
    SHeldHandle m_hCopy;
    int32_t& m_iCopyId = m_hCopy.id;
    CStandPoints m_Points;
    int32_t m_iPhase = 0;

private:
    // Puts the copy at the set-0 hook point; true when the target was set down there.
    bool TrySetDown(CCar& crane);
    // Undoes a lift that cannot go on; the status.
    int32_t Abandon(int32_t status);
    // Set while the crane's skills are taken away.
    uint8_t m_bLifting = 0;
    // Set by Load: the crane's skills are taken again on the first update.
    uint8_t m_bResumed = 0;
};

// The target, its integer position now and the four points of a loader or crane order.
CBaseObject** ReadTargetOrder(ActionArgReader& args, int32_t& id, int32_t& x, int32_t& y, CStandPoints& points);
// The load goes aboard: leaves the selection, linked to the carrier on layer 1, its queue
// emptied, held as the carrier's load.
void TakeLoadAboard(CCar& carrier, CBaseObject& load);
// The load leaves the carrier for (x, y) with the collision test; false (and the load
// linked to the carrier again) when something is in the way.
bool PutLoadDown(CCar& carrier, CBaseObject& load, int32_t x, int32_t y);

// The top-left of the vehicle's current frame image: its offset plus the draw origin.
void GetFrameTopLeft(const CCar& car, int32_t* x, int32_t* y);

// The offset of the lifted load for the crane's direction, table set (0 or 1) and
// frame; frames past the table take its last row, other directions give (0, 0).
void GetCraneHookOffset(int32_t direction, int32_t set, int32_t frame, int32_t* x, int32_t* y);

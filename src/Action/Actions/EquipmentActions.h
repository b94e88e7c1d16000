#pragma once
// Equipment and weapons: a unit carries a thing by being of another person type, so
// fetching, dropping, drawing and holstering are type swaps followed by an animation.
#include "Action/Action.h"

class ActionArgReader;
class CPerson;

// 11, 12, 13, 14, 52, 60, 97, 125: a person at the rear of a vehicle takes a thing out
// of it; the classes differ only in their table of types.
class CFetchAction : public CAction {
public:
    explicit CFetchAction(CBaseObject** owner) : CAction(owner) {}
    CFetchAction(CBaseObject** owner, ActionArgReader& args);
    int32_t Start() override;
    int32_t Update() override;
    bool CanSave() override { return IsTargetAlive(m_hVehicle, m_iVehicleId); }
    bool Save(Platform::BinaryWriter& out) override;
    // A point count other than 1 or 2 fails the record.
    bool Load(Platform::BinaryReader& in) override;
    CBaseObject** GetTargetHandle(int32_t* id) const override { return HeldTarget(m_hVehicle, m_iVehicleId, id); }

    SHeldHandle m_hVehicle;
    int32_t& m_iVehicleId = m_hVehicle.id;
    int32_t m_iX = 0;
    int32_t m_iY = 0;
    int32_t m_iCount = 1;
    int32_t m_iX1 = 0;
    int32_t m_iY1 = 0;
    int32_t m_iX2 = 0;
    int32_t m_iY2 = 0;

protected:
    // Swaps the person's type by the class's table; other types stay.
    virtual void Swap(CPerson& person) const = 0;

private:
    bool Test() const;
};

#define KV2_FETCH_ACTION(Class)                                                                                        \
    class Class : public CFetchAction {                                                                                \
    public:                                                                                                            \
        using CFetchAction::CFetchAction;                                                                              \
                                                                                                                       \
    protected:                                                                                                         \
        void Swap(CPerson& person) const override;                                                                     \
    }
KV2_FETCH_ACTION(CAction_GetAxeFromCar);
KV2_FETCH_ACTION(CAction_GetExtFromCar);
KV2_FETCH_ACTION(CAction_GetChainsawFromCar);
KV2_FETCH_ACTION(CAction_GetShearsFromCar);
KV2_FETCH_ACTION(CAction_GetRoadblockFromCar);
KV2_FETCH_ACTION(CAction_GetFlashGrenadeFromCar);
KV2_FETCH_ACTION(CAction_GetHoseFromCar);
KV2_FETCH_ACTION(CAction_GetRopeFromCar);
#undef KV2_FETCH_ACTION

// 15: any equipped type back to its base type; a plugged hose comes out of its hydrant.
class CAction_DropEquipment : public CAction {
public:
    explicit CAction_DropEquipment(CBaseObject** owner) : CAction(owner) {}
    CAction_DropEquipment(CBaseObject** owner, ActionArgReader&) : CAction(owner) {}
    int32_t Start() override { return StartWithUpdate(); }
    int32_t Update() override;
    bool CanSave() override { return true; }
};

// 6 and 7: the armed variant and back, each with its draw or holster animation.
class CWeaponAction : public CAction {
public:
    using CAction::CAction;
    int32_t Update() override;
    bool CanSave() override { return true; }

protected:
    // The swap and the animation; 1 when the type has no variant.
    int32_t Begin(bool draw);
};

class CAction_DragWeapon : public CWeaponAction {
public:
    explicit CAction_DragWeapon(CBaseObject** owner) : CWeaponAction(owner) {}
    CAction_DragWeapon(CBaseObject** owner, ActionArgReader&) : CWeaponAction(owner) {}
    int32_t Start() override { return Begin(true); }
};

class CAction_DropWeapon : public CWeaponAction {
public:
    explicit CAction_DropWeapon(CBaseObject** owner) : CWeaponAction(owner) {}
    CAction_DropWeapon(CBaseObject** owner, ActionArgReader&) : CWeaponAction(owner) {}
    int32_t Start() override { return Begin(false); }
};

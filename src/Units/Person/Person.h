#pragma once
#include "Movement/PathFollower.h"

#include <cstdint>

class CFloorPolygon;
class CPersonType;

// A person or animal of the world (object kind 2). So far what the world creates,
// counts, deletes and tests of it; the person's own behaviour comes with its own work.
class CPerson : public CPathFollower {
public:
    explicit CPerson(int32_t tableIndex);
    ~CPerson() override = default;

    // Set-up after the world entered the person in its table: role and pose at the
    // world point (x, y), footprint and cell box.
    void InitFromType(CPersonType* type, int32_t role, float x, float y, int8_t direction);
    void InitInstance();

    const CFloorPolygon* GetFootprintPolygon() const override;
    void UpdateFootprint() override;
    const SHouseLink* GetHouseLink() const override;
    void GetFootprintOffset(CFloorPolygon& out, float dx, float dy, int32_t selector) const override;
    void Draw() override {}
    void Animate() override {}
    // What the movement code reads of a person.
    bool IsInjured() const override { return m_bInjured != 0; }
    int32_t GetUnitMode() const override { return m_iRole; }
    CBaseObject** GetCarriedObject() const override { return m_hCarried; }

    uint8_t m_bInjured = 0;
    // 0 civilian, 1 onlooker, 2 walker, 3 favoured victim, 4 hostile, 5 player unit,
    // 6 animal (never counted), 7 in the water.
    int32_t m_iRole = 0;
    int32_t m_iMode = 0;
    // 0 clean, 1 radioactive, 2 biological, 3 chemical.
    uint8_t m_cContamination = 0;
    // 0 healthy, 1 to 4 injured, 5 dead.
    int32_t m_iMedicalState = 0;
    // The house the person is in, with its id and door.
    int32_t m_iHouseId = 0;
    CBaseObject** m_hHouse = nullptr;
    int32_t m_iDoor = 0;
    int32_t m_iTableIndex;
    // What the person carries or has with it, bare handle.
    CBaseObject** m_hCarried = nullptr;

private:
    mutable SHouseLink m_HouseLinkView;
};

#pragma once
#include "Base/FloorPolygon.h"
#include "World/BaseObject.h"

#include <cstdint>

class CHouseType;

constexpr int32_t kHouseDoors = 5;

// A building of the level (object kind 4). So far what the world places, deletes
// and tests of it; the house's own behaviour comes with its own work.
class CHouse : public CBaseObject {
public:
    CHouse();
    ~CHouse() override = default;

    // Set-up after the house was read: position, footprint, cell box and doors.
    void InitInstance();
    CHouseType* GetHouseType() const;
    bool IsBurnedDown() const { return m_iEnergy == 0 && m_bBurnt; }
    void UpdateFootprint() override;
    void GetFootprintOffset(CFloorPolygon& out, float dx, float dy, int32_t selector) const override;
    void Draw() override {}
    void Animate() override {}

    int32_t m_iRecordVersion = 8;
    // The type's door areas placed at the draw origin.
    CFloorPolygon m_aDoors[kHouseDoors];
};

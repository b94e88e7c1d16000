#pragma once
#include "World/BaseObject.h"

#include <cstdint>

class CObjectType;

// A placed thing of the world (object kind 1). So far what the world creates,
// deletes and tests of it; the object's own behaviour comes with its own work.
class CObject : public CBaseObject {
public:
    explicit CObject(int32_t tableIndex);
    ~CObject() override = default;

    // Set-up after the world entered the object in its table: draw origin (x, y),
    // footprint and cell box.
    void InitFromType(CObjectType* type, float x, float y);
    void InitInstance();
    CObjectType* GetObjectType() const;
    bool IsBurnedDown() const { return m_iEnergy == 0 && m_bBurnt; }
    void UpdateFootprint() override;
    void GetFootprintOffset(CFloorPolygon& out, float dx, float dy, int32_t selector) const override;
    void Draw() override {}
    void Animate() override {}

    int32_t m_iRecordVersion = 15;
    int32_t m_iTableIndex;
};

#pragma once
#include "Movement/PathFollower.h"

#include <cstdint>
#include <vector>

#include "World/Animation.h"
class CCarType;
class CFloorPolygon;

// A vehicle of the world (object kind 3). So far what the world creates, seats,
// deletes and tests of it; the car's own behaviour comes with its own work.
class CCar : public CPathFollower {
public:
    CCar();
    ~CCar() override = default;

    // Set-up after the world entered the car in its table: type, mode, pose at the
    // world point (x, y), seats, footprint and cell box.
    void InitFromType(CCarType* type, CAnimation* animation, int32_t mode, float x, float y, int8_t direction);
    void InitInstance();
    // Both seat arrays, empty.
    void AllocCrew();

    CCarType* GetCarType() const;
    // The type's footprint of the current direction (relative to the draw origin), or null.
    const CFloorPolygon* GetFootprintPolygon() const override;
    void UpdateFootprint() override;
    void GetFootprintOffset(CFloorPolygon& out, float dx, float dy, int32_t selector) const override;
    void Draw() override {}
    void Animate() override {}
    // What the movement code reads of a car.
    int32_t GetUnitMode() const override { return m_iMode; }
    int32_t GetTypeOrder() const override;
    int32_t GetTypeNumber() const override;
    CBaseObject** GetCarriedObject() const override { return m_hCarried; }

    int32_t m_iRecordVersion = 4;
    // 0 inactive, 1 civilian, 2 player unit, 3 wreck, 4 traffic.
    int32_t m_iMode = 0;
    // Crew seats (bare handles, null = empty), as many as the type has.
    int32_t m_iCrew = 0;
    std::vector<CBaseObject**> m_pCrew;
    // The second seat array of every car, used by the casualty carrier.
    int32_t m_iF204Seats = 0;
    std::vector<CBaseObject**> m_pF204Crew;
    // What the car carries (a vehicle on a transporter, a person), bare handle.
    CBaseObject** m_hCarried = nullptr;
};

// The pose footprint of a car or person moved by its draw origin plus (dx, dy).
void GetMoverFootprintOffset(const CBaseObject& mover, const CFloorPolygon* pose, CFloorPolygon& out, float dx,
                             float dy, int32_t selector);

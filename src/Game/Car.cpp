/*
 * Sets up a car from its type and keeps its ground footprint in step with its position and
 * direction. InitFromType stores type, mode and direction and takes the position before
 * InitInstance places the car and fills energy and crew. UpdateFootprint then shifts the type's
 * polygon for the current direction to the draw origin.
 */
#include "Game/Car.h"

#include "Base/FloorPolygon.h"
#include "Game/CarType.h"
#include "Game/ObjectShape.h"

CCar::CCar() {
    m_iKind = 3;
    m_iEnergy = 0;
}

CCarType* CCar::GetCarType() const { return static_cast<CCarType*>(m_pType); }

void CCar::InitFromType(CCarType* type, CAnimation* animation, int32_t mode, float x, float y, int8_t direction) {
    (void)animation;
    SetType(type);
    m_iMode = mode;
    // A direction outside 0 to 15 falls back to 0.
    m_cActDir = direction >= 0 && direction < 16 ? direction : 0;
    TakeHotspot(*this, type, x, y);
    InitInstance();
}

void CCar::InitInstance() {
    PlaceAtDrawOrigin(*this);
    m_iEnergy = m_iMode == 3 ? 0 : 1000000;
    m_hCarried = nullptr;
    AllocCrew();
}

void CCar::AllocCrew() {
    CCarType* type = GetCarType();
    // A negative crew count would turn into a huge size in the cast below, so it becomes 0.
    m_iCrew = type && type->m_iCrew > 0 ? type->m_iCrew : 0;
    m_pCrew.assign(static_cast<size_t>(m_iCrew), nullptr);
    m_iF204Seats = 10;
    m_pF204Crew.assign(static_cast<size_t>(m_iF204Seats), nullptr);
}

const CFloorPolygon* CCar::GetFootprintPolygon() const {
    // The mask keeps the index within 0 to 15; -1 would give 15.
    return m_pType ? m_pType->m_ppFootprints[m_cActDir & 15] : nullptr;
}

void CCar::UpdateFootprint() {
    UpdateScreenRect();
    AssignShape(m_Footprint, GetFootprintPolygon(), m_fDrawX, m_fDrawY);
}

void CCar::GetFootprintOffset(CFloorPolygon& out, float dx, float dy, int32_t selector) const {
    GetMoverFootprintOffset(*this, GetFootprintPolygon(), out, dx, dy, selector);
}

void GetMoverFootprintOffset(const CBaseObject& mover, const CFloorPolygon* pose, CFloorPolygon& out, float dx,
                             float dy, int32_t selector) {
    // With another selector, the output polygon stays as the caller passed it.
    if (selector == kFootprintPose)
        AssignShape(out, pose, mover.m_fDrawX + dx, mover.m_fDrawY + dy);
}

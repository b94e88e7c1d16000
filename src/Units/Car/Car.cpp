#include "Units/Car/Car.h"

#include "Base/FloorPolygon.h"
#include "Units/Car/CarType.h"
#include "World/ObjectShape.h"

CCar::CCar() {
    m_iKind = 3;
    m_iEnergy = 0;
}

CCarType* CCar::GetCarType() const { return static_cast<CCarType*>(m_pType); }

int32_t CCar::GetTypeOrder() const {
    const CCarType* type = GetCarType();
    return type ? type->m_iPriority : 2;
}

int32_t CCar::GetTypeNumber() const {
    const CCarType* type = GetCarType();
    return type ? type->m_iTypeNumber : 0;
}

void CCar::InitFromType(CCarType* type, CAnimation* animation, int32_t mode, float x, float y, int8_t direction) {
    (void)animation;
    SetType(type);
    m_iMode = mode;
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
    m_iCrew = type && type->m_iCrew > 0 ? type->m_iCrew : 0;
    m_pCrew.assign(static_cast<size_t>(m_iCrew), nullptr);
    m_iF204Seats = 10;
    m_pF204Crew.assign(static_cast<size_t>(m_iF204Seats), nullptr);
}

const CFloorPolygon* CCar::GetFootprintPolygon() const {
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
    if (selector == kFootprintPose) {
        AssignShape(out, pose, mover.m_fDrawX + dx, mover.m_fDrawY + dy);
        return;
    }
    // The boxes around the footprints of all directions are centred on the position.
    const CMovedObjectType* type = dynamic_cast<const CMovedObjectType*>(mover.m_pType);
    if (type && selector == kFootprintOuterBox)
        AssignShape(out, &type->m_OuterBox, mover.m_fPosX + dx, mover.m_fPosY + dy);
    else if (type && selector == kFootprintInnerBox)
        AssignShape(out, &type->m_InnerBox, mover.m_fPosX + dx, mover.m_fPosY + dy);
}

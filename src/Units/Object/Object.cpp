#include "Units/Object/Object.h"

#include "Units/Object/ObjectType.h"
#include "World/ObjectShape.h"

CObject::CObject(int32_t tableIndex) : m_iTableIndex(tableIndex) { m_iKind = 1; }

CObjectType* CObject::GetObjectType() const { return static_cast<CObjectType*>(m_pType); }

void CObject::InitFromType(CObjectType* type, float x, float y) {
    SetType(type);
    if (type) {
        m_iHotX = type->m_iHotX;
        m_iHotY = type->m_iHotY;
    }
    // An object is placed by its draw origin.
    m_fDrawX = x;
    m_fDrawY = y;
    InitInstance();
}

void CObject::InitInstance() { PlaceAtDrawOrigin(*this); }

void CObject::UpdateFootprint() {
    UpdateScreenRect();
    AssignShape(m_Footprint, m_pType ? m_pType->m_ppFootprints[0] : nullptr, m_fDrawX, m_fDrawY);
}

void CObject::GetFootprintOffset(CFloorPolygon& out, float dx, float dy, int32_t) const {
    AssignShape(out, m_pType ? m_pType->m_ppFootprints[0] : nullptr, m_fDrawX + dx, m_fDrawY + dy);
}

#include "Units/Person/Person.h"

#include "Base/FloorPolygon.h"
#include "Units/Car/Car.h"
#include "Units/Person/PersonType.h"
#include "World/ObjectShape.h"

CPerson::CPerson(int32_t tableIndex) : m_iTableIndex(tableIndex) { m_iKind = 2; }

void CPerson::InitFromType(CPersonType* type, int32_t role, float x, float y, int8_t direction) {
    SetType(type);
    m_iRole = role;
    m_iEnergy = 1000000;
    m_bInjured = 0;
    m_cContamination = 0;
    m_cActDir = direction >= 0 && direction < 16 ? direction : 0;
    TakeHotspot(*this, type, x, y);
    InitInstance();
}

void CPerson::InitInstance() { PlaceAtDrawOrigin(*this); }

const CFloorPolygon* CPerson::GetFootprintPolygon() const { return m_pType ? m_pType->m_ppFootprints[0] : nullptr; }

void CPerson::UpdateFootprint() {
    UpdateScreenRect();
    AssignShape(m_Footprint, GetFootprintPolygon(), m_fDrawX, m_fDrawY);
}

void CPerson::GetFootprintOffset(CFloorPolygon& out, float dx, float dy, int32_t selector) const {
    GetMoverFootprintOffset(*this, GetFootprintPolygon(), out, dx, dy, selector);
}

const SHouseLink* CPerson::GetHouseLink() const {
    m_HouseLinkView = SHouseLink{m_hHouse, m_iHouseId, m_iDoor};
    return &m_HouseLinkView;
}

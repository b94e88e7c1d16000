#include "Units/House/House.h"

#include "Units/House/HouseType.h"
#include "World/ObjectShape.h"

CHouse::CHouse() { m_iKind = 4; }

CHouseType* CHouse::GetHouseType() const { return static_cast<CHouseType*>(m_pType); }

void CHouse::InitInstance() {
    PlaceAtDrawOrigin(*this);
    CHouseType* type = GetHouseType();
    for (int32_t i = 0; i < kHouseDoors; ++i) {
        const CFloorPolygon* door = type && i < type->m_iDoorCount && i < static_cast<int32_t>(type->m_pDoors.size())
                                        ? type->m_pDoors[i].get()
                                        : nullptr;
        AssignShape(m_aDoors[i], door, m_fDrawX, m_fDrawY);
    }
}

void CHouse::UpdateFootprint() {
    UpdateScreenRect();
    AssignShape(m_Footprint, m_pType ? m_pType->m_ppFootprints[0] : nullptr, m_fDrawX, m_fDrawY);
}

void CHouse::GetFootprintOffset(CFloorPolygon& out, float dx, float dy, int32_t) const {
    AssignShape(out, m_pType ? m_pType->m_ppFootprints[0] : nullptr, m_fDrawX + dx, m_fDrawY + dy);
}

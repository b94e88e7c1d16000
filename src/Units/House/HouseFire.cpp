// CHouse: the fire tick, handing on heat, the graphic state chosen by the fire.
#include "Mission/BaseMission.h"
#include "Units/Fire.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "World/Environment/Environment.h"
#include "World/Material.h"

namespace {
// Null when the house has no type or the type has no material, so callers test the result before
// reading heat values.
const CMaterial* MaterialOf(const CHouse& house) {
    const CHouseType* type = house.GetHouseType();
    return type ? type->m_pMaterial : nullptr;
}
} // namespace

// Takes in heat first, then moves the fire by at most one stage, then burns energy by the new
// heat. A house with no energy left skips all of this, so a burnt-out house does not ignite here
// again. Without a mission the fire runs the same but nothing is counted.
void CHouse::Update() {
    const CMaterial* m = MaterialOf(*this);
    if (m_iEnergy != 0 && m) {
        CBaseMission* mission = FireCounters();
        TakeInHeat(*this);
        if (m_iFireState == kFireNone) {
            // Only positive heat cools, and it stops at zero. Cooling comes before the ignition
            // test: with ignition heat 100 and cooling 5, a heat of 103 drops to 98 and does not
            // ignite.
            if (m_iHeat > 0)
                m_iHeat = std::max(m_iHeat - m->m_iCooling, 0);
            if (m_iHeat >= m->m_iIgnitionHeat) {
                m_iHeat = 0;
                m_iFireState = kFireSmall;
                if (mission)
                    ++mission->BurningHouses;
                m_bBurnt = 1;
                UpdateAnimation();
            }
        } else {
            if (m_iHeat < 0) {
                m_iFireState = kFireNone;
                if (mission)
                    DecFireCounter(mission->BurningHouses);
                m_iHeat = kPutOutHeat;
                m_bBurnt = 1;
            } else {
                // With a burn rate of 10, a maximum of 100 and no outside heat, the heat climbs
                // from 10 to 60 in six ticks. There it passes 50 and the fire becomes
                // kFireBurning, after costing 210 energy.
                m_iHeat += m->m_iBurnRate;
                if (m_iFireState == kFireSmall) {
                    if (m_iHeat > m->m_iMaxHeat / 2) {
                        m_iFireState = kFireBurning;
                        UpdateAnimation();
                    }
                } else if (m_iFireState == kFireBurning) {
                    if (m_iHeat > m->m_iMaxHeat) {
                        m_iHeat = m->m_iMaxHeat;
                        m_iFireState = kFireFull;
                        UpdateAnimation();
                    }
                } else if (m_iHeat > m->m_iMaxHeat) {
                    m_iHeat = m->m_iMaxHeat;
                }
                m_iEnergy -= m_iHeat;
                if (m_iEnergy <= 0) {
                    // Energy of exactly zero keeps later ticks out of this block, so the house is
                    // counted as burned once.
                    m_iEnergy = 0;
                    m_iHeat = 0;
                    m_iFireState = kFireNone;
                    if (mission) {
                        DecFireCounter(mission->BurningHouses);
                        ++mission->BurnedHouses;
                    }
                    m_bBurnt = 1;
                    UpdateAnimation();
                }
            }
            if (m_iFireState == kFireBurning || m_iFireState == kFireFull)
                AffectNeighbours();
        }
    }
    ClearEscapeVectors();
}

void CHouse::AffectNeighbours() {
    const CMaterial* m = MaterialOf(*this);
    if (!m)
        return;
    HandOnHeat(*this, m_fPosX, m_fPosY, m->m_iHeatRadius, m_iHeat);
    // Whoever is inside gets heat whatever the distance.
    for (const CObjectLink& link : m_Links) {
        if (!IsHandleValid(link.ppHandle, link.iId))
            continue;
        CBaseObject* inside = *link.ppHandle;
        int32_t amount = 0;
        // The divisions are whole-numbered: a heat of 100 gives an object 10 and a person 60, a
        // heat of 9 gives them 0 and 5.
        if (link.iKind == kKindObject)
            amount = m_iHeat / 10;
        else if (link.iKind == kKindPerson)
            amount = m_iHeat * 18 / 30;
        else
            continue;
        ReceiveHeat(*inside, m_fPosX, m_fPosY, amount);
    }
}

// Starts a small fire and refills the energy whatever the state was before. Without a material the
// energy is 0, and Update passes the house by.
void CHouse::Ignite(int32_t heat) {
    const CMaterial* m = MaterialOf(*this);
    m_iHeat = heat;
    m_iFireState = kFireSmall;
    m_iEnergy = m ? m->m_iEnergy : 0;
    m_bBurnt = 1;
}

// A half-burnt state can do without its own picture when the matching flame list has soot stains.
// The standard and fully burnt states need a picture.
bool CHouse::Offers(uint8_t state) const {
    const CHouseType* type = GetHouseType();
    if (!type)
        return false;
    if (Picture(state))
        return true;
    switch (state) {
    case kOutHalfburned1State:
        return type->m_abSoot[kFlamesOut1];
    case kOutHalfburned2State:
        return type->m_abSoot[kFlamesOut23];
    case kInStandardState << 1:
        return type->m_abSoot[kFlamesIn1];
    case kInStandardState << 2:
        return type->m_abSoot[kFlamesIn23];
    default:
        return false;
    }
}

void CHouse::UpdateAnimation() {
    // The indoor states are the outdoor bits moved up by four: 1, 2, 4 and 8 become 16, 32, 64 and
    // 128.
    const int shift = m_bInterior ? 4 : 0;
    const uint8_t S = static_cast<uint8_t>(1 << shift), H1 = static_cast<uint8_t>(2 << shift),
                  H2 = static_cast<uint8_t>(4 << shift), F = static_cast<uint8_t>(8 << shift);
    std::vector<uint8_t> order;
    bool cells = false;
    switch (m_iFireState) {
    case kFireNone:
        if (!m_bBurnt)
            order = {S};
        else if (m_iEnergy > 0)
            order = {H2, H1, F, S};
        else
            order = {F, H2, H1, S};
        break;
    case kFireSmall:
        order = {H1, H2, F, S};
        cells = true;
        break;
    case kFireBurning:
    case kFireFull:
        order = {H2, H1, F, S};
        cells = true;
        break;
    default:
        return;
    }
    // The first state on offer wins, so a burnt-out house without a fully burnt look falls back to
    // H2, then H1, then S. If none is offered, the animation stays as it was.
    for (uint8_t state : order) {
        if (Offers(state)) {
            SetAnimation(state);
            break;
        }
    }
    SetFireCells(*this, cells);
}

// The reverse of UpdateAnimation: sets fire state, heat and energy from the graphic state. A state
// not listed changes nothing.
void CHouse::FireFromGraphicState() {
    const CMaterial* m = MaterialOf(*this);
    const int32_t full = m ? m->m_iEnergy : 0;
    CBaseMission* mission = FireCounters();
    switch (m_cGraphicState) {
    case kOutStandardState:
    case kInStandardState:
        m_iFireState = kFireNone;
        m_iHeat = 0;
        m_iEnergy = full;
        break;
    case kOutHalfburned1State:
    case kOutHalfburned2State:
    case kInStandardState << 1:
    case kInStandardState << 2: {
        const bool second = m_cGraphicState == kOutHalfburned2State || m_cGraphicState == (kInStandardState << 2);
        m_iEnergy = full;
        m_iHeat = 0;
        m_iFireState = kFireNone;
        if (m_bBurning) {
            m_iFireState = second ? kFireBurning : kFireSmall;
            // Update enters kFireBurning above half the maximum heat, so a fire set to that stage
            // starts at half. The house is counted as burning here because Update takes it off the
            // counter when the fire ends.
            m_iHeat = second && m ? m->m_iMaxHeat / 2 : 0;
            if (mission)
                ++mission->BurningHouses;
        }
        m_bBurnt = 1;
        break;
    }
    case kOutFullburnedState:
    case kInFullburnedState:
        m_iFireState = kFireNone;
        m_iHeat = 0;
        m_iEnergy = 0;
        m_bBurnt = 1;
        break;
    default:
        break;
    }
}

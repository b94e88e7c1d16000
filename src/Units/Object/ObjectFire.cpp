// CObject: the fire tick, the fire source, igniting and putting out.
#include "Action/Action.h"
#include "Mission/BaseMission.h"
#include "Units/Fire.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "World/Material.h"

namespace {

// Null when the object has no type or the type has no material. Without a material UpdateFire does
// nothing, so such an object never catches fire by heat.
const CMaterial* MaterialOf(const CObject& object) {
    const CObjectType* type = object.GetObjectType();
    return type ? type->m_pMaterial : nullptr;
}

bool IsExplosive(const CObject& object) {
    const CObjectType* type = object.GetObjectType();
    return type && type->m_pExplosionType;
}
} // namespace

// An object without energy is finished: it neither burns nor takes in heat. This is what keeps a
// burnt-out object from lighting again.
void CObject::Update() {
    if (m_iEnergy <= 0)
        return;
    if (m_bFireSource)
        UpdateFireSource();
    else
        UpdateFire();
}

void CObject::UpdateFire() {
    const CMaterial* m = MaterialOf(*this);
    if (!m)
        return;
    CBaseMission* mission = FireCounters();
    // One slot of the escape vectors carries direct damage in its weight. It counts only for
    // objects with flag 3 set.
    int32_t damage = m_aEscape[kDamageSlot].weight;
    if (m_abFlags[3] && damage != 0) {
        m_iEnergy -= damage;
        // With energy 10 and damage 12 the explosion is queued at once. The energy is now below
        // zero, so later updates stop at their first test and cannot queue it again.
        if (m_iEnergy <= 0) {
            AddAction(0, kActExplode);
            return;
        }
    }
    // Heat is taken in before the state is judged, so the tests below see this tick's total. A
    // negative total puts a fire out.
    TakeInHeat(*this);
    if (m_iFireState == kFireNone) {
        if (m_iHeat > 0) {
            // Cooling comes before the comparison: with cooling 5 and ignition heat 45, a cold
            // object needs 50 in one tick to catch fire.
            m_iHeat = std::max(m_iHeat - m->m_iCooling, 0);
            if (m_iHeat >= m->m_iIgnitionHeat) {
                m_iHeat = 0;
                m_iFrame = 0;
                // Raised once for each fire and lowered when it goes out, burns out or is
                // extinguished, so each change of state must keep the pair matched.
                if (mission)
                    ++mission->BurningObjects;
                if (IsExplosive(*this)) {
                    AddAction(0, kActExplode);
                    // Leaving the cold state matters here: the next tick takes the empty explosive
                    // branch below instead of queueing a second explosion.
                    m_iFireState = kFireSmall;
                } else if (m_bBurnt) {
                    // Something that has burnt before skips the small and middle stages, though
                    // its heat still starts from 0.
                    m_iFireState = kFireFull;
                    if (m_cGraphicState != kObjFire)
                        SetAnimation(kObjFire, false);
                } else {
                    m_iFireState = kFireSmall;
                    if (m_cGraphicState != kObjSmallFire)
                        SetAnimation(kObjSmallFire, false);
                }
            }
        }
    } else if (IsExplosive(*this)) {
        // The queued explosion ends the object.
    } else if (m_iHeat < 0) {
        // The fire went out with energy left. The loss stays, and the burnt mark makes the next
        // fire start at full size.
        m_iFireState = kFireNone;
        m_iHeat = kPutOutHeat;
        m_iFrame = 0;
        m_bBurnt = 1;
        if (mission)
            mission->DecBurningObjects(1);
        if (m_cGraphicState != kObjHalfburned)
            SetAnimation(kObjHalfburned, false);
    } else {
        // With burn rate 2, maximum heat 100 and no outside heat, a small fire becomes a burning
        // one after 25 ticks and a full one after 50. At most one stage is passed in a tick, and
        // heat is capped only in the full stage.
        m_iHeat += m->m_iBurnRate;
        const int32_t half = m->m_iMaxHeat / 2;
        if (m_iFireState == kFireSmall) {
            if (m_iHeat >= half) {
                m_iFireState = kFireBurning;
                m_iFrame = 0;
                if (m_cGraphicState != kObjFire)
                    SetAnimation(kObjFire, false);
            }
        } else if (m_iFireState == kFireBurning) {
            if (m_iHeat >= m->m_iMaxHeat)
                m_iFireState = kFireFull;
        } else if (m_iHeat >= m->m_iMaxHeat) {
            m_iHeat = m->m_iMaxHeat;
        }
        // The loss equals the present heat, so burning speeds up: heats of 2, 4 and 6 cost 12
        // energy in three ticks.
        m_iEnergy -= m_iHeat;
        if (m_iEnergy <= 0) {
            m_iFireState = kFireNone;
            m_iHeat = 0;
            m_iFrame = 0;
            m_iEnergy = 0;
            m_bBurnt = 1;
            if (mission) {
                mission->DecBurningObjects(1);
                ++mission->BurnedObjects;
            }
            if (m_cGraphicState != kObjFullburned)
                SetAnimation(kObjFullburned, false);
        }
        // A small fire does not spread. An object that burnt out just above is already back at
        // kFireNone and passes nothing on either.
        if (m_iFireState == kFireBurning || m_iFireState == kFireFull)
            AffectNeighbours();
    }
    // The pushes and damage are used up; left in place, they would count again next tick.
    ClearEscapeVectors();
}

void CObject::UpdateFireSource() {
    const CMaterial* s = m_pFireSourceMaterial;
    if (!s)
        return;
    m_iHeat += s->m_iBurnRate;
    if (m_iHeat >= s->m_iEnergy)
        m_iHeat = s->m_iEnergy;
    // With energy 100 and burn rate 5, the losses are 5, 10, 15 and so on, and the source is spent
    // on the sixth tick. It still heats its neighbours on that tick, after which Update stops
    // calling here.
    m_iEnergy -= m_iHeat;
    if (m_iEnergy <= 0)
        m_iEnergy = 0;
    AffectNeighbours();
    ClearEscapeVectors();
}

void CObject::AffectNeighbours() {
    // A fire source spreads from its own stored point with its own material's radius, not from the
    // object's position.
    if (m_bFireSource) {
        if (m_pFireSourceMaterial)
            HandOnHeat(*this, static_cast<float>(m_iFireSourceX), static_cast<float>(m_iFireSourceY),
                       m_pFireSourceMaterial->m_iHeatRadius, m_iHeat);
        return;
    }
    if (const CMaterial* m = MaterialOf(*this))
        HandOnHeat(*this, m_fPosX, m_fPosY, m->m_iHeatRadius, m_iHeat);
}

void CObject::Ignite(bool big) {
    if (m_iFireState != kFireNone)
        return;
    const CMaterial* m = MaterialOf(*this);
    if (big) {
        SetAnimation(kObjFire, false);
        m_iFireState = kFireBurning;
        // Half the maximum is the heat at which UpdateFire itself turns a small fire into a
        // burning one, so a forced fire continues from the same point.
        m_iHeat = m ? m->m_iMaxHeat / 2 : 0;
    } else {
        SetAnimation(kObjSmallFire, false);
        m_iFireState = kFireSmall;
        m_iHeat = 0;
    }
    // The energy is refilled for the new fire. Without a material it is 0, so the flames show but
    // Update leaves the object alone.
    m_iEnergy = m ? m->m_iEnergy : 0;
    if (CBaseMission* mission = FireCounters())
        ++mission->BurningObjects;
    m_bBurnt = 1;
    SetFireCells(*this, true);
}

void CObject::Extinguish() {
    if (m_iFireState == kFireNone)
        return;
    const CMaterial* m = MaterialOf(*this);
    m_iFireState = kFireNone;
    // This undoes the fire completely: burnt mark, heat, energy and picture all return to normal.
    // A fire that goes out in UpdateFire leaves a half-burnt object instead.
    m_bBurnt = 0;
    m_iHeat = 0;
    m_iEnergy = m ? m->m_iEnergy : 0;
    SetAnimation(kObjNormal, true);
    if (CBaseMission* mission = FireCounters())
        mission->DecBurningObjects(1);
}

void CObject::SetFireSource(bool on, CMaterial* material, int32_t x, int32_t y) {
    // Switching on without a material counts as switching off. Switching off leaves heat and
    // energy as they are.
    if (on && material) {
        m_bFireSource = 1;
        m_iFireSourceX = x;
        m_iFireSourceY = y;
        m_pFireSourceMaterial = material;
        m_iHeat = 0;
        m_iEnergy = material->m_iEnergy;
        return;
    }
    m_bFireSource = 0;
    m_iFireSourceX = m_iFireSourceY = 0;
    m_pFireSourceMaterial = nullptr;
}

// Works backwards from the picture state to the matching fire values. Unlike Ignite it has no test
// for a fire already running, so each call on a burning state adds one to the mission's count.
void CObject::FireFromGraphicState() {
    const CMaterial* m = MaterialOf(*this);
    const int32_t full = m ? m->m_iEnergy : 0;
    CBaseMission* mission = FireCounters();
    switch (m_cGraphicState) {
    case kObjNormal:
        m_iFireState = kFireNone;
        m_iHeat = 0;
        m_iEnergy = full;
        break;
    case kObjFire:
    case kObjSmallFire:
        m_iFireState = m_cGraphicState == kObjFire ? kFireBurning : kFireSmall;
        m_iHeat = m_cGraphicState == kObjFire && m ? m->m_iMaxHeat / 2 : 0;
        m_iEnergy = full;
        m_bBurnt = 1;
        if (mission)
            ++mission->BurningObjects;
        SetFireCells(*this, true);
        break;
    case kObjHalfburned:
    case kObjFullburned:
        m_iFireState = kFireNone;
        m_iHeat = 0;
        // A half-burnt object can burn again with full energy, while a fully burnt one gets 0 and
        // is skipped by Update.
        m_iEnergy = m_cGraphicState == kObjHalfburned ? full : 0;
        m_bBurnt = 1;
        break;
    default:
        break;
    }
}

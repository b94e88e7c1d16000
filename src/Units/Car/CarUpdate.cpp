// CCar: the per-tick work of a car: type duties, siren, automatic extinguishing, turret
// and damage.
#include "Units/Car/Car.h"

#include <cmath>
#include <limits>
#include <typeinfo>

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/BankSprite.h"
#include "Base/FloorPolygon.h"
#include "Mission/BaseMission.h"
#include "Shell/Shell.h"
#include "Sound/SoundManager.h"
#include "Units/Car/CarType.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "Units/WaterStream.h"
#include "World/Material.h"

namespace {
// Added to m_iSprayTime for each tick of water on a target. The limit of 2000 is reached after 25
// such ticks.
constexpr int32_t kSprayStep = 80;
constexpr int32_t kSprayLimit = 2000;
// Flag 5 of an object: the bulldozer may shove it.
constexpr int kShoveFlag = 4;

// The remainder of a negative number is negative in C++, so 16 is added before the second
// remainder: -3 becomes 13.
int32_t Wrap16(int32_t d) { return ((d % 16) + 16) % 16; }

// One step of a direction towards another, the shorter way (up on a tie).
int32_t StepTowards(int32_t from, int32_t to) { return Wrap16(Wrap16(to - from) <= 8 ? from + 1 : from - 1); }

float Distance(const CBaseObject& a, const CBaseObject& b) {
    return std::sqrt((a.m_fPosX - b.m_fPosX) * (a.m_fPosX - b.m_fPosX) +
                     (a.m_fPosY - b.m_fPosY) * (a.m_fPosY - b.m_fPosY));
}

// The object must not be null. A car counts only in mode 3, the mode in which ApplyDamage no
// longer takes energy from it.
bool IsShovable(const CBaseObject* object) {
    if (object->m_iKind == kKindObject) {
        // The object's own flag: newer level records set it apart from the type's.
        const CObject* thing = dynamic_cast<const CObject*>(object);
        return thing && thing->m_abFlags[kShoveFlag];
    }
    const CCar* car = object->m_iKind == kKindCar ? dynamic_cast<const CCar*>(object) : nullptr;
    return car && car->m_iMode == 3;
}

// The size of a unit's current frame, 0 x 0 without.
void FrameSize(const CBaseObject* object, int32_t* w, int32_t* h) {
    *w = *h = 0;
    // Anything that is not a moved object, or has no graphic for its direction, keeps 0 x 0. The
    // graphic test has to come before the animation is indexed.
    const CMovedObject* unit = dynamic_cast<const CMovedObject*>(object);
    if (!unit || !HasGraphic(unit->m_pActAnim, unit->m_cActDir))
        return;
    CBankSprite* graphic = (*unit->m_pActAnim)[static_cast<size_t>(unit->m_cActDir)];
    if (const CBankFrame* frame = graphic->GetFrame(unit->m_iFrame)) {
        *w = frame->iWidth;
        *h = frame->iHeight;
    }
}

// The duties below go by type name: the number of a name of F and three digits (either
// case of the F), 0 for any other name. One look at the name instead of a compare each.
int32_t DutyNumber(const CBaseType* type) {
    if (!type)
        return 0;
    const std::string& name = type->m_pName;
    // The length test makes longer names such as "F120Light" give 0, so variants do not inherit
    // the duty of the plain type. "F303" builds up as 3, 30, 303.
    if (name.size() != 4 || (name[0] != 'F' && name[0] != 'f'))
        return 0;
    int32_t number = 0;
    for (size_t i = 1; i < 4; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return 0;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

// A player's car of these types has work of its own every tick.
bool HasTickDuty(int32_t duty) { return duty == 114 || duty == 303 || duty == 204 || duty == 109; }

// Used both to choose a target and to keep it, so a person who is injured, changes layer or gets a
// lead partner while being sprayed is let go.
bool CanBeSprayed(const CCar& car, const CPerson& person) {
    return !person.m_bInjured && person.m_iLayer == car.m_iLayer && !person.GetLeadPartner();
}
} // namespace

// Runs the type's duty first, then siren, automatic extinguishing and turret, and damage last. The
// duties and the extinguishing are only for cars in mode 2; for others the duty number is 0 and no
// branch matches. A new branch that changes something needs a matching test in TickQuietly.
void CCar::Update() {
    if (m_bBindPending)
        BindLoadedHandles();
    const bool player = m_iMode == 2;
    const int32_t duty = player ? DutyNumber(m_pType) : 0;
    // Called on layer 1 too, unlike the other duties, because UpdateF114 itself lets go of the
    // pushed object there.
    if (duty == 114)
        UpdateF114();
    if (m_bWaterOn && duty == 303 && m_iLayer != 1)
        UpdateF303();
    if (duty == 204 && m_iLayer != 1)
        UpdateF204();
    if (duty == 109 && m_iLayer != 1)
        UpdateF109();

    // The siren sounds once at the start of each drive.
    const CAction* front = GetFrontAction();
    // An empty queue ends the drive and re-arms the siren for the next one.
    if (!player || !front) {
        m_bSirenOn = 0;
    } else if (m_iSirenSound != -1 && front->m_bMovement && !m_bSirenOn) {
        CSample* siren = g_pSoundManager ? g_pSoundManager->PlaySound(m_iSirenSound, m_iScreenId, 0, this) : nullptr;
        if (siren) {
            SetSound(siren);
            if (g_pCurrentMission && g_pCurrentMission->m_bTutorial)
                siren->SetVolume(0.5f);
        }
        // Set even when no sample could be played, so a failed start is not tried again every
        // tick.
        m_bSirenOn = 1;
    }

    // Fire engines standing idle put out what burns within reach of their cannon.
    const CCarType* type = GetCarType();
    CEnvironment* world = GetCurrentWorld();
    // The search needs an empty queue, so the two actions added below keep it from running again
    // until they are done.
    if (player && !front && type && type->m_pCannon && world &&
        (duty == 104 || duty == 105 || duty == 107 || duty == 115)) {
        const float range = static_cast<float>(type->m_pCannon->sRange);
        CBaseObject** nearest = nullptr;
        float best = std::numeric_limits<float>::max();
        for (CBaseObject** h : world->GetObjectsInRadius(m_fPosX, m_fPosY, range, 0)) {
            CBaseObject* o = *h;
            if (!o || o == this || (o->m_iKind != kKindObject && o->m_iKind != kKindHouse) || o->m_iFireState == 0)
                continue;
            // Reach is judged to the edge of the footprint with 50 to spare, so a large house can
            // qualify by its near wall. The choice among those in reach goes by the distance
            // between positions.
            if (o->m_Footprint.GetEdgeDistance(TruncToInt(m_fPosX), TruncToInt(m_fPosY)) > range + 50.0f)
                continue;
            float d = Distance(*this, *o);
            if (d < best) {
                best = d;
                nearest = h;
            }
        }
        if (nearest) {
            AddAction(4, kActTurnToObject, ActionArgs().Handle(nearest));
            AddAction(0, kActExtinguish, ActionArgs().Handle(nearest).Byte(0));
        }
    }

    // The turret follows the body unless it aims at something.
    front = GetFrontAction();
    // The front action was fetched again because the extinguishing above may have queued one. A
    // valid target keeps the turret free of the body, as UpdateF303 turns it itself.
    const bool aiming = (front && front->m_iNumber == kActExtinguish) || IsHandleValid(m_hTarget, m_iTargetId);
    // One step a tick, the shorter way: from 15 to 1 it goes 15, 0, 1. A half turn takes 8 ticks.
    if (!aiming && m_iTurretDir != m_cActDir)
        m_iTurretDir = StepTowards(m_iTurretDir, m_cActDir);

    // Has to stay last, as the car may be handed to the world for deletion in here.
    ApplyDamage();
}

// Returns false without animating when the full update is needed.
bool CCar::TickQuietly() {
    // A parked car of the level: when Update and the queue would change nothing, only
    // its animation runs (which deletes nothing). Each test stands for a branch of
    // Update or ApplyDamage that would change something.
    if (typeid(*this) != typeid(CCar) || !QueueHoldsStill() || m_bBindPending || m_iTurretDir != m_cActDir)
        return false;
    if (m_iMode == 2) {
        // A player's car waiting on a held action: no duty of its type, no cannon search
        // (that wants an empty queue), and no siren to start.
        const CAction* front = GetFrontAction();
        if (!front || HasTickDuty(DutyNumber(m_pType)) || (front->m_bMovement && m_iSirenSound != -1 && !m_bSirenOn))
            return false;
    } else if (m_bSirenOn) {
        // Update would switch the flag off for a car that is not the player's, so this tick is not
        // quiet.
        return false;
    }
    const CCarType* type = GetCarType();
    const CMaterial* material = type ? type->m_pMaterial : nullptr;
    // Without a material ApplyDamage returns before touching anything, so pushes and heat need no
    // test.
    if (material) {
        if (HasPushes())
            return false;
        // Even without pushes ApplyDamage changes heat in these cases: a negative m_iTypeParamB
        // lies below a heat push of 0 and adds heat, positive heat cools down, and heat below the
        // floor is raised to it.
        if (m_iEnergy > 0 && m_iMode != 3 &&
            (type->m_iTypeParamB < 0 || m_iHeat > 0 || m_iHeat < -material->m_iIgnitionHeat / 2 ||
             m_iHeat > material->m_iIgnitionHeat))
            return false;
    }
    Animate();
    return true;
}

// Takes the pushes gathered in m_aEscape into energy and heat, then clears them so that they count
// once. Returns true when the energy ran out and no explosion was queued; the car may then be
// marked for deletion and must not be used further.
bool CCar::ApplyDamage() {
    const CCarType* type = GetCarType();
    const CMaterial* material = type ? type->m_pMaterial : nullptr;
    if (!material)
        return false;
    // An exploding car takes no more damage; its pushes are dropped so that they do not pile up.
    if (GetActionNumber() == kActExplode) {
        ClearEscapeVectors();
        return false;
    }
    if (m_iEnergy > 0 && m_iMode != 3) {
        m_iEnergy -= m_aEscape[0].weight + m_aEscape[4].weight;
        const int32_t heat = m_aEscape[3].weight;
        // Only the part above the type's threshold heats the car: with a threshold of 1500, a push
        // of 1800 adds 300 and one of 1500 adds nothing. Negative pushes cool by their full
        // amount.
        if (heat > type->m_iTypeParamB)
            m_iHeat += heat - type->m_iTypeParamB;
        else if (heat < 0)
            m_iHeat += heat;
        // Cooling stops at 0 and does not go below. Heat of 0 or less is instead held at minus
        // half the ignition heat: for 400 the floor is -200.
        if (m_iHeat > 0)
            m_iHeat = std::max(m_iHeat - material->m_iCooling, 0);
        else
            m_iHeat = std::max(m_iHeat, -material->m_iIgnitionHeat / 2);
        // Half of the excess goes off the energy and the heat is cut back. With ignition heat 400,
        // a heat of 500 costs 50 energy and ends at 400.
        if (m_iHeat > material->m_iIgnitionHeat) {
            m_iEnergy -= (m_iHeat - material->m_iIgnitionHeat) / 2;
            m_iHeat = material->m_iIgnitionHeat;
        }
        // Reached once per car unless its energy is raised again, since an energy of 0 fails the
        // outer test on the next tick.
        if (m_iEnergy <= 0) {
            m_iEnergy = 0;
            ClearSkills();
            m_bSelected = 0;
            if (g_EnvironmentHooks.rebuildSelection)
                g_EnvironmentHooks.rebuildSelection(0);
            // Cleared here already because the branch below returns without reaching the clearing
            // at the end.
            ClearEscapeVectors();
            // A car that cannot explode goes at once; the world removes it after this
            // update, so nothing of it is touched from here on.
            if (!type->m_pExplosionType || !AddAction(0, kActExplode)) {
                if (CEnvironment* world = GetCurrentWorld())
                    world->DeleteCar(m_ppHandle, false);
                return true;
            }
        }
    }
    ClearEscapeVectors();
    return false;
}

// Finds what the bulldozer is pushing by trying a move and undoing it. The result is left in
// m_hPushed and m_iPushedId for the straight drive.
void CCar::UpdateF114() {
    if (m_iLayer == 1) {
        m_hPushed = nullptr;
        m_iPushedId = -1;
        return;
    }
    const CCarType* type = GetCarType();
    const float typeSpeed = type ? type->m_fSpeed : m_fCurSpeed;
    const bool pushing = GetActionNumber() == kActGoStraight && m_fCurSpeed < typeSpeed;
    if (!pushing) {
        // Leaving the push takes two ticks: the first restores the type's speed and keeps the
        // pushed object, the next finds the speed restored and lets it go.
        if (m_fCurSpeed < typeSpeed) {
            m_fCurSpeed = typeSpeed;
        } else {
            m_hPushed = nullptr;
            m_iPushedId = -1;
        }
        return;
    }
    const float s = m_fCurSpeed * 1.5f;
    const SDirectionRow& step = g_DirectionTable[m_cActDir & 15];
    const float x = m_fPosX, y = m_fPosY;
    // This is a trial move of one and a half times the current speed; the last line of the method
    // puts the car back. The returned handle is what stands in the way.
    CBaseObject** blocker = SetPosition(x + s * step.fDirX, y + s * step.fDirY, true, 0);
    CBaseObject* other = blocker ? *blocker : nullptr;
    if (!other) {
        m_hPushed = nullptr;
        m_iPushedId = -1;
    } else if (IsShovable(other)) {
        const float ox = other->m_fPosX, oy = other->m_fPosY;
        // The obstacle is tried over the same distance. If it is blocked in turn, m_hPushed stays
        // as it was.
        const bool blocked = other->SetPosition(ox + s * step.fDirX, oy + s * step.fDirY, true, 0) != nullptr;
        // Only a test: the straight drive moves what it pushes.
        other->SetPosition(ox, oy, false, 0);
        if (!blocked) {
            m_hPushed = blocker;
            m_iPushedId = other->m_iId;
        }
    }
    SetPosition(x, y, false, 0);
}

// Works in stages over several ticks: pick the nearest person, turn the turret towards them, then
// spray until they leave reach or the limit is met. Each stage returns early, so one call does one
// stage.
void CCar::UpdateF303() {
    const CCarType* type = GetCarType();
    CEnvironment* world = GetCurrentWorld();
    if (!type || !type->m_pCannon || !world)
        return;
    const CCarCannon& cannon = *type->m_pCannon;
    const float range = static_cast<float>(cannon.sRange);
    auto dropTarget = [&] {
        m_hTarget = nullptr;
        m_iTargetId = -1;
        m_iAimDir = -1;
        m_iSprayTime = 0;
        if (m_pWaterJet) {
            world->DeleteWaterStream(m_pWaterJet);
            m_pWaterJet = nullptr;
        }
    };
    // The id is checked along with the handle, so a handle that now leads to another object is not
    // taken for the old target.
    CPerson* target = IsHandleValid(m_hTarget, m_iTargetId) ? dynamic_cast<CPerson*>(*m_hTarget) : nullptr;
    if (!target) {
        m_hTarget = nullptr;
        m_iTargetId = -1;
        m_iSprayTime = 0;
        if (m_pWaterJet) {
            world->DeleteWaterStream(m_pWaterJet);
            m_pWaterJet = nullptr;
        }
        CBaseObject** nearest = nullptr;
        float best = std::numeric_limits<float>::max();
        for (CBaseObject** h : world->GetObjectsInRadius(m_fPosX, m_fPosY, range, 0)) {
            CPerson* p = *h && (*h)->m_iKind == kKindPerson ? dynamic_cast<CPerson*>(*h) : nullptr;
            if (!p || p->m_iRole == 5 || !CanBeSprayed(*this, *p))
                continue;
            float d = Distance(*this, *p);
            if (d < best) {
                best = d;
                nearest = h;
            }
        }
        if (!nearest)
            return;
        m_hTarget = nearest;
        m_iTargetId = (*nearest)->m_iId;
        m_iAimX = TruncToInt((*nearest)->m_fPosX);
        m_iAimY = TruncToInt((*nearest)->m_fPosY);
        // -1 means that no direction is known yet and forces the angle to be worked out on the
        // next tick.
        m_iAimDir = -1;
        m_iSprayTime = 0;
        return;
    }
    // After the limit the target is dropped and the next tick searches afresh, which may find the
    // same person again.
    if (!CanBeSprayed(*this, *target) || Distance(*this, *target) > range || m_iSprayTime >= kSprayLimit) {
        dropTarget();
        return;
    }

    const int32_t tx = TruncToInt(target->m_fPosX), ty = TruncToInt(target->m_fPosY);
    if (m_iAimDir == -1 || tx != m_iAimX || ty != m_iAimY) {
        m_iAimX = tx;
        m_iAimY = ty;
        float a =
            static_cast<float>(GetAngleBetween(target->m_fPosX - m_fPosX, target->m_fPosY - m_fPosY, 0.0f, -100.0f));
        // The angle between two vectors does not tell left from right, so targets that are not to
        // the right are mirrored: 90 becomes 270.
        if (!(target->m_fPosX > m_fPosX))
            a = 360.0f - a;
        m_iAimDir = Wrap16(GetDirectionIndex(a, true));
    }
    // No spray time is counted while the turret is still turning.
    if (m_iTurretDir != m_iAimDir) {
        m_iTurretDir = StepTowards(m_iTurretDir, m_iAimDir);
        return;
    }

    // The nozzle: body frame, cannon mount, cannon frame, nozzle offset.
    int32_t mx = 0, my = 0, fx = 0, fy = 0;
    GetCannonOffset(&mx, &my);
    GetGraphicFrameOffset(cannon.pGraphic.get(), m_iTurretDir, &fx, &fy);
    const int32_t sx = TruncToInt(m_fDrawX + static_cast<float>(mx + fx + cannon.Nozzle[m_iTurretDir].x));
    const int32_t sy = TruncToInt(m_fDrawY + static_cast<float>(my + fy + cannon.Nozzle[m_iTurretDir].y));
    int32_t w = 0, h = 0;
    FrameSize(target, &w, &h);
    // The water is aimed at the middle of the target's frame. Without a frame the size is 0 x 0
    // and the draw position itself is used.
    const int32_t ex = TruncToInt(target->m_fDrawX) + w / 2, ey = TruncToInt(target->m_fDrawY) + h / 2;
    const int32_t startHeight = cannon.sNozzleHeight, endHeight = h / 2;
    const float ground = std::sqrt(static_cast<float>((ex - sx) * (ex - sx) + (ey - sy) * (ey - sy)));
    // The angle in degrees is raised to the next of three steps: a height difference of 30 over a
    // distance of 40 gives about 37, so the jet uses 50.
    const float elevation = std::atan2(static_cast<float>(std::abs(startHeight - endHeight)), ground) * 57.29578f;
    const float angle = elevation < 25.0f ? 25.0f : elevation < 50.0f ? 50.0f : 75.0f;
    if (!m_pWaterJet) {
        m_pWaterJet = world->CreateWaterStream();
        m_pWaterJet->Init(sx, sy, ex, ey, startHeight, endHeight, angle);
    } else {
        // An existing jet follows its target by at most one unit per tick on each axis, so the end
        // of the water trails a moving person. Only a new jet starts right on the target.
        auto towards = [](int32_t& v, int32_t goal) { v += v < goal ? 1 : v > goal ? -1 : 0; };
        m_pWaterJet->m_iStartX = sx;
        m_pWaterJet->m_iStartY = sy;
        m_pWaterJet->m_fAngle = angle;
        towards(m_pWaterJet->m_iEndX, ex);
        towards(m_pWaterJet->m_iEndY, ey);
        towards(m_pWaterJet->m_iEndHeight, endHeight);
    }
    m_iSprayTime += kSprayStep;
    // The running total is passed on, so the push grows from 80 on the first tick to 2000 on the
    // 25th.
    target->AddPushVector(2, m_fPosX, m_fPosY, m_iSprayTime);
}

void CCar::UpdateF204() {
    for (const SHeldHandle& seat : m_pF204Crew) {
        auto* passenger = dynamic_cast<CPerson*>(seat.Object());
        if (!passenger)
            continue;
        const int32_t healing = passenger->m_sHealing;
        SEscapeVector& v = passenger->m_aEscape[0];
        const float dx = passenger->m_fPosX - m_fPosX, dy = passenger->m_fPosY - m_fPosY;
        const float l = std::sqrt(dx * dx + dy * dy);
        // A passenger exactly at the car's position has no direction, and dividing by a length of
        // 0 must be avoided.
        if (l > 0.0f) {
            v.x += dx / l;
            v.y += dy / l;
        }
        // A negative weight heals where it is subtracted, as ApplyDamage does here with slot 0:
        // healing 3 changes the weight by -6.
        v.weight -= 2 * healing;
    }
}

// Cleans the carried person a little each tick and releases them once no exposure is left.
void CCar::UpdateF109() {
    CBaseObject* carried = m_hCarried.Object();
    CPerson* person = carried && carried->m_iKind == kKindPerson ? dynamic_cast<CPerson*>(carried) : nullptr;
    if (!person)
        return;
    int32_t left = person->m_iExposure;
    if (left > 0) {
        person->SetContamination(0);
        CBaseObject* held = person->m_hCarried && *person->m_hCarried ? *person->m_hCarried : nullptr;
        CPerson* other = held && held->m_iKind == kKindPerson ? dynamic_cast<CPerson*>(held) : nullptr;
        // A person carried by the one inside is cleaned at once, not in steps.
        if (other && other->m_cContamination != 0) {
            other->SetContamination(0);
            other->m_iExposure = 0;
        }
        // Exposure falls by 50 a tick and stops at 0: 120 goes to 70, 20 and 0, and the third tick
        // may already release.
        left = std::max(left - 50, 0);
        person->m_iExposure = left;
    }
    // The release waits for an empty queue, so it does not cut off an action that is still
    // running.
    if (left == 0 && GetActionCount() == 0) {
        ClearActions();
        AddAction(4, kActF109Release);
    }
}

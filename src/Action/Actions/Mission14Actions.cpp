/*
 * Lets a crane vehicle lift an object of mission 14 by playing its USE animation once. Start
 * checks the place and begins the animation, Update waits for its end, tells the mission and
 * starts the playback. No progress is stored in the action: Update reads it from the crane's own
 * animation.
 */
#include "Action/Actions/Mission14Actions.h"
#include "Action/ActionFactory.h"

#include "Action/ActionArgs.h"
#include "Action/Actions/VehicleAnimation.h"
#include "Base/Helper.h"
#include "Mission/Mission14.h"
#include "Platform/Stream.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/UnitKinds.h"

#include <cstdlib>

KV2_REGISTER_ACTION(kActM14UseCrane, CAction_M14_UseCrane);

namespace {
constexpr int32_t kTolerance = 10;
// Null stands for a missing type as well as for a type without a usable animation, so callers need
// one test only.
CAnimation* UseOf(const CCar& crane) {
    const CCarType* type = crane.GetCarType();
    return type && HasAnimation(type->m_pUse) ? type->m_pUse : nullptr;
}
} // namespace

CAction_M14_UseCrane::CAction_M14_UseCrane(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
    for (int32_t& v : m_aiPlace)
        v = args.Int();
}

bool CAction_M14_UseCrane::AtPlace() const {
    const CBaseObject* crane = GetOwner();
    // The handle is checked before it is followed. Start and Update both come through here, so a
    // target that becomes invalid or invisible during the lift cancels it.
    if (!crane || !IsHandleValid(m_hTarget, m_iTargetId) || !(*m_hTarget)->m_bVisible)
        return false;
    return std::abs(TruncToInt(crane->m_fPosX) - m_aiPlace[0]) <= kTolerance &&
           std::abs(TruncToInt(crane->m_fPosY) - m_aiPlace[1]) <= kTolerance && crane->GetDirection() == m_aiPlace[2];
}

int32_t CAction_M14_UseCrane::Start() {
    if (!AtPlace())
        return ActCancelled;
    if (CCar* crane = AsCar(GetOwner()); crane && UseOf(*crane))
        PlayOnce(*crane, UseOf(*crane), true);
    return ActRunning;
}

int32_t CAction_M14_UseCrane::Update() {
    if (!AtPlace())
        return ActCancelled;
    CCar* crane = AsCar(GetOwner());
    CAnimation* use = crane ? UseOf(*crane) : nullptr;
    // Without a USE animation this wait is skipped, and the mission is told on the first update.
    if (use && IsPlaying(*crane, use, true))
        return ActRunning;
    if (CMission14* mission = GetCurrentMissionAs<CMission14>(14))
        mission->OnCraneLifted(m_ppOwner, m_hTarget);
    // The action ends at once and does not wait for the playback, which goes on by itself on the
    // crane.
    if (use)
        PlayOnce(*crane, use, false);
    return ActFinished;
}

bool CAction_M14_UseCrane::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveKindTarget(out, m_hTarget, m_iTargetId);
    SaveInts(out, m_aiPlace, 3);
    return true;
}

bool CAction_M14_UseCrane::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadKindTarget(in, m_hTarget, m_iTargetId);
    LoadInts(in, m_aiPlace, 3);
    return in.Ok();
}

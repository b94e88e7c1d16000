// The vehicles' doors, and the way home through an exit point.
#include "Action/Actions/DoorActions.h"
#include "Action/ActionFactory.h"
#include "Units/UnitKinds.h"

#include <cmath>

#include "Action/ActionArgs.h"
#include "Base/Helper.h"
#include "Mission/BaseMission.h"
#include "Platform/Stream.h"
#include "Shell/Shell.h"
#include "Sound/SoundManager.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "World/Environment.h"

namespace {
// Exit points are the second to fifth vehicle points of the level.
constexpr int32_t kFirstExitPoint = 1;
constexpr int32_t kExitPoints = 4;
constexpr float kExitReach = 100.0f;

// Index of the last picture in the current direction: 6 pictures give 5. No animation or no
// pictures give 0, so a wait for the last frame ends at once.
int32_t LastFrame(const CCar& car) {
    const int32_t frames =
        car.m_pActAnim ? GetGraphicFrameCount((*car.m_pActAnim)[static_cast<size_t>(car.m_cActDir & 15)]) : 0;
    return frames > 0 ? frames - 1 : 0;
}

// Looks through all 16 directions, because a type may have door pictures for some of them only. A
// null animation gives false.
bool HasAnyGraphic(const CAnimation* animation) {
    for (int d = 0; animation && d < 16; ++d)
        if (HasGraphic(animation, d))
            return true;
    return false;
}

// Makes the animation current unless it is.
void Show(CCar& car, CAnimation* animation) {
    if (car.m_pActAnim != animation)
        car.SetAnimation(animation);
}

// The helicopters stand on their LANDED posture, every other vehicle on STAY.
int32_t Close(CCar& car) {
    const CCarType* type = car.GetCarType();
    if (type && (car.IsType("F203") || car.IsType("F304") || car.IsType("Civil - Helicopter")))
        Show(car, type->m_pLanded);
    else
        car.SetStayAnimation();
    // The sound belongs to closing alone; opening the doors is silent here.
    if (g_pSoundManager)
        g_pSoundManager->PlaySound(kDoorSound, car.m_iScreenId, 0, &car);
    return ActFinished;
}
} // namespace

KV2_REGISTER_ACTION(kActOpenDoors, CAction_OpenDoors);
KV2_REGISTER_ACTION(kActOpenRearDoor, CAction_OpenRearDoor);
KV2_REGISTER_ACTION(kActReturnToBase, CAction_ReturnToBase);

// ---- 9 ----

CAction_OpenDoors::CAction_OpenDoors(CBaseObject** owner, ActionArgReader& args)
    : CAction(owner), m_iHoldTicks(args.Int()) {}

// Chooses the phase from the pictures the type has: phase 0 when there are opening pictures for
// this direction, phase 1 when the doors are open already or can only jump open.
int32_t CAction_OpenDoors::Start() {
    CCar* car = AsCar(GetOwner());
    if (!car)
        return ActCancelled;
    const CCarType* type = car->GetCarType();
    CAnimation* opening = type ? type->m_pOpening : nullptr;
    CAnimation* open = type ? type->m_pOpen : nullptr;
    // A type without door pictures in any direction has nothing to show, so the action ends
    // without holding.
    if (!HasAnyGraphic(opening) && !HasAnyGraphic(open))
        return ActFinished;
    const int32_t dir = car->m_cActDir & 15;
    // The result when the doors count as open already: -1 has no time to wait for and ends here,
    // any other value leaves the countdown to Update.
    const int32_t held = m_iHoldTicks == -1 ? ActFinished : ActRunning;
    if (HasGraphic(opening, dir)) {
        if (car->m_pActAnim == open && HasGraphic(open, dir)) {
            m_iPhase = 1;
            return held;
        }
        m_iPhase = 0;
        Show(*car, opening);
        car->m_iPlayMode = 3;
        return ActRunning;
    }
    // Without opening pictures for this direction the doors skip phase 0. If there is no open
    // picture either, the vehicle keeps its look, but the hold time still runs.
    m_iPhase = 1;
    if (HasGraphic(open, dir))
        Show(*car, open);
    return held;
}

// Phases only go forward, from 0 to 1 to 2. The direction is read anew on each call, so a vehicle
// that has turned is judged by the pictures of its new direction.
int32_t CAction_OpenDoors::Update() {
    CCar* car = AsCar(GetOwner());
    if (!car)
        return ActCancelled;
    const CCarType* type = car->GetCarType();
    CAnimation* opening = type ? type->m_pOpening : nullptr;
    CAnimation* open = type ? type->m_pOpen : nullptr;
    const int32_t dir = car->m_cActDir & 15;
    switch (m_iPhase) {
    case 0:
        if (car->m_iFrame < LastFrame(*car))
            return ActRunning;
        if (HasGraphic(open, dir))
            Show(*car, open);
        // Doors held for good end here and never reach the closing phase.
        if (m_iHoldTicks == -1)
            return ActFinished;
        m_iPhase = 1;
        return ActRunning;
    case 1:
        // Counts down once per call. A hold of 3 keeps the doors open for two calls and starts
        // closing on the third; 0 and 1 both start it on the first.
        if (--m_iHoldTicks > 0)
            return ActRunning;
        if (!HasGraphic(opening, dir))
            return Close(*car);
        m_iPhase = 2;
        Show(*car, opening);
        car->m_iPlayMode = 5;
        // Must follow Show, since LastFrame measures whichever animation is current. Closing then
        // runs from this frame down to 0.
        car->m_iFrame = LastFrame(*car);
        return ActRunning;
    default:
        if (car->m_iFrame > 0)
            return ActRunning;
        return Close(*car);
    }
}

bool CAction_OpenDoors::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    // The countdown is saved as it stands, so a loaded game holds the doors only for the time that
    // was left.
    out.I32(m_iHoldTicks);
    out.I32(m_iPhase);
    return true;
}

bool CAction_OpenDoors::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    m_iHoldTicks = in.I32();
    m_iPhase = in.I32();
    return in.Ok();
}

// ---- 10 ----

CAction_OpenRearDoor::CAction_OpenRearDoor(CBaseObject** owner, ActionArgReader& args)
    : CAction(owner), m_iHoldTicks(args.Int()) {}

int32_t CAction_OpenRearDoor::Start() {
    CCar* car = AsCar(GetOwner());
    if (!car)
        return ActCancelled;
    const CCarType* type = car->GetCarType();
    CAnimation* rear = type ? type->m_pHOpen : nullptr;
    if (!HasAnyGraphic(rear))
        return ActFinished;
    // Without a picture for this direction the vehicle looks unchanged, yet the action still runs
    // for its hold time.
    if (HasGraphic(rear, car->m_cActDir & 15))
        Show(*car, rear);
    return m_iHoldTicks == -1 ? ActFinished : ActRunning;
}

int32_t CAction_OpenRearDoor::Update() {
    CCar* car = AsCar(GetOwner());
    if (!car)
        return ActCancelled;
    // The same countdown as for the other doors, but closing is one step back to the standing
    // animation, with no backward run and no sound.
    if (--m_iHoldTicks > 0)
        return ActRunning;
    car->SetStayAnimation();
    return ActFinished;
}

bool CAction_OpenRearDoor::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    out.I32(m_iHoldTicks);
    return true;
}

bool CAction_OpenRearDoor::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    m_iHoldTicks = in.I32();
    return in.Ok();
}

// ---- 22 ----

int32_t CAction_ReturnToBase::Update() {
    const CBaseObject* owner = GetOwner();
    const CEnvironment* world = GetCurrentWorld();
    if (!owner || !world)
        return ActFinished;
    bool atExit = false;
    // Checks vehicle points 1 to 4 and stops at the first one in reach. A unit exactly 100 away
    // does not count, as the comparison is strict.
    for (int32_t k = kFirstExitPoint; k < kFirstExitPoint + kExitPoints && !atExit; ++k) {
        const int32_t* point = world->m_Settings.aiArrivals[k];
        atExit = DistanceXY(owner->m_fPosX, owner->m_fPosY, static_cast<float>(point[0]),
                            static_cast<float>(point[1])) < kExitReach;
    }
    // Away from the exits the action simply ends and the unit stays in the world.
    if (!atExit)
        return ActFinished;
    if (g_pCurrentMission) {
        // The guard keeps the number of units sent from falling below 0.
        if (g_pCurrentMission->m_iUnitsSent > 0)
            --g_pCurrentMission->m_iUnitsSent;
        // The mission hears of it while the owner still exists; the removal comes only with the
        // result below. Without a mission the unit leaves all the same.
        g_pCurrentMission->OnAction22(m_ppOwner);
    }
    return ActRemoveOwner;
}

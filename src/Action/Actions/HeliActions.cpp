// The helicopters' landing, take-off, observation, winch and searchlight, and the
// fire-fighting plane's flight and water drop.
#include "Action/Actions/HeliActions.h"
#include "Action/ActionFactory.h"
#include "Units/UnitKinds.h"

#include <algorithm>
#include <cmath>

#include "Action/ActionArgs.h"
#include "Action/Actions/MoveQueue.h"
#include "Action/Actions/VehicleAnimation.h"
#include "Base/FloorPolygon.h"
#include "Base/Helper.h"
#include "Mission/BaseMission.h"
#include "Mission/Mission03.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Shell/Shell.h"
#include "Sound/SoundManager.h"
#include "Units/Car/CarType.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "World/Environment.h"
#include "World/TypeHolder.h"

// Steps aircraft actions one tick at a time: Start checks the order and sets the scene, and Update
// moves it on until it returns finished or cancelled. Landing and take-off trade map position
// against height, so that position minus height stays the point in the air. They share the
// helicopter's carried slot with the winch, as it holds either the shadow object or the person on
// the hook. A restored landing or take-off finds its shadow through that slot, while a restored
// water drop searches the world for its effect. Save and Load must keep the same field order, with
// the base class first.
KV2_REGISTER_ACTION(kActHeliLanding, CAction_HeliLanding);
KV2_REGISTER_ACTION(kActHeliTakeOff, CAction_HeliTakeOff);
KV2_REGISTER_ACTION(kActHeliObserve, CAction_HeliObserve);
KV2_REGISTER_ACTION(kActF203Pickup, CAction_F203Pickup);
KV2_REGISTER_ACTION(kActF203Drop, CAction_F203Drop);
KV2_REGISTER_ACTION(kActF304Light, CAction_F304_Light);
KV2_REGISTER_ACTION(kActF304LightOff, CAction_F304_LightOff);
KV2_REGISTER_ACTION(kActF111Fly, CAction_F111Fly);
KV2_REGISTER_ACTION(kActF111Splash, CAction_F111Splash);

namespace {
constexpr int32_t kRotorSound = 2;
constexpr int32_t kF304TypeNumber = 32;
constexpr int32_t kSearchlight = 1;
constexpr int32_t kFlyingLayer = 4;
// A person on this layer is not accepted by the winch unless this same pickup has already lifted
// them.
constexpr int32_t kCarriedLayer = 1;
constexpr int32_t kSplashOffset = 140;
constexpr float kSplashRadius = 800.0f;
constexpr int32_t kSplashPush = 10000;
// Cooling per tick at the centre of the splash; it falls to nothing towards the radius.
constexpr int32_t kMaxCooling = 200;
constexpr int32_t kDropBelow = 125;

// The shadow object a helicopter type casts and where, relative to its position.
struct SShadowKind {
    const char* type;
    int32_t dx;
    int32_t dy;
};

// Null means the type may neither land nor take off, as both actions cancel on it.
const SShadowKind* ShadowKindOf(const CCar& heli) {
    static const SShadowKind kF203{"F203Shadow", 54, 28};
    static const SShadowKind kF304{"F304Shadow", 53, 38};
    if (heli.IsType("F203") || heli.IsType("Civil - Helicopter"))
        return &kF203;
    if (heli.IsType("F304"))
        return &kF304;
    return nullptr;
}

// The helicopter's carried load while it is an object: the shadow it keeps there.
CBaseObject** CarriedShadow(const CCar& heli) {
    CBaseObject** carried = heli.m_hCarried.Get();
    // The kind test matters because the winch keeps a person in the same slot, who must not be
    // taken for a shadow and deleted.
    return carried && (*carried)->m_iKind == kKindObject ? carried : nullptr;
}

// The shadow kept in the carried load, or a new one stored there; null when it cannot
// be made (the flight goes on without one).
CBaseObject** TakeShadow(CCar& heli, const SShadowKind& kind) {
    // Reusing the kept shadow stops a take-off that cuts a landing short from leaving a second one
    // in the world.
    if (CBaseObject** kept = CarriedShadow(heli))
        return kept;
    CEnvironment* world = GetCurrentWorld();
    CBaseType* type = FindTypeOfKind(kKindObject, kind.type, "Misc");
    auto* objectType = dynamic_cast<CObjectType*>(type);
    if (!world || !objectType)
        return nullptr;
    // The offsets are subtracted, so an F203 at 500, 400 gets its shadow at 446, 372.
    CBaseObject** shadow = world->CreateObject(objectType, heli.m_fPosX - static_cast<float>(kind.dx),
                                               heli.m_fPosY - static_cast<float>(kind.dy));
    // The carried slot outlives the action, which lets ShadowOf and RemoveShadow find the shadow
    // when the action's own handle is empty.
    if (shadow)
        heli.m_hCarried = shadow;
    return shadow;
}

void ShowShadowFrame(CBaseObject** shadow, int32_t height) {
    if (!shadow || !*shadow)
        return;
    CBaseObject* s = *shadow;
    s->m_iPlayMode = 0;
    // Each 10 units of height is one frame, held within 0 to 15: height 95 shows frame 9, and 150
    // or more shows frame 15.
    if (auto* object = dynamic_cast<CObject*>(s))
        object->m_iFrame = std::clamp(height / 10, 0, 15);
}

void RemoveShadow(CCar& heli, SHeldHandle& field) {
    CBaseObject** shadow = field.Get();
    if (!shadow)
        shadow = CarriedShadow(heli);
    // The slot is emptied before the object is deleted, and only if it holds this very shadow, so
    // a different load stays aboard.
    if (shadow && heli.m_hCarried.Get() == shadow)
        heli.m_hCarried = SHeldHandle();
    if (shadow)
        if (CEnvironment* world = GetWorldOf(shadow))
            world->DeleteObject(shadow);
    field = SHeldHandle();
}

// The action's shadow, or the one the helicopter keeps (a restored action).
CBaseObject** ShadowOf(const CCar& heli, const SHeldHandle& field) {
    CBaseObject** shadow = field.Get();
    return shadow ? shadow : CarriedShadow(heli);
}

void StartRotor(CCar& heli) {
    if (!g_pSoundManager)
        return;
    // The sample is handed to the helicopter because StopRotor looks for it there.
    if (CSample* rotor = g_pSoundManager->PlaySound(kRotorSound, heli.m_iScreenId, 0, &heli))
        heli.SetSound(rotor);
}

void StopRotor(CCar& heli) {
    if (heli.m_pSound && heli.m_pSound->m_bPlaying)
        heli.m_pSound->Stop();
    heli.SetSound(nullptr);
}

void SwitchSearchlight(CCar& heli, bool on) {
    // The searchlight is the second light, so at least two must exist before it is indexed.
    if (heli.GetTypeNumber() != kF304TypeNumber || heli.m_pLights.size() < 2)
        return;
    heli.m_pLights[kSearchlight].bDayState = on ? 1 : 0;
}

// Mission 3 keeps helicopters off its crater while the dust above it still rises.
bool CraterRefusesLanding(int32_t x, int32_t y) {
    const CMission03* mission = GetCurrentMissionAs<CMission03>(3);
    if (!mission || !mission->m_bImpacted)
        return false;
    const CBaseObject* crater = mission->m_hCrater.Object();
    const auto* dust = dynamic_cast<const CObject*>(mission->m_hCraterSmoke.Object());
    if (!crater || !dust)
        return false;
    // The point tested is where the helicopter would stand on the ground, not its place in the
    // air.
    if (!ContainsByParity(crater->m_Footprint, SPointF{static_cast<float>(x), static_cast<float>(y)}))
        return false;
    return dust->m_pEmitter && !dust->m_pEmitter->m_bHold;
}

// Mission time is the tick count times the tick length; with no mission running the global game
// time stands in.
int32_t MissionClockMs() {
    return g_pCurrentMission ? g_pCurrentMission->m_iTicks * g_iTickLength : static_cast<int32_t>(g_dwGameTime);
}
} // namespace

// ---- landing ----

CAction_HeliLanding::CAction_HeliLanding(CBaseObject** owner, ActionArgReader& args)
    : CAction(owner), m_iX(args.Int()), m_iY(args.Int()), m_iHeading(args.Int()) {}

int32_t CAction_HeliLanding::Start() {
    CCar* heli = AsCar(GetOwner());
    if (!heli)
        return ActCancelled;
    // The helicopter must already be at the ordered point and heading. Fractions are cut off
    // first, so 512.9 matches an order for 512.
    if (TruncToInt(heli->m_fPosX) != m_iX || TruncToInt(heli->m_fPosY) != m_iY || heli->m_cActDir != m_iHeading)
        return ActCancelled;
    // Only the three helicopter types land; asked before anything changes.
    const SShadowKind* shadowKind = ShadowKindOf(*heli);
    if (!shadowKind)
        return ActCancelled;
    const int32_t groundY = m_iY + kHeliFlightHeight;
    if (CraterRefusesLanding(m_iX, groundY))
        return ActCancelled;
    // The layer is changed before the ground place is tried and put back if SetPosition refuses
    // it, so a cancelled landing leaves the helicopter flying as it was.
    const int32_t oldLayer = heli->m_iLayer;
    heli->m_iLayer = 0;
    if (heli->SetPosition(static_cast<float>(m_iX), static_cast<float>(groundY), true, 0)) {
        heli->m_iLayer = oldLayer;
        return ActCancelled;
    }
    // The position has just moved down the map by the flight height, so giving the helicopter that
    // same height keeps position minus height where it was.
    heli->m_iHeight = kHeliFlightHeight;
    m_Shadow = TakeShadow(*heli, *shadowKind);
    ShowShadowFrame(m_Shadow, kHeliFlightHeight);
    return ActRunning;
}

// Sinks 10 units a tick. From height 30 it shows shadow frames 2 and 1, then touches down on the
// third tick.
int32_t CAction_HeliLanding::Update() {
    CCar* heli = AsCar(GetOwner());
    if (!heli)
        return ActCancelled;
    heli->m_iHeight -= 10;
    if (heli->m_iHeight > 0) {
        ShowShadowFrame(ShadowOf(*heli, m_Shadow), heli->m_iHeight);
        return ActRunning;
    }
    // Cuts off any overshoot below the ground when the height was not a multiple of 10.
    heli->m_iHeight = 0;
    if (const CCarType* type = heli->GetCarType(); type && type->m_pLanded)
        heli->SetAnimation(type->m_pLanded);
    // From here the helicopter is a ground unit: the shadow, rotor sound and searchlight all end
    // together, and only on touchdown.
    RemoveShadow(*heli, m_Shadow);
    StopRotor(*heli);
    SwitchSearchlight(*heli, false);
    return ActFinished;
}

// The shadow is not written here; after loading, Update falls back to the one in the helicopter's
// carried slot.
bool CAction_HeliLanding::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    out.I32(m_iX);
    out.I32(m_iY);
    out.I32(m_iHeading);
    return true;
}

bool CAction_HeliLanding::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    m_iX = in.I32();
    m_iY = in.I32();
    m_iHeading = in.I32();
    return in.Ok();
}

// ---- take-off ----

int32_t CAction_HeliTakeOff::Start() {
    CCar* heli = AsCar(GetOwner());
    const SShadowKind* shadowKind = heli ? ShadowKindOf(*heli) : nullptr;
    if (!shadowKind)
        return ActCancelled;
    // As in landing, the new layer must be set before the place is tried, and the old one comes
    // back on refusal.
    const int32_t oldLayer = heli->m_iLayer;
    heli->m_iLayer = kFlyingLayer;
    if (heli->SetPosition(static_cast<float>(TruncToInt(heli->m_fPosX)), static_cast<float>(TruncToInt(heli->m_fPosY)),
                          true, 0)) {
        heli->m_iLayer = oldLayer;
        return ActCancelled;
    }
    heli->SetStayAnimation();
    m_Shadow = TakeShadow(*heli, *shadowKind);
    ShowShadowFrame(m_Shadow, heli->m_iHeight);
    // Above the ground the rotor is left alone: a landing stops it only at height 0, so a take-off
    // from mid-descent must not start a second sound.
    if (heli->m_iHeight == 0)
        StartRotor(*heli);
    return ActRunning;
}

// Climbs 10 units a tick and, from flight height on, looks for free air. While the place above is
// taken it keeps climbing, so each tick tries a point 10 units further up the map, until one is
// free or the top edge is passed.
int32_t CAction_HeliTakeOff::Update() {
    CCar* heli = AsCar(GetOwner());
    if (!heli)
        return ActCancelled;
    heli->m_iHeight += 10;
    ShowShadowFrame(ShadowOf(*heli, m_Shadow), heli->m_iHeight);
    if (heli->m_iHeight < kHeliFlightHeight)
        return ActRunning;
    // The height is turned into map distance: ground y 500 at height 200 would become flight y
    // 300.
    const float x = heli->m_fPosX, y = heli->m_fPosY - static_cast<float>(heli->m_iHeight);
    if (y < 0.0f) {
        // No free air up to the map's top: the helicopter stays where it is, landed.
        heli->m_iLayer = 0;
        // Undoes what Start and the climb changed, since the helicopter's map position has not
        // moved from the ground.
        heli->m_iHeight = 0;
        RemoveShadow(*heli, m_Shadow);
        StopRotor(*heli);
        if (const CCarType* type = heli->GetCarType(); type && type->m_pLanded)
            heli->SetAnimation(type->m_pLanded);
        return ActCancelled;
    }
    // Something is in the way, so the helicopter stays on its ground position and the next tick
    // tries higher.
    if (heli->QueryCollision(16, x, y, heli->m_cActDir, nullptr, nullptr, nullptr))
        return ActRunning;
    heli->SetPosition(x, y, false, 0);
    // The height now lies in the y coordinate, so it must go back to 0 or it would count twice.
    heli->m_iHeight = 0;
    RemoveShadow(*heli, m_Shadow);
    return ActFinished;
}

bool CAction_HeliTakeOff::Load(Platform::BinaryReader& in) { return CAction::Load(in); }

// ---- observation ----

CAction_HeliObserve::CAction_HeliObserve(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
}

// Keeps the helicopter hovering over its target and does not finish by itself; it cancels once the
// helicopter or the target is gone.
int32_t CAction_HeliObserve::Update() {
    CCar* heli = AsCar(GetOwner());
    if (!heli || !IsHandleValid(m_hTarget, m_iTargetId))
        return ActCancelled;
    const CBaseObject& target = **m_hTarget;
    // The hover point lies one flight height up the map from the target, which puts the helicopter
    // in the air above it.
    const float ox = target.m_fPosX, oy = target.m_fPosY - static_cast<float>(kHeliFlightHeight);
    const int32_t d = TruncToInt(DistanceXY(heli->m_fPosX, heli->m_fPosY, ox, oy));
    // Within this distance the helicopter is set straight onto the hover point; cars get a wider
    // limit than other targets.
    const int32_t nearLimit = target.m_iKind == kKindCar ? 30 : 10;
    if (d == 0) {
        const CMovedObjectType* type = heli->GetMovedType();
        // The stand animation waits for the third tick on the spot, so that following a slowly
        // moving target does not flicker between standing and flying.
        if (++m_iIdle > 2 && type && type->m_pStand && heli->m_pActAnim != type->m_pStand)
            heli->SetStayAnimation();
        return ActRunning;
    }
    if (d < nearLimit) {
        // A true result means the place was refused; the helicopter then stays put and tries again
        // next tick.
        if (heli->SetPositionFacing(ox, oy, true, target.GetDirection()))
            return ActRunning;
        heli->SetGoAnimation();
        m_iIdle = 0;
        return ActRunning;
    }
    // Too far for a single step, so a move is queued to the hover point as it is now. The distance
    // is measured afresh when this action next updates.
    QueueGoAction(heli, 2, TruncToInt(ox), TruncToInt(oy), -1, 0, 0, 0.0, 0.0, SMoveTarget{});
    m_iIdle = 0;
    return ActRunning;
}

bool CAction_HeliObserve::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTarget(out, ETargetFields::KindIndexId, m_hTarget, m_iTargetId);
    out.I32(m_iIdle);
    return true;
}

bool CAction_HeliObserve::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTarget(in, ETargetFields::KindIndexId, m_hTarget, &m_iTargetId);
    m_iIdle = in.I32();
    return in.Ok();
}

// ---- winch ----

CAction_F203Pickup::CAction_F203Pickup(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
    m_Place.Read(args, 1);
}

bool CAction_F203Pickup::InPlace(const CCar& heli) const {
    if (!IsHandleValid(m_hTarget, m_iTargetId))
        return false;
    if (!m_Place.Holds(heli, 5, EReach::Inclusive))
        return false;
    // The layer is asked only before the lift; afterwards the person hangs on this helicopter and
    // the test would no longer make sense.
    return m_bLifted || (*m_hTarget)->m_iLayer != kCarriedLayer;
}

int32_t CAction_F203Pickup::Start() {
    CCar* heli = AsCar(GetOwner());
    if (!heli || !InPlace(*heli))
        return ActCancelled;
    // The down animation is optional; without it Update goes on to the lift at its first tick.
    if (CCarType* type = heli->GetCarType(); type && HasAnimation(type->m_pDown))
        PlayOnce(*heli, type->m_pDown, true);
    m_bLifted = 0;
    return ActRunning;
}

// Works in two phases split by m_bLifted: wait for the down animation and hook the person up, then
// wait for the up animation. The place and the target are checked again on every tick of both.
int32_t CAction_F203Pickup::Update() {
    CCar* heli = AsCar(GetOwner());
    if (!heli)
        return ActCancelled;
    if (!InPlace(*heli)) {
        const CMovedObjectType* type = heli->GetMovedType();
        // A cancelled pickup must not leave the helicopter in its winch animation, so it goes back
        // to staying unless it already stands.
        if (!type || heli->m_pActAnim != type->m_pStand)
            LoopStay(*heli);
        return ActCancelled;
    }
    CCarType* type = heli->GetCarType();
    if (!m_bLifted) {
        if (type && IsPlaying(*heli, type->m_pDown, true))
            return ActRunning;
        // The loaded helicopter is a car type of its own, so the swap comes before the up
        // animation is chosen.
        SwapCarType(*heli, "F203WithInjured");
        CBaseObject* person = *m_hTarget;
        heli->m_hCarried = m_hTarget;
        person->AttachTo(heli->m_ppHandle, true);
        // The type must be fetched again, because the swap has made the earlier pointer that of
        // the empty helicopter.
        type = heli->GetCarType();
        if (type && HasAnimation(type->m_pUp))
            PlayOnce(*heli, type->m_pUp, true);
        else
            LoopStay(*heli);
        m_bLifted = 1;
        return ActRunning;
    }
    if (type && IsPlaying(*heli, type->m_pUp, true))
        return ActRunning;
    LoopStay(*heli);
    return ActFinished;
}

bool CAction_F203Pickup::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    // A target that is no longer valid is written with id -1 instead of its old id.
    SaveTableTarget(out, kKindPerson, m_hTarget, IsHandleValid(m_hTarget, m_iTargetId) ? m_iTargetId : -1);
    m_Place.SaveList(out, 1);
    out.U8(m_bLifted);
    return true;
}

bool CAction_F203Pickup::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTableTarget(in, kKindPerson, m_hTarget, &m_iTargetId);
    m_Place.LoadList(in, 1);
    // A pickup has exactly one stand point, so the count is set here and not read from the record.
    m_Place.SetCount(1);
    m_bLifted = in.U8();
    return in.Ok();
}

int32_t CAction_F203Drop::Start() {
    CCar* heli = AsCar(GetOwner());
    if (!heli)
        return ActCancelled;
    if (CCarType* type = heli->GetCarType(); type && HasAnimation(type->m_pDown))
        PlayOnce(*heli, type->m_pDown, true);
    m_bDropped = 0;
    return ActRunning;
}

// Sets the person down below the helicopter, or at a nearby place to lie. They are unhooked before
// the places are tried, so if none is free every step is taken back and the drop cancels with the
// person still aboard.
int32_t CAction_F203Drop::SetDown(CCar& heli) {
    CBaseObject** carried = heli.m_hCarried.Get();
    auto* person = carried ? dynamic_cast<CPerson*>(*carried) : nullptr;
    if (!person)
        return ActCancelled; // nobody aboard to set down
    SwapCarType(heli, "F203");
    heli.m_hCarried = SHeldHandle();
    person->AttachTo(nullptr, false);
    // The first try is straight below: a helicopter at y 400 sets the person down at y 525.
    int32_t x = TruncToInt(heli.m_fPosX), y = TruncToInt(heli.m_fPosY) + kDropBelow, dir = heli.m_cActDir;
    bool placed = !person->SetPositionFacing(static_cast<float>(x), static_cast<float>(y), true, dir);
    // FindLayPlace changes x, y and dir through the pointers, so the second try uses the place it
    // found.
    if (!placed && person->FindLayPlace(&x, &y, &dir, 23, 15))
        placed = !person->SetPositionFacing(static_cast<float>(x), static_cast<float>(y), true, dir);
    if (!placed) {
        // Brings back the loaded type, the attachment and the carried slot; leaving one out would
        // lose the person or show an empty helicopter.
        SwapCarType(heli, "F203WithInjured");
        person->AttachTo(heli.m_ppHandle, true);
        heli.m_hCarried = carried;
        LoopStay(heli);
        return ActCancelled;
    }
    // Read after the swap, so the up animation is that of the empty helicopter.
    CCarType* type = heli.GetCarType();
    if (type && HasAnimation(type->m_pUp))
        PlayOnce(heli, type->m_pUp, true);
    else
        LoopStay(heli);
    m_bDropped = 1;
    return ActRunning;
}

int32_t CAction_F203Drop::Update() {
    CCar* heli = AsCar(GetOwner());
    if (!heli)
        return ActCancelled;
    CCarType* type = heli->GetCarType();
    if (!m_bDropped) {
        if (type && IsPlaying(*heli, type->m_pDown, true))
            return ActRunning;
        // SetDown decides the outcome: running while the winch goes up again, or cancelled if
        // nobody could be set down.
        return SetDown(*heli);
    }
    if (type && IsPlaying(*heli, type->m_pUp, true))
        return ActRunning;
    LoopStay(*heli);
    return ActFinished;
}

bool CAction_F203Drop::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    out.U8(m_bDropped);
    return true;
}

bool CAction_F203Drop::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    m_bDropped = in.U8();
    return in.Ok();
}

// ---- searchlight ----

int32_t CAction_F304_Light::Start() {
    // The switch is made once, at the start; for other types, or a helicopter without a second
    // light, it does nothing.
    if (CCar* heli = AsCar(GetOwner()))
        SwitchSearchlight(*heli, m_bOn);
    return ActRunning;
}

// ---- the plane ----

bool FlyPlaneStep(CCar& plane) {
    const CMovedObjectType* type = plane.GetMovedType();
    const float speed = type ? type->m_fSpeed : 0.0f;
    // Written as a negation so that a speed that is not a number is refused too.
    if (!(speed > 0.0f))
        return false;
    const SDirectionRow& six = g_DirectionTable[6];
    plane.SetPosition(plane.m_fPosX + six.fDirX * speed, plane.m_fPosY + six.fDirY * speed, false, 0);
    return true;
}

CAction_F111Fly::CAction_F111Fly(CBaseObject** owner, ActionArgReader& args)
    : CAction(owner), m_iX(args.Int()), m_iY(args.Int()) {}

int32_t CAction_F111Fly::Start() {
    if (CCar* plane = AsCar(GetOwner()))
        plane->SetGoAnimation();
    return ActRunning;
}

int32_t CAction_F111Fly::Update() {
    CCar* plane = AsCar(GetOwner());
    // A plane that cannot move would never reach its line.
    if (!plane || !FlyPlaneStep(*plane))
        return ActFinished;
    // Only y decides the end; the ordered x is not compared. The plane can pass the line by part
    // of a step.
    return TruncToInt(plane->m_fPosY) >= m_iY ? ActFinished : ActRunning;
}

bool CAction_F111Fly::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    out.I32(m_iX);
    out.I32(m_iY);
    return true;
}

bool CAction_F111Fly::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    m_iX = in.I32();
    m_iY = in.I32();
    return in.Ok();
}

CAction_F111Splash::CAction_F111Splash(CBaseObject** owner, ActionArgReader& args)
    : CAction(owner), m_iTicks(args.Int()), m_iX(args.Int()), m_iY(args.Int()) {}

int32_t CAction_F111Splash::Start() {
    CCar* plane = AsCar(GetOwner());
    if (!plane)
        return ActCancelled;
    // The open-hatch animation is used only if it has a picture for the plane's heading; otherwise
    // the present one stays.
    if (const CCarType* type = plane->GetCarType(); type && HasGraphic(type->m_pHOpen, plane->m_cActDir))
        plane->SetAnimation(type->m_pHOpen);
    CEnvironment* world = GetCurrentWorld();
    CBaseType* found = FindTypeOfKind(kKindObject, "F111Splash", "Particle FX");
    auto* type = dynamic_cast<CObjectType*>(found);
    // The effect is only for show: without it the drop still pushes people and cools fires for its
    // full number of ticks.
    CBaseObject** effect =
        world && type ? world->CreateObject(type, plane->m_fPosX + kSplashOffset, plane->m_fPosY + kSplashOffset)
                      : nullptr;
    if (effect) {
        m_hEffect = effect;
        m_iEffectId = (*effect)->m_iId;
        if (auto* object = dynamic_cast<CObject*>(*effect); object && object->m_pEmitter)
            object->m_pEmitter->Restart(MissionClockMs());
    }
    // The first tick runs at once, so an order for 5 ticks gives this one and four more.
    return Update();
}

// Finds the splash effect again after loading, by its type name and its place beside the plane.
// The flag is cleared first, so the search is made once even if nothing is found.
void CAction_F111Splash::AdoptEffect(const CBaseObject& plane) {
    m_bRestored = 0;
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return;
    const int32_t x = TruncToInt(plane.m_fPosX) + kSplashOffset, y = TruncToInt(plane.m_fPosY) + kSplashOffset;
    CObjectTable<CBaseObject>& objects = world->Objects();
    for (int32_t i = 0; i < objects.GetHighWater(); ++i) {
        CBaseObject* o = objects.At(i);
        if (!o || !o->m_pType || !Platform::EqualsNoCase(o->m_pType->m_pName, "F111Splash"))
            continue;
        // The draw position is compared, as Update adds the effect's hot spot to its position; one
        // unit of slack absorbs the rounding.
        if (std::abs(TruncToInt(o->m_fDrawX) - x) <= 1 && std::abs(TruncToInt(o->m_fDrawY) - y) <= 1) {
            m_hEffect = objects.Slot(i);
            m_iEffectId = o->m_iId;
            return;
        }
    }
}

// Applies one tick of the drop around the ordered point, which stays fixed while the plane flies
// on. People are pushed away and not cooled; other things are cooled only if their fire state is
// not 0.
void CAction_F111Splash::SplashAround() {
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return;
    const float x = static_cast<float>(m_iX), y = static_cast<float>(m_iY);
    const bool mission9 = g_pCurrentMission && g_pCurrentMission->m_iMissionNumber == 9;
    for (CBaseObject** handle : world->GetObjectsInRadius(x, y, kSplashRadius, 0)) {
        CBaseObject* o = handle ? *handle : nullptr;
        if (!o)
            continue;
        if (o->m_iKind == kKindPerson) {
            o->AddPushVector(2, x, y, kSplashPush);
            continue;
        }
        if (o->m_iFireState == 0)
            continue;
        // These two named objects of mission 9 get no cooling from the drop.
        if (mission9 &&
            (Platform::EqualsNoCase(o->GetName(), "zep_left") || Platform::EqualsNoCase(o->GetName(), "zep_right")))
            continue;
        // Capped at the radius, because the share is squared: a distance of 1200 would give -0.5
        // and so a cooling of 50 instead of none.
        const double d = std::min<double>(DistanceXY(x, y, o->m_fPosX, o->m_fPosY), kSplashRadius);
        const double share = (kSplashRadius - d) / kSplashRadius;
        // Falls with the square of the distance: 200 at the centre, 50 at 400 units, and at 760
        // units 0.5, which is cut to 0 and skipped.
        const int32_t cooling = TruncToInt(share * share * kMaxCooling);
        if (cooling == 0)
            continue;
        // Only the weight of incoming heat counts; a thing right at the splash point has
        // no direction away from it and is cooled all the same.
        if (o->m_fPosX == x && o->m_fPosY == y)
            o->m_aEscape[3].weight -= cooling;
        else
            o->AddPushVector(3, x, y, -cooling);
    }
}

int32_t CAction_F111Splash::Update() {
    CCar* plane = AsCar(GetOwner());
    if (!plane)
        return ActCancelled;
    // Must come before the plane moves, since the search expects the effect beside the plane's
    // saved position.
    if (m_bRestored)
        AdoptEffect(*plane);
    FlyPlaneStep(*plane);
    if (IsHandleValid(m_hEffect, m_iEffectId)) {
        CBaseObject* effect = *m_hEffect;
        // The effect is carried along with the plane, its hot spot added to the same offset used
        // when it was made.
        effect->SetPosition(plane->m_fPosX + kSplashOffset + static_cast<float>(effect->m_iHotX),
                            plane->m_fPosY + kSplashOffset + static_cast<float>(effect->m_iHotY), false, 0);
        // Once the emitter has switched off the drop ends this tick, after one last round of
        // cooling.
        if (auto* object = dynamic_cast<CObject*>(effect); object && object->m_pEmitter && object->m_pEmitter->m_bOff)
            m_iTicks = 0;
    }
    SplashAround();
    // A count of 0 or less also ends here, so even such an order works for one tick.
    if (--m_iTicks > 0)
        return ActRunning;
    // Checked by id as well as handle, so an object that has since taken over the slot is not
    // deleted.
    if (IsHandleValid(m_hEffect, m_iEffectId))
        if (CEnvironment* world = GetWorldOf(m_hEffect))
            world->DeleteObject(m_hEffect);
    m_hEffect = nullptr;
    m_iEffectId = -1;
    plane->SetGoAnimation();
    return ActFinished;
}

bool CAction_F111Splash::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    out.I32(m_iTicks);
    out.I32(m_iX);
    out.I32(m_iY);
    return true;
}

bool CAction_F111Splash::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    m_iTicks = in.I32();
    m_iX = in.I32();
    m_iY = in.I32();
    // The effect's handle is not in the record, so the next Update is told to look for it.
    m_bRestored = 1;
    return in.Ok();
}

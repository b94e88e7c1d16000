// The loaders' mission loads.
#include "Action/Actions/MissionLoadActions.h"

#include <cmath>
#include <string>

#include "Action/ActionArgs.h"
#include "Action/ActionFactory.h"
#include "Action/Actions/LoaderActions.h"
#include "Action/Actions/VehicleAnimation.h"
#include "Base/Helper.h"
#include "Mission/BaseMission.h"
#include "Mission/Mission09.h"
#include "Platform/Stream.h"
#include "Units/Car/Car.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/Environment.h"

KV2_REGISTER_ACTION(kActM21LoadUpCage, CAction_M21_LoadUpCage);
KV2_REGISTER_ACTION(kActM15LoadUpSand, CAction_M15_LoadUpSand);
KV2_REGISTER_ACTION(kActM09UnloadPoller, CAction_M09_UnloadPoller);
KV2_REGISTER_ACTION(kActM15LoadUpBarrel, CAction_M15_LoadUpBarrel);
KV2_REGISTER_ACTION(kActM21UnloadCage, CAction_M21_UnloadCage);
KV2_REGISTER_ACTION(kActM15DropSand, CAction_M15_DropSand);

namespace {
constexpr int32_t kStandReach = 10;
constexpr int32_t kBarrelReach = 80;
constexpr int32_t kSandReach = 300;
constexpr int32_t kMissionPollers = 9;

bool TypeIs(const CBaseObject& object, const char* name) { return object.m_pType && object.m_pType->m_pName == name; }

// The result is cut to a whole number, which widens the limits a little: offsets of 60 and 54 give
// 80.7, counted as 80 and so still within kBarrelReach.
int32_t IntDistance(const CBaseObject& a, const CBaseObject& b) {
    const double dx = IntX(a) - IntX(b), dy = IntY(a) - IntY(b);
    return TruncToInt(std::sqrt(dx * dx + dy * dy));
}

// A loaded "F110" shows its load.
void ShowLoaded(CCar& loader) {
    if (TypeIs(loader, "F110"))
        SwapCarType(loader, "F110WithObj");
}
} // namespace

// ---- the loader layout ----

CMissionLoaderAction::CMissionLoaderAction(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = ReadTargetOrder(args, m_iTargetId, m_iTargetX, m_iTargetY, m_Points);
}

// The order holds only while the target stays on the exact integer position noted when it was
// given; a shift by one unit cancels it. The loader may stand at any of the points, up to and
// including 10 units off. With layerRule set, a target on layer 1, where loads sit when carried,
// is refused, so nothing is taken from another carrier.
bool CMissionLoaderAction::IsInLoadPosition(const CCar& loader, bool layerRule) const {
    if (!IsHandleValid(m_hTarget, m_iTargetId))
        return false;
    const CBaseObject& target = **m_hTarget;
    if ((layerRule && target.m_iLayer == 1) || IntX(target) != m_iTargetX || IntY(target) != m_iTargetY)
        return false;
    return m_Points.Holds(loader, kStandReach, EReach::Inclusive, EFacing::AnyPoint);
}

bool CMissionLoaderAction::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveLoaderRecord(out, m_hTarget, m_iTargetId, m_iTargetX, m_iTargetY, m_Points);
    return true;
}

bool CMissionLoaderAction::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadLoaderRecord(in, m_hTarget, m_iTargetId, m_iTargetX, m_iTargetY, m_Points);
    return in.Ok();
}

// ---- 98, 110 ----

int32_t CMissionLoadUp::Update() {
    // Everything happens in a single update: the action either finishes or cancels and never keeps
    // running.
    CCar* loader = AsCar(GetOwner());
    // A loader that holds a load takes no second one.
    if (!loader || loader->m_hCarried.Get() || !IsInLoadPosition(*loader, true))
        return ActCancelled;
    TakeLoadAboard(*loader, **m_hTarget);
    ShowLoaded(*loader);
    // The mission is told last, when the load is already aboard and the loader has its new type.
    if (CBaseMission* mission = GetCurrentMission())
        Tell(*mission, loader->m_ppHandle);
    return ActFinished;
}

// Update is shared by both kinds of load; the Tell overrides differ only in the mission call they
// make.
void CAction_M21_LoadUpCage::Tell(CBaseMission& mission, CBaseObject** loader) {
    mission.OnAction98(loader, m_hTarget);
}

void CAction_M15_LoadUpSand::Tell(CBaseMission& mission, CBaseObject** loader) {
    mission.OnAction110(loader, m_hTarget);
}

// ---- 134 ----

int32_t CAction_M09_UnloadPoller::Update() {
    // The target here is the place for the bollard, not the load; the load is what the loader
    // carries. The layer rule is off, as the target is not going to be picked up.
    CCar* loader = AsCar(GetOwner());
    CMission09* mission = GetCurrentMissionAs<CMission09>(kMissionPollers);
    if (!loader || !mission || !IsInLoadPosition(*loader, false))
        return ActCancelled;
    CBaseObject* bollard = loader->m_hCarried.Object();
    if (!bollard)
        return ActCancelled;
    // When the place is blocked, PutLoadDown links the load to the loader again. Cancelling before
    // m_hCarried is cleared therefore leaves the loader loaded as before.
    if (!PutLoadDown(*loader, *bollard, IntX(**m_hTarget), IntY(**m_hTarget)))
        return ActCancelled;
    loader->m_hCarried = SHeldHandle();
    // Both loaded forms of the F110 go back to the plain one, and an F118 becomes an F119. Other
    // types stay as they are.
    if (TypeIs(*loader, "F110Covered") || TypeIs(*loader, "F110WithObj"))
        SwapCarType(*loader, "F110");
    else if (TypeIs(*loader, "F118"))
        SwapCarType(*loader, "F119");
    mission->OnPollerPlaced(bollard->m_ppHandle);
    return ActFinished;
}

// ---- 112 ----

CAction_M15_LoadUpBarrel::CAction_M15_LoadUpBarrel(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
}

// A barrel needs no stand point or heading, only a distance of at most 80, and it may have moved
// since the order was given.
int32_t CAction_M15_LoadUpBarrel::Update() {
    CCar* loader = AsCar(GetOwner());
    if (!loader || loader->m_hCarried.Get() || !IsHandleValid(m_hTarget, m_iTargetId))
        return ActCancelled;
    CBaseObject& barrel = **m_hTarget;
    if (barrel.m_iLayer == 1 || IntDistance(*loader, barrel) > kBarrelReach)
        return ActCancelled;
    // The type is set first, then frame and heat, so these two start from zero under the new type.
    // If the type is not found, the barrel keeps its old one and is loaded all the same.
    if (CObjectType* type = FindObjectTypeNamed("WasteBarrel01", "MissionSpecials"))
        barrel.InitType(type);
    if (CObject* thing = AsThing(&barrel))
        thing->m_iFrame = 0;
    barrel.m_iHeat = 0;
    TakeLoadAboard(*loader, barrel);
    ShowLoaded(*loader);
    return ActFinished;
}

bool CAction_M15_LoadUpBarrel::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveKindTarget(out, m_hTarget, m_iTargetId);
    return true;
}

bool CAction_M15_LoadUpBarrel::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadKindTarget(in, m_hTarget, m_iTargetId);
    return in.Ok();
}

// ---- 101 ----

int32_t CAction_M21_UnloadCage::Start() {
    CCar* loader = AsCar(GetOwner());
    CBaseObject* cage = loader ? loader->m_hCarried.Object() : nullptr;
    if (!cage)
        return ActCancelled;
    int32_t x = 0, y = 0;
    // Adding 8 of 16 directions turns to the loader's rear: direction 3 gives 11, and 12 gives 20
    // % 16 = 4.
    cage->GetPointBesideObject(loader->m_ppHandle, (loader->m_cActDir + 8) % 16, &x, &y);
    if (!PutLoadDown(*loader, *cage, x, y))
        return ActCancelled;
    // The handle is cleared only after the cage is down, so a blocked place leaves it aboard.
    loader->m_hCarried = SHeldHandle();
    if (CBaseMission* mission = GetCurrentMission())
        mission->OnAction101(loader->m_ppHandle, cage->m_ppHandle);
    SwapCarType(*loader, "F110");
    return ActFinished;
}

// ---- 111 ----

CAction_M15_DropSand::CAction_M15_DropSand(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hBreach = args.Handle(&m_iBreachId);
}

// Each refusal ends as finished, not cancelled, and leaves the load aboard.
int32_t CAction_M15_DropSand::Start() {
    CCar* loader = AsCar(GetOwner());
    CEnvironment* world = GetCurrentWorld();
    // Without sandbags aboard, or with the breach gone, nothing is dropped.
    CBaseObject* sandbags = loader ? loader->m_hCarried.Object() : nullptr;
    if (!sandbags || sandbags->m_iKind != kKindObject || !world || !IsHandleValid(m_hBreach, m_iBreachId))
        return ActFinished;
    CBaseObject& breach = **m_hBreach;
    if (IntDistance(*loader, breach) > kSandReach)
        return ActFinished;
    // The breach is paired by name with an object that has an "s" in front: for a breach "dam3" it
    // is "sdam3". That object must exist and still be hidden; if it is visible, the breach already
    // has its sandbags and the load is kept.
    CBaseObject** shown = world->FindObject(std::string("s") + breach.GetName());
    if (!shown || !*shown || (*shown)->m_bVisible)
        return ActFinished;
    // The loader lets go of the handle before the sandbags are deleted further down, so it never
    // holds a deleted object.
    loader->m_hCarried = SHeldHandle();
    if (CBaseMission* mission = GetCurrentMission())
        mission->OnAction111(loader->m_ppHandle, m_hBreach);
    // The sandbags are unlinked from the loader and taken off the carried layer before the world
    // deletes them.
    sandbags->AttachTo(nullptr, false);
    sandbags->m_iLayer = 0;
    world->DeleteObject(sandbags->m_ppHandle);
    SwapCarType(*loader, "F110");
    return ActFinished;
}

bool CAction_M15_DropSand::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    // The kind is fixed to objects, so Load has to pass the same kind to find the breach again.
    SaveTableTarget(out, kKindObject, m_hBreach, m_iBreachId);
    return true;
}

bool CAction_M15_DropSand::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTableTarget(in, kKindObject, m_hBreach, &m_iBreachId);
    return in.Ok();
}

// The police units' actions: arrest and lead away, checks, crowd and traffic control,
// and the roadblock.
#include "Action/Actions/PoliceActions.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Action/ActionArgs.h"
#include "Action/ActionFactory.h"
#include "Action/Actions/BehaviourActions.h"
#include "Action/Actions/UnitPose.h"
#include "Base/ConsoleOut.h"
#include "Base/Helper.h"
#include "Mission/BaseMission.h"
#include "Mission/Mission11.h"
#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "Units/Car/Car.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "Units/UnitKinds.h"
#include "World/Environment.h"
#include "World/Path.h"

// Each line ties an action number to its class. The constructors below read their arguments by
// position, so they have to agree with the ActionArgs chains that queue the action.
KV2_REGISTER_ACTION(kActLeadAway, CAction_LeadAway);
KV2_REGISTER_ACTION(kActFollow, CAction_Follow);
KV2_REGISTER_ACTION(kActCheckPerson, CAction_CheckPerson);
KV2_REGISTER_ACTION(kActUnlink, CAction_Unlink);
KV2_REGISTER_ACTION(kActBlockCivils, CAction_BlockCivils);
KV2_REGISTER_ACTION(kActDisplaceCivils, CAction_DisplaceCivils);
KV2_REGISTER_ACTION(kActStopCars, CAction_StopCars);
KV2_REGISTER_ACTION(kActRedirect, CAction_Redirect);
KV2_REGISTER_ACTION(kActRollOutRoadblock, CAction_RollOutRoadblock);
KV2_REGISTER_ACTION(kActBelongToRoadblock, CAction_BelongToRoadblock);
KV2_REGISTER_ACTION(kActUnrollRoadblock, CAction_UnrollRoadblock);

namespace {
constexpr int32_t kPoliceCrowdSlot = 1;
constexpr int32_t kCrowdWeight = 1000;
// The wait given to a stopped car: 15 seconds.
constexpr int32_t kStopMs = 15000;
// Limits both the roll-out, which ends after this many segments, and the walk along the chain when
// it is taken up.
constexpr int32_t kMaxSegments = 7;
constexpr int32_t kMissionShocked = 11;
constexpr int kPlayOnce = 3;
constexpr int kLoop = 1;

// Prefers the world the handle belongs to and falls back to the current one, so the result is null
// only when neither exists.
CEnvironment* WorldOf(CBaseObject** owner) {
    CEnvironment* world = GetWorldOf(owner);
    return world ? world : GetCurrentWorld();
}

const CPersonType* TypeOf(const CBaseObject* o) { return unitpose::PersonTypeOf(o); }

float Distance(const CBaseObject& a, const CBaseObject& b) {
    return DistanceXY(a.m_fPosX, a.m_fPosY, b.m_fPosX, b.m_fPosY);
}

// True for either side of a lead, the one who leads and the one who is led.
bool Linked(const CPerson& p) { return p.GetLeader() || p.GetLed(); }

// The civilian test of the crowd actions.
bool IsPushedCivilian(const CBaseObject& owner, CBaseObject* found) {
    CPerson* p = AsPerson(found);
    if (!p || found == &owner || p->m_iRole == kRoleHostile || p->m_iRole == kRolePlayer || p->m_iRole == kRoleAnimal)
        return false;
    // People in a lead are left out because their movement is tied to their partner, and injured
    // ones stay where they are. The layer has to match, so a unit outside does not push somebody
    // on another layer.
    return !Linked(*p) && !p->IsInjured() && p->m_iLayer == owner.m_iLayer;
}

// Gives each civilian within 220 units a push vector that starts at the owner. The blocking
// actions call this on every update, so the push lasts as long as the action does.
void PushCivilians(CBaseObject** ownerHandle) {
    CBaseObject* owner = ownerHandle ? *ownerHandle : nullptr;
    CEnvironment* world = WorldOf(ownerHandle);
    if (!owner || !world)
        return;
    for (CBaseObject** h :
         world->GetObjectsInRadius(static_cast<float>(IntX(*owner)), static_cast<float>(IntY(*owner)), 220.0f, 0))
        if (h && IsPushedCivilian(*owner, *h))
            (*h)->AddPushVector(kPoliceCrowdSlot, owner->m_fPosX, owner->m_fPosY, kCrowdWeight);
}

// Five sectors centred on the direction opposite the owner's.
bool IsOncoming(int32_t ownerDir, int32_t carDir) {
    // An owner facing 2 gives d = 10 and accepts cars heading 8 to 12. An owner facing 8 gives d =
    // 0, where the differences go negative and WrapDirection turns them into 14 and 15, so 14, 15,
    // 0, 1 and 2 match.
    const int32_t d = (ownerDir + 8) % 16;
    for (int32_t i = 0; i <= 2; ++i)
        if (carDir == WrapDirection(static_cast<int8_t>(d - i)) || carDir == WrapDirection(static_cast<int8_t>(d + i)))
            return true;
    return false;
}

CMovedObject* Mover(CBaseObject* o) { return dynamic_cast<CMovedObject*>(o); }

void ShowBlock(CBaseObject* owner) {
    CMovedObject* unit = Mover(owner);
    if (!unit)
        return;
    const CPersonType* type = TypeOf(owner);
    // Units without a person type, or whose block animation cannot be shown, take the standing
    // pose instead.
    if (!(type && unitpose::Show(*unit, type->m_pBlock, kLoop)))
        unitpose::Stay(*unit, kLoop);
}

// Stops a traffic car in front of everything it does.
void StopCar(CCar& car) {
    // The moving bit is cleared by hand because the wait is put in front of a drive that is still
    // queued; the car resumes that drive when the wait is over.
    car.ClearMovingBit();
    car.AddAction(2, kActWait, ActionArgs().Int(kStopMs));
}

// A remembered handle without a saved id: the id of the object in the slot.
void TakeSlotId(CBaseObject** handle, int32_t& id) { id = handle && *handle ? (*handle)->m_iId : -1; }

// A target saved with its kind, without id, and only good as an object.
void LoadObjectNoId(Platform::BinaryReader& in, SHeldHandle& handle, int32_t& id) {
    // No id was stored, so none is passed to LoadTarget; the id is taken from the handle
    // afterwards. A slot that now holds something other than an object is dropped first.
    LoadTarget(in, ETargetFields::IndexKind, handle, nullptr);
    if (handle.slot && *handle.slot && (*handle.slot)->m_iKind != kKindObject)
        handle = nullptr;
    id = handle.id;
}

// The object a handle kept with its id still names, else null.
CBaseObject* Alive(CBaseObject** handle, int32_t id) { return IsHandleValid(handle, id) ? *handle : nullptr; }

void SaveName(Platform::BinaryWriter& out, const std::string& text) {
    // The length is stored in one byte, so longer names are cut to 255 characters and the byte and
    // the data still agree.
    const size_t n = std::min<size_t>(text.size(), 255);
    out.U8(static_cast<uint8_t>(n));
    out.Bytes(text.data(), n);
}

std::string LoadName(Platform::BinaryReader& in) {
    // Reads back the length byte written by SaveName and then that many characters.
    const uint8_t n = in.U8();
    std::string s;
    in.FixedString(s, n);
    return s.substr(0, std::min<size_t>(s.size(), n));
}
} // namespace

// Turns one of the 16 directions the shorter way round. From 1 to 15, k is 14, so it steps down to
// 0; from 15 to 1, k is 2, so it steps up and wraps to 0. Exactly opposite directions (k = 8) turn
// upwards. The caller must check first that the two differ, since equal directions would also step
// up by one.
int32_t OneStepTurn(int32_t current, int32_t wanted) {
    const int32_t k = ((wanted - current) % 16 + 16) % 16;
    return WrapDirection(static_cast<int8_t>(k > 8 ? current - 1 : current + 1));
}

int32_t HeadingTowards(const CBaseObject& owner, float x, float y) {
    return GetTurnDirection(owner.m_fPosX, owner.m_fPosY, x, y, owner.m_fPosX);
}

// Finds the chain links of a segment through its front action. The result is null when the segment
// is gone or when another action is at the front, and the callers treat both as the end of the
// chain.
CAction_BelongToRoadblock* SegmentLink(CBaseObject** segment, int32_t id) {
    CBaseObject* o = Alive(segment, id);
    return o ? dynamic_cast<CAction_BelongToRoadblock*>(o->GetFrontAction()) : nullptr;
}

// ---- 40 ----

CAction_LeadAway::CAction_LeadAway(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
    m_iMaxDistance = args.Int();
    m_bSameHeading = args.Byte();
}

// Does the whole arrest in one tick: it checks both people, links them, changes the person's type,
// lays a trail between them and queues the follow action. All the checks come before the first
// change, so a cancelled arrest leaves both as they were.
int32_t CAction_LeadAway::Update() {
    CPerson* cop = AsPerson(GetOwner());
    CPerson* person = AsPerson(Alive(m_hTarget, m_iTargetId));
    if (!cop || !person || person->m_iLayer == 1)
        return ActCancelled;
    // A maximum distance of -1 means no limit.
    if (m_iMaxDistance != -1 && Distance(*cop, *person) > static_cast<float>(m_iMaxDistance))
        return ActCancelled;
    if (m_bSameHeading && cop->m_cActDir != person->m_cActDir)
        return ActCancelled;
    // Neither side may already be part of a lead, so a policeman leads one person at a time and
    // nobody is led twice.
    if (Linked(*cop) || Linked(*person) || cop->IsInjured() || person->IsInjured() || cop->m_iLayer == 1)
        return ActCancelled;
    CBaseMission* mission = GetCurrentMission();
    if (mission && mission->m_iMissionNumber == kMissionShocked && Platform::EqualsNoCase(person->m_pName, "shocked")) {
        // Only the psychologist can calm the confused person down.
        if (CMission11* eleven = GetCurrentMissionAs<CMission11>(kMissionShocked))
            eleven->ShowConfusedPersonHint();
        return ActCancelled;
    }

    // The link is kept on both sides, each with an id, and both have to be set together because
    // Linked and the release look at either end. The person's own orders are dropped so that they
    // do not compete with the lead.
    SetHandle(person->m_ppHandle, cop->m_hLed, cop->m_iLedId);
    SetHandle(cop->m_ppHandle, person->m_hLeader, person->m_iLeaderId);
    person->ClearActions();

    // The pair shares its selection: if either one was selected, both are afterwards. The cry time
    // is reset only for the one who becomes selected here.
    if (cop->m_bSelected) {
        if (!person->m_bSelected)
            person->m_dwLastCry = 0;
        person->m_bSelected = 1;
    } else if (person->m_bSelected) {
        cop->m_bSelected = 1;
        cop->m_dwLastCry = 0;
    }
    if (g_EnvironmentHooks.rebuildSelection)
        g_EnvironmentHooks.rebuildSelection(0);

    if (person->m_iRole == kRoleHostile) {
        // The armed and unarmed variants of a type end in the same arrested type, for example both
        // Mafioso types in MafiosoArrested. The armed civilian becomes the plain civilian.
        unitpose::SwapType(*person, {{"Mafioso", "MafiosoArrested"},
                                     {"MafiosoWithGun", "MafiosoArrested"},
                                     {"Mercenary", "MercenaryArrested"},
                                     {"MercenaryWithGun", "MercenaryArrested"},
                                     {"Civil - Man1WithGun", "Civil - Man1"}});
        person->m_iMode = 0;
    }
    // Runs after the type swap, so skills and standing animation are set up with the person's
    // final type in place.
    for (CPerson* p : {cop, person}) {
        p->SetupSkills();
        p->SetStayAnimation();
    }

    // The trail from the policeman to the person; the ring keeps 40 points, so a walk
    // that would not reach the person (no speed, facing away) ends there.
    person->m_iTrailIndex = kTrailEmpty;
    // The old trail is thrown away first. Follow would otherwise place the policeman on points the
    // person walked before the arrest.
    person->m_bTrailFull = 0;
    float x = cop->m_fPosX, y = cop->m_fPosY;
    const int32_t dir = cop->m_cActDir;
    for (int32_t n = 0; n < kTrailCount; ++n) {
        // The walk keeps the policeman's direction at the start and is clamped at the person's
        // position, so it cannot run past. Each point also records the policeman's layer and door,
        // which Follow applies again when it uses the point.
        cop->StepAlongDirectionClamped(2, dir, &x, &y, person->m_fPosX, person->m_fPosY);
        person->AddTrailPoint(static_cast<uint8_t>(dir), x, y, cop->m_iLayer, cop->m_iDoor);
        // Compared in whole coordinates, so a remaining fraction does not keep the loop adding
        // points at the same place.
        if (TruncToInt(x) == IntX(*person) && TruncToInt(y) == IntY(*person))
            break;
    }

    // The follow action takes over when this one finishes. The mission is told last, when the
    // links, the type and the trail are already in place.
    cop->AddAction(4, kActFollow, ActionArgs().Handle(person->m_ppHandle));
    if (mission)
        mission->OnArrest(cop->m_ppHandle, person->m_ppHandle);
    return ActFinished;
}

// Load reads the fields in exactly this order after the base class part, so a change here needs
// the same change there.
bool CAction_LeadAway::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveKindTarget(out, m_hTarget, m_iTargetId);
    out.I32(m_iMaxDistance);
    out.U8(m_bSameHeading);
    return true;
}

bool CAction_LeadAway::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadKindTarget(in, m_hTarget, m_iTargetId);
    m_iMaxDistance = in.I32();
    m_bSameHeading = in.U8();
    return in.Ok();
}

// ---- 150 ----

namespace {
// The query lets a unit pass its own lead partner, so the follower tests him itself.
bool StandsOn(CPerson& cop, const STrailEntry& e, const CPerson& person) {
    CFloorPolygon shape;
    // The footprint is computed for the direction the policeman currently has, so the direction of
    // the trail point is put in for the call and taken out again before the result is used.
    const int8_t saved = cop.m_cActDir;
    cop.m_cActDir = static_cast<int8_t>(e.cDir & 15);
    cop.GetFootprintAt(shape, e.fX, e.fY, kFootprintPose);
    cop.m_cActDir = saved;
    return shape.FindCrossingEdge(person.m_Footprint) != -1;
}
} // namespace

CAction_Follow::CAction_Follow(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hLed = args.Handle(&m_iLedId);
}

CAction_Follow::~CAction_Follow() {
    // A new order or a cleared queue ends the lead; a person being destroyed no longer
    // answers as a person here, and a world being cleared drops its links anyway.
    CEnvironment* world = m_ppOwner ? GetWorldOf(m_ppOwner) : nullptr;
    // While the world is being cleared the partner may already be gone, so the links are not
    // touched.
    if (world && world->m_bClearing)
        return;
    if (CPerson* cop = dynamic_cast<CPerson*>(GetOwner()); cop && Linked(*cop))
        cop->ReleaseLead(false);
}

// The led person goes ahead and the policeman is set onto the person's trail behind. Each tick
// searches back from the newest point for the first one where the two do not overlap and puts him
// there. It does not finish by itself, only cancelling when one of the two is missing or the
// person is on layer 1.
int32_t CAction_Follow::Update() {
    CPerson* cop = AsPerson(GetOwner());
    CPerson* person = AsPerson(Alive(m_hLed, m_iLedId));
    if (!cop || !person || person->m_iLayer == 1)
        return ActCancelled;
    // The policeman has no movement of his own here, so his moving flag is copied from the person.
    if (person->m_cMoveFlags & kMoveMoving)
        cop->m_cMoveFlags |= kMoveMoving;
    else
        cop->m_cMoveFlags &= static_cast<uint8_t>(~kMoveMoving);
    const int32_t newest = person->m_iTrailIndex;
    // An empty trail has no valid index; the policeman waits until the person has left a point.
    if (newest < 0 || newest >= kTrailCount)
        return ActRunning;
    for (int32_t i = 1; i < kTrailCount; ++i) {
        // Steps backwards round the ring, starting one before the newest point. With newest = 3
        // the indexes are 2, 1, 0 and then 39.
        const int32_t index = ((newest - i) % kTrailCount + kTrailCount) % kTrailCount;
        // Until the ring has been filled once, the slots at and above the newest index hold no
        // older points. In the example the search stops at 39 unless the trail is full.
        if (index >= newest && !person->m_bTrailFull)
            return ActRunning;
        const STrailEntry& e = person->m_Trail[index];
        // Layer, house and door are switched to those of the trail point before the collision
        // query, so that it tests the place the policeman would really be in. The old values are
        // kept for points that turn out to be unusable.
        const int32_t oldLayer = cop->m_iLayer, oldDoor = cop->m_iDoor;
        CBaseObject** oldHouse = cop->m_hHouse;
        cop->m_iLayer = e.iLayer;
        // House and door only matter off layer 0; on layer 0 they are left alone.
        if (cop->m_iLayer != 0 || e.iLayer != 0) {
            if (cop->m_hHouse != person->m_hHouse)
                cop->SetInHouse(person->m_hHouse);
            if (cop->m_iDoor != e.iDoor)
                cop->SetHouseDoor(e.iDoor);
        }
        uint8_t kind = 0;
        CBaseObject** blocker = cop->QueryCollision(kQueryCrossingEdge, e.fX, e.fY, e.cDir, nullptr, &kind, nullptr);
        // Only an overlap with the led person rejects a point. Any other blocker is ignored,
        // because the person has already walked there and the policeman must not be left behind.
        if ((blocker && *blocker == person) || StandsOn(*cop, e, *person)) {
            // Undoes the switch before the next older point is tried, so a search that finds
            // nothing leaves him in his old layer, house and door.
            cop->m_iLayer = oldLayer;
            if (cop->m_hHouse != oldHouse)
                cop->SetInHouse(oldHouse);
            if (cop->m_iDoor != oldDoor)
                cop->SetHouseDoor(oldDoor);
            continue;
        }
        const CPersonType* type = TypeOf(cop);
        // The walking animation starts only when the place really changes and it is not running
        // yet, so it is not restarted every tick. When he is already on the point, he stands as
        // soon as the person does.
        if (cop->m_fPosX != e.fX || cop->m_fPosY != e.fY) {
            if (type && type->m_pGo && cop->m_pActAnim != type->m_pGo)
                cop->SetGoAnimation();
        } else if (const CPersonType* led = TypeOf(person); led && person->m_pActAnim == led->m_pStand) {
            cop->SetStayAnimation();
        }
        cop->SetPositionFacing(e.fX, e.fY, false, e.cDir);
        return ActRunning;
    }
    return ActRunning;
}

bool CAction_Follow::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTableTarget(out, kKindPerson, m_hLed, m_iLedId);
    return true;
}

bool CAction_Follow::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTableTarget(in, kKindPerson, m_hLed, &m_iLedId);
    return in.Ok();
}

// ---- 48 ----

CAction_CheckPerson::CAction_CheckPerson(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
    m_iMaxDistance = args.Int();
}

// Called in Start and again on every update, because the target can die, be injured or walk away
// during the check. A negative distance means no limit, and targets that are not people only have
// to exist and be near enough.
bool CAction_CheckPerson::IsValid() const {
    const CBaseObject* owner = GetOwner();
    CBaseObject* target = Alive(m_hTarget, m_iTargetId);
    if (!owner || !target)
        return false;
    if (m_iMaxDistance >= 0) {
        const double dx = IntX(*owner) - IntX(*target), dy = IntY(*owner) - IntY(*target);
        if (std::sqrt(dx * dx + dy * dy) > m_iMaxDistance)
            return false;
    }
    const CPerson* person = AsPerson(target);
    return !person || (!person->IsInjured() && person->m_iLayer != 1);
}

int32_t CAction_CheckPerson::Start() {
    if (!IsValid())
        return ActFinished;
    CMovedObject* unit = Mover(GetOwner());
    // A type without a check animation skips the pose, and Update then finishes as soon as the
    // unit faces the target.
    if (const CPersonType* type = TypeOf(GetOwner()); unit && type && type->m_pCheck) {
        unitpose::Show(*unit, type->m_pCheck, kPlayOnce);
        unit->m_iFrame = 0;
    }
    return ActRunning;
}

int32_t CAction_CheckPerson::Update() {
    CMovedObject* unit = Mover(GetOwner());
    if (!unit)
        return ActFinished;
    // This test also protects the next step, which reads the target's position without another
    // check.
    if (!IsValid()) {
        unitpose::Stay(*unit, kLoop);
        return ActFinished;
    }
    // The facing is worked out once, with -1 standing for not yet known. A target that moves
    // afterwards does not make the unit turn again.
    if (m_iFacing < 0)
        m_iFacing = HeadingTowards(*unit, (*m_hTarget)->m_fPosX, (*m_hTarget)->m_fPosY);
    if (unit->m_cActDir != m_iFacing) {
        unit->SetDirection(OneStepTurn(unit->m_cActDir, m_iFacing));
        return ActRunning;
    }
    const CPersonType* type = TypeOf(unit);
    if (type && unitpose::IsCurrent(*unit, type->m_pCheck)) {
        // The unit holds the check pose until its last frame; only then does it stand and the
        // mission hear of the check. A check broken off above does not reach the mission.
        if (unit->m_iFrame < unitpose::LastFrame(*unit))
            return ActRunning;
        unitpose::Stay(*unit, kLoop);
        unit->m_iFrame = 0;
    }
    if (CBaseMission* mission = GetCurrentMission())
        mission->OnAction48(m_ppOwner, m_hTarget, m_iMaxDistance);
    return ActFinished;
}

bool CAction_CheckPerson::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTarget(out, ETargetFields::KindIndexId, m_hTarget, m_iTargetId);
    out.I32(m_iMaxDistance);
    out.I32(m_iFacing);
    return true;
}

bool CAction_CheckPerson::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTarget(in, ETargetFields::KindIndexId, m_hTarget, &m_iTargetId);
    m_iMaxDistance = in.I32();
    m_iFacing = in.I32();
    // A facing outside 0 to 15 would never equal the unit's direction and would keep it turning
    // for ever, so the load fails. -1 is allowed for a check saved before its first update.
    if (m_iFacing < -1 || m_iFacing > 15)
        in.Fail();
    return in.Ok();
}

// ---- 73 ----

CAction_Unlink::CAction_Unlink(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
}

int32_t CAction_Unlink::Update() {
    // A target that no longer exists needs nothing undone, so the action finishes either way.
    if (CPerson* person = AsPerson(Alive(m_hTarget, m_iTargetId)))
        person->m_bBeingCarried = 0;
    return ActFinished;
}

bool CAction_Unlink::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTableTarget(out, kKindPerson, m_hTarget, m_iTargetId);
    return true;
}

bool CAction_Unlink::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTableTarget(in, kKindPerson, m_hTarget, &m_iTargetId);
    return in.Ok();
}

// ---- 84, 85 ----

int32_t CAction_BlockCivils::Start() {
    ShowBlock(GetOwner());
    return ActRunning;
}

// Keeps running until something else removes it from the queue; DisplaceCivils below does the same
// work for a limited time.
int32_t CAction_BlockCivils::Update() {
    PushCivilians(m_ppOwner);
    return ActRunning;
}

int32_t CAction_DisplaceCivils::Start() {
    ShowBlock(GetOwner());
    // 4000 / 50 gives 80 ticks. Update counts down after pushing, so the push is given 80 times
    // and the action ends on the 80th update.
    m_iTicks = 4000 / 50;
    return ActRunning;
}

int32_t CAction_DisplaceCivils::Update() {
    PushCivilians(m_ppOwner);
    if (--m_iTicks > 0)
        return ActRunning;
    CMovedObject* unit = Mover(GetOwner());
    // Only the block pose is ended here; if the unit shows something else by now, that is left
    // alone.
    if (const CPersonType* type = TypeOf(unit); unit && type && unitpose::IsCurrent(*unit, type->m_pBlock))
        unitpose::Stay(*unit);
    return ActFinished;
}

bool CAction_DisplaceCivils::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    // Only the remaining ticks are stored, so a loaded action carries on with the rest of its
    // time.
    SaveInts(out, &m_iTicks, 1);
    return true;
}

bool CAction_DisplaceCivils::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadInts(in, &m_iTicks, 1);
    return in.Ok();
}

// ---- 120 ----

int32_t CAction_StopCars::Start() {
    CMovedObject* unit = Mover(GetOwner());
    const CPersonType* type = TypeOf(unit);
    // A unit already in the use pose does not go down a second time.
    if (unit && type && !unitpose::IsCurrent(*unit, type->m_pUse) && type->m_pGoDown)
        unitpose::Show(*unit, type->m_pGoDown, kPlayOnce);
    return ActRunning;
}

namespace {
// The GODOWN (or GOUP) posture ends in the pose that follows it; false while it plays.
bool PostureDone(CMovedObject& unit, CAnimation* posture, CAnimation* next) {
    // If another animation is showing, there is nothing to wait for. That also lets types without
    // this posture start work at once.
    if (!unitpose::IsCurrent(unit, posture))
        return true;
    if (unit.m_iFrame < unitpose::LastFrame(unit))
        return false;
    if (!unitpose::Show(unit, next, kLoop))
        unitpose::Stay(unit, kLoop);
    // Starts the following pose at its first frame instead of at the frame number the posture
    // ended with.
    unit.m_iFrame = 0;
    return true;
}
} // namespace

int32_t CAction_StopCars::Update() {
    CMovedObject* unit = Mover(GetOwner());
    CEnvironment* world = WorldOf(m_ppOwner);
    if (!unit || !world)
        return ActRunning;
    // No car is stopped while the unit is still going down.
    if (const CPersonType* type = TypeOf(unit); type && !PostureDone(*unit, type->m_pGoDown, type->m_pUse))
        return ActRunning;
    for (CBaseObject** h : world->GetObjectsInRadius(unit->m_fPosX, unit->m_fPosY, 70.0f, 0)) {
        CCar* car = AsCar(h ? *h : nullptr);
        // Only cars in mode 4, the traffic cars, are stopped.
        if (!car || car->m_iMode != 4)
            continue;
        const int32_t current = car->GetActionNumber();
        // Skipping cars that already wait keeps the waits from piling up, as the search runs on
        // every tick. A car whose 15 seconds are over and that is still near and oncoming gets a
        // new wait.
        if (current == kActWait || current == kActExplode || !IsOncoming(unit->m_cActDir, car->m_cActDir))
            continue;
        StopCar(*car);
    }
    return ActRunning;
}

// ---- 135 ----

namespace {
struct SPathEdge {
    const CPath* path = nullptr;
    int32_t index = -1;
    // Larger than any distance on the map, so the first edge measured replaces it. A null path
    // after the search means no edge was found.
    int32_t distance = 999999999;
};

// The distance from a point to the segment a-b, truncated.
int32_t SegmentDistance(int32_t x, int32_t y, SPoint16 a, SPoint16 b) {
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    // t is the place of the nearest point along the segment, from 0 at a to 1 at b. For the
    // segment (0,0) to (10,0), the point (5,3) gives t = 0.5 and distance 3; (13,4) gives 1.3,
    // clamped to 1, and distance 5. A segment of length 0 is measured to a.
    double t = l2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + t * dx - x, ey = a.y + t * dy - y;
    return TruncToInt(std::sqrt(ex * ex + ey * ey));
}

// The edge of a path nearest to the point; the first on a tie.
void NearestEdge(const CPath& path, int32_t x, int32_t y, SPathEdge& best) {
    // The caller's best result carries over, so several paths can be searched one after another.
    // Writing the condition as i + 1 keeps an empty path from underflowing the unsigned size.
    for (size_t i = 0; i + 1 < path.m_Points.size(); ++i) {
        const int32_t d = SegmentDistance(x, y, path.m_Points[i], path.m_Points[i + 1]);
        if (d < best.distance)
            best = {&path, static_cast<int32_t>(i), d};
    }
}

// Does not check the index, so k has to name an existing point.
SPointF Pt(const CPath& path, int32_t k) {
    const SPoint16 p = path.m_Points[static_cast<size_t>(k)];
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

// The lane offset of edge k. Indexes outside the list give 0, which Redirect takes as a path
// without a lane to turn back into.
int32_t Off(const CPath& path, int32_t k) {
    return k >= 0 && static_cast<size_t>(k) < path.m_piValues.size() ? path.m_piValues[static_cast<size_t>(k)] : 0;
}

// The point m moved by off to the side of travel along the vector (ex, ey).
SPointF Across(SPointF m, float ex, float ey, int32_t off) {
    // Only the direction of the vector counts, not its length. With off = 5 and m = (0,0), the
    // vector (10,0) gives (0,5) and (0,10) gives (-5,0). Reversing the vector moves the point to
    // the other side, which is how the return lane is found. A vector of almost no length leaves
    // the point where it is instead of dividing by zero.
    const float l = std::sqrt(ex * ex + ey * ey);
    if (l <= 0.001f)
        return m;
    return {m.x - static_cast<float>(off) * (ey / l), m.y - static_cast<float>(off) * (-ex / l)};
}

SPointF Unit(SPointF a, SPointF b) {
    const float dx = b.x - a.x, dy = b.y - a.y, l = std::sqrt(dx * dx + dy * dy);
    return l > 0.0f ? SPointF{dx / l, dy / l} : SPointF{0.0f, 0.0f};
}

int32_t Dir(SPointF a, SPointF b) { return GetDirectionFromTo(a.x, a.y, b.x, b.y); }

// A path the car can be turned back along: two points at least and no edge of length 0.
bool CanTurnBack(const CPath* path) {
    if (!path || path->m_Points.size() < 2)
        return false;
    for (size_t i = 0; i + 1 < path->m_Points.size(); ++i)
        if (path->m_Points[i].x == path->m_Points[i + 1].x && path->m_Points[i].y == path->m_Points[i + 1].y)
            return false;
    return true;
}

// Queues the drive back along the path from edge j to its start, in the lanes of the
// other side, and the car's leaving the world there.
void QueueTurnBack(CCar& car, const CPath& path, int32_t j) {
    // With 16 directions, 4 steps are a quarter turn. An edge heading 4 gives perp = 0 across the
    // road and back = 12, the opposite of 4.
    const int32_t perp = WrapDirection(static_cast<int8_t>(Dir(Pt(path, j), Pt(path, j + 1)) - 4));
    const int32_t back = WrapDirection(static_cast<int8_t>(perp - 4));
    const SDirectionRow& step = g_DirectionTable[perp];
    const float offJ = static_cast<float>(Off(path, j));
    // The car drives at the lane offset on one side of the path, so twice the offset puts a beside
    // it in the opposite lane. The point b is the start of edge j, moved by one offset into the
    // same lane.
    const SPointF a{car.m_fPosX + 2.0f * offJ * step.fDirX, car.m_fPosY + 2.0f * offJ * step.fDirY};
    const SPointF pj = Pt(path, j);
    const SPointF b{pj.x + offJ * step.fDirX, pj.y + offJ * step.fDirY};
    // The leading 2 is the number of points; each has x, y, heading and a closing or following
    // value in the order the go-nearest action reads. Both points face back, so either one leaves
    // the car turned round.
    car.AddAction(4, kActGoNearest,
                  ActionArgs().Int(2).Double(a.x).Double(a.y).Int(back).Double(b.x).Double(b.y).Int(back).Int(0));

    SPointF q = pj;
    if (j > 0) {
        const SPointF prev = Pt(path, j - 1);
        // The start of the return lane for the next edge, measured along the direction the car
        // will now drive. With j = 0 there is no further edge, and the car disappears after the
        // turn.
        q = Across(pj, prev.x - pj.x, prev.y - pj.y, Off(path, j - 1));
    }
    SPointF from = a;
    int32_t heading = back;
    // Goes through the remaining points back to the start of the path and queues one straight move
    // for each.
    for (int32_t k = j - 1; k >= 0; --k) {
        SPointF next;
        const SPointF pk = Pt(path, k);
        if (k == 0) {
            const SPointF p1 = Pt(path, 1);
            next = Across(pk, pk.x - p1.x, pk.y - p1.y, Off(path, 0));
        } else {
            const SPointF before = Pt(path, k - 1), after = Pt(path, k + 1);
            // The place beside this point in the lane of the edge that follows on the way back. It
            // is used as it is when the road runs straight on or the lanes do not cross.
            const SPointF r = Across(pk, before.x - pk.x, before.y - pk.y, Off(path, k - 1));
            next = r;
            if (Dir(after, pk) != Dir(pk, before)) {
                const SPointF u1 = Unit(after, pk), u2 = Unit(pk, before);
                int ix = 0, iy = 0;
                // At a bend the car should turn where the two lanes meet. Coming from (100,0) to
                // (0,0) and on to (0,-100) with offset 5, the lanes run along y = -5 and x = 5 and
                // meet at (5,-5). The 20000 units only make both lines long enough to cross.
                if (IntersectLines(TruncToInt(q.x), TruncToInt(q.y), TruncToInt(q.x + 20000.0f * u1.x),
                                   TruncToInt(q.y + 20000.0f * u1.y), TruncToInt(r.x), TruncToInt(r.y),
                                   TruncToInt(r.x + 20000.0f * u2.x), TruncToInt(r.y + 20000.0f * u2.y), &ix, &iy))
                    next = {static_cast<float>(ix), static_cast<float>(iy)};
            }
        }
        q = next;
        const int32_t d = Dir(from, next);
        // A turn is queued only where the heading changes, so collinear edges follow each other
        // without one.
        if (d != heading) {
            car.QueueTurnAt(4, from.x, from.y, d, 1);
            heading = d;
        }
        car.QueueStraightMove1Flag128(4, next.x, next.y);
        from = next;
    }
    // The last order, carried out when the car has reached the start of the path.
    car.AddAction(4, kActDisappear);
}
} // namespace

// Finds the traffic path edge nearest to the unit, turns the unit against its direction and starts
// the raising posture. Without a traffic path there is nothing to redirect and the action is
// cancelled.
int32_t CAction_Redirect::Start() {
    CMovedObject* unit = Mover(GetOwner());
    CEnvironment* world = WorldOf(m_ppOwner);
    if (!unit || !world)
        return ActCancelled;
    SPathEdge best;
    for (const CPath* path : world->m_Paths)
        if (path && path->m_bTraffic)
            NearestEdge(*path, IntX(*unit), IntY(*unit), best);
    if (!best.path)
        return ActCancelled;
    const SPointF p = Pt(*best.path, best.index), q = Pt(*best.path, best.index + 1);
    // Faces the cars coming along the edge: an edge heading 6 gives 14, and IsOncoming then
    // accepts cars heading 4 to 8.
    m_iFacing = (GetTurnDirection(p.x, p.y, q.x, q.y, p.x) + 8) % 16;
    // Later decides whether cars are turned back or only stopped. The limit matches the 80 units
    // in which Update looks for cars.
    m_bNearPath = best.distance < 80 ? 1 : 0;
    if (const CPersonType* type = TypeOf(unit); type && type->m_pGoUp) {
        unitpose::Show(*unit, type->m_pGoUp, kPlayOnce);
        unit->m_iFrame = 0;
    }
    return ActRunning;
}

int32_t CAction_Redirect::Update() {
    CMovedObject* unit = Mover(GetOwner());
    CEnvironment* world = WorldOf(m_ppOwner);
    if (!unit || !world)
        return ActRunning;
    // Turning comes first, because the test for oncoming cars depends on the unit's final
    // direction.
    if (unit->m_cActDir != m_iFacing) {
        unit->SetDirection(OneStepTurn(unit->m_cActDir, m_iFacing));
        return ActRunning;
    }
    const CPersonType* type = TypeOf(unit);
    if (type && unitpose::IsCurrent(*unit, type->m_pGoUp) && unit->m_iFrame >= unitpose::LastFrame(*unit)) {
        unitpose::Show(*unit, type->m_pRedirect, kLoop);
        unit->m_iFrame = 0;
    }
    // Cars are handled only while the redirect pose is showing, so none is turned during the
    // raising posture.
    if (!type || !unitpose::IsCurrent(*unit, type->m_pRedirect))
        return ActRunning;
    for (CBaseObject** h : world->GetObjectsInRadius(unit->m_fPosX, unit->m_fPosY, 80.0f, 0)) {
        CCar* car = AsCar(h ? *h : nullptr);
        if (!car || car == GetOwner() || car->m_iMode != 4 || car->GetActionNumber() == kActExplode ||
            car->m_bRedirected || !IsOncoming(unit->m_cActDir, car->m_cActDir))
            continue;
        // The mark makes sure a car is handled once. Without it, the next tick would clear the
        // turn-back orders just queued and build them again.
        car->m_bRedirected = 1;
        car->ClearActions();
        const CPath* path = car->m_pTrafficPath;
        // Stays without a path when the car has none or cannot be turned back along it; the
        // condition below tests that before it uses the index.
        SPathEdge edge;
        if (CanTurnBack(path))
            NearestEdge(*path, IntX(*car), IntY(*car), edge);
        if (edge.path && Off(*path, edge.index) != 0 && m_bNearPath)
            QueueTurnBack(*car, *path, edge.index);
        else if (car->GetActionNumber() != kActWait)
            StopCar(*car); // no path to turn back along (missions 4 and 7 set mode 4 too)
    }
    return ActRunning;
}

bool CAction_Redirect::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    out.I32(m_iFacing);
    out.U8(m_bNearPath);
    return true;
}

bool CAction_Redirect::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    m_iFacing = in.I32();
    m_bNearPath = in.U8();
    // The same rule as in CheckPerson: a facing no unit can have would keep it turning for ever.
    if (m_iFacing < -1 || m_iFacing > 15)
        in.Fail();
    return in.Ok();
}

// ---- 53 ----

namespace {
// Reduces the 16 directions to the four a roadblock can run in: 4 becomes 2, 5 becomes 6 and 12
// becomes 10. Direction 0 falls through to 14 together with 13, 14 and 15.
int32_t RollDirectionFor(int32_t dir) {
    if (dir >= 1 && dir <= 4)
        return 2;
    if (dir >= 5 && dir <= 8)
        return 6;
    if (dir >= 9 && dir <= 12)
        return 10;
    return 14;
}

// The length of a type along a direction; 0 without a type or with a direction outside the table.
int32_t AlongOf(const CBaseType* type, int32_t dir) { return type && dir >= 0 && dir < 16 ? type->m_aiAlong[dir] : 0; }
} // namespace

int32_t CAction_RollOutRoadblock::Start() {
    CMovedObject* unit = Mover(GetOwner());
    if (!unit)
        return ActFinished;
    m_iRollDir = RollDirectionFor(unit->m_cActDir);
    // Directions 2 and 10 are opposite ways along the same line and share one type; 6 and 14 use
    // the other.
    m_pSegmentType = FindObjectTypeNamed(m_iRollDir == 2 || m_iRollDir == 10 ? "roadblock" : "roadblock_1", "misc");
    if (!m_pSegmentType)
        return ActFinished;
    // The extra 0.5 keeps neighbouring segments from touching, which would make the placement test
    // refuse them. With a segment length of 30 and a unit length of 20, the step is 30.5 and the
    // first segment lies 40.5 from the unit.
    m_fStep = static_cast<float>(AlongOf(m_pSegmentType, m_iRollDir)) + 0.5f;
    const float first = m_fStep + static_cast<float>(AlongOf(unit->m_pType, unit->m_cActDir) / 2);
    const SDirectionRow& step = g_DirectionTable[m_iRollDir];
    m_fNextX = unit->m_fPosX + first * step.fDirX;
    m_fNextY = unit->m_fPosY + first * step.fDirY;
    m_iPlaced = 0;
    return ActRunning;
}

// Turns the unit into the roll direction and then lays one segment per tick, until seven are down
// or a place is refused.
int32_t CAction_RollOutRoadblock::Update() {
    CMovedObject* unit = Mover(GetOwner());
    CEnvironment* world = WorldOf(m_ppOwner);
    if (!unit || !world || !m_pSegmentType)
        return Finish();
    if (unit->m_cActDir != m_iRollDir) {
        unit->SetPositionFacing(unit->m_fPosX, unit->m_fPosY, false, OneStepTurn(unit->m_cActDir, m_iRollDir));
        return ActRunning;
    }
    if (const CPersonType* type = TypeOf(unit); type && type->m_pUse && !unitpose::IsCurrent(*unit, type->m_pUse))
        unitpose::Show(*unit, type->m_pUse, kLoop);
    // The segment is created far off the map and reaches its real place only through the tested
    // SetPosition below.
    CBaseObject** segment = world->CreateObject(m_pSegmentType, -2323.0f, -2323.0f);
    if (!segment || !*segment)
        return Finish();
    // A non-zero result means the place was refused. The new segment is deleted before anything
    // links to it, so the chain laid so far stays intact.
    if ((*segment)->SetPosition(m_fNextX, m_fNextY, true, 0)) {
        world->DeleteObject(segment);
        return Finish();
    }
    // Links the chain both ways: the previous segment gets the new one as next, and the new one
    // gets the previous as its first argument. The very first segment gets null there.
    if (CAction_BelongToRoadblock* last = SegmentLink(m_hLast, m_iLastId))
        SetHandle(segment, last->m_hNext, last->m_iNextId);
    (*segment)->AddAction(0, kActBelongToRoadblock,
                          ActionArgs().Handle(Alive(m_hLast, m_iLastId) ? m_hLast : nullptr).Int(m_iRollDir));
    m_hLast = segment;
    TakeSlotId(m_hLast, m_iLastId);
    if (++m_iPlaced >= kMaxSegments)
        return Finish();
    const SDirectionRow& step = g_DirectionTable[m_iRollDir];
    m_fNextX += m_fStep * step.fDirX;
    m_fNextY += m_fStep * step.fDirY;
    return ActRunning;
}

// The unit becomes a plain policeman however many segments were laid, even when the first place
// was refused.
int32_t CAction_RollOutRoadblock::Finish() {
    CPerson* cop = AsPerson(GetOwner());
    if (!cop)
        return ActFinished;
    unitpose::SwapType(*cop, {{"PolicemanWithRoadblock", "Policeman"}});
    if (const CPersonType* type = TypeOf(cop); type && unitpose::IsCurrent(*cop, type->m_pUse))
        unitpose::Stay(*cop);
    return ActFinished;
}

bool CAction_RollOutRoadblock::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    out.I32(m_iRollDir);
    out.I32(m_iPlaced);
    out.F32(m_fStep);
    // The type is stored by name and category, as the pointer means nothing in another session.
    SaveName(out, m_pSegmentType ? m_pSegmentType->m_pName : std::string());
    SaveName(out, m_pSegmentType ? m_pSegmentType->m_Category : std::string());
    // A dead segment is written as null, because this format holds no id by which loading could
    // tell that the slot has been reused.
    SaveTarget(out, ETargetFields::IndexKind, Alive(m_hLast, m_iLastId) ? m_hLast : nullptr, m_iLastId);
    out.F32(m_fNextX);
    out.F32(m_fNextY);
    return true;
}

bool CAction_RollOutRoadblock::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    m_iRollDir = in.I32();
    m_iPlaced = in.I32();
    m_fStep = in.F32();
    const std::string name = LoadName(in);
    const std::string category = LoadName(in);
    LoadObjectNoId(in, m_hLast, m_iLastId);
    m_fNextX = in.F32();
    m_fNextY = in.F32();
    // The value is used as an index into the direction table, so anything outside 0 to 15 fails
    // the load.
    if (m_iRollDir < 0 || m_iRollDir > 15)
        in.Fail();
    // A type that cannot be had again ends the roll-out on its next tick.
    m_pSegmentType = name.empty() ? nullptr : FindObjectTypeNamed(name, category);
    return in.Ok();
}

// ---- 54 ----

CAction_BelongToRoadblock::CAction_BelongToRoadblock(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hPrev = args.Handle(&m_iPrevId);
    // Without a previous segment the id is set to -1, which marks the beginning of the chain.
    if (!m_hPrev)
        m_iPrevId = -1;
    m_iRollDir = args.Int();
}

// Holds the roadblock together. When a linked neighbour is gone, the segment removes itself, its
// other neighbour then sees the same, and so the loss of one piece spreads along the whole chain.
// An empty link marks an end and does not count as a loss.
int32_t CAction_BelongToRoadblock::Update() {
    if ((m_hPrev.slot && !Alive(m_hPrev, m_iPrevId)) || (m_hNext.slot && !Alive(m_hNext, m_iNextId)))
        return ActRemoveOwner;
    return ActRunning;
}

bool CAction_BelongToRoadblock::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTableTarget(out, kKindObject, m_hPrev.slot, m_hPrev.slot ? m_iPrevId : -1);
    SaveTableTarget(out, kKindObject, m_hNext.slot, m_hNext.slot ? m_iNextId : -1);
    out.I32(m_iRollDir);
    return true;
}

bool CAction_BelongToRoadblock::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTableTarget(in, kKindObject, m_hPrev, &m_iPrevId);
    LoadTableTarget(in, kKindObject, m_hNext, &m_iNextId);
    m_iRollDir = in.I32();
    return in.Ok();
}

// ---- 55 ----

CAction_UnrollRoadblock::CAction_UnrollRoadblock(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hEndA = args.Handle(&m_iEndAId);
    m_iXA = args.Int();
    m_iYA = args.Int();
    m_iHeadingA = args.Int();
    m_hEndB = args.Handle(&m_iEndBId);
    m_iXB = args.Int();
    m_iYB = args.Int();
    m_iHeadingB = args.Int();
}

// Finds out which end of the roadblock the policeman has reached and begins to take it up from
// there.
int32_t CAction_UnrollRoadblock::Start() {
    CPerson* cop = AsPerson(GetOwner());
    if (!cop)
        return ActFinished;
    const int32_t px = IntX(*cop), py = IntY(*cop), o = cop->m_cActDir;
    auto at = [&](int32_t x, int32_t y, int32_t heading) {
        // Up to 9 units off in x and y still counts as arrived, but the heading has to match
        // exactly. End A is tested first and wins if both fit.
        return std::abs(px - x) < 10 && std::abs(py - y) < 10 && o == heading;
    };
    if (at(m_iXA, m_iYA, m_iHeadingA)) {
        m_hCurrent = m_hEndA;
        m_iCurrentId = m_iEndAId;
    } else if (at(m_iXB, m_iYB, m_iHeadingB)) {
        m_hCurrent = m_hEndB;
        m_iCurrentId = m_iEndBId;
    } else {
        ConsolePrint("CAction_UnrollRoadblock cleared: target position not reached");
        return ActFinished;
    }
    // The remaining segments move against the policeman's facing, which brings them towards him.
    m_iPullDir = (o + 8) % 16;
    // Only the type of this segment is needed, for its length. End A is preferred, and the current
    // end stands in when A is gone.
    const CBaseObject* end = Alive(m_hEndA, m_iEndAId);
    if (!end)
        end = Alive(m_hCurrent, m_iCurrentId);
    m_fStep = static_cast<float>(AlongOf(end ? end->m_pType : nullptr, m_iPullDir));
    unitpose::SwapType(*cop, {{"Policeman", "PolicemanWithRoadblock"}});
    if (const CPersonType* type = TypeOf(cop); type && type->m_pUse)
        unitpose::Show(*cop, type->m_pUse, kLoop);
    return ActRunning;
}

// Takes up one segment per tick: it deletes the current end and moves the rest one segment length
// in the pull direction, so the next segment arrives where the last one lay.
int32_t CAction_UnrollRoadblock::Update() {
    CEnvironment* world = WorldOf(m_ppOwner);
    CAction_BelongToRoadblock* link = SegmentLink(m_hCurrent, m_iCurrentId);
    CMovedObject* unit = Mover(GetOwner());
    auto done = [&] {
        if (const CPersonType* type = TypeOf(unit); unit && type && unitpose::IsCurrent(*unit, type->m_pUse))
            unitpose::Stay(*unit);
        return ActFinished;
    };
    if (!world || !link)
        return done();
    // The next handle and id are copied out now, because the link belongs to the segment that is
    // deleted below.
    CBaseObject** next = Alive(link->m_hNext, link->m_iNextId) ? link->m_hNext : nullptr;
    const int32_t nextId = next ? link->m_iNextId : -1;
    if (CAction_BelongToRoadblock* nextLink = SegmentLink(next, nextId)) {
        // Cuts the link back before the deletion. Otherwise the next segment would find its
        // neighbour dead and remove itself, and the rest of the chain after it.
        nextLink->m_hPrev = nullptr;
        nextLink->m_iPrevId = -1;
    }
    world->DeleteObject(m_hCurrent);
    m_hCurrent = next;
    m_iCurrentId = nextId;
    if (!next)
        return done();
    // Seven segments at most: a cyclic chain read from a savegame ends.
    const SDirectionRow& step = g_DirectionTable[m_iPullDir & 15];
    // Follows the next links from the new end and moves each segment on the way, stopping at the
    // first one that is dead or has no link action.
    CBaseObject** h = next;
    int32_t id = nextId;
    for (int32_t n = 0; n < kMaxSegments; ++n) {
        CBaseObject* segment = Alive(h, id);
        if (!segment)
            break;
        // The result is not looked at, so a segment that could not be moved does not stop the
        // others.
        segment->SetPosition(segment->m_fPosX + m_fStep * step.fDirX, segment->m_fPosY + m_fStep * step.fDirY, false,
                             0);
        CAction_BelongToRoadblock* l = SegmentLink(h, id);
        if (!l)
            break;
        h = l->m_hNext;
        id = l->m_iNextId;
    }
    return ActRunning;
}

bool CAction_UnrollRoadblock::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    // Writes a dead end as null, for the same reason as in the roll-out: without a stored id,
    // loading would take whatever object is in the slot.
    auto end = [&](CBaseObject** h, int32_t id) {
        SaveTarget(out, ETargetFields::IndexKind, Alive(h, id) ? h : nullptr, id);
    };
    end(m_hEndA, m_iEndAId);
    SaveInts(out, &m_iXA, 1);
    SaveInts(out, &m_iYA, 1);
    SaveInts(out, &m_iHeadingA, 1);
    end(m_hEndB, m_iEndBId);
    SaveInts(out, &m_iXB, 1);
    SaveInts(out, &m_iYB, 1);
    SaveInts(out, &m_iHeadingB, 1);
    out.F32(m_fStep);
    out.I32(m_iPullDir);
    // The current end is stored separately from A and B, since after the first tick it is a
    // segment between the two.
    end(m_hCurrent, m_iCurrentId);
    return true;
}

bool CAction_UnrollRoadblock::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadObjectNoId(in, m_hEndA, m_iEndAId);
    m_iXA = in.I32();
    m_iYA = in.I32();
    m_iHeadingA = in.I32();
    LoadObjectNoId(in, m_hEndB, m_iEndBId);
    m_iXB = in.I32();
    m_iYB = in.I32();
    m_iHeadingB = in.I32();
    m_fStep = in.F32();
    m_iPullDir = in.I32();
    LoadObjectNoId(in, m_hCurrent, m_iCurrentId);
    // Start works the direction out modulo 16, so a value outside 0 to 15 cannot come from a
    // running action.
    if (m_iPullDir < 0 || m_iPullDir > 15)
        in.Fail();
    return in.Ok();
}

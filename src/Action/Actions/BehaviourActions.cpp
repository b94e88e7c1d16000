// Elementary behaviours: turning to a point or an object, fleeing, stopping another
// object and going to a side of an object.
#include "Action/Actions/BehaviourActions.h"
#include "Action/ActionFactory.h"
#include "Units/UnitKinds.h"

#include "Action/ActionArgs.h"
#include "Action/Actions/MoveActions.h"
#include "Base/FileCoordinate.h"
#include "Base/Helper.h"
#include "Movement/PathFollower.h"
#include "Platform/Stream.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonServices.h"
#include "Units/Person/PersonType.h"
#include "World/Environment.h"

namespace {
// Update and Load both refuse a slot outside 0 to 5, because it is used directly as an index into
// m_aEscape.
constexpr int32_t kPushSlots = 6;
constexpr int32_t kCrowdPushSlot = 5;
constexpr int32_t kCrowdPush = 1000;
constexpr int32_t kShark = 6; // "Animal - Shark"
// The directions a fleeing unit tries, around its heading.
constexpr int32_t kFleeTries[9] = {0, 1, -1, 2, -2, 3, -3, 4, -4};

// A civilian in the way of a fleeing unit makes room.
bool GivesWay(const CPerson& person) {
    // Injured persons and persons being led are never pushed, whatever their role.
    const int32_t role = person.m_iRole;
    return !person.m_bInjured && !person.GetLed() &&
           (role == 0 || role == 1 || role == 2 || role == kRoleAnimal || role == kRoleInWater);
}

// The persons tell a flight they renew through these.
bool ReadFlee(CAction* action, int32_t* heading, int32_t* slot) {
    // On any other kind of action this returns false and leaves both outputs untouched. The
    // heading loses its fraction of a degree here.
    auto* flee = dynamic_cast<CAction_Flee*>(action);
    if (!flee)
        return false;
    *heading = static_cast<int32_t>(flee->m_fAngle);
    *slot = flee->m_iSlot;
    return true;
}

// Changes the running flight in place. Update derives its direction from m_fAngle on every tick,
// so the new heading counts from the next one.
void RenewFlee(CAction* action, int32_t heading, int32_t grace) {
    if (auto* flee = dynamic_cast<CAction_Flee*>(action)) {
        flee->m_fAngle = static_cast<float>(heading);
        flee->m_iGrace = grace;
    }
}

// Both flee constructors call this, so the hooks are set once any flee action has been built.
// Setting them again stores the same two functions.
void OfferFleeToPersons() {
    g_PersonServices.readFlee = ReadFlee;
    g_PersonServices.renewFlee = RenewFlee;
}

// The wanted direction as a 32-bit field with the direction in its low byte.
void SaveWanted(Platform::BinaryWriter& out, uint8_t wanted) { out.I32(wanted); }
uint8_t LoadWanted(Platform::BinaryReader& in) { return static_cast<uint8_t>(in.I32() & 0xff); }
} // namespace

KV2_REGISTER_ACTION(kActTurnToPoint, CAction_TurnToPoint);
KV2_REGISTER_ACTION(kActTurnToObject, CAction_TurnToObject);
KV2_REGISTER_ACTION(kActFlee, CAction_Flee);
KV2_REGISTER_ACTION(kActStopTarget, CAction_StopTarget);
KV2_REGISTER_ACTION(kActGoToSide, CAction_GoToSide);

// The angle is measured against (0, -100), screen-up, and does not tell left from right; the sideX
// test adds that. A point level with the owner gives 90 degrees: to the right it stays 90, to the
// left it becomes 270.
int32_t GetTurnDirection(float x, float y, float toX, float toY, float sideX) {
    float a = static_cast<float>(GetAngleBetween(toX - x, toY - y, 0.0f, -100.0f));
    if (sideX >= toX)
        a = 360.0f - a;
    return GetDirectionIndex(a, true);
}

// ---- 1 ----

CAction_TurnToPoint::CAction_TurnToPoint(CBaseObject** owner, ActionArgReader& args)
    : CAction(owner), m_iX(args.Int()), m_iY(args.Int()) {}

int32_t CAction_TurnToPoint::Start() {
    const CBaseObject* owner = GetOwner();
    if (!owner)
        return ActFinished;
    // The target is a whole number, so for coordinates from zero up the truncation does not alter
    // the side test: 100.7 and 100 are both at or past a toX of 100, and both short of 101.
    m_cWanted = static_cast<uint8_t>(GetTurnDirection(owner->m_fPosX, owner->m_fPosY, static_cast<float>(m_iX),
                                                      static_cast<float>(m_iY),
                                                      static_cast<float>(TruncToInt(owner->m_fPosX))));
    // The first turning step is taken in the same call, after m_cWanted has replaced its 255.
    return Update();
}

int32_t CAction_TurnToPoint::Update() { return TurnStepToward(GetOwner(), m_cWanted); }

bool CAction_TurnToPoint::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    out.I32(m_iX);
    out.I32(m_iY);
    SaveWanted(out, m_cWanted);
    return true;
}

bool CAction_TurnToPoint::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    m_iX = in.I32();
    m_iY = in.I32();
    // The fields carry no tags in the stream, so this order has to stay the one Save writes.
    m_cWanted = LoadWanted(in);
    return in.Ok();
}

// ---- 2 ----

CAction_TurnToObject::CAction_TurnToObject(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
}

// The direction is worked out once, here. Update no longer looks at the target, so a target that
// moves or disappears afterwards does not change the turn.
int32_t CAction_TurnToObject::Start() {
    const CBaseObject* owner = GetOwner();
    if (!owner || !IsHandleValid(m_hTarget, m_iTargetId))
        return ActFinished;
    const CBaseObject* target = *m_hTarget;
    m_cWanted = static_cast<uint8_t>(
        GetTurnDirection(owner->m_fPosX, owner->m_fPosY, target->m_fPosX, target->m_fPosY, owner->m_fPosX));
    return Update();
}

int32_t CAction_TurnToObject::Update() { return TurnStepToward(GetOwner(), m_cWanted); }

bool CAction_TurnToObject::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveTarget(out, ETargetFields::KindIndexId, m_hTarget, m_iTargetId);
    SaveWanted(out, m_cWanted);
    return true;
}

bool CAction_TurnToObject::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadTarget(in, ETargetFields::KindIndexId, m_hTarget, &m_iTargetId);
    m_cWanted = LoadWanted(in);
    return in.Ok();
}

// ---- 3 ----

CAction_Flee::CAction_Flee(CBaseObject** owner) : CAction(owner) { OfferFleeToPersons(); }

// Members are initialised in the order the class declares them, so m_fAngle takes the first
// argument and m_iSlot the second. Reordering the fields in the header would swap the two.
CAction_Flee::CAction_Flee(CBaseObject** owner, ActionArgReader& args)
    : CAction(owner), m_fAngle(static_cast<float>(args.Int())), m_iSlot(args.Int()) {
    OfferFleeToPersons();
    m_iGrace = FullGrace();
}

// An owner that is no person, or has no person type, gets the short grace of 20.
int32_t CAction_Flee::FullGrace() const {
    const CPerson* person = AsPerson(GetOwner());
    const CPersonType* type = person ? person->GetPersonType() : nullptr;
    return type && type->m_iTypeNumber == kShark ? 100 : 20;
}

// Each tick tries to move one step along the heading or a neighbouring direction. The flight lasts
// while the slot in m_aEscape has weight, then until the grace runs out.
int32_t CAction_Flee::Update() {
    CBaseObject* owner = GetOwner();
    CPathFollower* mover = owner && (owner->m_iKind == kKindPerson || owner->m_iKind == kKindCar)
                               ? dynamic_cast<CPathFollower*>(owner)
                               : nullptr;
    if (!mover || m_iSlot < 0 || m_iSlot >= kPushSlots)
        return ActFinished;
    const int32_t heading = GetDirectionIndex(m_fAngle, true);
    mover->m_fStepSpeed = mover->m_fCurSpeed;
    // A push refills the grace; without one it counts down. From 20 the unit gets 19 more ticks of
    // flight and stops on the twentieth.
    if (mover->m_aEscape[m_iSlot].weight > 0) {
        m_iGrace = FullGrace();
    } else if (--m_iGrace <= 0) {
        mover->SetStayAnimation();
        return ActFinished;
    }
    mover->SetGoAnimation();
    // The tries fan out to both sides, nearest first. For heading 0 they are 0, 1, 15, 2, 14, 3,
    // 13, 4 and 12, so the unit turns away by four of the sixteen directions at most.
    for (int32_t turn : kFleeTries) {
        const int32_t dir = WrapDirection(static_cast<int8_t>(heading + turn));
        mover->SetDirection(dir);
        float x = mover->m_fPosX, y = mover->m_fPosY;
        // Only the local x and y are advanced here; the unit itself moves once the spot has proved
        // free.
        mover->StepAlongDirection(1, dir, &x, &y);
        uint8_t kind = 0;
        CBaseObject** blocker = mover->QueryCollision(kQueryCrossingEdge, x, y, dir, nullptr, &kind, nullptr);
        // A free step needs both no blocking object and no hit kind, as a hit may come without an
        // object.
        if (!blocker && kind == kHitNone) {
            mover->SetPositionFacing(x, y, false, dir);
            return ActRunning;
        }
        // The push does not clear this step at once. The loop goes on to the next direction, so
        // one tick can push several civilians.
        if (CPerson* person = AsPerson(blocker ? *blocker : nullptr); person && GivesWay(*person))
            person->AddPushVector(kCrowdPushSlot, x, y, kCrowdPush);
    }
    // Boxed in on all nine tries: the unit stands for this tick but the action keeps running, so
    // the next tick tries again while the grace lasts.
    mover->SetStayAnimation();
    return ActRunning;
}

bool CAction_Flee::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    out.F32(m_fAngle);
    out.I32(m_iGrace);
    out.I32(m_iSlot);
    return true;
}

bool CAction_Flee::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    m_fAngle = in.F32();
    m_iGrace = in.I32();
    m_iSlot = in.I32();
    // The range checks run only on a record that was read whole. The angle is checked too, since
    // Update turns it into a direction index.
    if (in.Ok() && (m_iSlot < 0 || m_iSlot >= kPushSlots || !IsFileCoordinate(m_fAngle)))
        in.Fail();
    return in.Ok();
}

// ---- 43 ----

CAction_StopTarget::CAction_StopTarget(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
    m_iMaxDistance = args.Int();
    m_iDuration = args.Int();
}

// Does its work in one call and finishes in every case; a target that is gone or too far away is
// simply left alone.
int32_t CAction_StopTarget::Update() {
    const CBaseObject* owner = GetOwner();
    if (!owner || !IsHandleValid(m_hTarget, m_iTargetId))
        return ActFinished;
    CBaseObject* target = *m_hTarget;
    if (m_iMaxDistance != -1 && DistanceXY(owner->m_fPosX, owner->m_fPosY, target->m_fPosX, target->m_fPosY) >
                                    static_cast<float>(m_iMaxDistance))
        return ActFinished;
    // A stop order on the owner itself replaces this action too: the queue keeps it until it returns.
    if (m_iDuration == -1) {
        target->AddAction(0, kActIdle);
    } else {
        // Only a hostile person is frozen. Other persons, and targets that are no persons, get a
        // plain wait of the same duration.
        const CPerson* person = AsPerson(target);
        const bool hostile = person && person->m_iRole == kRoleHostile;
        target->AddAction(0, hostile ? kActFreeze : kActWait, ActionArgs().Int(m_iDuration));
    }
    return ActFinished;
}

bool CAction_StopTarget::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveKindTarget(out, m_hTarget, m_iTargetId);
    out.I32(m_iMaxDistance);
    out.I32(m_iDuration);
    return true;
}

bool CAction_StopTarget::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadKindTarget(in, m_hTarget, m_iTargetId);
    m_iMaxDistance = in.I32();
    m_iDuration = in.I32();
    return in.Ok();
}

// ---- 44 ----

CAction_GoToSide::CAction_GoToSide(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
    m_hTarget = args.Handle(&m_iTargetId);
    m_iCount = args.Int();
    // Reads four headings at most but keeps the count as given. With a count of 6 four are stored,
    // and Update then refuses the action because the count is above 4.
    for (int32_t i = 0; i < m_iCount && i < 4; ++i)
        m_aiHeadings[i] = args.Int();
}

// Turns each heading into a point beside the target and queues the move there. The points are
// computed once, so a target that moves later is not followed.
int32_t CAction_GoToSide::Update() {
    CBaseObject* owner = GetOwner();
    if (!owner || !IsHandleValid(m_hTarget, m_iTargetId) || m_iCount < 1 || m_iCount > 4)
        return ActFinished;
    int32_t x[4] = {}, y[4] = {}, facing[4] = {};
    for (int32_t i = 0; i < m_iCount; ++i) {
        // The mask brings any heading into 0 to 15, for example 17 to 1 and -1 to 15.
        const int32_t h = m_aiHeadings[i] & 15;
        owner->GetPointBesideObject(m_hTarget, h, &x[i], &y[i]);
        // Half a turn from the side brings the owner to face the object: side 4 faces 12, side 12
        // faces 4.
        facing[i] = (h + 8) % 16;
    }
    // With a single side there is nothing to choose, so a plain move is queued.
    if (m_iCount == 1) {
        owner->QueueMoveTo(3, static_cast<float>(x[0]), static_cast<float>(y[0]), facing[0]);
        return ActFinished;
    }
    // The order is the argument layout for kActGoNearest: the count, then x, y and facing for each
    // side, then a closing 0. Two sides make eight values.
    ActionArgs args;
    args.Int(m_iCount);
    for (int32_t i = 0; i < m_iCount; ++i)
        args.Double(x[i]).Double(y[i]).Int(facing[i]);
    args.Int(0);
    owner->AddAction(3, kActGoNearest, args);
    return ActFinished;
}

bool CAction_GoToSide::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    SaveKindTarget(out, m_hTarget, m_iTargetId);
    out.I32(m_iCount);
    // All four headings are written whatever the count, which keeps the record the same length for
    // Load.
    SaveInts(out, m_aiHeadings, 4);
    return true;
}

bool CAction_GoToSide::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    LoadKindTarget(in, m_hTarget, m_iTargetId);
    m_iCount = in.I32();
    LoadInts(in, m_aiHeadings, 4);
    // A count above 4 would run past the four-element arrays. Zero is accepted, and Update then
    // finishes at once.
    if (in.Ok() && (m_iCount < 0 || m_iCount > 4))
        in.Fail();
    return in.Ok();
}

/*
 * Moves persons and cars a tick at a time along straight runs, path segments and turns, and asks
 * for a path or a new plan through its return codes. The stepping actions share one pattern: save
 * the position, make the step, query collisions, then keep the step or restore the old position.
 * The thing in the way is stored in m_ppBlocker, where other movers read it to tell a passing
 * hold-up from two units waiting for each other. The kMoveMoving flag serves the same end: a unit
 * that waits with it cleared counts as standing for those it blocks.
 */
#include "Action/Actions/MoveActions.h"
#include "Action/ActionFactory.h"

#include "Action/ActionArgs.h"
#include "Action/Actions/Action_Go.h"
#include "Action/Actions/MoveQueue.h"
#include "Base/FileCoordinate.h"
#include "Movement/Direction.h"
#include "Movement/MoverFacts.h"
#include "Movement/PathFollower.h"
#include "Platform/Stream.h"
#include "World/BaseObject.h"
#include "World/MovedObjectType.h"

#include <cmath>
#include <cstdlib>
#include <strings.h>

KV2_REGISTER_ACTION(kActGoStraight, CAction_GoStraight);
KV2_REGISTER_ACTION(kActGoNearest, CAction_GoNearest);
KV2_REGISTER_ACTION(kActGoSegment, CAction_GoSegment);
KV2_REGISTER_ACTION(kActTurn, CAction_Turn);
KV2_REGISTER_ACTION(kActSeekObject, CAction_SeekObject);
KV2_REGISTER_ACTION(kActAdvancePath, CAction_AdvancePath);

namespace {

// kStopBits leaves kMoveMoving set, so a finished segment can run into the next move; kAllStopBits
// clears that too and is used where a straight run ends.
constexpr uint8_t kStopBits = kMoveReverse | kMoveSearching;
constexpr uint8_t kAllStopBits = kMoveReverse | kMoveMoving | kMoveSearching;

void ClearBits(CPathFollower* o, uint8_t bits) { o->m_cMoveFlags &= static_cast<uint8_t>(~bits); }

// The action stays in place and tries again next tick. Clearing kMoveMoving matters to others: a
// unit blocked by this one then looks at its front action instead of waiting for it to drive off.
int32_t WaitStanding(CPathFollower* o) {
    o->SetStayAnimation();
    ClearBits(o, kMoveMoving);
    return ActRunning;
}

// Tells whom a mover may push aside: uninjured persons without a lead link, in roles 0, 1, 2 or 6,
// and role 7 if withWater is set. In mission 11 the person named "shocked", in any letter case, is
// left alone.
bool IsFreePedestrian(const CBaseObject* person, bool withWater) {
    const int32_t role = GetPersonRole(person);
    if (person->IsInjured() || HasLeadLink(person))
        return false;
    if (GetCurrentMissionNumber() == 11 && strcasecmp(person->GetName(), "shocked") == 0)
        return false;
    return role == 0 || role == 1 || role == 2 || role == 6 || (withWater && role == 7);
}

} // namespace

// Also true when the front move has no blocker at all. It is not the opposite of
// FrontMoveBlockedByOwner: without a front action, or with one that is no movement, both are
// false. The cast rests on m_bMovement being set for CMoveAction types alone.
bool FrontMoveBlockedByOther(CBaseObject* blocker, const CBaseObject* owner) {
    CAction* front = blocker ? blocker->GetFrontAction() : nullptr;
    if (!front || !front->m_bMovement)
        return false;
    const CMoveAction* m = static_cast<const CMoveAction*>(front);
    return !m->m_ppBlocker || *m->m_ppBlocker != owner;
}

// Finds the deadlock in which the blocker is itself held up by the owner, so that waiting would
// never end.
bool FrontMoveBlockedByOwner(CBaseObject* blocker, const CBaseObject* owner) {
    CAction* front = blocker ? blocker->GetFrontAction() : nullptr;
    if (!front || !front->m_bMovement)
        return false;
    const CMoveAction* m = static_cast<const CMoveAction*>(front);
    return m->m_ppBlocker && *m->m_ppBlocker == owner;
}

void StandUnlessMovingOn(CPathFollower* o) {
    // Action 0 is the one now ending and action 1 follows it. If that is a movement as well, the
    // go animation is kept, so the unit does not drop into its standing pose between two moves.
    const CAction* next = o->GetActionCount() >= 2 ? o->GetAction(1) : nullptr;
    if (!next || !next->m_bMovement)
        o->SetStayAnimation();
}

void PlaceOnCurrentWaypoint(CPathFollower* o, bool stand) {
    const SWaypoint w = o->m_Waypoints[o->m_iWaypointRead];
    // The unit turns at its old place first and then moves, so the new position is set with the
    // new facing.
    if (o->m_cActDir != w.cDir) {
        o->SetPositionFacing(o->m_fPosX, o->m_fPosY, false, w.cDir);
        if (stand)
            o->SetStayAnimation();
    }
    o->SetPosition(w.fX, w.fY, false, 0);
}

// The action number is tested, not m_bMovement, since the other move actions share that flag but
// are not of this class.
CAction_GoNearest* FrontGoNearestAction(const CBaseObject* object) {
    CAction* a = object ? object->GetFrontAction() : nullptr;
    return a && a->m_iNumber == kActGoNearest ? static_cast<CAction_GoNearest*>(a) : nullptr;
}

// --- 144 -------------------------------------------------------------------------

CAction_GoStraight::CAction_GoStraight(CBaseObject** owner) : CMoveAction(owner) {}

// Bit 1 of the mode turns collision tests on; bit 2 makes the action finish at an obstacle where
// it would otherwise wait. Waypoints left from an earlier move are dropped, or the unit would
// first follow those.
CAction_GoStraight::CAction_GoStraight(CBaseObject** owner, ActionArgReader& args) : CMoveAction(owner) {
    m_dX = args.Double();
    m_dY = args.Double();
    m_iMode = args.Int();
    m_iFlags = args.Int();
    if (CPathFollower* o = AsPathFollower(GetOwner()))
        o->ResetWaypoints();
}

bool CAction_GoStraight::Save(Platform::BinaryWriter& out) {
    if (!CMoveAction::Save(out))
        return false;
    out.I32(m_iMode);
    return true;
}

bool CAction_GoStraight::Load(Platform::BinaryReader& in) {
    if (!CMoveAction::Load(in))
        return false;
    m_iMode = in.I32();
    return in.Ok();
}

// Uses up one waypoint a tick. The unit is put on the current one, the waypoints ahead are
// searched for obstacles, and the step is taken back if something stops it.
int32_t CAction_GoStraight::Update() {
    CPathFollower* o = AsPathFollower(GetOwner());
    if (!o)
        return ActFinished;
    o->m_fStepSpeed = o->m_fCurSpeed;
    o->FillWaypoints(this);
    o->m_cMoveFlags |= kMoveMoving;
    if (o->m_fStepSpeed == 0.0f) {
        o->SetStayAnimation();
        ClearBits(o, kAllStopBits);
        return ActCancelled;
    }
    // The goal is cut to float before the comparison because positions are floats: 0.1 as a double
    // never equals 0.1f, and such a goal would not be recognised as reached.
    if (o->m_fPosX == static_cast<float>(m_dX) && o->m_fPosY == static_cast<float>(m_dY)) {
        StandUnlessMovingOn(o);
        ClearBits(o, kAllStopBits);
        return ActFinished;
    }
    // Saved before the step; the blocked branches below go back to this place.
    o->SavePosition();
    PlaceOnCurrentWaypoint(o, false);
    const CMovedObjectType* type = o->GetMovedType();
    const int n = type ? type->m_iStep : 10;
    const bool isCar = o->m_iKind == kKindCar;
    // Restores first and then drops the waypoints, so the next tick fills them from the place
    // where the unit really stands. Mode bit 2 ends the action here.
    auto stop = [&] {
        o->RestorePosition();
        o->ResetWaypoints();
        o->SetStayAnimation();
        ClearBits(o, kMoveMoving);
        return (m_iMode & 2) ? ActFinished : ActRunning;
    };
    for (int j = 0; j < n; ++j) {
        // Entry j = 0 is where the unit has just been put; larger j look ahead. The index wraps
        // because the waypoints form a ring.
        const SWaypoint& e = o->m_Waypoints[WrapWaypointIndex(static_cast<int8_t>(o->m_iWaypointRead + j))];
        if (m_iMode & 1) {
            int16_t edge = -1;
            uint8_t kind = 0;
            CBaseObject** h = o->QueryCollision(0x510, e.fX, e.fY, e.cDir, &edge, &kind, nullptr);
            m_ppBlocker = h;
            CBaseObject* blocker = h ? *h : nullptr;
            // A contact counts only if OnMoverBlocked agrees; otherwise the search goes on to the
            // next waypoint.
            if ((blocker || kind) && OnMoverBlocked(o, blocker, j)) {
                if (kind == kHitCar && blocker) {
                    o->RestorePosition();
                    CPathFollower* unit = AsPathFollower(blocker);
                    if (m_iMode & 2) {
                        // A type 15 car that sees a mode 3 car ahead, but does not touch it yet,
                        // keeps the action alive; with j = 0, or for other cars, mode bit 2 ends
                        // it.
                        if (isCar && GetCarTypeNumber(o) == 15 && j > 0 && GetCarMode(blocker) == 3)
                            return ActRunning;
                        o->SetStayAnimation();
                        ClearBits(o, kMoveMoving);
                        return ActFinished;
                    }
                    // Following a slower car: if both drive the same way, the speed of the one in
                    // front is taken over and a single step is tried from the restored position.
                    // The waypoints go because they belong to the faster pace. The lower speed
                    // lasts for this tick, as the next Update sets m_fStepSpeed from m_fCurSpeed
                    // again.
                    if (unit && (unit->m_cMoveFlags & kMoveMoving) && isCar && unit->m_cActDir == o->m_cActDir &&
                        n > 2 && unit->m_fStepSpeed < o->m_fStepSpeed) {
                        o->m_fStepSpeed = unit->m_fStepSpeed;
                        o->ResetWaypoints();
                        o->SavePosition();
                        float x = o->m_fPosX, y = o->m_fPosY;
                        o->StepAlongDirectionClamped(1, o->m_cActDir, &x, &y, static_cast<float>(m_dX),
                                                     static_cast<float>(m_dY));
                        o->SetPosition(x, y, false, 0);
                        int16_t e2 = -1;
                        uint8_t k2 = 0;
                        // The shorter step has not been tested yet; if it too meets something, it
                        // is taken back and the car stands.
                        if (!o->QueryCollision(0x110, x, y, o->m_cActDir, &e2, &k2, nullptr) && k2 == 0)
                            return ActRunning;
                        o->RestorePosition();
                        o->ResetWaypoints();
                    }
                    o->SetStayAnimation();
                    ClearBits(o, kMoveMoving);
                    return ActRunning;
                }
                if (kind == kHitPerson && blocker) {
                    if (isCar && IsFreePedestrian(blocker, true)) {
                        // A pedestrian who can be pushed is no reason to stop while he is still
                        // ahead, so the car closes up to him. At j = 0 the car steps back, pushes
                        // him and waits a tick.
                        if (j == 0) {
                            o->RestorePosition();
                            PushPedestrian(o, blocker, 3, 2);
                            o->SetStayAnimation();
                            return ActRunning;
                        }
                        continue;
                    }
                    return stop();
                }
                if (kind == kHitObject) {
                    // A type 15 car may drive right up to an object that can be shoved; on contact
                    // at j = 0 it stops like any other.
                    if (isCar && GetCarTypeNumber(o) == 15 && j > 0) {
                        if (blocker && HasShoveFlag(blocker))
                            continue;
                    }
                    return stop();
                }
                if (kind == kHitHouse || kind == kHitScenery || kind == kHitArea)
                    return stop();
            }
        }
        // Ends the search at the goal, so that obstacles behind it do not hold the unit up.
        // Waypoints still in a turn, where the direction differs from the wanted one, do not count
        // as the goal.
        if (e.cDir == e.cWantDir &&
            HasReachedPoint(o->m_cActDir, e.fX, e.fY, static_cast<float>(m_dX), static_cast<float>(m_dY)))
            break;
    }
    o->SetGoAnimation();
    // The step stands, so the waypoint is used up; the blocked branches return before this and
    // keep the index.
    o->m_iWaypointRead = NextWaypointIndex(o->m_iWaypointRead);
    return ActRunning;
}

// --- 145 -------------------------------------------------------------------------

CAction_GoNearest::CAction_GoNearest(CBaseObject** owner) : CMoveAction(owner) {}

CAction_GoNearest::CAction_GoNearest(CBaseObject** owner, ActionArgReader& args) : CMoveAction(owner) {
    int32_t count = args.Int();
    if (count < 0)
        count = 0;
    if (count > kMaxGoNearestPoints)
        count = kMaxGoNearestPoints;
    m_iCount = count;
    m_pPoints = count > 0 ? new SGoNearestPoint[count] : nullptr;
    for (int32_t i = 0; i < count; ++i) {
        m_pPoints[i].fX = static_cast<float>(args.Double());
        m_pPoints[i].fY = static_cast<float>(args.Double());
        m_pPoints[i].iHeading = args.Int();
        m_pPoints[i].cFlag = 0;
    }
    m_iFlags = args.Int();
    // The first point serves as the goal of the base class until a path picks among them.
    if (count > 0) {
        m_dX = m_pPoints[0].fX;
        m_dY = m_pPoints[0].fY;
    }
}

CAction_GoNearest::~CAction_GoNearest() { delete[] m_pPoints; }

bool CAction_GoNearest::Save(Platform::BinaryWriter& out) {
    if (!CMoveAction::Save(out))
        return false;
    // Load reads this layout field by field. Three zeros fill the flag byte up to four, which
    // makes 16 bytes a point: two points and the count take 36.
    out.I32(m_iCount);
    for (int32_t i = 0; i < m_iCount; ++i) {
        out.F32(m_pPoints[i].fX);
        out.F32(m_pPoints[i].fY);
        out.I32(m_pPoints[i].iHeading);
        out.U8(m_pPoints[i].cFlag);
        out.Zeros(3);
    }
    return true;
}

bool CAction_GoNearest::Load(Platform::BinaryReader& in) {
    if (!CMoveAction::Load(in))
        return false;
    const int32_t count = in.I32();
    // The count is checked before memory is taken or the old array freed, so a damaged file can
    // ask for neither a negative nor a huge array, and m_pPoints stays as it was.
    if (!in.Ok() || count < 0 || count > kMaxGoNearestPoints) {
        in.Fail();
        return false;
    }
    delete[] m_pPoints;
    m_pPoints = count > 0 ? new SGoNearestPoint[count] : nullptr;
    m_iCount = count;
    for (int32_t i = 0; i < count; ++i) {
        m_pPoints[i].fX = in.F32();
        m_pPoints[i].fY = in.F32();
        m_pPoints[i].iHeading = in.I32();
        m_pPoints[i].cFlag = in.U8();
        in.Skip(3);
        if (in.Ok() && !(IsFileCoordinate(m_pPoints[i].fX) && IsFileCoordinate(m_pPoints[i].fY)))
            in.Fail();
    }
    return in.Ok();
}

int32_t CAction_GoNearest::Start() {
    if (m_iCount == 0)
        return ActFinished;
    CPathFollower* o = AsPathFollower(GetOwner());
    if (!o)
        return ActRunning;
    // The first call just raises the moving flag and asks for a restart; planning begins on a call
    // that finds the flag set.
    if (!(o->m_cMoveFlags & kMoveMoving)) {
        o->m_cMoveFlags |= kMoveMoving;
        return ActRestart;
    }
    if (o->m_iKind == kKindPerson) {
        // A person in a lead pair takes the partner's speed, so that the two keep together.
        CPathFollower* lead = GetLeadPartner(o);
        o->m_fStepSpeed = lead ? lead->m_fCurSpeed : o->m_fCurSpeed;
        return Update();
    }
    if (o->m_iKind == kKindCar) {
        o->m_fStepSpeed = o->m_fCurSpeed;
        // The road decision uses the mean of the candidate points, cut to whole units: x values of
        // 100 and 151 give 125.5 and so 125.
        float sx = 0.0f, sy = 0.0f;
        for (int32_t i = 0; i < m_iCount; ++i) {
            sx += m_pPoints[i].fX;
            sy += m_pPoints[i].fY;
        }
        const float inv = 1.0f / static_cast<float>(m_iCount);
        const float mx = static_cast<float>(static_cast<int32_t>(sx * inv));
        const float my = static_cast<float>(static_cast<int32_t>(sy * inv));
        float rx = 0.0f, ry = 0.0f;
        // A distant car goes by road first, but only if the road point found lies nearer to the
        // goal than the car does; otherwise the detour could lead it away. The order of the tests
        // matters: rx and ry are filled by FindNearestGlobalEdge just before they are compared.
        if (GetCarMode(o) != 4 && DistanceXY(o->m_fPosX, o->m_fPosY, mx, my) > 300.0f &&
            !(m_iFlags & MoveNoRoadRoute) && o->m_pType && !IsRoadRouteExempt(o->m_pType->m_pName.c_str()) &&
            o->FindNearestGlobalEdge(mx, my, &rx, &ry) &&
            DistanceXY(rx, ry, mx, my) < DistanceXY(o->m_fPosX, o->m_fPosY, mx, my)) {
            o->SetStayAnimation();
            o->AddAction(2, kActWait, ActionArgs().Int(1));
            QueueGoAction(o, 2, rx, ry, 0, 0, 0, 0.0, 0.0, SMoveTarget{});
            return ActRunning;
        }
        return ActFindPath;
    }
    return ActRunning;
}

// Does no moving of its own: for persons and cars it hands the choice among the points to the path
// search through ActFindPath.
int32_t CAction_GoNearest::Update() {
    if (m_iCount == 0)
        return ActFinished;
    const CBaseObject* o = GetOwner();
    if (o && (o->m_iKind == kKindPerson || o->m_iKind == kKindCar))
        return ActFindPath;
    return ActFinished;
}

// --- 146 -------------------------------------------------------------------------

CAction_GoSegment::CAction_GoSegment(CBaseObject** owner) : CMoveAction(owner) {}

CAction_GoSegment::CAction_GoSegment(CBaseObject** owner, ActionArgReader& args) : CMoveAction(owner) {
    m_dX = args.Double();
    m_dY = args.Double();
    m_iHeading = args.Int();
    m_iFlags = args.Int();
}

// Takes one step along the direction the unit already faces; turning is left to CAction_Turn, so
// the unit must face the end point beforehand. Persons and cars differ in what they do when
// blocked.
int32_t CAction_GoSegment::Update() {
    CPathFollower* o = AsPathFollower(GetOwner());
    if (!o || (o->m_iKind != kKindPerson && o->m_iKind != kKindCar))
        return ActFinished;
    const float tx = static_cast<float>(m_dX), ty = static_cast<float>(m_dY);
    if (o->m_iKind == kKindPerson) {
        o->m_cMoveFlags |= kMoveMoving;
        CPathFollower* lead = GetLeadPartner(o);
        o->m_fStepSpeed = lead ? lead->m_fCurSpeed : o->m_fCurSpeed;
        // An exact comparison works because the step is clamped to the end point and so does not
        // overshoot it.
        if (o->m_fPosX == tx && o->m_fPosY == ty) {
            StandUnlessMovingOn(o);
            ClearBits(o, kStopBits);
            return ActFinished;
        }
        float x = o->m_fPosX, y = o->m_fPosY;
        o->StepAlongDirectionClamped(1, o->m_cActDir, &x, &y, tx, ty);
        o->SavePosition();
        o->SetPosition(x, y, false, 0);
        int16_t edge = -1;
        uint8_t kind = 0;
        m_ppBlocker = o->QueryCollision(0x410, x, y, o->m_cActDir, &edge, &kind, nullptr);
        if (!m_ppBlocker && kind == 0) {
            o->SetGoAnimation();
            // Clear steps go into the trail with direction, layer and door, 0 standing for no
            // house link. Blocked steps leave no point.
            const SHouseLink* link = o->GetHouseLink();
            o->AddTrailPoint(static_cast<uint8_t>(o->m_cActDir), o->m_fPosX, o->m_fPosY, o->m_iLayer,
                             link ? link->door : 0);
            return ActRunning;
        }
        // A blocked person never replans here; he steps back and tries the same step next tick,
        // with his moving flag still set.
        o->SetStayAnimation();
        o->RestorePosition();
        return ActRunning;
    }
    o->m_fStepSpeed = o->m_fCurSpeed;
    o->m_cMoveFlags |= kMoveMoving;
    if (o->m_fPosX == tx && o->m_fPosY == ty) {
        StandUnlessMovingOn(o);
        ClearBits(o, kStopBits);
        return ActFinished;
    }
    float x = o->m_fPosX, y = o->m_fPosY;
    // If no step toward the end point can be made, the segment ends where the car stands.
    if (!o->StepAlongDirectionClamped(1, o->m_cActDir, &x, &y, tx, ty)) {
        o->SetStayAnimation();
        ClearBits(o, kStopBits);
        return ActFinished;
    }
    o->SavePosition();
    o->SetPosition(x, y, false, 0);
    int16_t edge = -1;
    uint8_t kind = 0;
    CBaseObject** h = o->QueryCollision(0x510, x, y, o->m_cActDir, &edge, &kind, nullptr);
    m_ppBlocker = h;
    CBaseObject* blocker = h ? *h : nullptr;
    const bool civil = GetCarMode(o) == 1;
    if (!h && kind == 0) {
        o->SetGoAnimation();
        return ActRunning;
    }
    if (kind == kHitCar && blocker) {
        o->RestorePosition();
        CPathFollower* unit = AsPathFollower(blocker);
        // A mode 1 car that meets a mode 2 car queues a shot at it; in mission 20 it just stays
        // behind it.
        if (civil && GetCarMode(blocker) == 2) {
            if (GetCurrentMissionNumber() == 20)
                return ActRunning;
            o->AddAction(2, kActShoot, ActionArgs().Handle(h).Int(0));
            return ActRunning;
        }
        if (unit && (unit->m_cMoveFlags & kMoveMoving))
            return WaitStanding(o);
        // Shows how a deadlock is solved. Car A meets B, which is still flagged as moving, so A
        // waits and clears its own flag. When B then meets A, it finds A standing with B as its
        // blocker, and B replans. A blocker held up by something else is waited for, as its way
        // may clear.
        CAction* front = blocker->GetFrontAction();
        if (!front || !front->m_bMovement || FrontMoveBlockedByOwner(blocker, o)) {
            o->SetStayAnimation();
            return ActReplan;
        }
        return WaitStanding(o);
    }
    if (kind == kHitObject || kind == kHitScenery || kind == kHitHouse) {
        // Decided before the position is restored, so a mode 1 car keeps the step that brought it
        // to the roadblock.
        if (blocker && blocker->GetActionNumber() == kActBelongToRoadblock && civil)
            return ActStopVehicle;
        o->RestorePosition();
        o->SetStayAnimation();
        return ActReplan;
    }
    if (kind == kHitPerson && blocker) {
        // A mode 1 car does not stop for persons: they are made to lie down and its step is kept.
        // Other cars step back first.
        if (civil) {
            LieDownPerson(blocker);
            o->SetGoAnimation();
            return ActRunning;
        }
        o->RestorePosition();
        // Role 7 is not pushed here, unlike in the straight run, which passes true.
        if (IsFreePedestrian(blocker, false)) {
            PushPedestrian(o, blocker, 2, 1);
            o->SetStayAnimation();
            return ActRunning;
        }
        CPathFollower* unit = AsPathFollower(blocker);
        if (unit && (unit->m_cMoveFlags & kMoveMoving)) {
            ClearBits(o, kMoveMoving);
            o->SetGoAnimation();
            return ActRunning;
        }
        CAction* front = blocker->GetFrontAction();
        if (!front || !front->m_bMovement || FrontMoveBlockedByOwner(blocker, o)) {
            o->SetStayAnimation();
            return ActReplan;
        }
        return WaitStanding(o);
    }
    // Contacts not handled above, such as an area, or a car or person reported without its object,
    // do not stop the car.
    o->SetGoAnimation();
    return ActRunning;
}

// --- 147 -------------------------------------------------------------------------

CAction_Turn::CAction_Turn(CBaseObject** owner) : CMoveAction(owner) {}

CAction_Turn::CAction_Turn(CBaseObject** owner, ActionArgReader& args) : CMoveAction(owner) {
    m_dX = args.Double();
    m_dY = args.Double();
    m_iHeading = args.Int();
    m_iMode = args.Int();
    m_iFlags = args.Int();
}

// The mode must go along because Update changes it from 0 to 1; read back as 0, a heading already
// made absolute would be added to the direction once more.
bool CAction_Turn::Save(Platform::BinaryWriter& out) {
    if (!CMoveAction::Save(out))
        return false;
    out.I32(m_iMode);
    return true;
}

bool CAction_Turn::Load(Platform::BinaryReader& in) {
    if (!CMoveAction::Load(in))
        return false;
    m_iMode = in.I32();
    return in.Ok();
}

int32_t CAction_Turn::Start() {
    const CBaseObject* o = GetOwner();
    // A point of (0, 0) means that no place was given. Otherwise the turn belongs to that spot and
    // is cancelled if the unit is more than 20 off on either axis; fractions are cut, so 20.9
    // still passes.
    if (o && !(m_dX == 0.0 && m_dY == 0.0) &&
        (std::abs(static_cast<int32_t>(o->m_fPosX - static_cast<float>(m_dX))) > 20 ||
         std::abs(static_cast<int32_t>(o->m_fPosY - static_cast<float>(m_dY))) > 20))
        return ActCancelled;
    return Update();
}

int32_t CAction_Turn::Update() {
    CPathFollower* o = AsPathFollower(GetOwner());
    if (!o || (o->m_iKind != kKindPerson && o->m_iKind != kKindCar))
        return ActFinished;
    // Mode 0 gives the heading relative to the current direction. It is made absolute once; adding
    // it again on each tick would move the goal along with the unit. Direction 14 plus 4 is 18 and
    // gives 2; direction 1 minus 3 is -2 and gives 14.
    if (m_iMode == 0) {
        m_iHeading = ((m_iHeading + o->m_cActDir) % 16 + 16) % 16;
        m_iMode = 1;
    }
    const int heading = ((m_iHeading % 16) + 16) % 16;
    if (o->m_iKind == kKindPerson) {
        if (o->m_cActDir != heading) {
            // Persons turn one step a tick without a collision test, and the turn goes into the
            // trail. From 2 to 5 takes three updates, the last of which also finishes.
            o->SetPositionFacing(o->m_fPosX, o->m_fPosY, false, TurnOneStep(o->m_cActDir, heading));
            const SHouseLink* link = o->GetHouseLink();
            o->AddTrailPoint(static_cast<uint8_t>(o->m_cActDir), o->m_fPosX, o->m_fPosY, o->m_iLayer,
                             link ? link->door : 0);
            if (o->m_cActDir != heading)
                return ActRunning;
        }
        StandUnlessMovingOn(o);
        return ActFinished;
    }
    if (o->m_cActDir != heading) {
        o->SavePosition();
        const int next = TurnOneStep(o->m_cActDir, heading);
        o->SetPositionFacing(o->m_fPosX, o->m_fPosY, false, next);
        int16_t edge = -1;
        uint8_t kind = 0;
        // A car sweeps room as it turns, so the new facing is tried on the spot and taken back if
        // it touches something.
        CBaseObject** h = o->QueryCollision(0x110, o->m_fPosX, o->m_fPosY, next, &edge, &kind, nullptr);
        m_ppBlocker = h;
        CBaseObject* blocker = h ? *h : nullptr;
        if (!h && kind == 0) {
            if (o->m_cActDir != heading)
                return ActRunning;
        } else {
            o->RestorePosition();
            if (kind == kHitPerson && blocker && IsFreePedestrian(blocker, false)) {
                PushPedestrian(o, blocker, 2, 1);
                o->SetStayAnimation();
                return ActRunning;
            }
            CPathFollower* unit = AsPathFollower(blocker);
            // Waits as long as the blocker is moving, or has a move in front that this car is not
            // blocking, since it may still clear the space.
            if ((kind == kHitPerson || kind == kHitCar) && unit &&
                ((unit->m_cMoveFlags & kMoveMoving) || FrontMoveBlockedByOther(blocker, o))) {
                o->SetStayAnimation();
                ClearBits(o, kMoveMoving);
                return ActRunning;
            }
            // A turn that is not part of a planned path is given up with the heading not reached;
            // a planned one asks for a new plan, because the following segments depend on the
            // heading.
            if (!(m_iFlags & MovePlanned)) {
                StandUnlessMovingOn(o);
                return ActFinished;
            }
            o->SetStayAnimation();
            return ActReplan;
        }
    }
    StandUnlessMovingOn(o);
    return ActFinished;
}

// --- 148 -------------------------------------------------------------------------

CAction_SeekObject::CAction_SeekObject(CBaseObject** owner) : CMoveAction(owner) {}

CAction_SeekObject::CAction_SeekObject(CBaseObject** owner, ActionArgReader& args) : CMoveAction(owner) {
    m_dX = args.Double();
    m_dY = args.Double();
    m_iHeading = args.Int();
    m_iFlags = args.Int();
    m_Target.target = args.Handle(&m_Target.targetId);
    m_Target.followX = args.Double();
    m_Target.followY = args.Double();
    m_Target.range = args.Int();
}

// The base record comes first, then target, follow point and range; Load has to read them in the
// same order.
bool CAction_SeekObject::Save(Platform::BinaryWriter& out) {
    if (!CMoveAction::Save(out))
        return false;
    SaveKindTarget(out, m_Target.target, m_Target.targetId);
    out.F64(m_Target.followX);
    out.F64(m_Target.followY);
    out.I32(m_Target.range);
    return true;
}

bool CAction_SeekObject::Load(Platform::BinaryReader& in) {
    if (!CMoveAction::Load(in))
        return false;
    LoadKindTarget(in, m_Target.target, m_Target.targetId);
    m_Target.followX = in.F64();
    m_Target.followY = in.F64();
    m_Target.range = in.I32();
    if (in.Ok() && !(IsFileCoordinate(m_Target.followX) && IsFileCoordinate(m_Target.followY)))
        in.Fail();
    return in.Ok();
}

// Done in a single call: a unit already within range stays where it is, otherwise it is set
// straight onto the end point if that is free.
int32_t CAction_SeekObject::Update() {
    CPathFollower* o = AsPathFollower(GetOwner());
    if (!o)
        return ActFinished;
    if (m_Target.range > 0) {
        bool within = false;
        // A target that has gone leaves within false and does not fall back on the follow point,
        // which is used just when no target was given. A range of 0 or less skips the test.
        if (m_Target.target) {
            if (IsHandleValid(m_Target.target, m_Target.targetId)) {
                const CBaseObject* t = *m_Target.target;
                within =
                    static_cast<float>(m_Target.range) >= DistanceXY(o->m_fPosX, o->m_fPosY, t->m_fPosX, t->m_fPosY);
            }
        } else {
            within = static_cast<float>(m_Target.range) >= DistanceXY(o->m_fPosX, o->m_fPosY,
                                                                      static_cast<float>(m_Target.followX),
                                                                      static_cast<float>(m_Target.followY));
        }
        if (within) {
            ClearBits(o, kStopBits);
            StandUnlessMovingOn(o);
            return ActFinished;
        }
    }
    const float x = static_cast<float>(m_dX), y = static_cast<float>(m_dY);
    // A negative heading keeps the present direction; others are cut to 0 to 15, so 18 becomes 2.
    const int heading = m_iHeading >= 0 ? (m_iHeading & 0x0f) : o->m_cActDir;
    int16_t edge = -1;
    uint8_t kind = 0;
    // The place is tested before the unit moves, so nothing has to be restored. If it is taken,
    // the unit stays put and the action finishes all the same.
    if (!o->QueryCollision(0x10, x, y, heading, &edge, &kind, nullptr) && kind == 0) {
        o->SetPositionFacing(x, y, false, heading);
        ClearBits(o, kStopBits);
    }
    StandUnlessMovingOn(o);
    return ActFinished;
}

// --- 149 -------------------------------------------------------------------------

CAction_AdvancePath::CAction_AdvancePath(CBaseObject** owner) : CMoveAction(owner) {}

CAction_AdvancePath::CAction_AdvancePath(CBaseObject** owner, ActionArgReader& args) : CMoveAction(owner) {
    m_dX = args.Double();
    m_dY = args.Double();
    m_iHeading = args.Int();
    m_iFlags = args.Int();
}

int32_t CAction_AdvancePath::Update() {
    CPathFollower* o = AsPathFollower(GetOwner());
    if (!o)
        return ActFinished;
    if (!o->m_pCurMove)
        o->FindMoveActions();
    // Inserts look-ahead moves until the current and the next move meet, ten at most, which bounds
    // the work of one call.
    for (int i = 0; i < 10 && o->m_pCurMove != o->m_pNextMove; ++i)
        o->InsertLookAheadMove();
    // Cleared so that the next call looks the moves up again and does not use pointers to actions
    // that may have left the queue by then.
    o->m_pCurMove = nullptr;
    o->m_pNextMove = nullptr;
    o->m_cLookAheadDir = static_cast<uint8_t>(o->m_cActDir);
    return ActFinished;
}

// --- turn step of actions 1 and 2 ------------------------------------------------

int32_t TurnStepToward(CBaseObject* owner, int32_t wanted) {
    CMovedObject* o = owner && (owner->m_iKind == kKindPerson || owner->m_iKind == kKindCar)
                          ? dynamic_cast<CMovedObject*>(owner)
                          : nullptr;
    if (!o)
        return ActFinished;
    // Brings any heading into 0 to 15, negative ones too: -1 becomes 15.
    wanted = ((wanted % 16) + 16) % 16;
    if (o->m_cActDir == wanted)
        return ActFinished;
    const int old = o->m_cActDir;
    o->SetPositionFacing(o->m_fPosX, o->m_fPosY, false, TurnOneStep(old, wanted));
    if (!o->GetOverlappingObject())
        return o->m_cActDir == wanted ? ActFinished : ActRunning;
    // The step made the unit overlap something, so the old facing comes back and the turn is given
    // up without another try.
    o->SetPositionFacing(o->m_fPosX, o->m_fPosY, false, old);
    return ActFinished;
}

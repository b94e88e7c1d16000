/*
 * Steps a person or car toward a point or a target object along a ring of waypoints, one entry per
 * unblocked Update. Start tests for arrival, then answers with the search it needs, ActFindPath or
 * ActFindRoadRoute; Update repeats that request while the owner's searching or routing flag is
 * set, and otherwise fills the ring and applies the person or car rules. Both rule sets place the
 * owner on the current waypoint, test it and those after it for collisions, and restore the saved
 * position when the step is refused. Flags, ring and move pointers live on the owner, so
 * successive legs share them.
 */
#include "Action/Actions/Action_Go.h"
#include "Action/ActionFactory.h"

#include "Action/ActionArgs.h"
#include "Action/Actions/MoveActions.h"
#include "Action/Actions/MoveQueue.h"
#include "Base/FileCoordinate.h"
#include "Movement/Direction.h"
#include "Movement/MoverFacts.h"
#include "Movement/PathFollower.h"
#include "Movement/PathListNode.h"
#include "Movement/RoadRoute.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "World/BaseObject.h"
#include "World/MovedObjectType.h"

#include <cmath>
#include <cstdlib>
#include <strings.h>

KV2_REGISTER_ACTION(kActGo, CAction_Go);

namespace {

// Gives the shorter way round the 16 headings, 0 to 8: for 1 and 15 the wrapped difference is 2,
// for 15 and 1 it is 14, which folds back to 2.
int DirectionDifference(int a, int b) {
    const int d = std::abs(((a - b) % 16 + 16) % 16);
    return d > 8 ? 16 - d : d;
}

} // namespace

bool IsRoadRouteExempt(const char* name) {
    // "Civil - Helicopter" is the civilian helicopter's type name.
    static const char* const exempt[] = {"F115", "F116", "F203", "F203WithInjured", "F304", "Civil - Helicopter"};
    for (const char* e : exempt)
        if (strcasecmp(name, e) == 0)
            return true;
    return false;
}

// The action number stands in for a type check, so the static_cast holds only while actions
// numbered kActGo are CAction_Go objects.
CAction_Go* FrontGoAction(const CBaseObject* object) {
    CAction* a = object ? object->GetFrontAction() : nullptr;
    return a && a->m_iNumber == kActGo ? static_cast<CAction_Go*>(a) : nullptr;
}

CAction_Go::CAction_Go(CBaseObject** owner) : CMoveAction(owner) {}

CAction_Go::CAction_Go(CBaseObject** owner, ActionArgReader& args) : CMoveAction(owner) {
    // The reader hands out the parameters in sequence, so these reads must keep the order of the
    // number's row.
    m_dX = args.Double();
    m_dY = args.Double();
    m_iHeading = args.Int();
    m_iReverse = args.Int();
    m_iFlags = args.Int();
    m_dX2 = args.Double();
    m_dY2 = args.Double();
    m_iFaceHeading = args.Int();
    m_Target.target = args.Handle(&m_Target.targetId);
    m_Target.followX = args.Double();
    m_Target.followY = args.Double();
    m_Target.range = args.Int();
    // A leg with a target but no point of its own (0, 0) heads for where the target stands now.
    // Planned legs keep their point even if it is 0, 0.
    if (m_Target.target && *m_Target.target && !(m_iFlags & MovePlanned) && m_dX == 0.0 && m_dY == 0.0) {
        m_dX = (*m_Target.target)->m_fPosX;
        m_dY = (*m_Target.target)->m_fPosY;
    }
    // Creating a leg from parameters drops the owner's waypoints at once; the loading constructor
    // leaves them alone.
    if (CPathFollower* o = AsPathFollower(GetOwner()))
        o->ResetWaypoints();
}

CBaseObject* CAction_Go::GetTarget() const { return GetTargetObject(); }

bool CAction_Go::Save(Platform::BinaryWriter& out) {
    if (!CMoveAction::Save(out))
        return false;
    // The order of these writes is the file format: Load reads the same sequence after the base
    // class part.
    out.I32(m_iReverse);
    out.I32(m_iFaceHeading);
    SaveKindTarget(out, m_Target.target, m_Target.targetId);
    out.F64(m_Target.followX);
    out.F64(m_Target.followY);
    out.I32(m_Target.range);
    return true;
}

bool CAction_Go::Load(Platform::BinaryReader& in) {
    if (!CMoveAction::Load(in))
        return false;
    m_iReverse = in.I32();
    m_iFaceHeading = in.I32();
    LoadKindTarget(in, m_Target.target, m_Target.targetId);
    m_Target.followX = in.F64();
    m_Target.followY = in.F64();
    m_Target.range = in.I32();
    if (in.Ok() && !(IsFileCoordinate(m_Target.followX) && IsFileCoordinate(m_Target.followY)))
        in.Fail();
    return in.Ok();
}

// Measures to the living target if the leg has one, else to the stored follow point. A target that
// is gone answers false and does not fall back to that point. outTarget stays null for a plain
// point, which tells the caller there is nothing to turn to.
bool CAction_Go::InRange(CPathFollower* o, CBaseObject** outTarget) const {
    *outTarget = nullptr;
    if (m_Target.target) {
        CBaseObject* t = GetTarget();
        if (!t)
            return false;
        *outTarget = t;
        return static_cast<float>(m_Target.range) >= DistanceXY(o->m_fPosX, o->m_fPosY, t->m_fPosX, t->m_fPosY);
    }
    return static_cast<float>(m_Target.range) >= DistanceXY(o->m_fPosX, o->m_fPosY,
                                                            static_cast<float>(m_Target.followX),
                                                            static_cast<float>(m_Target.followY));
}

// Ends a leg that Start finds already done. The moving flag is left as it is; the cleared move
// pointers make the next Update look up the move actions afresh.
int32_t CAction_Go::Arrive(CPathFollower* o, int32_t status) {
    o->m_cMoveFlags &= static_cast<uint8_t>(~(kMoveReverse | kMoveSearching));
    o->m_pCurMove = nullptr;
    o->m_pNextMove = nullptr;
    o->m_cLookAheadDir = static_cast<uint8_t>(o->m_cActDir);
    return status;
}

int32_t CAction_Go::Start() {
    CPathFollower* o = AsPathFollower(GetOwner());
    if (!o)
        return ActFinished;
    o->SetStayAnimation();
    if (m_Target.target) {
        if (m_Target.target && *m_Target.target) {
            CBaseObject* t = *m_Target.target;
            // This records where the target stood when the leg began; MovedTargetTest compares
            // against it at the end to see whether the target has moved away.
            m_Target.followX = t->m_fPosX;
            m_Target.followY = t->m_fPosY;
            // The id must match too, so that another object behind the same handle does not count
            // as arrival.
            if (t->m_iId == m_Target.targetId &&
                static_cast<float>(m_Target.range) >= DistanceXY(o->m_fPosX, o->m_fPosY, t->m_fPosX, t->m_fPosY))
                return Arrive(o, ActArrived);
        }
    } else if (static_cast<float>(m_Target.range) >= DistanceXY(o->m_fPosX, o->m_fPosY,
                                                                static_cast<float>(m_Target.followX),
                                                                static_cast<float>(m_Target.followY))) {
        return Arrive(o, ActArrived);
    }
    if (m_iReverse == 1)
        o->m_cMoveFlags |= kMoveReverse;
    // An owner that was not moving is only marked here and asks for a restart; a Start that finds
    // the flag set goes on to choose a search below.
    if (!(o->m_cMoveFlags & kMoveMoving)) {
        o->m_cMoveFlags |= kMoveMoving;
        return ActRestart;
    }
    if (o->m_iKind == kKindPerson) {
        const int32_t role = GetPersonRole(o);
        // The number of ticks this leg may stand blocked: 10 to 29 for roles 1 and 2, and 30 for
        // others. PersonFollowing counts it down.
        o->m_cBlockedWait = static_cast<uint8_t>(role == 1 || role == 2 ? 10 + Platform::Rand() % 20 : 30);
        o->m_fStepSpeed = o->m_fCurSpeed;
        return ActFindPath;
    }
    if (o->m_iKind == kKindCar) {
        o->m_fStepSpeed = o->m_fCurSpeed;
        o->m_cBlockedWait = 30;
        const float d = DistanceXY(o->m_fPosX, o->m_fPosY, static_cast<float>(m_dX), static_cast<float>(m_dY));
        // Only an unchained car leg longer than 300 units asks for a road route; at exactly 300,
        // or for an exempt or missing type, it gets a plain path search.
        if (d > 300.0f && !(m_iFlags & (MoveChained | MoveNoRoadRoute)) && o->m_pType &&
            !IsRoadRouteExempt(o->m_pType->m_pName.c_str()))
            return ActFindRoadRoute;
        // Without this, Update would go on answering ActFindRoadRoute for a leg that has just
        // chosen the plain path.
        o->m_cMoveFlags &= static_cast<uint8_t>(~kMoveRouting);
        return ActFindPath;
    }
    return ActFinished;
}

int32_t CAction_Go::Update() {
    CPathFollower* o = AsPathFollower(GetOwner());
    if (!o)
        return ActRunning;
    if (m_iReverse == 1)
        o->m_cMoveFlags |= kMoveReverse;
    // A pending search or route comes before any movement, since the waypoints cannot be followed
    // until it is done.
    if (o->m_cMoveFlags & kMoveSearching)
        return ActFindPath;
    if (o->m_cMoveFlags & kMoveRouting)
        return ActFindRoadRoute;
    if (!o->m_pCurMove)
        o->FindMoveActions();
    if (o->m_pCurMove != o->m_pNextMove)
        o->InsertLookAheadMove();
    // Cleared each tick so that a blocker from an earlier tick is not taken for a current one;
    // QueryAhead sets it again.
    m_ppBlocker = nullptr;
    int32_t r;
    if (o->m_iKind == kKindPerson) {
        CPathFollower* lead = GetLeadPartner(o);
        // A person with a lead partner takes the partner's speed, so the two keep pace.
        o->m_fStepSpeed = lead ? lead->m_fCurSpeed : o->m_fCurSpeed;
        o->FillWaypoints(this);
        r = PersonFollowing(o);
    } else if (o->m_iKind == kKindCar) {
        o->m_fStepSpeed = o->m_fCurSpeed;
        o->FillWaypoints(this);
        if (o->GetActionCount() > 0 && o->GetAction(o->GetActionCount() - 1)->m_iNumber == kActHeliObserve &&
            ObservationTest(o))
            return ActDropMade;
        r = CarFollowing(o);
    } else {
        return ActRunning;
    }
    // Only reaching the point is questioned here. ActArrived already means the target itself was
    // in range and passes through unchanged.
    if (r == ActFinished && m_Target.target)
        r = MovedTargetTest(o);
    return r;
}

bool CAction_Go::ObservationTest(CPathFollower* o) {
    // The observed object is the target of the helicopter's observation action.
    CAction* last = o->GetAction(o->GetActionCount() - 1);
    CBaseObject** target = nullptr;
    int32_t id = -1;
    if (!GetActionTarget(last, &target, &id))
        return false; // an observation whose target cannot be read holds no one back
    // A lost observation target also ends the leg, but by this path the owner's flags and move
    // pointers stay untouched.
    if (!IsHandleValid(target, id))
        return true;
    const CBaseObject* t = *target;
    // The car or person stops short of what is observed: at 25 units a car as the target ends the
    // leg, while a person must be nearer than 10.
    const float limit = t->m_iKind == kKindCar ? 30.0f : 10.0f;
    if (DistanceXY(o->m_fPosX, o->m_fPosY, t->m_fPosX, t->m_fPosY) >= limit)
        return false;
    o->m_pCurMove = nullptr;
    o->m_pNextMove = nullptr;
    o->m_cMoveFlags &= static_cast<uint8_t>(~(kMoveReverse | kMoveMoving | kMoveSearching));
    o->m_cLookAheadDir = static_cast<uint8_t>(o->m_cActDir);
    return true;
}

// Asks for a new plan only if the target has left the recorded point and is now out of range. With
// a range of 20, a target that moved to 25 units away gives ActReplan, and one 15 away still
// counts as finished.
int32_t CAction_Go::MovedTargetTest(CPathFollower* o) {
    CBaseObject* t = GetTarget();
    if (t && t->m_iLayer != 1 &&
        (t->m_fPosX != static_cast<float>(m_Target.followX) || t->m_fPosY != static_cast<float>(m_Target.followY)) &&
        DistanceXY(o->m_fPosX, o->m_fPosY, t->m_fPosX, t->m_fPosY) > static_cast<float>(m_Target.range))
        return ActReplan;
    return ActFinished;
}

void CAction_Go::RecordTrail(CPathFollower* o) {
    const SHouseLink* link = o->GetHouseLink();
    o->AddTrailPoint(static_cast<uint8_t>(o->m_cActDir), o->m_fPosX, o->m_fPosY, o->m_iLayer, link ? link->door : 0);
}

// Clearing the moving flag matters to others: their look-ahead reads it and then treats this unit
// as a standing obstacle instead of traffic. The following methods set it again on the next tick.
int32_t CAction_Go::Wait(CPathFollower* o) {
    o->SetStayAnimation();
    o->m_cMoveFlags &= static_cast<uint8_t>(~kMoveMoving);
    return ActRunning;
}

// A car keeps its driving animation when the next action is a movement too, so chained legs run on
// without a visible stop. Being in range outranks the chain: it answers ActArrived even for a
// chained leg, which otherwise answers ActAdvance.
int32_t CAction_Go::Finish(CPathFollower* o, bool inRange, bool car) {
    if (car) {
        const CAction* next = o->GetActionCount() >= 2 ? o->GetAction(1) : nullptr;
        if (!next || !next->m_bMovement)
            o->SetStayAnimation();
    } else {
        o->SetStayAnimation();
    }
    o->m_cMoveFlags &= static_cast<uint8_t>(~(kMoveReverse | kMoveSearching));
    if (!car)
        RecordTrail(o);
    o->m_pCurMove = nullptr;
    o->m_pNextMove = nullptr;
    o->m_cLookAheadDir = static_cast<uint8_t>(o->m_cActDir);
    if (inRange)
        return ActArrived;
    return car && (m_iFlags & MoveChained) ? ActAdvance : ActFinished;
}

int32_t CAction_Go::FinishSecondPoint(CPathFollower* o) {
    o->SetStayAnimation();
    o->m_cMoveFlags &= static_cast<uint8_t>(~(kMoveReverse | kMoveSearching));
    RecordTrail(o);
    return ActFinished;
}

// A hit can be reported through kind alone with a null handle, so callers must look at both before
// they call the way free.
CBaseObject** CAction_Go::QueryAhead(CPathFollower* o, const SWaypoint& e, uint32_t flags, uint8_t* kind) {
    int16_t edge = -1;
    m_ppBlocker = o->QueryCollision(flags, e.fX, e.fY, e.cDir, &edge, kind, nullptr);
    return m_ppBlocker;
}

bool CAction_Go::StandsOnSecondPoint(const CPathFollower* o) const {
    // The stored doubles are narrowed before comparing, because a double such as 0.1 does not
    // equal its float copy and the exact match would fail.
    return (m_iFlags & MoveUseSecondPoint) && o->m_fPosX == static_cast<float>(m_dX2) &&
           o->m_fPosY == static_cast<float>(m_dY2);
}

namespace {
// A leg pushed without a start never refilled the budget: an empty one stays empty
// instead of wrapping to 255 ticks of waiting.
bool CountDownBlockedWait(CPathFollower* o) { return o->m_cBlockedWait > 0 && --o->m_cBlockedWait != 0; }
} // namespace

// Makes one trial step from the current pose and keeps it if the place is free. On a refusal the
// position is restored and the ring emptied again, but the lowered step speed stays until the next
// Update sets it anew.
bool CAction_Go::TryOvertake(CPathFollower* o, CPathFollower* blocker, uint32_t flags) {
    // Behind a slower unit going the same way: take over its speed and keep close.
    o->m_fStepSpeed = blocker->m_fStepSpeed;
    o->ResetWaypoints();
    o->SavePosition();
    // The ring was just emptied: its current entry is the pose it starts from.
    const SWaypoint& w = o->PoseEntry();
    float x = o->m_fPosX, y = o->m_fPosY;
    const bool second = (m_iFlags & MoveUseSecondPoint) != 0;
    const float tx = static_cast<float>(second ? m_dX2 : m_dX), ty = static_cast<float>(second ? m_dY2 : m_dY);
    // Clamped stepping toward the point is used only once the turn is complete and no end heading
    // is demanded.
    const bool clamp = w.cDir == w.cWantDir && !(m_iFlags & MoveCheckHeading);
    if (m_iFlags & MoveStraightLine) {
        if (clamp)
            o->StepTowardPointClamped(1, o->m_cActDir, &x, &y, tx, ty);
        else
            o->StepTowardPoint(1, &x, &y, tx, ty);
    } else if (clamp) {
        o->StepAlongDirectionClamped(1, o->m_cActDir, &x, &y, tx, ty);
    } else {
        o->StepAlongDirection(1, o->m_cActDir, &x, &y);
    }
    o->SetPosition(x, y, false, 0);
    int16_t edge = -1;
    uint8_t kind = 0;
    if (!o->QueryCollision(flags, x, y, o->m_cActDir, &edge, &kind, nullptr) && kind == 0) {
        RecordTrail(o);
        return true;
    }
    o->RestorePosition();
    o->ResetWaypoints();
    return false;
}

// Tests come in a fixed order: point reached, target in range, wanted heading missed, then the
// look-ahead. The first obstacle that matters decides the answer; if none does, the person stays
// on the waypoint it was placed on and the ring moves on by one.
int32_t CAction_Go::PersonFollowing(CPathFollower* o) {
    o->m_cMoveFlags |= kMoveMoving;
    const float tx = static_cast<float>(m_dX), ty = static_cast<float>(m_dY);
    if ((o->m_fPosX == tx && o->m_fPosY == ty) || StandsOnSecondPoint(o))
        return Finish(o, false, false);
    if (m_Target.range > 0) {
        CBaseObject* t = nullptr;
        if (InRange(o, &t)) {
            if (t) {
                // The turn toward the target is queued before the leg finishes, and only if the
                // person does not face it already.
                const int d = o->GetDirectionTo(o->m_fPosX, o->m_fPosY, t->m_fPosX, t->m_fPosY);
                if (d != o->m_cActDir)
                    QueueTurnAction(o, 3, 0.0, 0.0, d, 1, 0);
                m_Target.target = nullptr;
            }
            return Finish(o, true, false);
        }
    }
    if ((m_iFlags & MoveCheckHeading) && m_iFaceHeading != o->m_cActDir) {
        o->m_cMoveFlags &= static_cast<uint8_t>(~(kMoveReverse | kMoveSearching));
        return ActDropPlanned;
    }
    o->SavePosition();
    PlaceOnCurrentWaypoint(o, true);
    const CMovedObjectType* type = o->GetMovedType();
    const int n = type ? type->m_iStep : 10;
    for (int j = 0; j < n; ++j) {
        const SWaypoint& e = o->m_Waypoints[WrapWaypointIndex(static_cast<int8_t>(o->m_iWaypointRead + j))];
        uint8_t kind = 0;
        CBaseObject** h = QueryAhead(o, e, 0x410, &kind);
        CBaseObject* blocker = h ? *h : nullptr;
        CPathFollower* unit = AsPathFollower(blocker);
        const bool unitMoving = unit && (unit->m_cMoveFlags & kMoveMoving);
        // A walking lead partner is not treated as traffic. It falls to the rule for standing
        // obstacles below, which passes over it beyond the first waypoint.
        if ((kind == kHitCar && unitMoving) || (kind == kHitPerson && unitMoving && unit != GetLeadPartner(o))) {
            o->RestorePosition();
            // Only a faster unit behind a slower one with the same heading tries to close up: at
            // speeds 3 and 2 it does, at equal speeds it waits.
            if (unit->m_cActDir == o->m_cActDir && o->m_fStepSpeed > unit->m_fStepSpeed) {
                if (!TryOvertake(o, unit, 0x10))
                    return Wait(o);
                if (kind == kHitCar)
                    continue;
                return ActRunning;
            }
            if (kind == kHitPerson && unit->m_cActDir != o->m_cActDir) {
                o->SetStayAnimation();
                const int32_t role = GetPersonRole(o);
                if (role == 1 || role == 2) {
                    // A budget of 10 allows ten blocked ticks, and the eleventh cancels the leg.
                    // Other roles do not use up the budget here and go on waiting.
                    if (o->m_cBlockedWait == 0) {
                        o->m_cMoveFlags &= static_cast<uint8_t>(~(kMoveReverse | kMoveMoving | kMoveSearching));
                        o->m_pCurMove = nullptr;
                        o->m_pNextMove = nullptr;
                        return ActCancelled;
                    }
                    --o->m_cBlockedWait;
                }
            }
            return Wait(o);
        }
        if (kind == kHitCar || kind == kHitPerson) {
            // Near an occupied target, an obstacle on the current waypoint drops the leg, as
            // waiting or replanning would lead back to the same place.
            if (o->IsNearOccupiedTarget()) {
                if (j == 0) {
                    o->RestorePosition();
                    o->ResetWaypoints();
                    o->SetStayAnimation();
                    o->m_cMoveFlags &= static_cast<uint8_t>(~(kMoveReverse | kMoveSearching));
                    return ActDropMade;
                }
                continue;
            }
            if (j == 0) {
                o->RestorePosition();
                o->ResetWaypoints();
                if (StandsOnSecondPoint(o))
                    return FinishSecondPoint(o);
                // The budget shrinks only when the first test holds. CountDownBlockedWait answers
                // false on reaching zero, so a budget of 30 gives 29 waits and a replan on the
                // thirtieth blocked tick.
                if (FrontMoveBlockedByOther(blocker, o) && CountDownBlockedWait(o))
                    return Wait(o);
                o->SetStayAnimation();
                return ActReplan;
            }
            continue;
        }
        if (kind == kHitObject || kind == kHitHouse || kind == kHitScenery || kind == kHitArea) {
            if (j == 0) {
                o->RestorePosition();
                o->ResetWaypoints();
                if (StandsOnSecondPoint(o))
                    return FinishSecondPoint(o);
                o->SetStayAnimation();
                return ActReplan;
            }
            continue;
        }
        // Waypoints beyond the destination will not be walked, so whatever blocks them must not
        // hold up the leg.
        if (e.cDir == e.cWantDir && HasReachedPoint(e.cDir, e.fX, e.fY, tx, ty))
            break;
    }
    o->SetGoAnimation();
    // The only place where a person's ring advances; refused steps return earlier and so try the
    // same waypoint again or start from an emptied ring.
    o->m_iWaypointRead = NextWaypointIndex(o->m_iWaypointRead);
    RecordTrail(o);
    return ActRunning;
}

int32_t CAction_Go::PushPedestrian(CPathFollower* o, CBaseObject* person) {
    // The car was placed on its next waypoint for the test; directions and push origin must be
    // taken from where it really stands.
    o->RestorePosition();
    float px = o->m_fPosX, py = o->m_fPosY;
    const int own = o->m_cActDir;
    if (DirectionDifference(GetDirectionFromTo(o->m_fPosX, o->m_fPosY, person->m_fPosX, person->m_fPosY), own) <= 2) {
        int k = o->GetDirectionTo(o->m_fPosX, o->m_fPosY, person->m_fPosX, person->m_fPosY);
        // A person almost straight ahead would be pushed along the car's own way, so the push is
        // turned by two headings: with own and k both 4, k becomes 2 and the origin lies on the
        // far side of the person from heading 2. A person more than two headings off is pushed
        // from the car's own position.
        if (DirectionDifference(k, own) < 2)
            k = WrapDirection(static_cast<int8_t>(k - 2));
        px = person->m_fPosX - 4.0f * g_DirectionTable[k].fDirX;
        py = person->m_fPosY - 4.0f * g_DirectionTable[k].fDirY;
    }
    person->AddPushVector(5, px, py, 1000);
    o->SetStayAnimation();
    return ActRunning;
}

// An unchained leg simply asks for a new plan. A chained one tries to go on along its path, and
// the number from AdvancePathNode picks the answer; 0 ends the chain, so the search is freed with
// it.
int32_t CAction_Go::GiveUpLeg(CPathFollower* o) {
    if (!(m_iFlags & MoveChained)) {
        o->SetStayAnimation();
        return ActReplan;
    }
    switch (
        o->AdvancePathNode(o->m_fPosX, o->m_fPosY, o->m_cActDir, static_cast<float>(m_dX), static_cast<float>(m_dY))) {
    case 0:
        o->SetStayAnimation();
        o->m_cMoveFlags &= static_cast<uint8_t>(~(kMoveReverse | kMoveSearching));
        o->FreeSearch();
        return ActDropChained;
    case 1:
    case 2:
        return ActResumeSaved;
    case 3:
        return ActNextLeg;
    default:
        return ActRunning;
    }
}

// Follows the same order as PersonFollowing, with two additions in front of the look-ahead: a car
// without speed cancels its leg, and one near the end of its road route may leave the route early.
int32_t CAction_Go::CarFollowing(CPathFollower* o) {
    o->m_cMoveFlags |= kMoveMoving;
    if (o->m_fStepSpeed == 0.0f) {
        o->SetStayAnimation();
        o->m_cMoveFlags &= static_cast<uint8_t>(~(kMoveReverse | kMoveMoving | kMoveSearching));
        o->FreeSearch();
        return ActCancelled;
    }
    const float tx = static_cast<float>(m_dX), ty = static_cast<float>(m_dY);
    if ((o->m_fPosX == tx && o->m_fPosY == ty) || StandsOnSecondPoint(o))
        return Finish(o, false, true);
    if (m_Target.range > 0) {
        CBaseObject* t = nullptr;
        if (InRange(o, &t))
            return Finish(o, true, true);
    }
    if (CRoadRoute* route = o->m_pRoute) {
        // Near the end of the route the car may head straight for the saved move's end.
        const CPathListNode* first = route->m_pDriveList;
        const CPathListNode* second = first ? first->m_pNext : nullptr;
        if (second && route->m_pSavedMove) {
            const float ex = route->m_pSavedMove->fX, ey = route->m_pSavedMove->fY;
            const float de = DistanceXY(o->m_fPosX, o->m_fPosY, ex, ey);
            // The shortcut is tried only when the end is nearer than the second route node: with
            // the end 80 away and the node 90 away it probes, with the node 60 away it stays on
            // the route.
            if (de < 100.0f && de < DistanceXY(o->m_fPosX, o->m_fPosY, second->m_fX, second->m_fY)) {
                SWaypoint ring[kWaypointCount];
                // The probe works on the car's own waypoints, so the ring and both indices are
                // copied first and put back if it fails. After a success the old ring is no longer
                // wanted.
                for (int i = 0; i < kWaypointCount; ++i)
                    ring[i] = o->m_Waypoints[i];
                const int32_t write = o->m_iWaypointWrite, read = o->m_iWaypointRead;
                SProbeResult pr;
                const int dir = o->GetDirectionTo(o->m_fPosX, o->m_fPosY, ex, ey);
                if (o->ProbeMoveForward(o->m_fPosX, o->m_fPosY, dir, ex, ey, &pr, false)) {
                    // Keeps a later Start of this leg from asking for a road route again.
                    m_iFlags |= MoveNoRoadRoute;
                    return ActAbortSearch;
                }
                o->SetWaypoints(ring, write, read);
            }
        }
    }
    if ((m_iFlags & MoveCheckHeading) && m_iFaceHeading != o->m_cActDir) {
        o->m_cMoveFlags &= static_cast<uint8_t>(~(kMoveReverse | kMoveSearching));
        if (o->m_pRoute) {
            // Both lists are freed and their pointers cleared together, so the route that stays
            // behind does not point to deleted nodes.
            DeletePathList(o->m_pRoute->m_pDriveList);
            DeletePathList(o->m_pRoute->m_pMirrorList);
            o->m_pRoute->m_pDriveList = nullptr;
            o->m_pRoute->m_pMirrorList = nullptr;
            return ActResumeSaved;
        }
        return ActDropPlanned;
    }
    o->SavePosition();
    // Copied by value, because TryOvertake can rewrite the ring before this heading is looked at
    // further down.
    const SWaypoint w = o->m_Waypoints[o->m_iWaypointRead];
    PlaceOnCurrentWaypoint(o, true);
    const CMovedObjectType* type = o->GetMovedType();
    const bool cautious = (m_iFlags & MoveCautious) != 0;
    const int step = type ? type->m_iStep : 10;
    // Integer division shortens a cautious car's look-ahead: a step of 10 gives 6 waypoints.
    const int n = cautious ? step * 2 / 3 : step;
    const bool second = (m_iFlags & MoveUseSecondPoint) != 0;
    const float ax = static_cast<float>(second ? m_dX2 : m_dX), ay = static_cast<float>(second ? m_dY2 : m_dY);
    const bool civil = GetCarMode(o) == 1;
    const int mission = GetCurrentMissionNumber();
    auto restoreAndReset = [&] {
        o->RestorePosition();
        o->ResetWaypoints();
    };
    for (int j = 0; j < n; ++j) {
        const SWaypoint& e = o->m_Waypoints[WrapWaypointIndex(static_cast<int8_t>(o->m_iWaypointRead + j))];
        uint8_t kind = 0;
        CBaseObject** h = QueryAhead(o, e, 0x510, &kind);
        CBaseObject* blocker = h ? *h : nullptr;
        CPathFollower* unit = AsPathFollower(blocker);
        // The rule for a standing car or person in the way; -1 goes on looking ahead.
        auto standingObstacle = [&]() -> int32_t {
            if (o->IsNearOccupiedTarget()) {
                if (j > 0)
                    return -1;
                restoreAndReset();
                o->FreeSearch();
                o->SetStayAnimation();
                o->m_cMoveFlags &= static_cast<uint8_t>(~(kMoveReverse | kMoveSearching));
                return ActDropMade;
            }
            // Only an obstacle on the current waypoint ends or holds up the leg; one farther ahead
            // may be gone by the time the car gets there.
            if (j > 0)
                return -1;
            restoreAndReset();
            if (StandsOnSecondPoint(o)) {
                o->SetStayAnimation();
                o->m_cMoveFlags &= static_cast<uint8_t>(~(kMoveReverse | kMoveSearching));
                return ActFinished;
            }
            if (FrontMoveBlockedByOther(blocker, o) && CountDownBlockedWait(o))
                return Wait(o);
            return GiveUpLeg(o);
        };
        int32_t answer = -1;
        if (!h && kind == 0) {
            // In a cautious leg m_iFaceHeading serves as a mark that the car was held up, set to 1
            // by the branches below. Once waypoints 0 to 3 are free again, the mark is cleared and
            // ActWaitFirst answered. This needs n of at least 4, so a type step of 6 or more.
            if (cautious && m_iFaceHeading == 1 && j == 3) {
                restoreAndReset();
                o->SetStayAnimation();
                o->m_cMoveFlags &= static_cast<uint8_t>(~kMoveMoving);
                m_iFaceHeading = 0;
                return ActWaitFirst;
            }
        } else if (kind == kHitCar && unit) {
            const bool unitMoving = (unit->m_cMoveFlags & kMoveMoving) != 0;
            if (civil && GetCarMode(unit) == 2) {
                o->RestorePosition();
                o->SetStayAnimation();
                o->m_cMoveFlags &= static_cast<uint8_t>(~kMoveMoving);
                if (mission == 20)
                    return ActDropMade;
                // The shot is aimed through the blocker's handle, and this leg stays running
                // meanwhile.
                o->AddAction(2, kActShoot, ActionArgs().Handle(h).Int(0));
                return ActRunning;
            }
            if (unitMoving) {
                o->RestorePosition();
                if (unit->m_cActDir == o->m_cActDir) {
                    if (n >= 3 && o->m_fStepSpeed > unit->m_fStepSpeed && TryOvertake(o, unit, 0x110))
                        return ActRunning;
                    // Two cars side by side, each in the other's way and no faster, would
                    // wait for ever: the younger one stops, so the older one finds a
                    // standing car in its way and drives round it.
                    if (FrontMoveBlockedByOwner(unit, o) && o->m_iId > unit->m_iId)
                        return Wait(o);
                    o->SetStayAnimation();
                    const bool straight = w.cDir == w.cWantDir;
                    // The moving flag stays set only for a car that has finished turning and
                    // follows one of mode 2; otherwise others see this car as standing.
                    if (!(straight && GetCarMode(unit) == 2))
                        o->m_cMoveFlags &= static_cast<uint8_t>(~kMoveMoving);
                    return ActRunning;
                }
                // When two cars with different headings meet, neither steps this tick. The one
                // with the lower type order stays marked as moving; the other, or both if the
                // orders are equal, waits as a standing car.
                if (GetCarTypeOrder(o) < GetCarTypeOrder(unit))
                    return ActRunning;
                return Wait(o);
            }
            if (cautious) {
                m_iFaceHeading = 1;
                restoreAndReset();
                return Wait(o);
            }
            answer = standingObstacle();
        } else if (kind == kHitPerson && blocker) {
            const int32_t role = GetPersonRole(blocker);
            const bool shocked = mission == 11 && strcasecmp(blocker->GetName(), "shocked") == 0;
            // Only people who are free in this sense may be pushed aside; for the others the car
            // has to wait, plan anew or give up.
            const bool free = !blocker->IsInjured() && !HasLeadLink(blocker) && !shocked;
            if (civil && j == 0) {
                // No answer is set, so a mode 1 car does not stop for a person on its current
                // waypoint but drives on.
                LieDownPerson(blocker);
            } else if (unit && (unit->m_cMoveFlags & kMoveMoving)) {
                if (free && (role == 0 || role == 1 || role == 2 || role == 6 || role == 7)) {
                    if (j == 0)
                        return PushPedestrian(o, blocker);
                } else {
                    // Unlike the rules for standing people, this one holds the car at whatever
                    // distance in the look-ahead the person appears.
                    restoreAndReset();
                    return Wait(o);
                }
            } else if (free && (role == 0 || role == 1 || role == 2 || role == 6)) {
                if (j == 0)
                    return PushPedestrian(o, blocker);
            } else if (cautious) {
                m_iFaceHeading = 1;
                restoreAndReset();
                return Wait(o);
            } else {
                answer = standingObstacle();
            }
        } else if (kind == kHitObject || kind == kHitHouse || kind == kHitScenery || kind == kHitArea) {
            // A cautious car halts for a fixed obstacle anywhere in its look-ahead, other cars
            // only for one on the current waypoint.
            if (cautious) {
                m_iFaceHeading = 1;
                restoreAndReset();
                return Wait(o);
            }
            if (j == 0) {
                restoreAndReset();
                if (blocker && blocker->GetActionNumber() == kActBelongToRoadblock && civil)
                    return ActStopVehicle;
                if (StandsOnSecondPoint(o)) {
                    o->SetStayAnimation();
                    o->m_cMoveFlags &= static_cast<uint8_t>(~(kMoveReverse | kMoveSearching));
                    return ActFinished;
                }
                return GiveUpLeg(o);
            }
        }
        // The value -1 means no decision yet, so this relies on action answers not being negative.
        if (answer >= 0)
            return answer;
        if (e.cDir == e.cWantDir && HasReachedPoint(e.cDir, e.fX, e.fY, ax, ay))
            break;
    }
    o->SetGoAnimation();
    o->m_iWaypointRead = NextWaypointIndex(o->m_iWaypointRead);
    // While the route has a mirror list, each completed step also skips the nodes already passed;
    // if that fails the car has lost its route, and the leg is cancelled with its search freed.
    if (o->m_pRoute && o->m_pRoute->m_pMirrorList && !o->SkipPassedPathNodes()) {
        o->SetStayAnimation();
        o->m_cMoveFlags &= static_cast<uint8_t>(~(kMoveReverse | kMoveMoving | kMoveSearching));
        o->FreeSearch();
        return ActCancelled;
    }
    return ActRunning;
}

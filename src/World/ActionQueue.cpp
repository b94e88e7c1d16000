// The action queue of a world object: queueing modes, the per-tick processing with its
// status protocol, the movement operations and the queue record.
#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Action/ActionFactory.h"
#include "Action/MoveAction.h"
#include "Base/Log.h"
#include "Platform/Stream.h"
#include "World/BaseObject.h"
#include "World/Environment.h"
#include "World/PathQueueOwner.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {
// Longest queue a savegame may hold.
constexpr int32_t kMaxSavedQueue = 1024;

// Cars and persons follow paths; only they have movement state.
IPathQueueOwner* PathOwner(CBaseObject* object) {
    if (object->m_iKind != kKindCar && object->m_iKind != kKindPerson)
        return nullptr;
    return dynamic_cast<IPathQueueOwner*>(object);
}

// The actions whose destructor is running, innermost last: a queue change from inside a
// destructor must not delete the same action again.
std::vector<const CAction*> g_Deleting;

CMoveAction* AsMove(CAction* action) {
    return action && action->m_bMovement ? dynamic_cast<CMoveAction*>(action) : nullptr;
}
} // namespace

// Takes out the entry at a valid index in one of three ways: a running action is only unqueued,
// one whose destructor is already running is only unlinked, and any other is deleted first and
// unlinked after. A destructor may change the queue, so callers must not reuse indices read before
// the call.
void CBaseObject::DeleteAt(size_t index) {
    // The action is still queued while it is deleted: the movement destructor looks
    // at what runs next. The look-ahead must not keep pointing at it.
    CAction* action = m_Actions[index];
    if (IPathQueueOwner* follower = PathOwner(this))
        follower->ForgetAction(action);
    if (action == m_pRunning) {
        // Its Start or Update is still on the stack: ProcessActions deletes it once the call returns.
        m_bRunningRemoved = true;
        m_Actions.erase(m_Actions.begin() + static_cast<std::ptrdiff_t>(index));
        return;
    }
    if (std::find(g_Deleting.begin(), g_Deleting.end(), action) != g_Deleting.end()) {
        // Its destructor runs further up the stack and cleared the queue it is in.
        m_Actions.erase(m_Actions.begin() + static_cast<std::ptrdiff_t>(index));
        return;
    }
    // Example: the destructor of A clears this queue. The nested DeleteAt finds A in g_Deleting
    // and erases its entry; back here the search finds no A and erases nothing.
    g_Deleting.push_back(action);
    // The address is kept as an integer because the pointer value itself may not be used once the
    // object is deleted.
    const auto key = reinterpret_cast<std::uintptr_t>(action);
    delete action;
    g_Deleting.pop_back();
    // A destructor may queue or clear (a mission hook answering the end of an action):
    // the entry is looked up again rather than trusted at its old index.
    const auto entry = std::find_if(m_Actions.begin(), m_Actions.end(),
                                    [key](const CAction* a) { return reinterpret_cast<std::uintptr_t>(a) == key; });
    if (entry != m_Actions.end())
        m_Actions.erase(entry);
}

// Works from the back, so an action has nothing queued behind it when its destructor starts. The
// size is read again for each step, since a destructor can queue more actions or clear the rest.
void CBaseObject::DeleteAllActions() {
    while (!m_Actions.empty())
        DeleteAt(m_Actions.size() - 1);
    m_Actions.shrink_to_fit();
}

void CBaseObject::ClearActions() { DeleteAllActions(); }

// Hands the action over to the queue. The mode must be 0 to 5, which AddAction checks first; with
// any other value the action would land in no queue and have no owner.
void CBaseObject::InsertByMode(int32_t mode, CAction* action) {
    switch (mode) {
    case 0:
        // If the running action does this, it is only parked for RunAction to delete, and the new
        // action waits for the next call of ProcessActions.
        ClearActions();
        m_Actions.push_back(action);
        break;
    case 1:
        action->m_bStartPending = 0;
        [[fallthrough]];
    case 2:
        m_Actions.insert(m_Actions.begin(), action);
        if (IPathQueueOwner* follower = PathOwner(this))
            follower->ResetLookAhead();
        break;
    case 3:
        // Goes second, behind the action in progress: [A, B] becomes [A, N, B], while an empty
        // queue or a single action just gets N at the end.
        if (m_Actions.size() >= 2)
            m_Actions.insert(m_Actions.begin() + 1, action);
        else
            m_Actions.push_back(action);
        break;
    case 4:
        m_Actions.push_back(action);
        break;
    case 5:
        while (m_Actions.size() > 1)
            DeleteAt(m_Actions.size() - 1);
        m_Actions.push_back(action);
        break;
    }
}

bool CBaseObject::AddAction(int32_t mode, int32_t number) { return AddAction(mode, number, ActionArgs()); }

bool CBaseObject::AddAction(int32_t mode, int32_t number, const ActionArgs& args) {
    CAction* action = CreateAction(number, m_ppHandle, args);
    if (!action)
        return false;
    action->m_iNumber = number;
    if (mode < 0 || mode > 5) {
        delete action;
        return false;
    }
    InsertByMode(mode, action);
    return true;
}

CAction* CBaseObject::InsertActionAfter(CAction* after, int32_t number, const ActionArgs& args) {
    CAction* action = CreateAction(number, m_ppHandle, args);
    if (!action)
        return nullptr;
    action->m_iNumber = number;
    for (size_t i = 0; i < m_Actions.size(); ++i) {
        if (m_Actions[i] == after) {
            m_Actions.insert(m_Actions.begin() + static_cast<std::ptrdiff_t>(i + 1), action);
            return action;
        }
    }
    delete action;
    return nullptr;
}

CAction* CBaseObject::GetActionAfter(const CAction* action) const {
    // Written as i + 1 < size because size() - 1 would wrap round to a huge value for an empty
    // queue.
    for (size_t i = 0; i + 1 < m_Actions.size(); ++i) {
        if (m_Actions[i] == action)
            return m_Actions[i + 1];
    }
    return nullptr;
}

// Unlike FinishAt, this leaves the follower's movement state as it is. It returns right after the
// deletion, because a destructor may have changed the vector the loop walks.
void CBaseObject::RemoveAction(CAction* action) {
    for (size_t i = 0; i < m_Actions.size(); ++i) {
        if (m_Actions[i] == action) {
            DeleteAt(i);
            return;
        }
    }
}

void CBaseObject::FinishAction() {
    if (m_Actions.empty())
        return;
    FinishAt(0);
}

void CBaseObject::FinishAt(size_t index) {
    DeleteAt(index);
    if (m_Actions.empty())
        m_Actions.shrink_to_fit();
    if (IPathQueueOwner* follower = PathOwner(this))
        follower->ResetMovementState();
}

// Calls Start while it is pending and Update otherwise. During the call m_pRunning makes DeleteAt
// leave the object alive. After kStatusDropped, and possibly after ActRemoveOwner, the action is
// deleted, so the caller may no longer touch it.
int32_t CBaseObject::RunAction(CAction* action) {
    m_pRunning = action;
    m_bRunningRemoved = false;
    int32_t status;
    if (action->m_bStartPending) {
        action->m_bStartPending = 0;
        status = action->Start();
    } else {
        status = action->Update();
    }
    m_pRunning = nullptr;
    if (m_bRunningRemoved) {
        // The call cleared or replaced its own queue: its status belonged to it alone,
        // except that the owner leaves the world.
        m_bRunningRemoved = false;
        delete action;
        return status == ActRemoveOwner ? ActRemoveOwner : kStatusDropped;
    }
    return status;
}

// Looks the action up by address, since it need not be at the front any more: if A queues W with
// mode 2 and then finishes, the queue is [W, A] and index 1 goes.
bool CBaseObject::FinishRunAction(CAction* action) {
    for (size_t i = 0; i < m_Actions.size(); ++i) {
        if (m_Actions[i] == action) {
            FinishAt(i);
            return true;
        }
    }
    return false;
}

int32_t CBaseObject::GetActionNumber() const { return m_Actions.empty() ? -1 : m_Actions.front()->m_iNumber; }

int32_t CBaseObject::GetLastActionNumber() const { return m_Actions.empty() ? -1 : m_Actions.back()->m_iNumber; }

// The queue must not be empty, as front() is read without a test. An action that has not started
// yet does not count as holding still.
bool CBaseObject::FrontHoldsStill() const {
    const CAction* front = m_Actions.front();
    return !front->m_bStartPending && front->HoldsStill();
}

// Runs the front action and carries out the status it returns. One action runs per call, except
// that ActFinishedRunNext goes on with the next at once. False comes back for ActRemoveOwner
// alone; an empty queue gives true.
bool CBaseObject::ProcessActions() {
    for (int32_t chained = 0; !m_Actions.empty(); ++chained) {
        if (chained == kMaxChainedActions) {
            // An action that queues itself again and runs the next would hang the tick.
            if (!m_bChainCapReported) {
                m_bChainCapReported = true;
                Log(0, "Action queue of %s: more than %d actions finished in one tick", GetName(), kMaxChainedActions);
            }
            return true;
        }
        CAction* front = m_Actions.front();
        const int32_t status = RunAction(front);
        // Only these statuses talk to the path follower, and the cast is not free.
        const bool planning = status == ActFindPath || status == ActFindRoadRoute || status == ActReplan ||
                              status == ActNextLeg || status == ActResumeSaved || status == ActAbortSearch;
        IPathQueueOwner* follower = planning ? PathOwner(this) : nullptr;
        switch (status) {
        case kStatusDropped:
            return true;
        case ActFinished:
            FinishRunAction(front);
            return true;
        case ActCancelled:
            ClearActions();
            return true;
        case ActRemoveOwner:
            ClearActions();
            return false;
        case ActFinishedRunNext:
            FinishRunAction(front);
            continue;
        case ActStopVehicle:
            ClearActions();
            AddAction(4, kActCarBrake);
            AddAction(4, kActCrewGetOut, ActionArgs().Int(-1).Byte(0));
            return true;
        case ActRestart:
            front->m_bStartPending = 1;
            return true;
        case ActFindPath:
            if (follower)
                follower->FindPath();
            return true;
        case ActFindRoadRoute:
            // Only cars plan a road route. When that fails, the front move is flagged
            // MoveNoRoadRoute, goes on with Update instead of Start, and FindPath takes over.
            if (follower && m_iKind == kKindCar && !follower->PlanRoadRoute()) {
                if (CMoveAction* move = AsMove(GetFrontAction())) {
                    move->m_bStartPending = 0;
                    move->m_iFlags |= MoveNoRoadRoute;
                }
                follower->FindPath();
            }
            return true;
        case ActDropPlanned:
            DropSkippableMoves();
            if (!m_Actions.empty())
                m_Actions.front()->m_bStartPending = 1;
            return true;
        case ActArrived:
            FinishAction();
            DropSkippableMoves();
            return true;
        case ActReplan:
            // The planned moves go first so that RetargetMove sees the move behind them, and the
            // search starts only after its goal is brought up to date.
            DropSkippableMoves();
            RetargetMove();
            if (follower)
                follower->FindPath();
            return true;
        case ActDropMade:
            DropFlaggedMoves();
            return true;
        case ActDropChained:
            // With chained moves G1 and G2 before a wait W, the loop drops G1, keeps G2 without
            // its flag, and FinishAction then removes G2: only [W] is left.
            DropChainedMoves();
            FinishAction();
            return true;
        case ActAdvance:
            AdvanceMoveQueue();
            return true;
        case ActNextLeg: {
            DropFlaggedMoves();
            if (follower) {
                follower->RequeueSavedMove(1);
                SPathLegPoint legs[2] = {};
                int32_t n = follower->GetNextPathLeg(m_fPosX, m_fPosY, GetDirection(), legs);
                if (n == 1 || n == 2) {
                    ActionArgs args;
                    // The count comes first, then x, y and heading for each leg, then the flags:
                    // two legs make eight arguments.
                    args.Int(n);
                    for (int32_t k = 0; k < n; ++k)
                        args.Double(legs[k].x).Double(legs[k].y).Int(legs[k].heading);
                    args.Int(MoveMachineMade | MoveNoRoadRoute | MoveChained);
                    AddAction(2, kActGoNearest, args);
                }
            }
            AdvanceMoveQueue();
            return true;
        }
        case ActResumeSaved:
        case ActAbortSearch:
            DropFlaggedMoves();
            if (follower) {
                follower->RequeueSavedMove(1);
                if (status == ActAbortSearch)
                    follower->FreePathSearch();
            }
            return true;
        case ActWaitFirst:
            // The wait goes in front of the action that asked for it, which stays queued and
            // carries on with Update once the wait is over.
            AddAction(2, kActWait, ActionArgs().Int(1000));
            return true;
        default:
            return true;
        }
    }
    return true;
}

void CBaseObject::DropSkippableMoves() {
    // The front is read again after each FinishAction, as that deletes the move and may change the
    // queue. The loop stops at the first action without MovePlanned, so [planned, planned, go,
    // planned] becomes [go, planned].
    for (CMoveAction* m = AsMove(GetFrontAction()); m && (m->m_iFlags & MovePlanned); m = AsMove(GetFrontAction()))
        FinishAction();
}

void CBaseObject::DropFlaggedMoves() {
    for (CMoveAction* m = AsMove(GetFrontAction()); m && (m->m_iFlags & (MovePlanned | MoveMachineMade));
         m = AsMove(GetFrontAction()))
        FinishAction();
}

void CBaseObject::DropChainedMoves() {
    for (CMoveAction* m = AsMove(GetFrontAction()); m && (m->m_iFlags & MoveChained); m = AsMove(GetFrontAction())) {
        const CAction* next = GetAction(1);
        if (!next || next->m_iNumber != kActGo) {
            m->m_iFlags &= ~MoveChained;
            return;
        }
        FinishAction();
    }
}

// Finishes the front action and prepares the next one if it is a kActGo. A chained leg gets a turn
// in front of it if the object faces another way; a move outside a chain is flagged
// MoveNoRoadRoute unless ReleaseSearchBuffers returned true.
void CBaseObject::AdvanceMoveQueue() {
    FinishAction();
    IPathQueueOwner* follower = PathOwner(this);
    bool legQueued = follower && follower->ReleaseSearchBuffers();
    CAction* front = GetFrontAction();
    CMoveAction* move = AsMove(front);
    if (!move || front->m_iNumber != kActGo)
        return;
    if (move->m_iFlags & MoveChained) {
        int32_t d =
            GetDirectionFromTo(m_fPosX, m_fPosY, static_cast<float>(move->m_dX), static_cast<float>(move->m_dY));
        if (d != GetDirection())
            AddAction(2, kActTurn, ActionArgs().Double(m_fPosX).Double(m_fPosY).Int(d).Int(1).Int(MoveMachineMade));
    } else if (!legQueued) {
        move->m_iFlags |= MoveNoRoadRoute;
    }
}

// Replaces a kActSeekObject in front by a kActGo to the same point with the same follow target,
// while a kActGo with a target object takes that object's present position.
void CBaseObject::RetargetMove() {
    CAction* front = GetFrontAction();
    CMoveAction* move = AsMove(front);
    if (!move)
        return;
    if (front->m_iNumber == kActSeekObject) {
        // The values are copied out first, because FinishAction deletes the move they belong to.
        SMoveTarget target;
        if (const SMoveTarget* t = move->GetMoveTarget())
            target = *t;
        const double x = move->m_dX, y = move->m_dY;
        const int32_t heading = move->m_iHeading;
        FinishAction();
        AddAction(2, kActGo,
                  ActionArgs()
                      .Double(x)
                      .Double(y)
                      .Int(heading)
                      .Int(0)
                      .Int(MoveMachineMade)
                      .Double(0)
                      .Double(0)
                      .Int(0)
                      .Handle(target.target)
                      .Double(target.followX)
                      .Double(target.followY)
                      .Int(target.range));
        return;
    }
    if (front->m_iNumber == kActGo) {
        if (const CBaseObject* t = front->GetTargetObject()) {
            move->m_dX = t->m_fPosX;
            move->m_dY = t->m_fPosY;
        }
    }
}

namespace {
ActionArgs GoArgs(float x, float y, CBaseObject** target, float endX, float endY, int32_t value) {
    return ActionArgs()
        .Double(x)
        .Double(y)
        .Int(-1)
        .Int(0)
        .Int(0)
        .Double(0)
        .Double(0)
        .Int(0)
        .Handle(target)
        .Double(endX)
        .Double(endY)
        .Int(value);
}

ActionArgs TurnArgs(float x, float y, int32_t direction, int32_t value) {
    return ActionArgs().Double(x).Double(y).Int(direction).Int(value).Int(0);
}

ActionArgs StraightArgs(float x, float y, int32_t mode, int32_t flags) {
    return ActionArgs().Double(x).Double(y).Int(mode).Int(flags);
}
} // namespace

void CBaseObject::QueueMoveTo(int32_t mode, float x, float y, int32_t direction) {
    const ActionArgs move = GoArgs(x, y, nullptr, 0, 0, 0);
    if (direction == -1) {
        AddAction(mode, kActGo, move);
        return;
    }
    const ActionArgs turn = TurnArgs(x, y, direction, 1);
    switch (mode) {
    case 0:
    case 1:
    case 4:
        // Cleared once and then appended to: passing mode 0 for the turn as well would delete the
        // move.
        if (mode == 0)
            ClearActions();
        AddAction(4, kActGo, move);
        AddAction(4, kActTurn, turn);
        break;
    case 2:
    case 3:
        // With mode 2 the later insertion ends up in front, so the turn is queued before the move:
        // [A] becomes [T, A] and then [G, T, A].
        AddAction(mode, kActTurn, turn);
        AddAction(mode, kActGo, move);
        break;
    case 5:
        // Mode 5 cuts the queue back to its front, so it serves for the move alone and the turn is
        // appended: [A, B] becomes [A, G], then [A, G, T].
        AddAction(5, kActGo, move);
        AddAction(4, kActTurn, turn);
        break;
    default:
        break;
    }
}

void CBaseObject::QueueTurnAt(int32_t mode, float x, float y, int32_t direction, int32_t value) {
    AddAction(mode, kActTurn, TurnArgs(x, y, direction, value));
}

void CBaseObject::QueueTurn(int32_t mode, int32_t direction, int32_t value) {
    AddAction(mode, kActTurn, TurnArgs(0, 0, direction, value));
}

void CBaseObject::QueueMoveToPoint(int32_t mode, float x, float y, int32_t value) {
    AddAction(mode, kActGo, GoArgs(x, y, nullptr, x, y, value));
}

void CBaseObject::QueueMoveToObject(int32_t mode, CBaseObject** target, int32_t value) {
    if (!target || !*target)
        return;
    AddAction(mode, kActGo, GoArgs(0, 0, target, 0, 0, value));
}

void CBaseObject::QueueStraightMove3(int32_t mode, float x, float y) {
    AddAction(mode, kActGoStraight, StraightArgs(x, y, 3, 0));
}

void CBaseObject::QueueStraightMove1(int32_t mode, float x, float y) {
    AddAction(mode, kActGoStraight, StraightArgs(x, y, 1, 0));
}

void CBaseObject::QueueStraightMove1Flag128(int32_t mode, float x, float y) {
    AddAction(mode, kActGoStraight, StraightArgs(x, y, 1, MoveStraightLine));
}

void CBaseObject::QueueStraightMove(int32_t mode, float x, float y) {
    AddAction(mode, kActGoStraight, StraightArgs(x, y, 0, 0));
}

void CBaseObject::QueueStraightMoveFlag128(int32_t mode, float x, float y) {
    AddAction(mode, kActGoStraight, StraightArgs(x, y, 0, MoveStraightLine));
}

// Each entry writes something, -1 if it cannot be saved, so that the records match the count. Save
// has to begin with the action number, since LoadActions reads that before it calls Load.
bool CBaseObject::SaveActions(Platform::BinaryWriter& out) {
    out.I32(GetActionCount());
    for (CAction* action : m_Actions) {
        if (action && action->CanSave())
            action->Save(out);
        else
            out.I32(-1);
    }
    return true;
}

// Appends the saved actions to the queue without emptying it. On failure it returns false with the
// stream failed; the actions read up to then stay queued and belong to the object.
bool CBaseObject::LoadActions(Platform::BinaryReader& in) {
    int32_t count = in.I32();
    if (in.Failed())
        return false;
    if (count < 0 || count > kMaxSavedQueue) {
        Log(0, "Action queue of %s: count %d out of range", GetName(), count);
        in.Fail();
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t number = in.I32();
        if (in.Failed())
            return false;
        // A skipped record leaves no gap: 5, -1, 7 loads as a queue of two.
        if (number == -1)
            continue;
        CAction* action = CreateEmptyAction(number, m_ppHandle);
        if (!action) {
            // The rest of its record cannot be skipped: the queue record ends here.
            Log(0, "Action queue of %s: unknown action number %d", GetName(), number);
            in.Fail();
            return false;
        }
        action->Load(in);
        if (in.Failed()) {
            delete action;
            return false;
        }
        action->m_iNumber = number;
        m_Actions.push_back(action);
    }
    return true;
}

// Following a planned road route leg by leg, and freeing it.
#include "Action/Actions/MoveActions.h"
#include "Action/Actions/MoveQueue.h"
#include "Action/MoveAction.h"
#include "Base/Helper.h"
#include "Movement/Direction.h"
#include "Movement/PathFollower.h"
#include "Movement/PathListNode.h"
#include "Movement/RoadRoute.h"
#include "World/Environment/Environment.h"

namespace {

SMoveTarget SavedFollow(const SSavedMove& m) {
    SMoveTarget t;
    t.target = m.hTarget;
    t.targetId = m.iTargetId;
    t.followX = m.dApproachX;
    t.followY = m.dApproachY;
    t.range = m.iRange;
    return t;
}

} // namespace

void FreePathSearch(CRoadRoute* route) { delete route; }

void CPathFollower::FreeSearch() {
    ::FreePathSearch(m_pRoute);
    m_pRoute = nullptr;
}

void CPathFollower::FreePathSearch() { FreeSearch(); }

namespace {

// A car this near a drive point has reached it.
constexpr float kLegReached = 13.0f;
constexpr int32_t kNoHeading = 16;

void DropHead(CPathListNode*& list) {
    CPathListNode* head = list;
    list = head->m_pNext;
    head->m_pNext = nullptr;
    delete head;
}

// The mirror list drops what lies before the drive list's head.
void SyncMirrorList(CRoadRoute& route) {
    const CPathListNode* drive = route.m_pDriveList;
    while (CPathListNode* m = route.m_pMirrorList) {
        if (drive && m->m_iIndex == drive->m_iIndex)
            return;
        DropHead(route.m_pMirrorList);
    }
}

void DeleteRouteLists(CRoadRoute& route) {
    DeletePathList(route.m_pDriveList);
    DeletePathList(route.m_pMirrorList);
    route.m_pDriveList = route.m_pMirrorList = nullptr;
}

// Whether a car at (x, y) has reached a node on its way from (fromX, fromY): near
// it, or beyond it in the direction of travel (the sectors of the clamp at a target).
bool HasPassed(float fromX, float fromY, const CPathListNode& node, float x, float y) {
    if (DistanceXY(x, y, node.m_fX, node.m_fY) <= kLegReached)
        return true;
    if (fromX == node.m_fX && fromY == node.m_fY)
        return false;
    return HasReachedPoint(GetDirectionFromTo(fromX, fromY, node.m_fX, node.m_fY), x, y, node.m_fX, node.m_fY);
}

// The first two real nodes of a list (past the leading entry of the car's place).
bool FirstRealLink(const CPathListNode* list, int32_t& a, int32_t& b) {
    if (list && list->m_iIndex < 0)
        list = list->m_pNext;
    if (!list || !list->m_pNext || list->m_pNext->m_iIndex < 0)
        return false;
    a = list->m_iIndex;
    b = list->m_pNext->m_iIndex;
    return true;
}

} // namespace

bool CPathFollower::ReleaseSearchBuffers() {
    if (m_pRoute && m_pRoute->m_pDriveList) {
        m_pRoute->m_Open.clear();
        DropHead(m_pRoute->m_pDriveList);
        SyncMirrorList(*m_pRoute);
        // The new head is the node the car has reached; the next leg drives on from it.
        if (CPathListNode* next = m_pRoute->m_pDriveList ? m_pRoute->m_pDriveList->m_pNext : nullptr) {
            const SMoveTarget follow = m_pRoute->m_pSavedMove ? SavedFollow(*m_pRoute->m_pSavedMove) : SMoveTarget{};
            QueueGoAction(this, 2, next->m_fX, next->m_fY, 0, 0, MoveChained | MoveStraightLine | MoveMachineMade, 0.0,
                          0.0, follow);
            return true;
        }
    }
    FreeSearch();
    return false;
}

void CPathFollower::RequeueSavedMove(int32_t forced) {
    if (!m_pRoute || !m_pRoute->m_pSavedMove)
        return;
    const SSavedMove& m = *m_pRoute->m_pSavedMove;
    if (!forced && (m.iFlags & MovePlanned))
        return;
    QueueGoAction(this, 2, m.fX, m.fY, 0, 0, MoveMachineMade, 0.0, 0.0, SavedFollow(m));
}

void CPathFollower::RequeueRouteMove() {
    if (!m_pRoute || !m_pRoute->m_pMirrorList)
        return;
    const CPathListNode* first = m_pRoute->m_pMirrorList;
    const SMoveTarget follow = m_pRoute->m_pSavedMove ? SavedFollow(*m_pRoute->m_pSavedMove) : SMoveTarget{};
    QueueGoAction(this, 2, first->m_fX, first->m_fY, 0, 0, MoveChained | MoveStraightLine | MoveMachineMade, 0.0, 0.0,
                  follow);
}

int32_t CPathFollower::GetNextPathLeg(float x, float y, int32_t, SPathLegPoint out[2]) {
    if (!m_pRoute)
        return 0;
    CRoadRoute& r = *m_pRoute;
    // The head is the node the car comes from; the nodes it has reached since go.
    while (r.m_pDriveList && r.m_pDriveList->m_pNext &&
           HasPassed(r.m_pDriveList->m_fX, r.m_pDriveList->m_fY, *r.m_pDriveList->m_pNext, x, y))
        DropHead(r.m_pDriveList);
    SyncMirrorList(r);
    const SSavedMove* saved = r.m_pSavedMove;
    const bool finalLeg = saved && !(saved->iFlags & MovePlanned);
    if (const CPathListNode* next = r.m_pDriveList ? r.m_pDriveList->m_pNext : nullptr) {
        // Two points: the next drive point heading on, or the one after it (the
        // target after the last), whichever the approach finds better.
        if (const CPathListNode* after = next->m_pNext) {
            out[0] = {next->m_fX, next->m_fY, GetDirectionFromTo(next->m_fX, next->m_fY, after->m_fX, after->m_fY)};
            out[1] = {after->m_fX, after->m_fY, kNoHeading};
            return 2;
        }
        if (finalLeg) {
            out[0] = {next->m_fX, next->m_fY, GetDirectionFromTo(next->m_fX, next->m_fY, saved->fX, saved->fY)};
            out[1] = {saved->fX, saved->fY, kNoHeading};
            return 2;
        }
        out[0] = {next->m_fX, next->m_fY, kNoHeading};
        return 1;
    }
    DeleteRouteLists(r);
    if (!saved)
        return 0;
    out[0] = {saved->fX, saved->fY, kNoHeading};
    return 1;
}

int CPathFollower::AdvancePathNode(float, float, int, float, float) {
    const CEnvironment* world = GetCurrentWorld();
    if (!world || !m_pRoute || !m_pRoute->m_pDriveList)
        return 0;
    CRoadRoute& r = *m_pRoute;
    // The real road link the car is on goes from its copy of the graph, and the saved
    // move plans the route again on it.
    int32_t a = -1, b = -1;
    if (FirstRealLink(r.m_pMirrorList ? r.m_pMirrorList : r.m_pDriveList, a, b) && UnlinkRouteNodes(r, *world, a, b)) {
        DeleteRouteLists(r);
        m_cMoveFlags &= static_cast<uint8_t>(~kMoveRouting);
        return 1;
    }
    // No link to drop (the car is off the road): the leg's node is passed over and the
    // leg after it is taken, when there is one.
    DropHead(r.m_pDriveList);
    SyncMirrorList(r);
    const bool finalLeg = r.m_pSavedMove && !(r.m_pSavedMove->iFlags & MovePlanned);
    if (r.m_pDriveList && (r.m_pDriveList->m_pNext || finalLeg))
        return 3;
    DeleteRouteLists(r);
    return 0;
}

bool CPathFollower::SkipPassedPathNodes() {
    if (!m_pRoute || !m_pRoute->m_pMirrorList)
        return false;
    CRoadRoute& r = *m_pRoute;
    CPathListNode* drive = r.m_pDriveList;
    const CPathListNode* leg = drive ? drive->m_pNext : nullptr;
    if (!drive || drive->m_iIndex < 0 || !leg)
        return true;
    if (GetDirectionTo(m_fPosX, m_fPosY, leg->m_fX, leg->m_fY) != m_cActDir)
        return true;
    // Straightened legs run past road nodes of the mirror list: those the car has
    // passed go, up to the node the leg drives to, so that the head stays the last road
    // node behind the car (the link a blocked leg drops starts there).
    const int travel = (m_cMoveFlags & kMoveReverse) ? (m_cActDir + 8) & 15 : m_cActDir;
    while (r.m_pMirrorList->m_pNext && r.m_pMirrorList->m_pNext->m_iIndex != leg->m_iIndex) {
        const CPathListNode& node = *r.m_pMirrorList->m_pNext;
        if (!HasReachedPoint(travel, m_fPosX, m_fPosY, node.m_fX, node.m_fY))
            break;
        DropHead(r.m_pMirrorList);
    }
    const CPathListNode& mirror = *r.m_pMirrorList;
    drive->m_iIndex = mirror.m_iIndex;
    drive->m_fX = mirror.m_fX;
    drive->m_fY = mirror.m_fY;
    drive->m_iFlag = mirror.m_iFlag;
    return true;
}

bool CPathFollower::IsRoadLegMove(const CAction* action) const {
    return action && action->m_iNumber == kActGoNearest &&
           (static_cast<const CMoveAction*>(action)->m_iFlags & MoveChained);
}

void CPathFollower::EndRoadLeg() {
    FinishAction();
    EndSearch();
    m_cMoveFlags &= static_cast<uint8_t>(~kMoveMoving);
    if (m_iKind == kKindCar && m_pRoute) {
        DropFlaggedMoves();
        RequeueSavedMove(1);
        DeleteRouteLists(*m_pRoute);
    }
}

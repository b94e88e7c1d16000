// Following a planned road route leg by leg, and freeing it.
#include "Action/Actions/MoveActions.h"
#include "Action/Actions/MoveQueue.h"
#include "Action/MoveAction.h"
#include "Movement/PathFollower.h"
#include "Movement/PathListNode.h"
#include "Movement/RoadRoute.h"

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

// The mirror list drops what lies before the drive list's head.
void SyncMirrorList(CRoadRoute& route) {
    const CPathListNode* drive = route.m_pDriveList;
    while (CPathListNode* m = route.m_pMirrorList) {
        if (drive && m->m_iIndex == drive->m_iIndex)
            return;
        route.m_pMirrorList = m->m_pNext;
        m->m_pNext = nullptr;
        delete m;
    }
}

} // namespace

bool CPathFollower::ReleaseSearchBuffers() {
    if (m_pRoute && m_pRoute->m_pDriveList) {
        m_pRoute->m_Open.clear();
        CPathListNode* head = m_pRoute->m_pDriveList;
        m_pRoute->m_pDriveList = head->m_pNext;
        head->m_pNext = nullptr;
        delete head;
        SyncMirrorList(*m_pRoute);
        if (CPathListNode* next = m_pRoute->m_pDriveList) {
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

int32_t CPathFollower::GetNextPathLeg(float, float, int32_t, SPathLegPoint out[2]) {
    if (!m_pRoute)
        return 0;
    const CPathListNode* next = m_pRoute->m_pDriveList ? m_pRoute->m_pDriveList->m_pNext : nullptr;
    if (next) {
        out[0] = SPathLegPoint{next->m_fX, next->m_fY, 0};
        return 1;
    }
    if (m_pRoute->m_pSavedMove) {
        out[0] = SPathLegPoint{m_pRoute->m_pSavedMove->fX, m_pRoute->m_pSavedMove->fY, 16};
        DeletePathList(m_pRoute->m_pDriveList);
        DeletePathList(m_pRoute->m_pMirrorList);
        m_pRoute->m_pDriveList = nullptr;
        m_pRoute->m_pMirrorList = nullptr;
        return 1;
    }
    return 0;
}

int CPathFollower::AdvancePathNode(float, float, int, float, float) { return 0; }

bool CPathFollower::SkipPassedPathNodes() { return m_pRoute && m_pRoute->m_pMirrorList; }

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
        DeletePathList(m_pRoute->m_pDriveList);
        DeletePathList(m_pRoute->m_pMirrorList);
        m_pRoute->m_pDriveList = nullptr;
        m_pRoute->m_pMirrorList = nullptr;
    }
}

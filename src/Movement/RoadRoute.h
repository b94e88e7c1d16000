#pragma once
#include <cstdint>

class CBaseObject;
class CPathListNode;

// A node of the road graph as the route keeps its private copies.
struct SRouteNode {
    int32_t iX = 0;
    int32_t iY = 0;
    int32_t aiNeighbours[16];
    int32_t aiSearch[16];
    int32_t aiValues[16];
    SRouteNode();
};

// The path move a route serves.
struct SSavedMove {
    int32_t iNumber = 0;
    int32_t iFlags = 0;
    float fX = 0.0f;
    float fY = 0.0f;
    CBaseObject** hTarget = nullptr;
    int32_t iTargetId = 0;
    double dApproachX = 0.0;
    double dApproachY = 0.0;
    int32_t iRange = 0;
};

struct SCandidateEdge {
    int32_t iNodeA = 0;
    int32_t iNodeB = 0;
    float fX = 0.0f;
    float fY = 0.0f;
    float fDistance = 0.0f;
    uint8_t bReachable = 0;
};

// The road-route state of a car (what a savegame keeps of it; the graph search's
// open list and per-node arrays live only while planning).
class CRoadRoute {
public:
    CRoadRoute() = default;
    ~CRoadRoute();
    CRoadRoute(const CRoadRoute&) = delete;
    CRoadRoute& operator=(const CRoadRoute&) = delete;

    int32_t m_iOverlayCount = 0;
    int32_t* m_piOverlayIndices = nullptr;
    SRouteNode* m_pOverlayNodes = nullptr;
    int32_t m_iOverlayCapacity = 0;
    int32_t m_iStartNode = 0;
    int32_t m_iGoalNode = 0;
    SRouteNode m_StartNode;
    SRouteNode m_GoalNode;
    CPathListNode* m_pDriveList = nullptr;
    CPathListNode* m_pMirrorList = nullptr;
    uint8_t m_cReplanCount = 0;
    SSavedMove* m_pSavedMove = nullptr;
    SCandidateEdge* m_pCandidates = nullptr;
    int32_t m_iCandidateCount = 0;
    int32_t m_iCandidateCapacity = 0;
};

// Limits a savegame's route counts are checked against before anything is made.
constexpr int32_t kMaxRouteOverlay = 10002;
constexpr int32_t kMaxRouteCandidates = 100000;
constexpr int32_t kMaxRouteListNodes = 100000;

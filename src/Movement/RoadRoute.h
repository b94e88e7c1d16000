#pragma once
#include <cstdint>
#include <vector>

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

    // Only while the graph search runs (never saved).
    struct SOpenEntry {
        int32_t iNode;
        int32_t iParent;
        float fCost;
    };
    std::vector<SOpenEntry> m_Open;
    std::vector<int32_t> m_Parents;
    std::vector<float> m_Costs;
    bool Searching() const { return !m_Costs.empty(); }
};

class CEnvironment;
// The car's view of a road node: the world's record (or the route's start or goal
// node), then its private copy when there is one; false for an unknown index.
bool GetRouteNode(const CRoadRoute& route, const CEnvironment& world, int32_t index, SRouteNode& out);
// Replaces the private copy of a node or adds one, growing by step entries.
void SetOverlayNode(CRoadRoute& route, int32_t index, const SRouteNode& node, int32_t step = 5);
// Puts a node at (x, y) on the link a-b and links it in; its index, a or b when the
// point is theirs, -1 when a and b are not linked.
int32_t InsertRouteNode(CRoadRoute& route, const CEnvironment& world, float x, float y, int32_t a, int32_t b,
                        int32_t index);
// Removes the link a-b both ways from the car's copies; false when there was none.
bool UnlinkRouteNodes(CRoadRoute& route, const CEnvironment& world, int32_t a, int32_t b);
// Up to 40 improving expansions: 2 while it goes on, 1 with a route, 0 without.
int32_t RoadGraphSearch(CRoadRoute& route, const CEnvironment& world);
// Drops the middle of three drive nodes that run on in one direction sector on links
// of equal values; the mirror list keeps the route as planned.
void StraightenRoute(CRoadRoute& route, const CEnvironment& world);

// Limits a savegame's route counts are checked against before anything is made.
constexpr int32_t kMaxRouteOverlay = 10002;
constexpr int32_t kMaxRouteCandidates = 100000;
constexpr int32_t kMaxRouteListNodes = 100000;

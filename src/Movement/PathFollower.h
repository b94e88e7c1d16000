#pragma once
#include <cstdint>
#include <functional>

#include "Base/FloorPolygon.h"
#include "Movement/Direction.h"
#include "Movement/Waypoints.h"
#include "World/Environment.h"
#include "World/MovedObject.h"
#include "World/PathQueueOwner.h"

namespace Platform {
class BinaryReader;
class BinaryWriter;
} // namespace Platform

class CAction;
class CMoveAction;
class CPathListNode;
class CPathNode;
class CPathSearch;
class CPathTree;
class CNodeQueue;
class CRoadRoute;
struct CCornerNode;
struct CStepProbe;

// Bits of the movement flag byte.
constexpr uint8_t kMoveReverse = 0x01;
constexpr uint8_t kMoveMoving = 0x02;
constexpr uint8_t kMoveFollowsPath = 0x04;
constexpr uint8_t kMoveSearching = 0x08;
constexpr uint8_t kMoveRouting = 0x10;

// Move flag of a path move whose road leg has been tried.
constexpr int32_t kMoveRoadLegTried = 0x20;

// A waypoint beside an obstacle corner.
struct SCornerPoint {
    int16_t sX;
    int16_t sY;
    uint8_t cFlag;
};

// Flags of the collision query.
enum : uint32_t {
    kQueryOuterBox = 0x1,
    kQueryPassMoving = 0x2,
    kQueryCrossingEdge = 0x10,
    kQueryThroughCivils = 0x40,
    kQueryInnerBox = 0x1000,
    kQueryGivenPolygon = 0x2000,
};

// Kinds the collision query answers.
enum : uint8_t {
    kHitNone = 0,
    kHitObject = 1,
    kHitPerson = 2,
    kHitCar = 3,
    kHitHouse = 4,
    kHitScenery = 5,
    kHitArea = 7, // the mover would leave the area it must stay in
};

// Result of a move probe: where and why it stopped.
struct SProbeResult {
    CBaseObject** pHandle = nullptr;
    int16_t sEdge = -1;
    uint8_t cKind = 0;
    uint8_t cDir = 0;
    uint8_t cSecondDir = 0;
    uint8_t cSweepDir = 16;
    float fX = 0.0f;
    float fY = 0.0f;
    int32_t iCode = 0;
};

// Codes of the move probe.
enum : int32_t {
    kProbeNoWay = 32,
    kProbeCircling = 1025,
    kProbeUnderWay = 513,
    kProbeStraight = 17,
    kProbeStraightCounted = 19,
    kProbeBacked = 21,
    kProbeSlid = 25,
    kProbeSlidBacked = 5,
    kProbeGaveUp = 0x4000,
};

// The moving object that follows the movement actions of its queue: it turns one
// direction step at a time, precomputes its next ticks in a ring of waypoints,
// keeps a trail and carries the state of its path search. Base of cars and persons.
class CPathFollower : public CMovedObject, public IPathQueueOwner {
public:
    CPathFollower();
    ~CPathFollower() override;

    void ClearActions() override;
    // The footprint as if standing at (x, y): the footprint moved there.
    void GetFootprintAt(CFloorPolygon& out, float x, float y, int32_t selector) const override;
    // True when GetFootprintAt(out, x, y, selector) makes out *source moved by
    // (*dx, *dy) (null source: out emptied); false when it is not known so.
    virtual bool GetFootprintSourceAt(float x, float y, int32_t selector, const CFloorPolygon** source, float* dx,
                                      float* dy) const {
        (void)x, (void)y, (void)selector, (void)source, (void)dx, (void)dy;
        return false;
    }

    // What the action queue asks of a mover.
    void ResetLookAhead() override;
    void ForgetAction(const CAction* action) override;
    void ResetMovementState() override;
    void ClearMovingBit() override;
    void FreePathSearch() override;
    bool SaveState(Platform::BinaryWriter& out) override;
    bool LoadState(Platform::BinaryReader& in) override;

    // Facts cars and persons answer for the movement code; neutral here.
    // The car's mode or the person's role, -1 when none.
    virtual int32_t GetUnitMode() const { return -1; }
    // The car type's ordering value between two blocked vehicles and its number.
    virtual int32_t GetTypeOrder() const { return 2; }
    virtual int32_t GetTypeNumber() const { return 0; }
    // The person that leads this one, else the one it leads.
    virtual CBaseObject* GetLeadPartner() const { return nullptr; }
    virtual bool IsLying() const { return false; }
    virtual bool IsCarried() const { return false; }
    // What the unit carries or has with it.
    virtual CBaseObject** GetCarriedObject() const { return nullptr; }
    // A person run over by a civilian car.
    virtual void LieDown() {}

    // Waypoint ring.
    void ResetWaypoints();
    void SetWaypoints(const SWaypoint* ring, int32_t write, int32_t read);
    void FillWaypoints(CMoveAction* action);
    const SWaypoint& PoseEntry() const;

    // Directions; the reverse bit turns GetDirectionTo by 8.
    int GetDirectionTo(float x1, float y1, float x2, float y2) const;
    int GetDirectionByAngle(float x1, float y1, float x2, float y2) const;
    int GetSteadyDirection(int current, float x1, float y1, float x2, float y2) const;

    // Steps: mode 2 uses the current speed, any other the step speed; false without
    // moving when that speed is 0.
    bool StepAlongDirection(int mode, int dir, float* x, float* y) const;
    bool StepTowardPoint(int mode, float* x, float* y, float tx, float ty) const;
    bool StepAlongDirectionClamped(int mode, int dir, float* x, float* y, float tx, float ty) const;
    bool StepTowardPointClamped(int mode, int dir, float* x, float* y, float tx, float ty) const;

    // Pose and trail.
    void SavePosition();
    void RestorePosition();
    void AddTrailPoint(uint8_t dir, float x, float y, int32_t layer, int32_t door);

    // Look-ahead over the queued movement actions.
    void FindMoveActions();
    void FindMoveActionsAfter();
    void StepNextMove();
    void InsertLookAheadMove();
    bool IsNearOccupiedTarget();

    // Collision query and move probes.
    CBaseObject** QueryCollision(uint32_t flags, float x, float y, int dir, int16_t* outEdge, uint8_t* outKind,
                                 CFloorPolygon* polygon);
    bool ProbeMove(float sx, float sy, int sdir, float tx, float ty, SProbeResult* out, bool angleMode);
    bool StepProbe(bool angleMode);
    bool ProbeMoveForward(float sx, float sy, int sdir, float tx, float ty, SProbeResult* out, bool angleMode);
    void DeleteProbeRecord();

    // Path search: true when a path was queued or the search goes on.
    bool FindPath() override;
    int SearchPath(CPathNode* node, CPathTree* tree, CNodeQueue* queue);
    // How a node is reshaped by what a circumvention answered (the probe's code).
    int OnCircumvention(CPathNode* node, const SProbeResult& r);
    void QueuePathMoves(CPathNode* node, int mode);
    // What FindPath does with an answer of SearchPath other than 0 (go on): queue,
    // fail or end; false when the search failed.
    bool EndSearchWith(int answer, CPathNode* node);
    void EndSearch();
    bool IsTargetBlockedByStatic(float x, float y);
    bool FindFreePointNear(float x, float y, float* outX, float* outY);

    // Road routing of cars: false when no road route is made and the move falls
    // back to the path search.
    bool PlanRoadRoute() override;
    void RouteSetup(const CMoveAction& move);
    void FreeRouteState();
    bool FindNearestRoadEdgeForCar(float x, float y, float* outX, int32_t* outA, float* outY, int32_t* outB);
    // The nearest road point in the car's view of the graph, with the link's nodes.
    bool FindNearestGlobalEdge(float x, float y, float* outX, float* outY, int32_t* outA, int32_t* outB);
    void RouteNodeOffsetPoint(int32_t node, int32_t previous, int32_t next, float* outX, float* outY);
    bool AdjustRouteStart();
    bool AdjustRouteEnd();
    // Steps from a drive node towards its neighbour for up to look-ahead - 1 points and
    // keeps the last one for which reachable holds; false when none did.
    bool FarthestReachablePoint(const CPathListNode* from, const CPathListNode* toward, float& bestX, float& bestY,
                                const std::function<bool(float x, float y)>& reachable);
    bool IsRouteWorthwhile() const;
    // A blocked leg: its road link goes from the car's copy of the graph and the
    // saved move plans again; false when there is no link to drop.
    bool FollowRouteLeg(float x, float y);
    bool ReleaseSearchBuffers() override;
    void RequeueSavedMove(int32_t forced) override;
    int32_t GetNextPathLeg(float x, float y, int32_t dir, SPathLegPoint out[2]) override;
    void RequeueRouteMove();
    int AdvancePathNode(float x, float y, int dir, float tx, float ty);
    bool SkipPassedPathNodes();
    bool FindNearestGlobalEdge(float x, float y, float* outX, float* outY);
    void FreeSearch();

    float m_fStepSpeed = 0.0f;
    int32_t m_iWaypointWrite = 0;
    int32_t m_iWaypointRead = 0;
    SWaypoint m_Waypoints[kWaypointCount] = {};
    uint8_t m_cMoveFlags = 0;
    CPathSearch* m_pSearch = nullptr;
    CStepProbe* m_pProbeBuffer = nullptr;
    CCornerNode* m_pSearchList = nullptr;
    float m_fSearchBound = 0.0f;
    CAction* m_pCurMove = nullptr;
    CAction* m_pNextMove = nullptr;
    uint8_t m_cLookAheadDir = kNoLookAheadDir;
    CRoadRoute* m_pRoute = nullptr;
    int32_t m_aiSaveOnly[2] = {0, 0};
    uint8_t m_cBlockedWait = 0;
    int32_t m_iTrailIndex = kTrailEmpty;
    STrailEntry m_Trail[kTrailCount] = {};
    uint8_t m_bTrailFull = 0;
    float m_fSavedX = 0.0f;
    float m_fSavedY = 0.0f;
    uint8_t m_cSavedDir = 0;
    uint8_t m_cSavedFlags = 0;

    void GetTurnDisplacement(int wanted, float* dx, float* dy, int dir, float x, float y, float tx, float ty,
                             bool byPoint) const;
    void GetCornerWaypoints(CBaseObject* obstacle, int edge, uint8_t queryKind, float meanX, float meanY,
                            SCornerPoint* left, int* leftCount, SCornerPoint* right, int* rightCount);
    void RemoveActionsBetween(CAction* first, CAction* last);

private:
    bool StartPathSearch();
    void WalkMoveActions();
    bool IsLookAheadFree(const SProbeResult& r, bool ok, const CMoveAction* next);
    bool IsCircumventionRepeat(const CPathNode* node, float x, float y, uint8_t dir) const;
    // Queues the node (next, or at the tail) within the node limit; above it the
    // sole branch ends in a partial path or the branch dies.
    int ApplyNodeCountRule(CPathNode* node, bool next);
    int OverNodeLimit(CPathNode* node);
    const CFloorPolygon* ObstaclePolygon(CBaseObject* obstacle, uint8_t queryKind, bool* inside) const;
    bool IsRoadLegMove(const CAction* action) const;
    void EndRoadLeg();
    void WriteWaypoint(int8_t dir, int8_t wantDir, float x, float y);
    float StepSpeed(int mode) const;
    bool SweptBoxFree(const SWaypoint& first, const SWaypoint& last);
    // The query with the given outline source moved by (dx, dy) into polygon, which is
    // only done once an object near needs the moved outline.
    CBaseObject** QueryMovedShape(uint32_t flags, float x, float y, int dir, int16_t* outEdge, uint8_t* outKind,
                                  CFloorPolygon& polygon, const CFloorPolygon& source, float dx, float dy);
    CBaseObject** QueryCollisionOf(uint32_t flags, float x, float y, int dir, int16_t* outEdge, uint8_t* outKind,
                                   CFloorPolygon* polygon, const CFloorPolygon* given, float givenX, float givenY);
    // The range within which a probe toward (tx, ty) has arrived: the front go action's
    // when it follows that point, else 0 (none).
    float ApproachRange(float tx, float ty) const;
    int WantedDirection(int current, float px, float py, float tx, float ty, bool byAngle) const;
};

void FreePathSearch(CRoadRoute* route);

// 0 no movement action, 1 a move the look-ahead passes over, 2 a plain path-finder
// move it may join with the next one.
int ClassifyLookAheadMove(CAction* action);

// Units of the current world with a search or route planning under way, recounted
// once per tick.
int CountSearchingUnits();

// Frees the collision query's scratch shape at exit.
void ClearCollisionScratch();

// The stepping and the ring writes are inline: a probe makes thousands of steps.
inline void CPathFollower::WriteWaypoint(int8_t dir, int8_t wantDir, float x, float y) {
    if (m_iWaypointWrite < 0 || m_iWaypointWrite >= kWaypointCount)
        m_iWaypointWrite = 0;
    SWaypoint& e = m_Waypoints[m_iWaypointWrite];
    e.cDir = dir;
    e.cWantDir = wantDir;
    e.fX = x;
    e.fY = y;
    m_iWaypointWrite = NextWaypointIndex(m_iWaypointWrite);
}

inline float CPathFollower::StepSpeed(int mode) const { return mode == 2 ? m_fCurSpeed : m_fStepSpeed; }

inline bool CPathFollower::StepAlongDirection(int mode, int dir, float* x, float* y) const {
    const float s = StepSpeed(mode);
    if (s == 0.0f)
        return false;
    const SDirectionRow& r = g_DirectionTable[WrapDirection(static_cast<int8_t>(dir))];
    const float sign = (m_cMoveFlags & kMoveReverse) ? -1.0f : 1.0f;
    *x += sign * s * r.fDirX;
    *y += sign * s * r.fDirY;
    return true;
}

inline bool CPathFollower::StepTowardPoint(int mode, float* x, float* y, float tx, float ty) const {
    const float s = StepSpeed(mode);
    if (s == 0.0f)
        return false;
    // The line to the point already is the way of travel, backing or not.
    const float dx = tx - *x, dy = ty - *y;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len > 0.0f) {
        *x += s * dx / len;
        *y += s * dy / len;
    }
    return true;
}

inline bool CPathFollower::StepAlongDirectionClamped(int mode, int dir, float* x, float* y, float tx, float ty) const {
    if (!StepAlongDirection(mode, dir, x, y))
        return false;
    ClampAtTarget((m_cMoveFlags & kMoveReverse) ? dir + 8 : dir, x, y, tx, ty);
    return true;
}

inline bool CPathFollower::StepTowardPointClamped(int mode, int dir, float* x, float* y, float tx, float ty) const {
    if (!StepTowardPoint(mode, x, y, tx, ty))
        return false;
    ClampAtTarget((m_cMoveFlags & kMoveReverse) ? dir + 8 : dir, x, y, tx, ty);
    return true;
}

// Inline: a probe asks before every step. By angle, as the direction of the heading
// (turned by the reverse bit), or for a car that with its hysteresis.
inline int CPathFollower::WantedDirection(int current, float px, float py, float tx, float ty, bool byAngle) const {
    if (byAngle)
        return GetDirectionByAngleBounds(px, py, tx, ty);
    int r = GetDirectionOfHeading(tx - px, ty - py);
    if (m_cMoveFlags & kMoveReverse)
        r = (r + 8) % 16;
    if (m_iKind == 2)
        return r;
    return GetSteadyDirectionFrom(current, r, px, py, tx, ty);
}

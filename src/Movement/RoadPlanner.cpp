// Road routing of cars: the car enters the world's road graph at the road link
// nearest to it, leaves it at the link nearest to the target, and drives the
// shortest node sequence between them on the right-hand side of the road.
#include "Action/Actions/MoveActions.h"
#include "Action/Actions/MoveQueue.h"
#include "Action/MoveAction.h"
#include "Base/Helper.h"
#include "Movement/PathFollower.h"
#include "Movement/PathListNode.h"
#include "Movement/RoadRoute.h"
#include "World/Environment/Environment.h"
#include "World/MovedObjectType.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// Start cost of a node. RoadGraphSearch accepts an entry only when its cost is lower, so a first
// visit gets through, while a way of this length or longer never would.
constexpr float kUnsearched = 1000000.0f;
// RoadGraphSearch stops after this many accepted nodes and answers 2; the open list, costs and
// parents stay in the route, so the next call goes on from there.
constexpr int32_t kExpansionsPerCall = 40;
// Limits the links on which the car may enter the road. The exit near the target has no such
// limit.
constexpr float kCandidateRange = 600.0f;
// When the last road point is this near the target, the route ends there and no separate last leg
// off the road is driven.
constexpr float kTargetNear = 13.0f;
// Compared with the length of the finished drive list, not with the distance to the target.
constexpr float kShortestRoute = 200.0f;

// Planning works on copies like this one, so links can be split or cut for one car while the
// world's graph stays as it is.
SRouteNode FromWorld(const SRoadNode& n) {
    SRouteNode r;
    r.iX = n.iX;
    r.iY = n.iY;
    for (int d = 0; d < 16; ++d) {
        r.aiNeighbours[d] = n.aiNeighbours[d];
        r.aiSearch[d] = n.aiSearch[d];
        r.aiValues[d] = n.aiValues[d];
    }
    return r;
}

// The slot number is also the direction of the link, one of 16, and InsertRouteNode counts on
// that. Ask for real node indices only: a cut link holds -1, so a search for -1 would find a free
// slot.
int SlotOf(const SRouteNode& n, int32_t to) {
    for (int d = 0; d < 16; ++d)
        if (n.aiNeighbours[d] == to)
            return d;
    return -1;
}

// Rebuilds the follow data from the saved move, so that the queued legs carry the same target,
// offset and range as the move they stand for.
SMoveTarget SavedFollow(const SSavedMove& m) {
    SMoveTarget t;
    t.target = m.hTarget;
    t.targetId = m.iTargetId;
    t.followX = m.dApproachX;
    t.followY = m.dApproachY;
    t.range = m.iRange;
    return t;
}

// Adds up the straight distances between neighbouring entries; an empty list or a single node
// gives 0.
float ListLength(const CPathListNode* n) {
    float length = 0.0f;
    for (; n && n->m_pNext; n = n->m_pNext)
        length += DistanceXY(n->m_fX, n->m_fY, n->m_pNext->m_fX, n->m_pNext->m_fY);
    return length;
}

const CPathListNode* LastOf(const CPathListNode* n) {
    while (n && n->m_pNext)
        n = n->m_pNext;
    return n;
}

// The link value a node has for its link to another; -1 counts as 0.
float LinkValue(const SRouteNode& from, int32_t to) {
    // The slots belong to the node the link starts from, so the two directions of one road can
    // carry different values.
    const int d = SlotOf(from, to);
    return d < 0 || from.aiValues[d] < 0 ? 0.0f : static_cast<float>(from.aiValues[d]);
}

} // namespace

// Reads a node as this car sees it. With 50 world nodes, indices 0 to 49 come from the world, and
// 50 and 51 are the temporary start and goal while the route uses those indices. Any other index
// answers false and leaves out untouched.
bool GetRouteNode(const CRoadRoute& route, const CEnvironment& world, int32_t index, SRouteNode& out) {
    if (index < 0)
        return false;
    if (index < world.m_iRoadNodeCount && static_cast<size_t>(index) < world.m_RoadNodes.size())
        out = FromWorld(world.m_RoadNodes[static_cast<size_t>(index)]);
    else if (index == route.m_iStartNode)
        out = route.m_StartNode;
    else if (index == route.m_iGoalNode)
        out = route.m_GoalNode;
    else
        return false;
    // The car's own copy wins over both sources above. This matters for the start node too: when
    // the exit splits a link that ends at the start, the start's changed links are stored here.
    for (int32_t i = 0; i < route.m_iOverlayCount; ++i)
        if (route.m_piOverlayIndices[i] == index) {
            out = route.m_pOverlayNodes[i];
            break;
        }
    return true;
}

// Replaces the car's copy of a node or appends one. The index array and the node array run in
// parallel and belong to the route; growing them moves the entries, so a pointer into the old
// arrays must not be kept across this call.
void SetOverlayNode(CRoadRoute& route, int32_t index, const SRouteNode& node, int32_t step) {
    for (int32_t i = 0; i < route.m_iOverlayCount; ++i)
        if (route.m_piOverlayIndices[i] == index) {
            route.m_pOverlayNodes[i] = node;
            return;
        }
    if (route.m_iOverlayCount >= route.m_iOverlayCapacity) {
        // A step of 0 or less still grows the arrays by one, so the append below has room.
        const int32_t capacity = route.m_iOverlayCapacity + std::max(step, 1);
        auto* indices = new int32_t[static_cast<size_t>(capacity)];
        auto* nodes = new SRouteNode[static_cast<size_t>(capacity)];
        for (int32_t i = 0; i < route.m_iOverlayCount; ++i) {
            indices[i] = route.m_piOverlayIndices[i];
            nodes[i] = route.m_pOverlayNodes[i];
        }
        delete[] route.m_piOverlayIndices;
        delete[] route.m_pOverlayNodes;
        route.m_piOverlayIndices = indices;
        route.m_pOverlayNodes = nodes;
        route.m_iOverlayCapacity = capacity;
    }
    route.m_piOverlayIndices[route.m_iOverlayCount] = index;
    route.m_pOverlayNodes[route.m_iOverlayCount] = node;
    ++route.m_iOverlayCount;
}

// Splits the link between a and b with a temporary node and answers its index. It answers a or b
// when the point falls on that node, and -1 when a node is unknown or the link does not run both
// ways. The index must be the route's current start or goal index.
int32_t InsertRouteNode(CRoadRoute& route, const CEnvironment& world, float x, float y, int32_t a, int32_t b,
                        int32_t index) {
    SRouteNode na, nb;
    if (!GetRouteNode(route, world, a, na) || !GetRouteNode(route, world, b, nb))
        return -1;
    const int slotAB = SlotOf(na, b), slotBA = SlotOf(nb, a);
    if (slotAB < 0 || slotBA < 0)
        return -1;
    // Node coordinates are whole numbers, so the point is cut to them before the comparison; a
    // point less than one unit from an end can thus become that end.
    const int32_t ix = TruncToInt(x), iy = TruncToInt(y);
    if (ix == na.iX && iy == na.iY)
        return a;
    if (ix == nb.iX && iy == nb.iY)
        return b;
    SRouteNode n;
    n.iX = ix;
    n.iY = iy;
    // The new node sees b in the direction in which a saw it, the opposite of b's slot for a. If a
    // has b in slot 4 and b has a in slot 12, then (12 + 8) % 16 = 4 leads to b and (4 + 8) % 16 =
    // 12 leads to a. Each half keeps the value of the whole link in its direction.
    n.aiNeighbours[(slotBA + 8) % 16] = b;
    n.aiValues[(slotBA + 8) % 16] = na.aiValues[slotAB];
    n.aiNeighbours[(slotAB + 8) % 16] = a;
    n.aiValues[(slotAB + 8) % 16] = nb.aiValues[slotBA];
    // Both ends now lead to the new node instead of to each other, so a route along this link has
    // to pass through it.
    na.aiNeighbours[slotAB] = index;
    nb.aiNeighbours[slotBA] = index;
    // The changed ends are stored only after this choice, so an index that is neither start nor
    // goal fails with the car's graph unchanged.
    if (index == route.m_iStartNode)
        route.m_StartNode = n;
    else if (index == route.m_iGoalNode)
        route.m_GoalNode = n;
    else
        return -1;
    SetOverlayNode(route, a, na);
    SetOverlayNode(route, b, nb);
    return index;
}

// Searches by rising distance from the start. Answers 2 when the call's share of work is used up
// and entries remain, 1 when the route was found and both lists are built, 0 when the goal can't
// be reached. The goal does not end the search early: it runs until the open list is empty.
int32_t RoadGraphSearch(CRoadRoute& route, const CEnvironment& world) {
    const size_t count = route.m_Costs.size();
    int32_t expansions = 0;
    while (!route.m_Open.empty()) {
        // Ascending by cost with the latest of equal costs first: the back is the cheapest.
        const CRoadRoute::SOpenEntry e = route.m_Open.back();
        route.m_Open.pop_back();
        // A node that already has an equal or lower cost is not expanded again. Such entries are
        // skipped before the counter and don't use up the call's share.
        if (e.iNode < 0 || static_cast<size_t>(e.iNode) >= count || !(e.fCost < route.m_Costs[e.iNode]))
            continue;
        route.m_Costs[static_cast<size_t>(e.iNode)] = e.fCost;
        route.m_Parents[static_cast<size_t>(e.iNode)] = e.iParent;
        SRouteNode n;
        if (GetRouteNode(route, world, e.iNode, n)) {
            for (int32_t next : n.aiNeighbours) {
                SRouteNode m;
                if (next < 0 || static_cast<size_t>(next) >= count || !GetRouteNode(route, world, next, m))
                    continue;
                // The cost is plain road length. The link values have no part in it; they matter
                // later for the side offset and for straightening.
                const float cost = e.fCost + DistanceXY(static_cast<float>(n.iX), static_cast<float>(n.iY),
                                                        static_cast<float>(m.iX), static_cast<float>(m.iY));
                // The open list holds at most one entry for a node: a cheaper way replaces the
                // waiting one, an equal or dearer one is dropped.
                auto old = std::find_if(route.m_Open.begin(), route.m_Open.end(),
                                        [&](const CRoadRoute::SOpenEntry& o) { return o.iNode == next; });
                if (old != route.m_Open.end()) {
                    if (old->fCost <= cost)
                        continue;
                    route.m_Open.erase(old);
                }
                // Placed before the first cheaper entry, which keeps the list falling towards the
                // back. A new 60 put into 90, 60, 30 gives 90, 60, new 60, 30: the 30 is taken
                // first, then the new 60.
                auto at = std::find_if(route.m_Open.begin(), route.m_Open.end(),
                                       [&](const CRoadRoute::SOpenEntry& o) { return o.fCost < cost; });
                route.m_Open.insert(at, CRoadRoute::SOpenEntry{next, e.iNode, cost});
            }
        }
        // If the last allowed expansion also empties the list, the result is built in this same
        // call instead of answering 2.
        if (++expansions >= kExpansionsPerCall && !route.m_Open.empty())
            return 2;
    }
    // Follow the parents back from the goal; a loop can not run longer than the graph.
    std::vector<int32_t> chain;
    // A goal that was never reached has parent -1, so the chain holds the goal alone and its end
    // is not the start. When start and goal are the same node, that chain of one counts as found.
    int32_t at = route.m_iGoalNode;
    while (at >= 0 && static_cast<size_t>(at) < count && chain.size() <= count) {
        chain.push_back(at);
        if (at == route.m_iStartNode)
            break;
        at = route.m_Parents[static_cast<size_t>(at)];
    }
    const bool found = !chain.empty() && chain.back() == route.m_iStartNode;
    // Cleared whether or not a route was found. Another search needs RouteSetup first, because
    // with empty cost arrays each entry would be thrown away.
    route.m_Parents.clear();
    route.m_Costs.clear();
    route.m_Open.clear();
    if (!found)
        return 0;
    DeletePathList(route.m_pDriveList);
    DeletePathList(route.m_pMirrorList);
    route.m_pDriveList = route.m_pMirrorList = nullptr;
    // The chain runs from goal to start, and putting each node in front turns it round. Each list
    // gets nodes of its own, since the drive list loses nodes later and both are freed separately.
    for (int32_t index : chain) {
        SRouteNode n;
        GetRouteNode(route, world, index, n);
        auto* drive = new CPathListNode(index, static_cast<float>(n.iX), static_cast<float>(n.iY), 0);
        drive->m_pNext = route.m_pDriveList;
        route.m_pDriveList = drive;
        auto* mirror = new CPathListNode(index, static_cast<float>(n.iX), static_cast<float>(n.iY), 0);
        mirror->m_pNext = route.m_pMirrorList;
        route.m_pMirrorList = mirror;
    }
    return 1;
}

void StraightenRoute(CRoadRoute& route, const CEnvironment& world) {
    // The mirror list keeps every planned node: the blocked-leg handling unlinks its
    // consecutive nodes, which must be neighbours in the graph.
    CPathListNode* a = route.m_pDriveList;
    // The node planned before b: after a removal it is no longer a, and the road link
    // into b is its link.
    int32_t before = a ? a->m_iIndex : -1;
    // Takes out a middle node when the direction doesn't change there and the link values before
    // and after it agree both ways. At least three nodes are needed, so the first and the last one
    // always stay.
    while (a && a->m_pNext && a->m_pNext->m_pNext) {
        CPathListNode* b = a->m_pNext;
        CPathListNode* c = b->m_pNext;
        SRouteNode np, nb, nc;
        // If one of the three nodes is unknown, the slots below become -1 and b is kept.
        const bool known = GetRouteNode(route, world, before, np) && GetRouteNode(route, world, b->m_iIndex, nb) &&
                           GetRouteNode(route, world, c->m_iIndex, nc);
        const int dab = GetDirectionFromTo(a->m_fX, a->m_fY, b->m_fX, b->m_fY);
        const int dbc = GetDirectionFromTo(b->m_fX, b->m_fY, c->m_fX, c->m_fY);
        const int spb = known ? SlotOf(np, b->m_iIndex) : -1, sbc = known ? SlotOf(nb, c->m_iIndex) : -1;
        const int scb = known ? SlotOf(nc, b->m_iIndex) : -1, sbp = known ? SlotOf(nb, before) : -1;
        // Take nodes 3, 4, 5, 6 with 4 removed: a is still 3, but the link into 5 starts at 4.
        // Looking for 5 among the links of 3 would find no slot and stop the joining.
        before = b->m_iIndex;
        if (dab == dbc && spb >= 0 && sbc >= 0 && scb >= 0 && sbp >= 0 && np.aiValues[spb] == nb.aiValues[sbc] &&
            nb.aiValues[sbp] == nc.aiValues[scb]) {
            // a stays where it is, so a long straight row shrinks to its two ends one node at a
            // time.
            a->m_pNext = c;
            b->m_pNext = nullptr;
            delete b;
        } else {
            a = b;
        }
    }
}

bool CPathFollower::IsRouteWorthwhile() const {
    if (!m_pRoute || !m_pRoute->m_pSavedMove)
        return false;
    const CPathListNode* first = m_pRoute->m_pDriveList;
    // An empty list has length 0 and leaves here, so first and last are not null below.
    if (ListLength(first) < kShortestRoute)
        return false;
    const CPathListNode* last = LastOf(first);
    const SSavedMove& m = *m_pRoute->m_pSavedMove;
    // Only the ways to and from the road count, not the length of the road. With the target 500
    // away, 200 to the road and 250 from it pass with 450; 300 and 250 make 550 and the route is
    // refused.
    const float detour =
        DistanceXY(m_fPosX, m_fPosY, first->m_fX, first->m_fY) + DistanceXY(last->m_fX, last->m_fY, m.fX, m.fY);
    return !(detour > DistanceXY(m_fPosX, m_fPosY, m.fX, m.fY));
}

// Finds where the car should pass a node, shifted to the right of its way by the values of the
// adjoining links. An index of -1 means no neighbour on that side. For an unknown node the outputs
// are not written, so the caller must set them beforehand.
void CPathFollower::RouteNodeOffsetPoint(int32_t node, int32_t previous, int32_t next, float* outX, float* outY) {
    const CEnvironment* world = GetCurrentWorld();
    SRouteNode a, b, c;
    if (!world || !GetRouteNode(*m_pRoute, *world, node, a))
        return;
    *outX = static_cast<float>(a.iX);
    *outY = static_cast<float>(a.iY);
    const bool hasB = GetRouteNode(*m_pRoute, *world, previous, b);
    const bool hasC = GetRouteNode(*m_pRoute, *world, next, c);
    if (!hasB && !hasC)
        return;
    const float ax = static_cast<float>(a.iX), ay = static_cast<float>(a.iY);
    // The segment value sits at the neighbour, for its link back to this node.
    auto offset = [&](const SRouteNode& n, float nx, float ny, bool towardA) {
        // Values below half the length for this direction minus 10 count as no offset. If that
        // length were 60, the limit would be 20: a value of 15 becomes 0, and 20 is kept.
        float value = LinkValue(n, node);
        const int dir = towardA ? GetDirectionFromTo(nx, ny, ax, ay) : GetDirectionFromTo(ax, ay, nx, ny);
        if (value < GetLengthForDirection(dir) / 2.0f - 10.0f)
            value = 0.0f;
        return value;
    };
    const float bx = static_cast<float>(b.iX), by = static_cast<float>(b.iY);
    const float cx = static_cast<float>(c.iX), cy = static_cast<float>(c.iY);
    float offB = hasB ? offset(b, bx, by, true) : 0.0f;
    float offC = hasC ? offset(c, cx, cy, false) : 0.0f;
    if (!hasB)
        offB = offC;
    if (!hasC)
        offC = offB;
    // Right of the driving direction (dx, dy) is (-dy, dx) with y pointing down.
    auto right = [](float dx, float dy, float off, float* rx, float* ry) {
        // Driving along (1, 0) with an offset of 20 gives (0, 20), which is below the road on the
        // map and so on the driver's right. Two nodes on the same spot have no direction, hence
        // the refusal for tiny lengths.
        const float l = std::sqrt(dx * dx + dy * dy);
        if (l <= 0.001f)
            return false;
        *rx = -dy / l * off;
        *ry = dx / l * off;
        return true;
    };
    float rx = 0, ry = 0;
    // At either end of the route there is one segment only, and the node moves straight sideways
    // from it.
    if (!hasB || !hasC) {
        const float dx = hasB ? ax - bx : cx - ax, dy = hasB ? ay - by : cy - ay;
        if (right(dx, dy, hasB ? offB : offC, &rx, &ry)) {
            *outX = ax + rx;
            *outY = ay + ry;
        }
        return;
    }
    float r1x = 0, r1y = 0, r2x = 0, r2y = 0;
    const bool in = right(ax - bx, ay - by, offB, &r1x, &r1y);
    const bool out = right(cx - ax, cy - ay, offC, &r2x, &r2y);
    // The outputs already hold the node's own place, so without a direction on either side the
    // point stays in the middle of the road.
    if (!in || !out)
        return;
    // On a straight piece the two shifted lines run side by side and give no usable crossing, so
    // the shift of the incoming link is taken.
    if (GetDirectionFromTo(bx, by, ax, ay) == GetDirectionFromTo(ax, ay, cx, cy)) {
        *outX = ax + r1x;
        *outY = ay + r1y;
        return;
    }
    auto ext = [](float from, float to, float k) { return from + (to - from) * k; };
    // At a bend the point is where the two shifted lines cross. Each line is stretched about 20000
    // past both ends, since the crossing may lie beyond the link itself: a link of length 100 gets
    // the factor 200. The lower limit of 1 prevents a division by zero.
    const float l1 = std::max(DistanceXY(bx, by, ax, ay), 1.0f), l2 = std::max(DistanceXY(ax, ay, cx, cy), 1.0f);
    const float k1 = 20000.0f / l1, k2 = 20000.0f / l2;
    int ix = 0, iy = 0;
    if (IntersectLines(TruncToInt(ext(ax, bx, k1) + r1x), TruncToInt(ext(ay, by, k1) + r1y),
                       TruncToInt(ext(bx, ax, k1) + r1x), TruncToInt(ext(by, ay, k1) + r1y),
                       TruncToInt(ext(cx, ax, k2) + r2x), TruncToInt(ext(cy, ay, k2) + r2y),
                       TruncToInt(ext(ax, cx, k2) + r2x), TruncToInt(ext(ay, cy, k2) + r2y), &ix, &iy)) {
        *outX = static_cast<float>(ix);
        *outY = static_cast<float>(iy);
    } else {
        *outX = ax + r1x;
        *outY = ay + r1y;
    }
}

namespace {

// The temporary start and goal nodes leave the car's copies: each link to one goes
// to the node on its other side again.
void RemoveTemporaryNodes(CRoadRoute& route, const CEnvironment& world) {
    // The goal was put in last and goes first. If it split a link of the start, its removal gives
    // the start's neighbour a link back to the start, and removing the start can then join the
    // original two ends.
    for (const int32_t temp : {route.m_iGoalNode, route.m_iStartNode}) {
        // An entry or exit that fell on a road node uses that node's index, and a real node has to
        // stay.
        if (temp < world.m_iRoadNodeCount)
            continue;
        const SRouteNode& t = temp == route.m_iStartNode ? route.m_StartNode : route.m_GoalNode;
        // A temporary node has two links. If one of them was cut, the second end stays -1, and the
        // remaining neighbour's link becomes -1 as well: the whole original link is then closed
        // for this car.
        int32_t ends[2] = {-1, -1};
        int found = 0;
        for (int32_t n : t.aiNeighbours)
            if (n >= 0 && found < 2)
                ends[found++] = n;
        for (int k = 0; k < found; ++k)
            for (int32_t i = 0; i < route.m_iOverlayCount; ++i)
                if (route.m_piOverlayIndices[i] == ends[k]) {
                    SRouteNode& copy = route.m_pOverlayNodes[i];
                    for (int32_t& to : copy.aiNeighbours)
                        if (to == temp)
                            to = ends[1 - k];
                }
    }
    route.m_StartNode = SRouteNode();
    route.m_GoalNode = SRouteNode();
}

} // namespace

// Prepares the route for a new search. On a replan the car's node copies and the remaining entry
// candidates survive, so cut links stay cut and the next candidate gets its turn; search state,
// lists and saved move are replaced.
void CPathFollower::RouteSetup(const CMoveAction& move) {
    const CEnvironment* world = GetCurrentWorld();
    if (!m_pRoute) {
        m_pRoute = new CRoadRoute;
    } else {
        ++m_pRoute->m_cReplanCount;
        m_pRoute->m_Open.clear();
        m_pRoute->m_Parents.clear();
        m_pRoute->m_Costs.clear();
        DeletePathList(m_pRoute->m_pDriveList);
        DeletePathList(m_pRoute->m_pMirrorList);
        m_pRoute->m_pDriveList = m_pRoute->m_pMirrorList = nullptr;
        delete m_pRoute->m_pSavedMove;
        m_pRoute->m_pSavedMove = nullptr;
        // Has to run before the start and goal are reset further down, because it reads their old
        // indices and links.
        if (world)
            RemoveTemporaryNodes(*m_pRoute, *world);
    }
    CRoadRoute& r = *m_pRoute;
    // The route owns this copy of the move, from which RequeueSavedMove can queue the move again
    // after the original action is gone.
    auto* saved = new SSavedMove;
    saved->iNumber = move.m_iNumber;
    saved->iFlags = move.m_iFlags;
    saved->fX = static_cast<float>(move.m_dX);
    saved->fY = static_cast<float>(move.m_dY);
    if (const SMoveTarget* t = const_cast<CMoveAction&>(move).GetMoveTarget()) {
        saved->hTarget = t->target;
        saved->iTargetId = t->targetId;
        saved->dApproachX = t->followX;
        saved->dApproachY = t->followY;
        saved->iRange = t->range;
    }
    r.m_pSavedMove = saved;
    const int32_t count = world ? world->m_iRoadNodeCount : 0;
    // Two places more than the world has nodes, for the temporary ones: with 50 nodes there are 52
    // entries, the start is 50 and the goal 51.
    r.m_Costs.assign(static_cast<size_t>(count) + 2, kUnsearched);
    r.m_Parents.assign(static_cast<size_t>(count) + 2, -1);
    r.m_StartNode = SRouteNode();
    r.m_GoalNode = SRouteNode();
    r.m_iStartNode = count;
    r.m_iGoalNode = count + 1;
}

// Gives up on the road. The route is deleted, so references into it are dead afterwards and the
// caller must leave at once. A go action at the front is marked to start again without a road
// route.
void CPathFollower::FreeRouteState() {
    FreeSearch();
    m_cMoveFlags &= static_cast<uint8_t>(~kMoveRouting);
    if (CAction* front = GetFrontAction(); front && front->m_iNumber == kActGo) {
        static_cast<CMoveAction*>(front)->m_iFlags |= MoveNoRoadRoute;
        front->m_bStartPending = 1;
    }
}

// Hands out the links near the car one at a time, best first, so that each new plan can try
// another entry. The list is built when it is empty and otherwise carries on where the last call
// stopped. Mind the order of the outputs: x, a, y, b.
bool CPathFollower::FindNearestRoadEdgeForCar(float x, float y, float* outX, int32_t* outA, float* outY,
                                              int32_t* outB) {
    const CEnvironment* world = GetCurrentWorld();
    if (!world || !m_pRoute)
        return false;
    CRoadRoute& r = *m_pRoute;
    if (r.m_iCandidateCount == 0) {
        std::vector<SCandidateEdge> found;
        const int32_t count = world->m_iRoadNodeCount;
        // Only links between world nodes are considered, but they are read through the car's
        // copies, so a link cut for this car is not offered.
        for (int32_t a = 0; a < count; ++a) {
            SRouteNode na;
            if (!GetRouteNode(r, *world, a, na))
                continue;
            for (int32_t b : na.aiNeighbours) {
                SRouteNode nb;
                if (b < 0 || b >= count || !GetRouteNode(r, *world, b, nb))
                    continue;
                // A link that runs both ways was already taken from its lower node; a link known
                // only to its higher node still gets in.
                if (b < a && SlotOf(nb, a) >= 0)
                    continue; // each link once
                SCandidateEdge c;
                c.iNodeA = a;
                c.iNodeB = b;
                c.fDistance =
                    NearestSegmentPoint(static_cast<float>(na.iX), static_cast<float>(na.iY), static_cast<float>(nb.iX),
                                        static_cast<float>(nb.iY), x, y, &c.fX, &c.fY);
                if (c.fDistance > kCandidateRange)
                    continue;
                // A link the car can't drive straight to stays in the list, but behind all
                // reachable ones.
                SProbeResult probe;
                c.bReachable = ProbeMoveForward(x, y, GetDirectionTo(x, y, c.fX, c.fY), c.fX, c.fY, &probe, false);
                found.push_back(c);
            }
        }
        // Reachability comes before distance: a reachable link 300 away is tried before an
        // unreachable one 50 away. Equal entries keep the order in which they were found.
        std::stable_sort(found.begin(), found.end(), [](const SCandidateEdge& p, const SCandidateEdge& q) {
            if (p.bReachable != q.bReachable)
                return p.bReachable > q.bReachable;
            return p.fDistance < q.fDistance;
        });
        delete[] r.m_pCandidates;
        r.m_pCandidates = nullptr;
        r.m_iCandidateCount = r.m_iCandidateCapacity = 0;
        if (!found.empty()) {
            // The list grows by five entries at a time.
            r.m_iCandidateCapacity = static_cast<int32_t>((found.size() + 4) / 5 * 5);
            // The capacity is rounded up to a multiple of five: seven links give (7 + 4) / 5 * 5 =
            // 10 places.
            r.m_pCandidates = new SCandidateEdge[static_cast<size_t>(r.m_iCandidateCapacity)];
            std::copy(found.begin(), found.end(), r.m_pCandidates);
            r.m_iCandidateCount = static_cast<int32_t>(found.size());
        }
    }
    while (r.m_iCandidateCount > 0) {
        const SCandidateEdge c = r.m_pCandidates[0];
        std::copy(r.m_pCandidates + 1, r.m_pCandidates + r.m_iCandidateCount, r.m_pCandidates);
        --r.m_iCandidateCount;
        SRouteNode na;
        // The list may be older than the last cut, so a candidate whose link is gone from the
        // car's copy is passed over.
        if (GetRouteNode(r, *world, c.iNodeA, na) && SlotOf(na, c.iNodeB) >= 0) {
            *outX = c.fX;
            *outY = c.fY;
            *outA = c.iNodeA;
            *outB = c.iNodeB;
            return true;
        }
    }
    delete[] r.m_pCandidates;
    r.m_pCandidates = nullptr;
    r.m_iCandidateCapacity = 0;
    return false;
}

// Finds the link nearest to a point with no limit of distance and no test whether it can be
// reached. The outputs are written only when there is a link, and the two node indices may be left
// out with null.
bool CPathFollower::FindNearestGlobalEdge(float x, float y, float* outX, float* outY, int32_t* outA, int32_t* outB) {
    const CEnvironment* world = GetCurrentWorld();
    if (!world)
        return false;
    static const CRoadRoute kNoRoute;
    const CRoadRoute& r = m_pRoute ? *m_pRoute : kNoRoute;
    // With a route the two temporary nodes are searched too, so the exit can lie on one half of
    // the link that the entry has just split.
    const int32_t count = world->m_iRoadNodeCount + (m_pRoute ? 2 : 0);
    float best = 0.0f;
    bool any = false;
    for (int32_t a = 0; a < count; ++a) {
        SRouteNode na;
        if (!GetRouteNode(r, *world, a, na))
            continue;
        for (int32_t b : na.aiNeighbours) {
            SRouteNode nb;
            if (b < 0 || !GetRouteNode(r, *world, b, nb))
                continue;
            float px = 0, py = 0;
            const float d = NearestSegmentPoint(static_cast<float>(na.iX), static_cast<float>(na.iY),
                                                static_cast<float>(nb.iX), static_cast<float>(nb.iY), x, y, &px, &py);
            if (!any || d < best) {
                any = true;
                best = d;
                *outX = px;
                *outY = py;
                if (outA)
                    *outA = a;
                if (outB)
                    *outB = b;
            }
        }
    }
    return any;
}

bool CPathFollower::FindNearestGlobalEdge(float x, float y, float* outX, float* outY) {
    return FindNearestGlobalEdge(x, y, outX, outY, nullptr, nullptr);
}

// Walks from one node towards the next and keeps the last point that passes the test, even if
// nearer points failed. The first node is tested as well: a step value of 8 allows seven points,
// the node and six steps. If none passes, the answer is false and best is unchanged.
bool CPathFollower::FarthestReachablePoint(const CPathListNode* from, const CPathListNode* toward, float& bestX,
                                           float& bestY, const std::function<bool(float x, float y)>& reachable) {
    const int32_t look = GetMovedType() ? GetMovedType()->m_iStep : 1;
    float px = from->m_fX, py = from->m_fY;
    bool any = false;
    for (int32_t i = 0; i < std::max(look - 1, 1); ++i) {
        if (reachable(px, py)) {
            bestX = px;
            bestY = py;
            any = true;
        }
        if (!toward || (px == toward->m_fX && py == toward->m_fY))
            break;
        // The reverse flag is off for this one step, so that the walk does not depend on the way
        // the car is driving, and it is restored before the loop can end.
        const uint8_t flags = m_cMoveFlags;
        m_cMoveFlags &= static_cast<uint8_t>(~kMoveReverse);
        const bool stepped = StepAlongDirectionClamped(1, GetDirectionFromTo(px, py, toward->m_fX, toward->m_fY), &px,
                                                       &py, toward->m_fX, toward->m_fY);
        m_cMoveFlags = flags;
        if (!stepped)
            break;
    }
    return any;
}

// Moves the entry point along the first link to the farthest place the car reaches in a straight
// line. The mirror list gets the same change, so this must run while both lists still match node
// for node, before StraightenRoute. False means that no tested point can be reached.
bool CPathFollower::AdjustRouteStart() {
    CPathListNode* first = m_pRoute->m_pDriveList;
    if (!first)
        return false;
    const CPathListNode* second = first->m_pNext;
    float bestX = 0, bestY = 0;
    const bool any = FarthestReachablePoint(first, second, bestX, bestY, [this](float px, float py) {
        SProbeResult probe;
        return ProbeMoveForward(m_fPosX, m_fPosY, GetDirectionTo(m_fPosX, m_fPosY, px, py), px, py, &probe, false);
    });
    if (!any)
        return false;
    if (second && bestX == second->m_fX && bestY == second->m_fY) {
        // The car reaches the second node itself: the start node goes.
        m_pRoute->m_pDriveList = first->m_pNext;
        first->m_pNext = nullptr;
        delete first;
        if (CPathListNode* mirror = m_pRoute->m_pMirrorList; mirror && mirror->m_pNext) {
            m_pRoute->m_pMirrorList = mirror->m_pNext;
            mirror->m_pNext = nullptr;
            delete mirror;
        }
        return true;
    }
    first->m_fX = bestX;
    first->m_fY = bestY;
    if (m_pRoute->m_pMirrorList) {
        m_pRoute->m_pMirrorList->m_fX = bestX;
        m_pRoute->m_pMirrorList->m_fY = bestY;
    }
    return true;
}

// The counterpart at the target: it walks back from the exit node and tests the way from each
// point to the target, not from the car.
bool CPathFollower::AdjustRouteEnd() {
    CPathListNode* last = m_pRoute->m_pDriveList;
    CPathListNode* previous = nullptr;
    while (last && last->m_pNext)
        previous = last, last = last->m_pNext;
    if (!last || !m_pRoute->m_pSavedMove)
        return false;
    const float tx = m_pRoute->m_pSavedMove->fX, ty = m_pRoute->m_pSavedMove->fY;
    if (DistanceXY(last->m_fX, last->m_fY, tx, ty) <= kTargetNear)
        return true;
    // Back along the last link from the exit point: the car leaves the road at the
    // farthest point from which it still reaches the target.
    float bestX = 0, bestY = 0;
    const bool any = FarthestReachablePoint(last, previous, bestX, bestY, [this, tx, ty](float px, float py) {
        SProbeResult probe;
        return ProbeMoveForward(px, py, GetDirectionTo(px, py, tx, ty), tx, ty, &probe, false);
    });
    if (!any)
        return false;
    CPathListNode* mirrorLast = m_pRoute->m_pMirrorList;
    CPathListNode* mirrorPrevious = nullptr;
    while (mirrorLast && mirrorLast->m_pNext)
        mirrorPrevious = mirrorLast, mirrorLast = mirrorLast->m_pNext;
    // An exact match means the walk ended on the previous node. The exit node would then only make
    // the car drive on and come back, so it leaves both lists.
    if (previous && bestX == previous->m_fX && bestY == previous->m_fY) {
        // The car leaves from the previous node itself: the exit node goes.
        previous->m_pNext = nullptr;
        delete last;
        if (mirrorPrevious) {
            mirrorPrevious->m_pNext = nullptr;
            delete mirrorLast;
        }
        return true;
    }
    last->m_fX = bestX;
    last->m_fY = bestY;
    if (mirrorLast) {
        mirrorLast->m_fX = bestX;
        mirrorLast->m_fY = bestY;
    }
    return true;
}

// Plans the route for the go action at the front, over several calls if needed. True means the
// road is in use or planning goes on; false means there is no road route for this move.
bool CPathFollower::PlanRoadRoute() {
    CAction* frontAction = GetFrontAction();
    if (!frontAction || frontAction->m_iNumber != kActGo)
        return false;
    auto* front = static_cast<CMoveAction*>(frontAction);
    front->m_iFlags |= MoveMachineMade;
    const CEnvironment* world = GetCurrentWorld();
    if (!world || world->m_iRoadNodeCount <= 0)
        return false;
    int32_t answer = 0;
    // A new plan starts when none is under way, or when the last one left neither a list nor a
    // running search. That second case is how the next entry candidate gets tried.
    if (!(m_cMoveFlags & kMoveRouting) || !m_pRoute || (!m_pRoute->m_pDriveList && !m_pRoute->Searching())) {
        m_cMoveFlags |= kMoveRouting;
        RouteSetup(*front);
        CRoadRoute& r = *m_pRoute;
        float ex = 0, ey = 0;
        int32_t a = -1, b = -1;
        if (!FindNearestRoadEdgeForCar(m_fPosX, m_fPosY, &ex, &a, &ey, &b)) {
            FreeRouteState();
            return false;
        }
        // The start goes into the graph before the exit is looked up, because the exit may fall on
        // one of the two halves it creates.
        const int32_t start = InsertRouteNode(r, *world, ex, ey, a, b, r.m_iStartNode);
        float gx = 0, gy = 0;
        int32_t ga = -1, gb = -1;
        const bool exit =
            start >= 0 && FindNearestGlobalEdge(r.m_pSavedMove->fX, r.m_pSavedMove->fY, &gx, &gy, &ga, &gb);
        const int32_t goal = exit ? InsertRouteNode(r, *world, gx, gy, ga, gb, r.m_iGoalNode) : -1;
        if (start < 0 || goal < 0) {
            FreeRouteState();
            return false;
        }
        // Entry or exit on a road node itself: the search runs between those nodes.
        r.m_iStartNode = start;
        r.m_iGoalNode = goal;
        // The search begins with one entry, the start at cost 0 and without a parent.
        r.m_Open.assign(1, CRoadRoute::SOpenEntry{start, -1, 0.0f});
        answer = RoadGraphSearch(r, *world);
    } else if (m_pRoute->Searching()) {
        answer = RoadGraphSearch(*m_pRoute, *world);
    } else {
        answer = 1;
    }
    // kMoveRouting stays set, so the next call continues this search instead of setting up a new
    // one.
    if (answer == 2)
        return true;
    CRoadRoute& r = *m_pRoute;
    if (answer == 0 || !r.m_pDriveList) {
        // No way leads to the goal from this entry. While other candidates are left, the action is
        // marked to start again, and the next plan enters the road at the following one.
        if (r.m_iCandidateCount > 0) {
            front->m_bStartPending = 1;
            return true;
        }
        FreeRouteState();
        return false;
    }
    front->m_bStartPending = 1;
    const float tx = r.m_pSavedMove->fX, ty = r.m_pSavedMove->fY;
    bool finalLeg = true;
    // Both lists get the same shift to the right-hand side, so their points agree until the drive
    // list is straightened.
    for (CPathListNode* list : {r.m_pDriveList, r.m_pMirrorList}) {
        std::vector<CPathListNode*> nodes;
        for (CPathListNode* n = list; n; n = n->m_pNext)
            nodes.push_back(n);
        std::vector<std::pair<float, float>> points(nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i) {
            points[i] = {nodes[i]->m_fX, nodes[i]->m_fY};
            RouteNodeOffsetPoint(nodes[i]->m_iIndex, i > 0 ? nodes[i - 1]->m_iIndex : -1,
                                 i + 1 < nodes.size() ? nodes[i + 1]->m_iIndex : -1, &points[i].first,
                                 &points[i].second);
        }
        for (size_t i = 0; i < nodes.size(); ++i) {
            nodes[i]->m_fX = points[i].first;
            nodes[i]->m_fY = points[i].second;
        }
        // The shifted last point is already at the target. MovePlanned on the saved move tells
        // GetNextPathLeg that no leg from the road to the target follows.
        if (!nodes.empty() && DistanceXY(nodes.back()->m_fX, nodes.back()->m_fY, tx, ty) <= kTargetNear) {
            finalLeg = false;
            r.m_pSavedMove->iFlags |= MovePlanned;
            nodes.back()->m_iFlag = 1;
        }
    }
    if (!AdjustRouteStart() || (finalLeg && !AdjustRouteEnd())) {
        FreeRouteState();
        return false;
    }
    StraightenRoute(r, *world);
    if (!IsRouteWorthwhile()) {
        FreeRouteState();
        return false;
    }
    const SSavedMove saved = *r.m_pSavedMove;
    // If the route itself ends at the target, the original go action is done; otherwise it stays
    // for the stretch after the road.
    if (!finalLeg)
        FinishAction();
    // The leading entry stands for the car's own place.
    for (CPathListNode** list : {&r.m_pDriveList, &r.m_pMirrorList}) {
        // The index -1 marks this entry as no road node; FirstRealLink and FollowRouteLeg skip it
        // when they look for the link being driven.
        auto* lead = new CPathListNode(-1, m_fPosX, m_fPosY, 0);
        lead->m_pNext = *list;
        *list = lead;
    }
    const CPathListNode* first = r.m_pDriveList->m_pNext;
    const SMoveTarget follow = SavedFollow(saved);
    if (saved.iNumber == kActGo)
        QueueGoAction(this, 2, first->m_fX, first->m_fY, 0, 0, MoveChained | MoveStraightLine | MoveMachineMade, 0.0,
                      0.0, follow);
    // Near the first point, and if the collision query finds nothing there, a seek to the heading
    // of the following link is queued too.
    if (first->m_pNext && DistanceXY(m_fPosX, m_fPosY, first->m_fX, first->m_fY) <= 15.0f) {
        const int dir = GetDirectionTo(first->m_fX, first->m_fY, first->m_pNext->m_fX, first->m_pNext->m_fY);
        int16_t edge = -1;
        uint8_t kind = 0;
        if (!QueryCollision(0x52, first->m_fX, first->m_fY, dir, &edge, &kind, nullptr))
            QueueSeekAction(this, 2, first->m_fX, first->m_fY, dir, MoveMachineMade, follow);
    }
    m_cMoveFlags &= static_cast<uint8_t>(~kMoveRouting);
    return true;
}

// Closes the link between a and b for this car in both directions. A direction that is already
// missing is passed over, and the answer is true if at least one was cut.
bool UnlinkRouteNodes(CRoadRoute& route, const CEnvironment& world, int32_t a, int32_t b) {
    SRouteNode na, nb;
    if (!GetRouteNode(route, world, a, na) || !GetRouteNode(route, world, b, nb))
        return false;
    bool any = false;
    for (auto [node, other, index] : {std::tuple{&na, b, a}, std::tuple{&nb, a, b}}) {
        const int d = SlotOf(*node, other);
        if (d < 0)
            continue;
        node->aiNeighbours[d] = -1;
        node->aiValues[d] = -1;
        any = true;
        // Start and goal may be real road nodes. Their cut then has to go into the overlay, since
        // GetRouteNode reads real indices from the world and the overlay, not from the temporary
        // nodes.
        if (index == route.m_iStartNode && index >= world.m_iRoadNodeCount)
            route.m_StartNode = *node;
        else if (index == route.m_iGoalNode && index >= world.m_iRoadNodeCount)
            route.m_GoalNode = *node;
        else
            SetOverlayNode(route, index, *node);
    }
    return any;
}

// Gives up the link being driven and has the saved move planned again without it. If there is no
// link to cut, it answers false before any move or list is changed.
bool CPathFollower::FollowRouteLeg(float, float) {
    const CEnvironment* world = GetCurrentWorld();
    if (!world || !m_pRoute || !m_pRoute->m_pDriveList || !m_pRoute->m_pSavedMove)
        return false;
    // The road link the car drives on now (the mirror list keeps the links that
    // straightening joined); before the first road point, the first real link.
    const CPathListNode* a = m_pRoute->m_pMirrorList ? m_pRoute->m_pMirrorList : m_pRoute->m_pDriveList;
    if (a->m_iIndex < 0)
        a = a->m_pNext;
    if (!a || !a->m_pNext || !UnlinkRouteNodes(*m_pRoute, *world, a->m_iIndex, a->m_pNext->m_iIndex))
        return false;
    DropFlaggedMoves();
    // Forced, because a saved move marked MovePlanned would otherwise not be queued again.
    RequeueSavedMove(1);
    DeletePathList(m_pRoute->m_pDriveList);
    DeletePathList(m_pRoute->m_pMirrorList);
    m_pRoute->m_pDriveList = m_pRoute->m_pMirrorList = nullptr;
    // The saved move plans again on the car's changed copy of the graph.
    m_cMoveFlags &= static_cast<uint8_t>(~kMoveRouting);
    if (CAction* front = GetFrontAction())
        front->m_bStartPending = 1;
    return true;
}

// The road graph: the global edges joined at their points and where they cross.
#include "Base/Log.h"
#include "World/Environment/Environment.h"
#include "World/GlobalEdge.h"

#include <cstdlib>

namespace {

constexpr int32_t kRoadNodeRoom = 10000;
// A crossing this close (in x and in y) to a node joins nothing new.
constexpr int32_t kNearNode = 5;

SRoadNode EmptyNode(int32_t x, int32_t y) {
    SRoadNode node;
    node.iX = x;
    node.iY = y;
    for (int d = 0; d < 16; ++d) {
        node.aiNeighbours[d] = -1;
        node.aiSearch[d] = 0;
        node.aiValues[d] = -1;
    }
    return node;
}

// The direction index from a node towards a point.
int Towards(int32_t x, int32_t y, int32_t px, int32_t py) {
    long double angle = GetAngleFromNorth(static_cast<float>(px - x), static_cast<float>(py - y));
    if (px <= x)
        angle = 360.0L - angle;
    return GetDirectionIndex(static_cast<float>(angle), true);
}

class CGraphBuilder {
public:
    explicit CGraphBuilder(std::vector<SRoadNode>& nodes) : m_Nodes(nodes) {}

    // The new node's index, -1 when the room is full.
    int32_t Add(int32_t x, int32_t y) {
        if (static_cast<int32_t>(m_Nodes.size()) >= kRoadNodeRoom) {
            if (!m_bFullReported)
                ReportError("src/Game/Environment", 0, 0, "Road graph full: more than %d nodes", kRoadNodeRoom);
            m_bFullReported = true;
            return -1;
        }
        m_Nodes.push_back(EmptyNode(x, y));
        return static_cast<int32_t>(m_Nodes.size()) - 1;
    }
    void Link(int32_t from, int32_t to, int32_t value) {
        SRoadNode& a = m_Nodes[static_cast<size_t>(from)];
        const SRoadNode& b = m_Nodes[static_cast<size_t>(to)];
        const int d = Towards(a.iX, a.iY, b.iX, b.iY);
        a.aiNeighbours[d] = to;
        a.aiValues[d] = value;
    }
    // The value of a node's link to another, or fallback when it has none.
    int32_t ValueOf(int32_t from, int32_t to, int32_t fallback) const {
        const SRoadNode& a = m_Nodes[static_cast<size_t>(from)];
        for (int d = 0; d < 16; ++d)
            if (a.aiNeighbours[d] == to)
                return a.aiValues[d];
        return fallback;
    }
    bool NearNode(int32_t x, int32_t y) const {
        for (const SRoadNode& n : m_Nodes)
            if (std::abs(n.iX - x) < kNearNode && std::abs(n.iY - y) < kNearNode)
                return true;
        return false;
    }
    // An end of a crossed segment now links to the crossing instead.
    void Relink(int32_t end, int32_t other, int32_t crossing, int32_t value) {
        SRoadNode& e = m_Nodes[static_cast<size_t>(end)];
        for (int d = 0; d < 16; ++d)
            if (e.aiNeighbours[d] == other) {
                e.aiNeighbours[d] = -1;
                e.aiValues[d] = -1;
            }
        const SRoadNode& n = m_Nodes[static_cast<size_t>(crossing)];
        const int toEnd = Towards(n.iX, n.iY, e.iX, e.iY);
        const int back = (toEnd + 8) % 16;
        e.aiNeighbours[back] = crossing;
        e.aiValues[back] = value;
    }
    // Splits the link a -> b where it crosses another link; true when a node was made.
    bool SplitAtCrossing(int32_t a, int da) {
        const int32_t b = m_Nodes[static_cast<size_t>(a)].aiNeighbours[da];
        if (b < 0)
            return false;
        for (int32_t c = 0; c < static_cast<int32_t>(m_Nodes.size()); ++c) {
            if (c == a || c == b)
                continue;
            for (int dc = 0; dc < 16; ++dc) {
                const int32_t d = m_Nodes[static_cast<size_t>(c)].aiNeighbours[dc];
                if (d < 0 || d == a || d == b)
                    continue;
                const SRoadNode &na = m_Nodes[static_cast<size_t>(a)], &nb = m_Nodes[static_cast<size_t>(b)];
                const SRoadNode &nc = m_Nodes[static_cast<size_t>(c)], &nd = m_Nodes[static_cast<size_t>(d)];
                int x = 0, y = 0;
                if (!IntersectSegments(na.iX, na.iY, nb.iX, nb.iY, nc.iX, nc.iY, nd.iX, nd.iY, &x, &y) ||
                    NearNode(x, y))
                    continue;
                const int32_t valueAB = na.aiValues[da];
                const int32_t valueBA = ValueOf(b, a, valueAB);
                const int32_t valueCD = nc.aiValues[dc];
                const int32_t valueDC = ValueOf(d, c, valueCD);
                const int32_t n = Add(x, y);
                if (n < 0)
                    return false;
                // Towards an end, the value its far end has along the segment.
                Link(n, a, valueBA);
                Link(n, b, valueAB);
                Link(n, c, valueDC);
                Link(n, d, valueCD);
                Relink(a, b, n, valueAB);
                Relink(b, a, n, valueBA);
                Relink(c, d, n, valueCD);
                Relink(d, c, n, valueDC);
                return true;
            }
        }
        return false;
    }

private:
    std::vector<SRoadNode>& m_Nodes;
    bool m_bFullReported = false;
};

} // namespace

void CEnvironment::BuildRoadGraph() {
    m_RoadNodes.clear();
    m_RoadNodes.reserve(kRoadNodeRoom);
    CGraphBuilder graph(m_RoadNodes);
    bool full = false;
    for (const CGlobalEdge* edge : m_GlobalEdges) {
        if (!edge || full)
            continue;
        const int32_t count = static_cast<int32_t>(edge->m_Points.size());
        const int32_t first = static_cast<int32_t>(m_RoadNodes.size());
        if (first + count > kRoadNodeRoom) {
            // An edge that does not fit whole is left out, so no link points past the graph.
            ReportError("src/Game/Environment", 0, 0, "Road graph full: more than %d nodes", kRoadNodeRoom);
            full = true;
            continue;
        }
        for (int32_t k = 0; k < count; ++k)
            graph.Add(edge->m_Points[static_cast<size_t>(k)].x, edge->m_Points[static_cast<size_t>(k)].y);
        for (int32_t k = 0; k < count; ++k) {
            SRoadNode& node = m_RoadNodes[static_cast<size_t>(first + k)];
            auto linkTo = [&](int32_t other, int32_t value) {
                const SPoint16 p = edge->m_Points[static_cast<size_t>(other)];
                const int d = Towards(node.iX, node.iY, p.x, p.y);
                node.aiNeighbours[d] = first + other;
                node.aiValues[d] = value;
            };
            if (k > 0)
                linkTo(k - 1, edge->m_piValues[static_cast<size_t>(k - 1)]);
            if (k + 1 < count)
                linkTo(k + 1, edge->m_piValues[static_cast<size_t>(k)]);
        }
    }
    for (int32_t a = 0; a < static_cast<int32_t>(m_RoadNodes.size()); ++a)
        for (int da = 0; da < 16; ++da)
            while (graph.SplitAtCrossing(a, da)) {
            }
    m_iRoadNodeCount = static_cast<int32_t>(m_RoadNodes.size());
    m_iRoadNodeCapacity = m_iRoadNodeCount + 2;
    m_RoadNodes.resize(static_cast<size_t>(m_iRoadNodeCapacity), EmptyNode(0, 0));
    m_RoadNodes.shrink_to_fit();
}

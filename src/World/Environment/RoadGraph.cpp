// The road graph: the global edges joined at their points and where they cross.
#include "Base/Log.h"
#include "World/Environment/Environment.h"
#include "World/GlobalEdge.h"

#include <algorithm>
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

// The nodes and links of the graph by the cells of a grid over its bounds, so that a
// link meets only the links near it and a crossing asks only the nodes near it.
// Links are entered again whenever they change; an entry keeps the end its link had,
// so one whose link has changed since is told by that alone and dropped.
class CGraphGrid {
public:
    static constexpr int32_t kCells = 64;
    struct SEntry {
        int32_t iLink; // node * 16 + direction
        int32_t iTo;   // the node the link led to when it was entered
    };

    void Span(const std::vector<SRoadNode>& nodes) {
        if (nodes.empty())
            return;
        m_iMinX = m_iMaxX = nodes[0].iX;
        m_iMinY = m_iMaxY = nodes[0].iY;
        for (const SRoadNode& n : nodes) {
            m_iMinX = std::min(m_iMinX, n.iX), m_iMaxX = std::max(m_iMaxX, n.iX);
            m_iMinY = std::min(m_iMinY, n.iY), m_iMaxY = std::max(m_iMaxY, n.iY);
        }
        // Cells of a power of two in size: a point's cell is a shift, not a division.
        m_iShiftX = ShiftFor((int64_t{m_iMaxX} - m_iMinX) / kCells + 1);
        m_iShiftY = ShiftFor((int64_t{m_iMaxY} - m_iMinY) / kCells + 1);
        m_Links.assign(kCells * kCells, {});
        m_Nodes.assign(kCells * kCells, {});
    }
    void AddNode(int32_t node, int32_t x, int32_t y) { m_Nodes[static_cast<size_t>(CellOf(x, y))].push_back(node); }
    // Link d of node from to node to, running from (x1, y1) to (x2, y2).
    void AddLink(int32_t from, int d, int32_t to, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        ForCells(x1, y1, x2, y2, [&](size_t cell) { m_Links[cell].push_back({from * 16 + d, to}); });
    }
    // Every link entered in a cell that the box touches. visit(entry) answers false for
    // an entry whose link has changed since, which is dropped.
    template <typename Visit> void LinksNear(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Visit&& visit) {
        ForCells(x1, y1, x2, y2, [&](size_t cell) {
            std::vector<SEntry>& links = m_Links[cell];
            for (size_t i = 0; i < links.size();) {
                if (visit(links[i])) {
                    ++i;
                } else {
                    links[i] = links.back();
                    links.pop_back();
                }
            }
        });
    }
    template <typename Visit> void NodesNear(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Visit&& visit) const {
        ForCells(x1, y1, x2, y2, [&](size_t cell) {
            for (int32_t node : m_Nodes[cell])
                visit(node);
        });
    }

private:
    static int ShiftFor(int64_t size) {
        int shift = 0;
        while ((int64_t{1} << shift) < size)
            ++shift;
        return shift;
    }
    int64_t Column(int64_t x) const { return std::clamp<int64_t>((x - m_iMinX) >> m_iShiftX, 0, kCells - 1); }
    int64_t Row(int64_t y) const { return std::clamp<int64_t>((y - m_iMinY) >> m_iShiftY, 0, kCells - 1); }
    int64_t CellOf(int32_t x, int32_t y) const { return Row(y) * kCells + Column(x); }
    template <typename Visit> void ForCells(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Visit&& visit) const {
        const int64_t c1 = Column(std::min(x1, x2)), c2 = Column(std::max(x1, x2));
        const int64_t r1 = Row(std::min(y1, y2)), r2 = Row(std::max(y1, y2));
        for (int64_t r = r1; r <= r2; ++r)
            for (int64_t c = c1; c <= c2; ++c)
                visit(static_cast<size_t>(r * kCells + c));
    }

    int32_t m_iMinX = 0, m_iMaxX = 0, m_iMinY = 0, m_iMaxY = 0;
    int m_iShiftX = 0, m_iShiftY = 0;
    std::vector<std::vector<SEntry>> m_Links;
    std::vector<std::vector<int32_t>> m_Nodes;
};

class CGraphBuilder {
public:
    explicit CGraphBuilder(std::vector<SRoadNode>& nodes) : m_Nodes(nodes) {}

    // The grid over the nodes of the edges, with their links; crossings lie inside
    // their bounds.
    void IndexEdges() {
        m_bIndexed = true;
        m_Grid.Span(m_Nodes);
        for (int32_t i = 0; i < static_cast<int32_t>(m_Nodes.size()); ++i) {
            m_Grid.AddNode(i, m_Nodes[static_cast<size_t>(i)].iX, m_Nodes[static_cast<size_t>(i)].iY);
            for (int d = 0; d < 16; ++d)
                Index(i, d);
        }
    }

    // The new node's index, -1 when the room is full.
    int32_t Add(int32_t x, int32_t y) {
        if (static_cast<int32_t>(m_Nodes.size()) >= kRoadNodeRoom) {
            if (!m_bFullReported)
                ReportError("src/Game/Environment", 0, 0, "Road graph full: more than %d nodes", kRoadNodeRoom);
            m_bFullReported = true;
            return -1;
        }
        m_Nodes.push_back(EmptyNode(x, y));
        const auto index = static_cast<int32_t>(m_Nodes.size()) - 1;
        if (m_bIndexed)
            m_Grid.AddNode(index, x, y);
        return index;
    }
    void Link(int32_t from, int32_t to, int32_t value) {
        SRoadNode& a = m_Nodes[static_cast<size_t>(from)];
        const SRoadNode& b = m_Nodes[static_cast<size_t>(to)];
        const int d = Towards(a.iX, a.iY, b.iX, b.iY);
        a.aiNeighbours[d] = to;
        a.aiValues[d] = value;
        Index(from, d);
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
        bool near = false;
        m_Grid.NodesNear(x - kNearNode, y - kNearNode, x + kNearNode, y + kNearNode, [&](int32_t i) {
            const SRoadNode& n = m_Nodes[static_cast<size_t>(i)];
            near = near || (std::abs(n.iX - x) < kNearNode && std::abs(n.iY - y) < kNearNode);
        });
        return near;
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
        Index(end, back);
    }
    // Splits the link a -> b at its crossing with the first other link (by node and
    // direction) that it crosses away from every node; true when a node was made.
    bool SplitAtCrossing(int32_t a, int da) {
        const int32_t b = m_Nodes[static_cast<size_t>(a)].aiNeighbours[da];
        if (b < 0)
            return false;
        int32_t first = -1, x = 0, y = 0;
        const SRoadNode na = m_Nodes[static_cast<size_t>(a)], nb = m_Nodes[static_cast<size_t>(b)];
        m_Grid.LinksNear(na.iX, na.iY, nb.iX, nb.iY, [&](const CGraphGrid::SEntry& entry) {
            const int32_t link = entry.iLink, c = link / 16, d = entry.iTo;
            if (m_Nodes[static_cast<size_t>(c)].aiNeighbours[link % 16] != d)
                return false;
            if ((first >= 0 && link >= first) || c == a || c == b || d == a || d == b)
                return true;
            const SRoadNode &nc = m_Nodes[static_cast<size_t>(c)], &nd = m_Nodes[static_cast<size_t>(d)];
            int cx = 0, cy = 0;
            if (IntersectSegments(na.iX, na.iY, nb.iX, nb.iY, nc.iX, nc.iY, nd.iX, nd.iY, &cx, &cy) &&
                !NearNode(cx, cy))
                first = link, x = cx, y = cy;
            return true;
        });
        if (first < 0)
            return false;
        const int32_t c = first / 16;
        const int dc = first % 16;
        const int32_t d = m_Nodes[static_cast<size_t>(c)].aiNeighbours[dc];
        const int32_t valueAB = na.aiValues[da];
        const int32_t valueBA = ValueOf(b, a, valueAB);
        const int32_t valueCD = m_Nodes[static_cast<size_t>(c)].aiValues[dc];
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

private:
    void Index(int32_t from, int d) {
        const SRoadNode& a = m_Nodes[static_cast<size_t>(from)];
        const int32_t to = a.aiNeighbours[d];
        if (to < 0)
            return;
        const SRoadNode& b = m_Nodes[static_cast<size_t>(to)];
        m_Grid.AddLink(from, d, to, a.iX, a.iY, b.iX, b.iY);
    }

    std::vector<SRoadNode>& m_Nodes;
    CGraphGrid m_Grid;
    bool m_bIndexed = false;
    bool m_bFullReported = false;
};

} // namespace

void CEnvironment::BuildRoadGraph() {
    m_RoadNodes.clear();
    // Room for the edges' own points; crossings grow it as they come.
    size_t points = 0;
    for (const CGlobalEdge* edge : m_GlobalEdges)
        if (edge)
            points += edge->m_Points.size();
    m_RoadNodes.reserve(std::min(points, static_cast<size_t>(kRoadNodeRoom)) + 16);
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
    graph.IndexEdges();
    for (int32_t a = 0; a < static_cast<int32_t>(m_RoadNodes.size()); ++a)
        for (int da = 0; da < 16; ++da)
            while (graph.SplitAtCrossing(a, da)) {
            }
    m_iRoadNodeCount = static_cast<int32_t>(m_RoadNodes.size());
    m_iRoadNodeCapacity = m_iRoadNodeCount + 2;
    m_RoadNodes.resize(static_cast<size_t>(m_iRoadNodeCapacity), EmptyNode(0, 0));
    m_RoadNodes.shrink_to_fit();
}

#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class CFloorPolygon;

// One drawn thing of a frame: what it stands for, its ordering keys and the edges
// to the nodes that must be drawn after it.
class CDrawNode {
public:
    // Appends a strong edge a -> b and drops b's own out-edges (b lies inside a's
    // outline, so its other orderings no longer hold); nothing when a's were dropped.
    static void AddEdge(CDrawNode* a, CDrawNode* b);

    // Out-edges and their weak flags (1 weak, 0 strong), parallel.
    std::vector<CDrawNode*> m_ppNext;
    std::vector<uint8_t> m_pbWeak;
    // -1 once the out-edges were dropped.
    int32_t m_iEdgeCount = 0;
    // Unsatisfied incoming edges; -1 once the node was emitted.
    int32_t m_iInDegree = 0;
    int32_t m_iStrongIn = 0;

    int32_t m_iKind = 0;
    int32_t m_iIndex = 0;
    // Its integer rectangle is the screen rectangle.
    const CFloorPolygon* m_pFootprint = nullptr;
    // 2 flat, 3 carried person, 1 drawn last; any other value ranks between.
    int32_t m_iClass = 0;
    // 0 means none.
    int8_t m_cDrawByte = 0;
    int32_t m_iLayer = 0;

    bool IsEmitted() const { return m_iInDegree == -1; }
    void Append(CDrawNode* target, bool weak);
    void DropEdges();
    void Reset();
};

// One entry of a sorted draw list; the entry after the last one has kind 0.
struct SDrawListItem {
    int32_t iKind = 0;
    int32_t iIndex = 0;
    const CFloorPolygon* pFootprint = nullptr;
};

// The one pool of draw nodes, so that building a frame's graph allocates nothing once
// the pool has grown to the busiest frame.
class CGraphHolder {
public:
    static constexpr int32_t kInitialNodes = 512;
    CGraphHolder();
    CGraphHolder(const CGraphHolder&) = delete;
    CGraphHolder& operator=(const CGraphHolder&) = delete;

    CDrawNode* Take();
    // The node is reset and goes back to the free list.
    void Give(CDrawNode* node);
    int32_t GetFreeCount() const { return static_cast<int32_t>(m_Free.size()); }
    int32_t GetNodeCount() const { return static_cast<int32_t>(m_Nodes.size()); }

private:
    std::vector<std::unique_ptr<CDrawNode>> m_Nodes;
    std::vector<CDrawNode*> m_Free;
};

extern CGraphHolder* g_pGraphHolder;

// The graph of overlapping screen rectangles of one frame, sorted topologically into
// draw order (furthest back first). Nodes come from g_pGraphHolder, or from a pool of
// the graph's own while that global does not exist.
class CDrawGraph {
public:
    static constexpr int32_t kNodeArrayStep = 512;
    CDrawGraph() = default;
    ~CDrawGraph();
    CDrawGraph(const CDrawGraph&) = delete;
    CDrawGraph& operator=(const CDrawGraph&) = delete;

    // A fresh node appended to the graph; the caller fills it and calls LinkNode.
    CDrawNode* AddNode();
    // Links the node with every other node of the graph whose rectangle overlaps it.
    void LinkNode(CDrawNode* node);
    // Writes at most max entries and a closing entry of kind 0 (out holds max + 1);
    // answers the number written.
    int32_t Sort(SDrawListItem* out, int32_t max);
    // Every node goes back to its pool. The world clears its graph right after sorting
    // too, so no node outlives the frame (nor the global pool at shutdown).
    void Clear();

    int32_t GetCount() const { return static_cast<int32_t>(m_Nodes.size()); }
    CDrawNode* GetNode(int32_t i) const { return m_Nodes[static_cast<size_t>(i)]; }

private:
    CGraphHolder& Pool();
    // Emits the node and, depth first, every follower whose last edge it satisfied;
    // false once max entries were written.
    bool Emit(CDrawNode* node, SDrawListItem* out, int32_t& count, int32_t max);

    std::vector<CDrawNode*> m_Nodes;
    // The nodes' screen rectangles side by side, read when a node is first linked, so
    // linking a node walks one small array; a node without a footprint meets none.
    struct SRect {
        int32_t iLeft, iTop, iRight, iBottom;
    };
    std::vector<SRect> m_Rects;
    // The pool the present nodes came from; the graph's own while there is no global one.
    CGraphHolder* m_pPool = nullptr;
    std::unique_ptr<CGraphHolder> m_pOwnPool;
    // The depth-first walk's frames (node, next edge), kept between frames.
    std::vector<std::pair<CDrawNode*, size_t>> m_Stack;
};

#pragma once
#include "Base/Helper.h"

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

// Last filling's footprint comparisons, so that a pair whose two footprints are exactly
// as they were is not compared again. A footprint is known by its address and checked by
// its contents (every value CFloorPolygon::CompareDrawOrder reads), so no writer of a
// footprint has to report a change, and an address taken over by another footprint
// gets a shape of its own.
class CDrawOrderMemo {
public:
    CDrawOrderMemo();
    // The shape number of the footprint as it is now: last filling's when every value
    // the comparison reads is unchanged, else a new one.
    uint32_t ShapeOf(const CFloorPolygon& f);
    // CFloorPolygon::CompareDrawOrder(a, b) for a of shape sa and b of shape sb.
    int Compare(const CFloorPolygon& a, uint32_t sa, const CFloorPolygon& b, uint32_t sb);
    // This filling's shapes and results become the ones the next filling looks up;
    // older ones are forgotten.
    void EndFilling();
    // Comparisons worked out, not found, since the memo was made.
    int64_t GetWorkedOutCount() const { return m_iWorkedOut; }

private:
    struct SShape {
        const CFloorPolygon* pPolygon;
        // The entry is taken while it equals its table's generation.
        uint32_t iGeneration;
        uint32_t iSerial;
        int32_t iCount, iTop, iBottom;
        float afBounds[4];
        // First vertex in the table's store; kNoVertices without a float copy.
        uint32_t iFirst;
        uint64_t Key() const { return reinterpret_cast<uintptr_t>(pPolygon); }
    };
    struct SPair {
        uint64_t key;
        uint32_t iGeneration;
        int32_t iResult;
        uint64_t Key() const { return key; }
    };
    // Open addressing; a new generation frees every entry at once.
    template <class Entry> struct STable {
        std::vector<Entry> entries;
        uint32_t generation = 1;
        uint32_t used = 0;
        bool Holds(const Entry& e) const { return e.iGeneration == generation; }
        // The key's entry, or the free one where it would go.
        Entry* Find(uint64_t key);
        // The key's free entry, taken; the table grows first when it is half full.
        Entry* Take(uint64_t key, Entry* free);
        void Renew();
    };
    struct SShapeTable : STable<SShape> {
        std::vector<SPointF> vertices;
    };
    using SPairTable = STable<SPair>;
    static constexpr uint32_t kNoVertices = UINT32_MAX;
    static bool SameShape(const SShape& e, const SShapeTable& t, const CFloorPolygon& f, const SPointF* vertices);

    SShapeTable m_Shapes[2];
    SPairTable m_Pairs[2];
    // Index of this filling's tables; the other pair holds last filling's.
    int m_iNow = 0;
    uint32_t m_iNextSerial = 1;
    int64_t m_iWorkedOut = 0;
};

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
    // This filling looks up and keeps its footprint comparisons in the graph's memo, for
    // a caller that fills the graph with much the same things every frame. Called on a
    // graph without linked nodes (else nothing); Clear ends it.
    void RememberComparisons() {
        if (m_Rects.empty())
            m_bRemember = true;
    }
    const CDrawOrderMemo& GetMemo() const { return m_Memo; }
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
    // Coarse screen buckets, so that a new node meets only the nodes that share a bucket
    // with it: bit i of a bucket's word i / 64 is set when node i covers a cell of the
    // bucket. Words are stored word-major (kBuckets per word), so more nodes only add
    // rows. A node covering many cells, or a rectangle turned inside out, is "wide": it
    // is a candidate for every node and looks at every node itself.
    static constexpr int kCellShift = 7;
    static constexpr int kBucketSide = 16;
    static constexpr int kBuckets = kBucketSide * kBucketSide;
    static constexpr int64_t kWideCells = 16;
    std::vector<uint64_t> m_BucketBits;
    std::vector<uint64_t> m_WideBits;
    std::vector<uint8_t> m_Wide;
    void Register(size_t i, const SRect& r);
    // The indices of the nodes whose rectangles meet r, in graph order; answers the count.
    size_t FindMeeting(const SRect& r, bool wide, uint32_t* hits) const;
    // The nodes' shapes in the memo while this filling remembers comparisons.
    std::vector<uint32_t> m_Shapes;
    CDrawOrderMemo m_Memo;
    bool m_bRemember = false;
    // The pool the present nodes came from; the graph's own while there is no global one.
    CGraphHolder* m_pPool = nullptr;
    std::unique_ptr<CGraphHolder> m_pOwnPool;
    // The depth-first walk's frames (node, next edge), kept between frames.
    std::vector<std::pair<CDrawNode*, size_t>> m_Stack;
};

/*
 * Works out the order in which overlapping footprints are painted. A node is taken with AddNode,
 * filled in and linked, which joins it by edges to the nodes whose rectangles meet its own; Sort
 * then follows the edges and writes a node once nothing has to come before it, breaking cycles
 * where it must. Clear returns the nodes to their pool. While remembering is on, comparison
 * results are kept by shape and carried into the next filling. Footprints are only pointed to, so
 * they must stay alive and unchanged meanwhile.
 */
#include "World/DrawGraph.h"

#include "Base/FloorPolygon.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

CGraphHolder* g_pGraphHolder = nullptr;

namespace {

constexpr size_t kEdgeStep = 64;

// Scratch of LinkNode, kept between calls: the indices of the rectangles that meet the
// new node's. The graph is linked on the main thread only.
std::vector<uint32_t>& LinkHits() {
    static std::vector<uint32_t> hits;
    return hits;
}

// Flat things first, carried persons next, the rest, and class 1 last.
int32_t ClassRank(int32_t drawClass) {
    switch (drawClass) {
    case 2:
        return 0;
    case 3:
        return 1;
    case 1:
        return 3;
    default:
        return 2;
    }
}

bool RectanglesApart(const CFloorPolygon& a, const CFloorPolygon& b) {
    // Rectangles that only touch count as overlapping.
    return a.m_iRight < b.m_iLeft || b.m_iRight < a.m_iLeft || a.m_iTop > b.m_iBottom || b.m_iTop > a.m_iBottom;
}

// Which of n (the new node) and m is drawn first: 1 n first, 2 m first, 10 and 20 the
// same as weak edges, -1 and -2 containment, 0 no edge. compare(m, n) stands for the
// footprints' CompareDrawOrder.
template <typename TCompare> int DecideOrder(const CDrawNode& n, const CDrawNode& m, TCompare&& compare) {
    // The tests run in order of priority: layer, class rank, draw byte, and the footprint
    // comparison last. The null test also protects compare, which dereferences both footprints.
    if (!n.m_pFootprint || !m.m_pFootprint || RectanglesApart(*m.m_pFootprint, *n.m_pFootprint))
        return 0;
    if (n.m_iLayer != m.m_iLayer)
        return n.m_iLayer > m.m_iLayer ? 2 : 1;
    const int32_t rankN = ClassRank(n.m_iClass), rankM = ClassRank(m.m_iClass);
    if (rankN != rankM)
        return rankN < rankM ? 1 : 2;
    if (n.m_iClass == 3 && m.m_iClass == 3)
        return 1;
    // A draw byte of 0 expresses no preference: 2 against 5 puts the 2 first, while 0 against 5
    // falls through to the footprint comparison.
    if (n.m_cDrawByte != 0 && m.m_cDrawByte != 0 && n.m_cDrawByte != m.m_cDrawByte)
        return n.m_cDrawByte > m.m_cDrawByte ? 2 : 1;
    return compare();
}

uint64_t Mix(uint64_t v) { return v * 0x9E3779B97F4A7C15ull; }

} // namespace

// ---- nodes ----

void CDrawNode::Append(CDrawNode* target, bool weak) {
    // An edge count of -1 marks a closed node: it takes no more outgoing edges, but others may
    // still point at it.
    if (m_iEdgeCount == -1)
        return;
    if (m_ppNext.size() == m_ppNext.capacity()) {
        m_ppNext.reserve(m_ppNext.capacity() + kEdgeStep);
        m_pbWeak.reserve(m_ppNext.capacity());
    }
    m_ppNext.push_back(target);
    m_pbWeak.push_back(weak ? 1 : 0);
    ++m_iEdgeCount;
    ++target->m_iInDegree;
    if (!weak)
        ++target->m_iStrongIn;
}

void CDrawNode::DropEdges() {
    if (m_iEdgeCount == -1)
        return;
    // The targets must stop waiting for this node: Emit follows no edges of a closed node, so
    // counts left standing would never reach zero.
    for (size_t i = 0; i < m_ppNext.size(); ++i) {
        --m_ppNext[i]->m_iInDegree;
        if (!m_pbWeak[i])
            --m_ppNext[i]->m_iStrongIn;
    }
    m_ppNext.clear();
    m_pbWeak.clear();
    m_iEdgeCount = -1;
}

void CDrawNode::AddEdge(CDrawNode* a, CDrawNode* b) {
    // The edge puts a before b, and b is then closed so that it holds nothing back. If a is itself
    // closed, nothing happens and b keeps its edges.
    if (a->m_iEdgeCount == -1)
        return;
    a->Append(b, false);
    b->DropEdges();
}

void CDrawNode::Reset() {
    // Clearing keeps the capacity, so a pooled node reuses its edge storage; the count of 0 also
    // reopens a closed node.
    m_ppNext.clear();
    m_pbWeak.clear();
    m_iEdgeCount = 0;
    m_iInDegree = 0;
    m_iStrongIn = 0;
    m_iKind = 0;
    m_iIndex = 0;
    m_pFootprint = nullptr;
    m_iClass = 0;
    m_cDrawByte = 0;
    m_iLayer = 0;
}

// ---- pool ----

CGraphHolder::CGraphHolder() {
    m_Nodes.reserve(kInitialNodes);
    m_Free.reserve(kInitialNodes);
    for (int32_t i = 0; i < kInitialNodes; ++i) {
        m_Nodes.push_back(std::make_unique<CDrawNode>());
        m_Free.push_back(m_Nodes.back().get());
    }
}

CDrawNode* CGraphHolder::Take() {
    if (m_Free.empty()) {
        // A node made when the free list is empty goes straight to the caller and joins that list
        // only through Give. Growing m_Nodes moves the owning pointers, not the nodes, so pointers
        // handed out stay valid.
        m_Nodes.push_back(std::make_unique<CDrawNode>());
        return m_Nodes.back().get();
    }
    CDrawNode* node = m_Free.back();
    m_Free.pop_back();
    return node;
}

void CGraphHolder::Give(CDrawNode* node) {
    node->Reset();
    m_Free.push_back(node);
}

// ---- comparison memo ----

CDrawOrderMemo::CDrawOrderMemo() {
    for (SShapeTable& t : m_Shapes)
        t.entries.assign(1024, SShape{});
    for (SPairTable& t : m_Pairs)
        t.entries.assign(4096, SPair{});
}

bool CDrawOrderMemo::SameShape(const SShape& e, const SShapeTable& t, const CFloorPolygon& f, const SPointF* vertices) {
    if (e.iCount != f.m_iCount || e.iTop != f.m_iTop || e.iBottom != f.m_iBottom)
        return false;
    // Bit for bit: the comparison gives the same answer on the same bits.
    const float bounds[4] = {f.m_fMinX, f.m_fMaxX, f.m_fMinY, f.m_fMaxY};
    if (std::memcmp(e.afBounds, bounds, sizeof bounds) != 0)
        return false;
    if ((e.iFirst == kNoVertices) != (vertices == nullptr))
        return false;
    return !vertices ||
           std::memcmp(t.vertices.data() + e.iFirst, vertices, static_cast<size_t>(f.m_iCount) * sizeof(SPointF)) == 0;
}

template <class Entry> Entry* CDrawOrderMemo::STable<Entry>::Find(uint64_t key) {
    const size_t mask = entries.size() - 1;
    // Linear probing answers the entry with the key or the first free one, and callers ask Holds
    // which it was. The mask needs a power of two as size, and the loop ends only because Take
    // keeps at least half of the table free.
    for (size_t i = Mix(key) >> 40 & mask;; i = (i + 1) & mask) {
        Entry& e = entries[i];
        if (!Holds(e) || e.Key() == key)
            return &e;
    }
}

template <class Entry> Entry* CDrawOrderMemo::STable<Entry>::Take(uint64_t key, Entry* free) {
    // With 1024 entries the 513th gives 513 * 2 = 1026 and doubles the table to 2048. The slot
    // found beforehand lies in the old storage, hence the second Find.
    if ((used + 1) * 2 > entries.size()) {
        std::vector<Entry> old(entries.size() * 2, Entry{});
        old.swap(entries);
        for (const Entry& e : old)
            if (Holds(e))
                *Find(e.Key()) = e;
        free = Find(key);
    }
    ++used;
    return free;
}

// Only a wrapped counter clears the entries.
template <class Entry> void CDrawOrderMemo::STable<Entry>::Renew() {
    if (++generation == 0) {
        entries.assign(entries.size(), Entry{});
        generation = 1;
    }
    used = 0;
}

uint32_t CDrawOrderMemo::ShapeOf(const CFloorPolygon& f) {
    const SPointF* vertices = f.m_iCount > 0 ? f.GetFloatVertices() : nullptr;
    SShapeTable& now = m_Shapes[m_iNow];
    // The address only locates the entry; the contents decide. A polygon that changed, or a
    // different one at a reused address, gets a new serial, while one unchanged since the last
    // filling keeps its serial and so its remembered pair results.
    const uint64_t key = reinterpret_cast<uintptr_t>(&f);
    SShape* e = now.Find(key);
    const bool known = now.Holds(*e);
    if (known && SameShape(*e, now, f, vertices))
        return e->iSerial;
    SShapeTable& last = m_Shapes[1 - m_iNow];
    const SShape* before = last.Find(key);
    uint32_t serial = 0;
    if (last.Holds(*before) && SameShape(*before, last, f, vertices))
        serial = before->iSerial;
    else if ((serial = m_iNextSerial++) == 0)
        serial = m_iNextSerial++;
    if (!known)
        e = now.Take(key, e);
    e->pPolygon = &f;
    e->iGeneration = now.generation;
    e->iSerial = serial;
    e->iCount = f.m_iCount;
    e->iTop = f.m_iTop;
    e->iBottom = f.m_iBottom;
    e->afBounds[0] = f.m_fMinX, e->afBounds[1] = f.m_fMaxX, e->afBounds[2] = f.m_fMinY, e->afBounds[3] = f.m_fMaxY;
    e->iFirst = kNoVertices;
    if (vertices) {
        e->iFirst = static_cast<uint32_t>(now.vertices.size());
        now.vertices.insert(now.vertices.end(), vertices, vertices + f.m_iCount);
    }
    return serial;
}

int CDrawOrderMemo::Compare(const CFloorPolygon& a, uint32_t sa, const CFloorPolygon& b, uint32_t sb) {
    // The key is ordered, so (3, 7) and (7, 3) are separate entries: swapping the footprints
    // changes what the answer means.
    const uint64_t key = static_cast<uint64_t>(sa) << 32 | sb;
    SPairTable& now = m_Pairs[m_iNow];
    SPair* e = now.Find(key);
    if (now.Holds(*e))
        return e->iResult;
    SPairTable& last = m_Pairs[1 - m_iNow];
    const SPair* before = last.Find(key);
    int result;
    if (last.Holds(*before)) {
        result = before->iResult;
    } else {
        result = CFloorPolygon::CompareDrawOrder(a, b);
        ++m_iWorkedOut;
    }
    // A result found in the last filling is copied into the present one. A pair that goes one
    // whole filling without being asked for is therefore forgotten.
    e = now.Take(key, e);
    *e = SPair{key, now.generation, result};
    return result;
}

void CDrawOrderMemo::EndFilling() {
    // The tables just filled become the last ones, and the older set is renewed for the coming
    // filling. Its vertices can go, since no entry pointing into them holds any longer.
    m_iNow = 1 - m_iNow;
    m_Shapes[m_iNow].Renew();
    m_Shapes[m_iNow].vertices.clear();
    m_Pairs[m_iNow].Renew();
}

// ---- graph ----

CDrawGraph::~CDrawGraph() { Clear(); }

CGraphHolder& CDrawGraph::Pool() {
    // Chosen once per filling, so that every node goes back where it came from.
    if (!m_pPool) {
        if (!g_pGraphHolder && !m_pOwnPool)
            m_pOwnPool = std::make_unique<CGraphHolder>();
        m_pPool = g_pGraphHolder ? g_pGraphHolder : m_pOwnPool.get();
    }
    return *m_pPool;
}

CDrawNode* CDrawGraph::AddNode() {
    CDrawNode* node = Pool().Take();
    if (m_Nodes.size() + 1 >= m_Nodes.capacity())
        m_Nodes.reserve(m_Nodes.capacity() + kNodeArrayStep);
    m_Nodes.push_back(node);
    return node;
}

void CDrawGraph::Clear() {
    for (CDrawNode* node : m_Nodes)
        m_pPool->Give(node);
    // An empty filling must not swap the tables: a second Clear in a row would otherwise throw
    // away the results just remembered.
    if (m_bRemember && !m_Nodes.empty())
        m_Memo.EndFilling();
    m_bRemember = false;
    m_Nodes.clear();
    m_Rects.clear();
    m_BucketBits.clear();
    m_WideBits.clear();
    m_Wide.clear();
    m_Shapes.clear();
    m_pPool = nullptr;
}

void CDrawGraph::Register(size_t i, const SRect& r) {
    // Node 70 is bit 6 of word 1. A word has its own block of kBuckets entries, so further nodes
    // append blocks and the earlier ones keep their index.
    const size_t word = i / 64;
    const uint64_t bit = uint64_t{1} << (i % 64);
    if (m_WideBits.size() <= word) {
        m_WideBits.resize(word + 1, 0);
        m_BucketBits.resize((word + 1) * kBuckets, 0);
    }
    // Arithmetic shifts: cells of negative coordinates round down as well.
    const int64_t x0 = r.iLeft >> kCellShift, x1 = r.iRight >> kCellShift;
    const int64_t y0 = r.iTop >> kCellShift, y1 = r.iBottom >> kCellShift;
    // A rectangle covering too many cells is flagged in m_WideBits instead of being written to all
    // of them; bucket lookups start from those flags, so it is still found.
    const bool wide = x1 < x0 || y1 < y0 || (x1 - x0 + 1) * (y1 - y0 + 1) > kWideCells;
    m_Wide.push_back(wide ? 1 : 0);
    if (wide) {
        m_WideBits[word] |= bit;
        return;
    }
    uint64_t* row = m_BucketBits.data() + word * kBuckets;
    // Cells wrap round the bucket square: cell column -1 falls into the last bucket column, and
    // distant cells can share a bucket. That only adds candidates, which the rectangle test in
    // FindMeeting removes.
    for (int64_t y = y0; y <= y1; ++y)
        for (int64_t x = x0; x <= x1; ++x)
            row[(x & (kBucketSide - 1)) | (y & (kBucketSide - 1)) * kBucketSide] |= bit;
}

size_t CDrawGraph::FindMeeting(const SRect& f, bool wide, uint32_t* hits) const {
    const SRect* rects = m_Rects.data();
    const size_t count = m_Rects.size();
    size_t found = 0;
    // Rectangles that only touch count as overlapping.
    auto meets = [&](const SRect& r) {
        return !((r.iRight < f.iLeft) | (f.iRight < r.iLeft) | (r.iTop > f.iBottom) | (f.iTop > r.iBottom));
    };
    if (!wide) {
        // Two ordinary rectangles that meet share a cell, and so a bucket.
        const int64_t x0 = f.iLeft >> kCellShift, x1 = f.iRight >> kCellShift;
        const int64_t y0 = f.iTop >> kCellShift, y1 = f.iBottom >> kCellShift;
        for (size_t w = 0; w < m_WideBits.size(); ++w) {
            const uint64_t* row = m_BucketBits.data() + w * kBuckets;
            uint64_t candidates = m_WideBits[w];
            for (int64_t y = y0; y <= y1; ++y)
                for (int64_t x = x0; x <= x1; ++x)
                    candidates |= row[(x & (kBucketSide - 1)) | (y & (kBucketSide - 1)) * kBucketSide];
            // Lowest bit first gives ascending indices, and a node met in several buckets is still
            // a single bit. For 1100 the index is 2, and 1100 & 1011 leaves 1000.
            while (candidates) {
                const size_t i = w * 64 + static_cast<size_t>(__builtin_ctzll(candidates));
                candidates &= candidates - 1;
                // The index is written before the test and kept only if found advances, so hits
                // needs room for as many entries as there are rectangles.
                hits[found] = static_cast<uint32_t>(i);
                found += meets(rects[i]) ? 1 : 0;
            }
        }
        return found;
    }
    size_t i = 0;
#if defined(__SSE2__)
    static_assert(sizeof(SRect) == 16, "one rectangle is one vector");
    const __m128i vLeft = _mm_set1_epi32(f.iLeft), vTop = _mm_set1_epi32(f.iTop);
    const __m128i vRight = _mm_set1_epi32(f.iRight), vBottom = _mm_set1_epi32(f.iBottom);
    for (; i + 4 <= count; i += 4) {
        const auto* r = reinterpret_cast<const __m128i*>(rects + i);
        // Four rectangles to one vector per side.
        const __m128i r0 = _mm_loadu_si128(r), r1 = _mm_loadu_si128(r + 1);
        const __m128i r2 = _mm_loadu_si128(r + 2), r3 = _mm_loadu_si128(r + 3);
        const __m128i lt01 = _mm_unpacklo_epi32(r0, r1), lt23 = _mm_unpacklo_epi32(r2, r3);
        const __m128i rb01 = _mm_unpackhi_epi32(r0, r1), rb23 = _mm_unpackhi_epi32(r2, r3);
        const __m128i left = _mm_unpacklo_epi64(lt01, lt23), top = _mm_unpackhi_epi64(lt01, lt23);
        const __m128i right = _mm_unpacklo_epi64(rb01, rb23), bottom = _mm_unpackhi_epi64(rb01, rb23);
        const __m128i apart = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi32(right, vLeft), _mm_cmpgt_epi32(left, vRight)),
                                           _mm_or_si128(_mm_cmpgt_epi32(top, vBottom), _mm_cmplt_epi32(bottom, vTop)));
        // Lanes that are apart hold all ones, and movemask packs their sign bits. Lanes 0 and 2
        // apart give 0101, inverted 1010, so rectangles i + 1 and i + 3 are hits.
        unsigned meet = static_cast<unsigned>(~_mm_movemask_ps(_mm_castsi128_ps(apart))) & 0xFu;
        while (meet) {
            hits[found++] = static_cast<uint32_t>(i + static_cast<size_t>(__builtin_ctz(meet)));
            meet &= meet - 1u;
        }
    }
#endif
    for (; i < count; ++i) {
        hits[found] = static_cast<uint32_t>(i);
        found += meets(rects[i]) ? 1 : 0;
    }
    return found;
}

void CDrawGraph::LinkNode(CDrawNode* n) {
    // The nodes added since the last link have their footprints by now. A node without
    // a footprint meets none: its rectangle is inside out and it stays out of the buckets.
    for (size_t i = m_Rects.size(); i < m_Nodes.size(); ++i) {
        const CFloorPolygon* f = m_Nodes[i]->m_pFootprint;
        m_Rects.push_back(f ? SRect{f->m_iLeft, f->m_iTop, f->m_iRight, f->m_iBottom}
                            : SRect{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN});
        if (f)
            Register(i, m_Rects.back());
        else
            m_Wide.push_back(0);
        // m_Shapes matches m_Nodes by index only if remembering is switched on before the first
        // link of a filling.
        if (m_bRemember)
            m_Shapes.push_back(f ? m_Memo.ShapeOf(*f) : 0);
    }
    if (!n->m_pFootprint)
        return;
    const CFloorPolygon& f = *n->m_pFootprint;
    const SRect rect{f.m_iLeft, f.m_iTop, f.m_iRight, f.m_iBottom};
    // The node's own place in the graph says whether it is wide; a node linked twice, or
    // one not of this graph, is looked up as wide.
    size_t self = m_Nodes.size();
    for (size_t k = m_Nodes.size(); k-- > 0;)
        if (m_Nodes[k] == n) {
            self = k;
            break;
        }
    const bool wide = self == m_Nodes.size() || m_Wide[self] != 0;
    std::vector<uint32_t>& scratch = LinkHits();
    if (scratch.size() < m_Nodes.size())
        scratch.resize(m_Nodes.size() + kNodeArrayStep);
    uint32_t* hits = scratch.data();
    // The overlapping rectangles first, in graph order; only they are looked at one by one.
    const size_t found = FindMeeting(rect, wide, hits);
    // The hits come from all nodes present, so a pair is joined once only if nodes are linked one
    // by one as they are added. Adding two and then linking both would join them twice, and two of
    // class 3 would each wait for the other.
    for (size_t h = 0; h < found; ++h) {
        const uint32_t index = hits[h];
        CDrawNode* m = m_Nodes[index];
        if (m == n)
            continue;
        auto compare = [&] {
            if (m_bRemember && self < m_Shapes.size())
                return m_Memo.Compare(*m->m_pFootprint, m_Shapes[index], f, m_Shapes[self]);
            return CFloorPolygon::CompareDrawOrder(*m->m_pFootprint, f);
        };
        switch (DecideOrder(*n, *m, compare)) {
        case 1:
            n->Append(m, false);
            break;
        case 2:
            m->Append(n, false);
            break;
        case 10:
            n->Append(m, true);
            break;
        case 20:
            m->Append(n, true);
            break;
        case -1:
            CDrawNode::AddEdge(n, m);
            break;
        case -2:
            CDrawNode::AddEdge(m, n);
            break;
        default:
            break;
        }
    }
}

bool CDrawGraph::Emit(CDrawNode* first, SDrawListItem* out, int32_t& count, int32_t max) {
    // Depth first without recursion: a chain of thousands of nodes needs no stack depth.
    auto write = [&](CDrawNode* node) {
        // The value -1 marks the node as written. It is set before the edges are followed, so a
        // cycle leading back here does not write the node again.
        node->m_iInDegree = -1;
        out[count].iKind = node->m_iKind;
        out[count].iIndex = node->m_iIndex;
        out[count].pFootprint = node->m_pFootprint;
        ++count;
        return count < max;
    };
    if (!write(first))
        return false;
    m_Stack.clear();
    m_Stack.emplace_back(first, 0);
    while (!m_Stack.empty()) {
        // Both names refer into the stack, whose storage emplace_back may move, so next is
        // advanced first and neither is used after the push.
        auto& [node, next] = m_Stack.back();
        if (node->m_iEdgeCount == -1 || next >= node->m_ppNext.size()) {
            m_Stack.pop_back();
            continue;
        }
        const size_t edge = next++;
        CDrawNode* target = node->m_ppNext[edge];
        if (target->IsEmitted())
            continue;
        --target->m_iInDegree;
        if (!node->m_pbWeak[edge])
            --target->m_iStrongIn;
        // With edges A to B, A to C and B to C, C starts at 2. B is written, its edge takes C to
        // 1, and A's second edge takes it to 0: the order is A, B, C.
        if (target->m_iInDegree != 0)
            continue;
        if (!write(target))
            return false;
        m_Stack.emplace_back(target, 0);
    }
    return true;
}

int32_t CDrawGraph::Sort(SDrawListItem* out, int32_t max) {
    int32_t count = 0;
    const int32_t total = GetCount();
    auto finish = [&] {
        // An item of kind 0 ends the list and is not counted, so out needs room for max + 1 items,
        // and for one even when max is 0.
        out[count].iKind = 0;
        return count;
    };
    if (max <= 0)
        return finish();
    for (CDrawNode* node : m_Nodes)
        if (node->m_iInDegree == 0 && !Emit(node, out, count, max))
            return finish();
    // Cycles: weak edges give way first.
    while (count < total && count < max) {
        bool emitted = false;
        for (CDrawNode* node : m_Nodes) {
            // With a strong edge A to B and a weak one B to A, neither node reaches an in-degree
            // of 0. A has no strong edge coming in, so it is written first, and that frees B.
            if (node->IsEmitted() || node->m_iStrongIn > 0)
                continue;
            emitted = true;
            if (!Emit(node, out, count, max))
                return finish();
        }
        // Rounds repeat because writing a node can free one that the loop had already passed. A
        // round that writes nothing means the nodes left are in strong cycles or wait behind them.
        if (!emitted)
            break;
    }
    // Strong cycles: node order decides.
    for (CDrawNode* node : m_Nodes)
        if (!node->IsEmitted() && !Emit(node, out, count, max))
            return finish();
    return finish();
}

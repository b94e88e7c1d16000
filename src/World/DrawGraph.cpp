#include "World/DrawGraph.h"

#include "Base/FloorPolygon.h"

#include <cstdint>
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
// same as weak edges, -1 and -2 containment, 0 no edge.
int DecideOrder(const CDrawNode& n, const CDrawNode& m) {
    if (!n.m_pFootprint || !m.m_pFootprint || RectanglesApart(*m.m_pFootprint, *n.m_pFootprint))
        return 0;
    if (n.m_iLayer != m.m_iLayer)
        return n.m_iLayer > m.m_iLayer ? 2 : 1;
    const int32_t rankN = ClassRank(n.m_iClass), rankM = ClassRank(m.m_iClass);
    if (rankN != rankM)
        return rankN < rankM ? 1 : 2;
    if (n.m_iClass == 3 && m.m_iClass == 3)
        return 1;
    if (n.m_cDrawByte != 0 && m.m_cDrawByte != 0 && n.m_cDrawByte != m.m_cDrawByte)
        return n.m_cDrawByte > m.m_cDrawByte ? 2 : 1;
    return CFloorPolygon::CompareDrawOrder(*m.m_pFootprint, *n.m_pFootprint);
}

} // namespace

// ---- nodes ----

void CDrawNode::Append(CDrawNode* target, bool weak) {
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
    if (a->m_iEdgeCount == -1)
        return;
    a->Append(b, false);
    b->DropEdges();
}

void CDrawNode::Reset() {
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
    m_Nodes.clear();
    m_Rects.clear();
    m_pPool = nullptr;
}

void CDrawGraph::LinkNode(CDrawNode* n) {
    // The nodes added since the last link have their footprints by now.
    for (size_t i = m_Rects.size(); i < m_Nodes.size(); ++i) {
        const CFloorPolygon* f = m_Nodes[i]->m_pFootprint;
        m_Rects.push_back(f ? SRect{f->m_iLeft, f->m_iTop, f->m_iRight, f->m_iBottom}
                            : SRect{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN});
    }
    if (!n->m_pFootprint)
        return;
    const CFloorPolygon& f = *n->m_pFootprint;
    const int32_t fLeft = f.m_iLeft, fTop = f.m_iTop, fRight = f.m_iRight, fBottom = f.m_iBottom;
    const SRect* rects = m_Rects.data();
    // The overlapping rectangles first, in graph order: most of a busy screen's nodes
    // lie apart, so four rectangles are tested at once and only the hits are looked at
    // one by one.
    std::vector<uint32_t>& scratch = LinkHits();
    if (scratch.size() < m_Nodes.size())
        scratch.resize(m_Nodes.size() + kNodeArrayStep);
    uint32_t* hits = scratch.data();
    size_t found = 0;
    const size_t count = m_Nodes.size();
    size_t i = 0;
#if defined(__SSE2__)
    static_assert(sizeof(SRect) == 16, "one rectangle is one vector");
    const __m128i vLeft = _mm_set1_epi32(fLeft), vTop = _mm_set1_epi32(fTop);
    const __m128i vRight = _mm_set1_epi32(fRight), vBottom = _mm_set1_epi32(fBottom);
    for (; i + 4 <= count; i += 4) {
        const auto* r = reinterpret_cast<const __m128i*>(rects + i);
        // Four rectangles to one vector per side.
        const __m128i r0 = _mm_loadu_si128(r), r1 = _mm_loadu_si128(r + 1);
        const __m128i r2 = _mm_loadu_si128(r + 2), r3 = _mm_loadu_si128(r + 3);
        const __m128i lt01 = _mm_unpacklo_epi32(r0, r1), lt23 = _mm_unpacklo_epi32(r2, r3);
        const __m128i rb01 = _mm_unpackhi_epi32(r0, r1), rb23 = _mm_unpackhi_epi32(r2, r3);
        const __m128i left = _mm_unpacklo_epi64(lt01, lt23), top = _mm_unpackhi_epi64(lt01, lt23);
        const __m128i right = _mm_unpacklo_epi64(rb01, rb23), bottom = _mm_unpackhi_epi64(rb01, rb23);
        // Rectangles that only touch count as overlapping.
        const __m128i apart = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi32(right, vLeft), _mm_cmpgt_epi32(left, vRight)),
                                           _mm_or_si128(_mm_cmpgt_epi32(top, vBottom), _mm_cmplt_epi32(bottom, vTop)));
        unsigned meet = static_cast<unsigned>(~_mm_movemask_ps(_mm_castsi128_ps(apart))) & 0xFu;
        while (meet) {
            hits[found++] = static_cast<uint32_t>(i + static_cast<size_t>(__builtin_ctz(meet)));
            meet &= meet - 1u;
        }
    }
#endif
    for (; i < count; ++i) {
        // Rectangles that only touch count as overlapping.
        const SRect& r = rects[i];
        const bool apart = (r.iRight < fLeft) | (fRight < r.iLeft) | (r.iTop > fBottom) | (fTop > r.iBottom);
        hits[found] = static_cast<uint32_t>(i);
        found += apart ? 0 : 1;
    }
    for (size_t h = 0; h < found; ++h) {
        CDrawNode* m = m_Nodes[hits[h]];
        if (m == n)
            continue;
        switch (DecideOrder(*n, *m)) {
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
            if (node->IsEmitted() || node->m_iStrongIn > 0)
                continue;
            emitted = true;
            if (!Emit(node, out, count, max))
                return finish();
        }
        if (!emitted)
            break;
    }
    // Strong cycles: node order decides.
    for (CDrawNode* node : m_Nodes)
        if (!node->IsEmitted() && !Emit(node, out, count, max))
            return finish();
    return finish();
}

// The draw-order graph: which overlaps become edges, and the order the sort emits.
#include "World/DrawGraph.h"
#include "Base/FloorPolygon.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// A footprint: the box from (left, top) to (right, bottom) with its rectangle.
std::unique_ptr<CFloorPolygon> Box(int left, int top, int right, int bottom) {
    // The corners run from the top left along the top edge, so vertex 0 is (left, top). They are
    // narrowed to 16 bits and have to lie within -32768 to 32767.
    CFloorPolygon ring;
    auto s = [](int v) { return static_cast<int16_t>(v); };
    ring.InsertVertex(0, s(left), s(top));
    ring.InsertVertex(1, s(right), s(top));
    ring.InsertVertex(2, s(right), s(bottom));
    ring.InsertVertex(3, s(left), s(bottom));
    auto p = std::make_unique<CFloorPolygon>();
    // The rectangle starts inside out, so that the assigned corners can pull its sides to where
    // they belong.
    p->m_iLeft = p->m_iTop = 99999999;
    p->m_iRight = p->m_iBottom = -99999999;
    p->AssignTranslated(ring, 0, 0);
    return p;
}

class DrawGraphTest : public ::testing::Test {
protected:
    // Linking compares the new node with those already in the graph, so the footprint and the keys
    // have to be set before LinkNode. With link false the node gets no edges here, and the test
    // appends its own.
    CDrawNode* Add(int index, const CFloorPolygon* footprint, int32_t layer = 0, int32_t cls = 0, int8_t byte = 0,
                   bool link = true) {
        CDrawNode* n = graph.AddNode();
        n->m_iKind = 1;
        n->m_iIndex = index;
        n->m_pFootprint = footprint;
        n->m_iLayer = layer;
        n->m_iClass = cls;
        n->m_cDrawByte = byte;
        if (link)
            graph.LinkNode(n);
        return n;
    }
    // The indexes in draw order.
    std::vector<int> Order(int32_t max = 4096) {
        // One entry more than max, because the sort closes its list with an entry of kind 0. The
        // 77 in the last place shows, when the list is full, that the sort wrote that entry and
        // that the 0 is not left from the vector's own zeroing.
        std::vector<SDrawListItem> out(static_cast<size_t>(max) + 1);
        out[static_cast<size_t>(max)].iKind = 77;
        int32_t n = graph.Sort(out.data(), max);
        EXPECT_EQ(out[static_cast<size_t>(n)].iKind, 0) << "closing entry";
        std::vector<int> order;
        for (int32_t i = 0; i < n; ++i)
            order.push_back(out[static_cast<size_t>(i)].iIndex);
        return order;
    }
    CDrawGraph graph;
};

// The shared side at x = 10 is enough for an edge, and the differing layers make it a strong one
// from layer 0 to layer 1. The third box starts 10 beyond the second and gets no incoming edge.
TEST_F(DrawGraphTest, RectanglesThatOnlyTouchAreLinked) {
    auto a = Box(0, 0, 10, 10), b = Box(10, 0, 20, 10), far = Box(30, 0, 40, 10);
    CDrawNode* na = Add(0, a.get(), 0);
    Add(1, b.get(), 1);
    Add(2, far.get(), 1);
    ASSERT_EQ(na->m_iEdgeCount, 1);
    EXPECT_EQ(na->m_ppNext[0]->m_iIndex, 1);
    EXPECT_EQ(na->m_pbWeak[0], 0);
    EXPECT_EQ(na->m_ppNext[0]->m_iStrongIn, 1);
    EXPECT_EQ(graph.GetNode(2)->m_iInDegree, 0);
}

TEST_F(DrawGraphTest, LayerOutranksClassAndDrawByte) {
    auto a = Box(0, 0, 20, 20), b = Box(5, 5, 25, 25);
    // The layer-2 node comes first in the graph and has the class drawn first.
    Add(0, a.get(), 2, 2, 9);
    Add(1, b.get(), 0, 1, 1);
    EXPECT_EQ(Order(), (std::vector<int>{1, 0}));
}

TEST_F(DrawGraphTest, ClassesRankFlatThenCarriedThenOthersThenLast) {
    struct Case {
        const char* what;
        int32_t first, second; // classes of node 0 and node 1 (the newer)
        std::vector<int> order;
    };
    const Case cases[] = {
        {"flat before plain", 0, 2, {1, 0}},        {"plain before class 1", 1, 0, {1, 0}},
        {"carried before plain", 5, 3, {1, 0}},     {"flat before carried", 3, 2, {1, 0}},
        {"two carried: newer first", 3, 3, {1, 0}}, {"class 1 after flat", 2, 1, {0, 1}},
    };
    // The nodes of the previous case point at boxes that died with its iteration, so the graph is
    // cleared before a new node can be compared with them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        graph.Clear();
        // Side by side, so that the footprints alone decide nothing.
        auto a = Box(0, 0, 10, 10), b = Box(10, 0, 20, 10);
        Add(0, a.get(), 0, c.first);
        Add(1, b.get(), 0, c.second);
        EXPECT_EQ(Order(), c.order);
    }
}

// The bytes compare as signed numbers, so -3 comes before 5. Both are nonzero; in the pairwise
// model below, a zero on either side leaves the decision to the footprints.
TEST_F(DrawGraphTest, TheHigherDrawByteIsDrawnOver) {
    auto a = Box(0, 0, 10, 10), b = Box(10, 0, 20, 10);
    Add(0, a.get(), 0, 0, 5);
    Add(1, b.get(), 0, 0, -3);
    EXPECT_EQ(Order(), (std::vector<int>{1, 0}));
}

TEST_F(DrawGraphTest, FootprintsDecideWhenTheKeysTie) {
    // Further down the screen is nearer: the lower box is drawn after the upper one.
    auto upper = Box(0, 0, 40, 20), lower = Box(10, 10, 50, 30);
    // The lower box goes in first, so plain graph order would give 0, 1 and the expected 1, 0 has
    // to come from the footprints.
    Add(0, lower.get());
    Add(1, upper.get());
    EXPECT_EQ(Order(), (std::vector<int>{1, 0}));
}

// The edges run 2 to 1, 1 to 0 and 0 to 2, so no node is free of incoming edges. Being weak, they
// do not hold node 0 back in the second round; emitting it frees 2, and 2 frees 1.
TEST_F(DrawGraphTest, AWeakCycleIsEmittedInGraphOrder) {
    auto a = Box(0, 0, 1, 1);
    CDrawNode* n0 = Add(0, a.get(), 0, 0, 0, false);
    CDrawNode* n1 = Add(1, a.get(), 0, 0, 0, false);
    CDrawNode* n2 = Add(2, a.get(), 0, 0, 0, false);
    n2->Append(n1, true);
    n1->Append(n0, true);
    n0->Append(n2, true);
    EXPECT_EQ(Order(), (std::vector<int>{0, 2, 1}));
}

// Both nodes keep a strong incoming edge, so neither the round for free nodes nor the one for
// weakly held nodes emits them. The last round takes node 0 regardless, which then releases node
// 1.
TEST_F(DrawGraphTest, AStrongCycleFallsBackToNodeOrder) {
    auto a = Box(0, 0, 1, 1);
    CDrawNode* n0 = Add(0, a.get(), 0, 0, 0, false);
    CDrawNode* n1 = Add(1, a.get(), 0, 0, 0, false);
    n0->Append(n1, false);
    n1->Append(n0, false);
    EXPECT_EQ(Order(), (std::vector<int>{0, 1}));
}

// The list has room for two entries here. The sort may write one node and must put the closing
// entry at index 1, over the preset 77.
TEST_F(DrawGraphTest, AMaximumOfOneWritesOneEntryAndTheClosingOne) {
    auto a = Box(0, 0, 10, 10), b = Box(100, 0, 110, 10);
    Add(0, a.get());
    Add(1, b.get());
    EXPECT_EQ(Order(1), (std::vector<int>{0}));
}

// Linking the outer node alone compares it with both earlier ones. It contains the inner box's
// first vertex (40, 40), so the edge from inner to other, set by hand, has to disappear.
TEST_F(DrawGraphTest, ANodeContainingAnotherFirstVertexDropsThatNodesEdges) {
    auto big = Box(0, 0, 100, 100), small = Box(40, 40, 60, 60), side = Box(55, 55, 120, 70);
    CDrawNode* inner = Add(0, small.get(), 0, 0, 0, false);
    CDrawNode* other = Add(1, side.get(), 0, 0, 0, false);
    inner->Append(other, false);
    CDrawNode* outer = Add(2, big.get(), 0, 0, 0, false);
    graph.LinkNode(outer);
    // A count of -1 marks a node whose edges were dropped, as distinct from 0 for a node that has
    // none yet.
    EXPECT_EQ(inner->m_iEdgeCount, -1);
    EXPECT_TRUE(inner->m_ppNext.empty());
    // The container is drawn before what lies inside it.
    std::vector<int> order = Order();
    ASSERT_EQ(order.size(), 3u);
    auto at = [&](int i) { return std::find(order.begin(), order.end(), i) - order.begin(); };
    EXPECT_LT(at(2), at(0));
}

TEST_F(DrawGraphTest, BeyondFiveHundredTwelveNodesThePoolGrowsAndKeepsThem) {
    // The test swaps in a pool of its own so that its counts start from nothing. The graph lives
    // in an inner block because its nodes belong to this pool and have to be gone before the old
    // one returns.
    CGraphHolder pool;
    CGraphHolder* old = g_pGraphHolder;
    g_pGraphHolder = &pool;
    {
        CDrawGraph big;
        std::vector<std::unique_ptr<CFloorPolygon>> boxes;
        for (int i = 0; i < 513; ++i) {
            // Boxes 10 wide at steps of 20 never meet, so graph order is draw order. The last one
            // ends at 10250, well within 16 bits.
            boxes.push_back(Box(i * 20, 0, i * 20 + 10, 10));
            CDrawNode* n = big.AddNode();
            n->m_iIndex = i;
            n->m_pFootprint = boxes.back().get();
            big.LinkNode(n);
        }
        EXPECT_EQ(pool.GetNodeCount(), 513);
        EXPECT_EQ(pool.GetFreeCount(), 0);
        std::vector<SDrawListItem> out(514);
        EXPECT_EQ(big.Sort(out.data(), 513), 513);
        EXPECT_EQ(out[512].iIndex, 512);
        big.Clear();
        EXPECT_EQ(pool.GetFreeCount(), 513);
    }
    g_pGraphHolder = old;
}

TEST_F(DrawGraphTest, AChainOfThousandsOfNodesSortsWithoutDeepRecursion) {
    constexpr int kChain = 20000;
    auto a = Box(0, 0, 1, 1);
    std::vector<CDrawNode*> nodes;
    // Graph order is the reverse of the chain, so only the walk through the edges
    // gives the right order.
    for (int i = 0; i < kChain; ++i)
        nodes.push_back(Add(kChain - 1 - i, a.get(), 0, 0, 0, false));
    // Each node points to the one made before it, so the last node made, with index 0, comes first
    // and the indexes then rise by one. An emission that called itself along the edges would go
    // 20000 calls deep.
    for (int i = kChain - 1; i > 0; --i)
        nodes[static_cast<size_t>(i)]->Append(nodes[static_cast<size_t>(i - 1)], false);
    std::vector<int> order = Order(kChain);
    ASSERT_EQ(order.size(), static_cast<size_t>(kChain));
    for (int i = 0; i < kChain; ++i)
        ASSERT_EQ(order[static_cast<size_t>(i)], i);
}

// A footprint with the given corners and the rectangle around them.
std::unique_ptr<CFloorPolygon> Ring(const std::vector<std::pair<int, int>>& corners) {
    CFloorPolygon ring;
    for (size_t i = 0; i < corners.size(); ++i)
        ring.InsertVertex(static_cast<int>(i), static_cast<int16_t>(corners[i].first),
                          static_cast<int16_t>(corners[i].second));
    auto p = std::make_unique<CFloorPolygon>();
    p->m_iLeft = p->m_iTop = 99999999;
    p->m_iRight = p->m_iBottom = -99999999;
    p->AssignTranslated(ring, 0, 0);
    return p;
}

// The draw order of a scene worked out pair by pair, every new node against every
// earlier one, as the game orders overlapping things: rectangles, layer, class rank,
// draw byte, then the footprints. The graph must give exactly this order.
struct SModelNode {
    // One node of the model. Each entry of next is a target and whether the edge is weak; inDegree
    // counts the incoming edges of both sorts and strongIn the strong ones. A dropped node gets no
    // further outgoing edges but can still be a target.
    const CFloorPolygon* footprint;
    int32_t layer, cls;
    int8_t byte;
    std::vector<std::pair<size_t, bool>> next;
    bool dropped = false;
    int inDegree = 0, strongIn = 0;
    bool emitted = false;
};

// Builds the edges pair by pair and then emits in three rounds. It uses up the counters and flags
// in nodes, so a scene needs a freshly filled vector for every call.
std::vector<size_t> ModelOrder(std::vector<SModelNode>& nodes) {
    auto rank = [](int32_t c) { return c == 2 ? 0 : c == 3 ? 1 : c == 1 ? 3 : 2; };
    auto append = [&](size_t from, size_t to, bool weak) {
        if (nodes[from].dropped)
            return;
        nodes[from].next.emplace_back(to, weak);
        ++nodes[to].inDegree;
        if (!weak)
            ++nodes[to].strongIn;
    };
    // The container gets a strong edge to what it contains, and the contained node loses its
    // outgoing edges for good. Their targets get their counts back, or they would wait for edges
    // that no longer exist. A container that is itself dropped changes nothing.
    auto inside = [&](size_t outer, size_t inner) {
        if (nodes[outer].dropped)
            return;
        append(outer, inner, false);
        SModelNode& b = nodes[inner];
        if (b.dropped)
            return;
        for (auto [to, weak] : b.next) {
            --nodes[to].inDegree;
            if (!weak)
                --nodes[to].strongIn;
        }
        b.next.clear();
        b.dropped = true;
    };
    // The order of the pairs matters: edges are walked in the order they were appended, and a node
    // dropped early takes no edges from later pairs.
    for (size_t n = 0; n < nodes.size(); ++n) {
        const SModelNode& N = nodes[n];
        if (!N.footprint)
            continue;
        for (size_t m = 0; m < n; ++m) {
            const SModelNode& M = nodes[m];
            if (!M.footprint)
                continue;
            const CFloorPolygon &fn = *N.footprint, &fm = *M.footprint;
            // The pair is skipped just for a real gap, so sides with the same coordinate still
            // count as meeting.
            if (fm.m_iRight < fn.m_iLeft || fn.m_iRight < fm.m_iLeft || fm.m_iTop > fn.m_iBottom ||
                fn.m_iTop > fm.m_iBottom)
                continue;
            // The codes: 1 puts the new node n before m and 2 puts m before n, both strongly; 10
            // and 20 do the same weakly; -1 means n contains m and -2 that m contains n. Another
            // value adds no edge. The keys yield 1 or 2, so containment and weak edges come from
            // the footprints alone.
            int e;
            if (N.layer != M.layer)
                e = N.layer > M.layer ? 2 : 1;
            else if (rank(N.cls) != rank(M.cls))
                e = rank(N.cls) < rank(M.cls) ? 1 : 2;
            else if (N.cls == 3 && M.cls == 3)
                e = 1;
            else if (N.byte != 0 && M.byte != 0 && N.byte != M.byte)
                e = N.byte > M.byte ? 2 : 1;
            else
                e = CFloorPolygon::CompareDrawOrder(fm, fn);
            switch (e) {
            case 1:
                append(n, m, false);
                break;
            case 2:
                append(m, n, false);
                break;
            case 10:
                append(n, m, true);
                break;
            case 20:
                append(m, n, true);
                break;
            case -1:
                inside(n, m);
                break;
            case -2:
                inside(m, n);
                break;
            default:
                break;
            }
        }
    }
    std::vector<size_t> order;
    // Emits a node and at once whatever it was the last to hold back, depth first: if A leads to B
    // and C, and B to D, the order is A, B, D, C. The flag is set before the edges are walked, so
    // a cycle ends at a node already out.
    std::function<void(size_t)> emit = [&](size_t i) {
        nodes[i].emitted = true;
        order.push_back(i);
        for (auto [to, weak] : nodes[i].next) {
            SModelNode& t = nodes[to];
            if (t.emitted)
                continue;
            --t.inDegree;
            if (!weak)
                --t.strongIn;
            if (t.inDegree == 0)
                emit(to);
        }
    };
    // First round: nodes that nothing has to precede, in graph order.
    for (size_t i = 0; i < nodes.size(); ++i)
        if (!nodes[i].emitted && nodes[i].inDegree == 0)
            emit(i);
    // Second round: nodes held back by weak edges alone. The sweep repeats because an emitted node
    // can release the strong edge of one already passed over, and it ends after a sweep that emits
    // none.
    for (bool more = true; more && order.size() < nodes.size();) {
        more = false;
        for (size_t i = 0; i < nodes.size(); ++i)
            if (!nodes[i].emitted && nodes[i].strongIn <= 0) {
                more = true;
                emit(i);
            }
    }
    // Last round: what remains hangs on strong cycles and goes out in graph order, so that no node
    // is lost.
    for (size_t i = 0; i < nodes.size(); ++i)
        if (!nodes[i].emitted)
            emit(i);
    return order;
}

// The seed is fixed, so a failing scene number can be run again. Each scene goes into the graph
// and the model with the same indexes, and the two orders are compared entry by entry.
TEST_F(DrawGraphTest, RandomScenesSortAsEveryPairComparedInTurn) {
    std::mt19937 rng(20261218);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int scene = 0; scene < 300; ++scene) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        // Sizes around a group of four and past it, crowded and sparse screens; corners on
        // a grid of ten, so that many rectangles only touch.
        const int count = scene < 40 ? scene + 1 : pick(1, 160);
        const int width = pick(1, 3) * 200, height = pick(1, 3) * 150;
        std::vector<std::unique_ptr<CFloorPolygon>> footprints;
        std::vector<SModelNode> model;
        graph.Clear();
        for (int i = 0; i < count; ++i) {
            const int x = pick(0, width / 10) * 10, y = pick(0, height / 10) * 10;
            const int w = pick(1, 12) * 10, h = pick(1, 8) * 10;
            switch (pick(0, 5)) {
            case 0:
                footprints.push_back(nullptr);
                break;
            case 1:
            case 2:
                footprints.push_back(Box(x, y, x + w, y + h));
                break;
            case 3:
                // An isometric diamond, as the ground tiles and most units stand.
                footprints.push_back(Ring({{x, y + h / 2}, {x + w / 2, y}, {x + w, y + h / 2}, {x + w / 2, y + h}}));
                break;
            default:
                // The second corner lies up to 30 below the first while h can be 10, so some
                // triangles turn the other way round, and at 20 against 10 the three corners fall
                // on one line.
                footprints.push_back(Ring({{x, y}, {x + w, y + pick(0, 3) * 10}, {x + w / 2, y + h}}));
                break;
            }
            // The repeated zeros make ties in class and draw byte common, so that the footprints
            // get to decide often.
            static const int32_t kClasses[] = {0, 0, 0, 1, 2, 3, 5};
            static const int8_t kBytes[] = {0, 0, 0, 1, 2};
            const int32_t layer = pick(0, 5) == 0 ? pick(1, 2) : 0;
            const int32_t cls = kClasses[pick(0, 6)];
            const int8_t byte = kBytes[pick(0, 4)];
            model.push_back({footprints.back().get(), layer, cls, byte});
            Add(i, footprints.back().get(), layer, cls, byte);
        }
        std::vector<size_t> expected = ModelOrder(model);
        std::vector<int> order = Order();
        ASSERT_EQ(order.size(), expected.size());
        for (size_t i = 0; i < order.size(); ++i)
            ASSERT_EQ(order[i], static_cast<int>(expected[i])) << "at " << i;
    }
}

} // namespace

namespace {

// Corners of a ring moved by (dx, dy).
std::vector<std::pair<int, int>> Moved(std::vector<std::pair<int, int>> corners, int dx, int dy) {
    for (auto& c : corners)
        c.first += dx, c.second += dy;
    return corners;
}

// The footprint becomes the ring of the corners, with its rectangle around them.
void Reshape(CFloorPolygon& p, const std::vector<std::pair<int, int>>& corners) {
    // The polygon keeps its address while its corners change, which a comparison remembered for
    // that address has to notice. The rectangle is turned inside out again so that the old sides
    // do not linger.
    auto ring = Ring(corners);
    p.m_iLeft = p.m_iTop = 99999999;
    p.m_iRight = p.m_iBottom = -99999999;
    p.AssignTranslated(*ring, 0, 0);
}

std::vector<int> OrderOf(CDrawGraph& g) {
    std::vector<SDrawListItem> out(4097);
    const int32_t n = g.Sort(out.data(), 4096);
    std::vector<int> order;
    for (int32_t i = 0; i < n; ++i)
        order.push_back(out[static_cast<size_t>(i)].iIndex);
    return order;
}

// A graph filled without the memo: the order the footprints give as they are now.
std::vector<int> FreshOrder(const std::vector<const CFloorPolygon*>& footprints) {
    CDrawGraph fresh;
    for (size_t i = 0; i < footprints.size(); ++i) {
        CDrawNode* n = fresh.AddNode();
        n->m_iKind = 1;
        n->m_iIndex = static_cast<int32_t>(i);
        n->m_pFootprint = footprints[i];
        fresh.LinkNode(n);
    }
    return OrderOf(fresh);
}

} // namespace

// Each case sorts the same two footprints twice with the memo on, changing the lower one in
// between. The second order has to match that of a graph without a memo, so an answer kept from
// before the change shows up as a failure.
TEST_F(DrawGraphTest, EveryChangeOfARememberedFootprintIsComparedAfresh) {
    const std::vector<std::pair<int, int>> kUpper{{0, 0}, {40, 0}, {40, 20}, {0, 20}};
    const std::vector<std::pair<int, int>> kLower{{10, 10}, {50, 10}, {50, 30}, {10, 30}};
    struct Case {
        const char* what;
        std::function<void(std::unique_ptr<CFloorPolygon>& lower)> change;
    };
    const Case cases[] = {
        {"moved above the other", [&](auto& p) { Reshape(*p, Moved(kLower, 0, -20)); }},
        {"moved by a fraction of a pixel",
         [&](auto& p) {
             auto ring = Ring(kLower);
             p->AssignTranslated(*ring, 0.0f, -19.5f);
         }},
        {"its lower edge raised",
         [&](auto& p) {
             Reshape(*p, {{10, 10}, {50, 10}, {50, 15}, {10, 15}});
         }},
        // The same corner count, bounds and rectangle.
        {"a corner moved within its bounds",
         [&](auto& p) {
             // The corner (50, 30) moves up to (50, 11) while (10, 30) still holds the lower
             // bound, so nothing but the corners themselves tells the two shapes apart.
             Reshape(*p, {{10, 10}, {50, 10}, {50, 11}, {10, 30}});
         }},
        {"a corner more",
         [&](auto& p) {
             Reshape(*p, {{10, -10}, {30, -12}, {50, -10}, {50, 5}, {10, 5}});
         }},
        {"its float copy dropped", [&](auto& p) { p->Clear(); }},
        {"another footprint in its place",
         [&](auto& p) {
             // The old polygon is freed before the new one is made, so the new one may get the
             // same address. The address alone therefore cannot identify a remembered footprint.
             p.reset();
             p = Ring(Moved(kLower, 0, -20));
         }},
        // The comparison probes no further down than the lower of the two rectangles.
        {"only its rectangle's bottom", [&](auto& p) { p->m_iBottom = 25; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto upper = Ring(kUpper);
        auto lower = Ring(kLower);
        graph.Clear();
        graph.RememberComparisons();
        Add(0, lower.get());
        Add(1, upper.get());
        // Further down the screen is nearer.
        ASSERT_EQ(Order(), (std::vector<int>{1, 0}));
        // The nodes have to go before the change, since a case may free the footprint they point
        // at.
        graph.Clear();
        c.change(lower);
        const std::vector<int> now = FreshOrder({lower.get(), upper.get()});
        graph.RememberComparisons();
        Add(0, lower.get());
        Add(1, upper.get());
        EXPECT_EQ(Order(), now);
        EXPECT_EQ(now, (std::vector<int>{0, 1})) << "the change turns the order";
    }
}

// The three boxes overlap pairwise, which makes three comparisons in a frame and nine in three
// frames without the memo. The count stays at 3 and is read after Clear, so the remembered answers
// outlive the nodes.
TEST_F(DrawGraphTest, AFrameOfUnchangedFootprintsWorksOutNoComparisonAgain) {
    auto a = Box(0, 0, 40, 20), b = Box(10, 10, 50, 30), c = Box(30, 15, 70, 40);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        graph.RememberComparisons();
        Add(0, c.get());
        Add(1, a.get());
        Add(2, b.get());
        EXPECT_EQ(Order(), (std::vector<int>{1, 2, 0}));
        graph.Clear();
        // Three overlapping pairs, worked out in the first frame only.
        EXPECT_EQ(graph.GetMemo().GetWorkedOutCount(), 3);
    }
}

TEST_F(DrawGraphTest, RememberedScenesSortAsEveryPairComparedInTurnFrameAfterFrame) {
    std::mt19937 rng(20261219);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // The whole-number corners are kept beside the footprint, so a later walk starts from them and
    // not from a position shifted by a fraction.
    struct SThing {
        std::vector<std::pair<int, int>> corners;
        std::unique_ptr<CFloorPolygon> footprint;
        int32_t layer, cls;
        int8_t byte;
    };
    auto corners = [&](int spanX, int spanY) {
        // Units, trees and the odd house, over ground wider than the buckets repeat.
        const int x = pick(-spanX / 10, spanX / 10) * 10, y = pick(-spanY / 10, spanY / 10) * 10;
        const bool big = pick(0, 7) == 0;
        const int w = big ? pick(20, 70) * 10 : pick(1, 12) * 10, h = big ? pick(15, 50) * 10 : pick(1, 8) * 10;
        if (pick(0, 1) == 0)
            return std::vector<std::pair<int, int>>{
                {x, y + h / 2}, {x + w / 2, y}, {x + w, y + h / 2}, {x + w / 2, y + h}};
        return std::vector<std::pair<int, int>>{{x, y}, {x + w, y + pick(0, 3) * 10}, {x + w / 2, y + h}};
    };
    for (int scene = 0; scene < 60; ++scene) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        const int spanX = pick(1, 12) * 200, spanY = pick(1, 12) * 150;
        std::vector<SThing> things(static_cast<size_t>(pick(1, 160)));
        static const int32_t kClasses[] = {0, 0, 0, 1, 2, 3, 5};
        static const int8_t kBytes[] = {0, 0, 0, 1, 2};
        for (SThing& t : things) {
            t.corners = corners(spanX, spanY);
            t.footprint = Ring(t.corners);
            t.layer = pick(0, 5) == 0 ? pick(1, 2) : 0;
            t.cls = kClasses[pick(0, 6)];
            t.byte = kBytes[pick(0, 4)];
        }
        for (int frame = 0; frame < 6; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            graph.Clear();
            graph.RememberComparisons();
            // The model is filled anew in each frame because ModelOrder uses up its nodes.
            std::vector<SModelNode> model;
            for (size_t i = 0; i < things.size(); ++i) {
                const SThing& t = things[i];
                model.push_back({t.footprint.get(), t.layer, t.cls, t.byte});
                Add(static_cast<int>(i), t.footprint.get(), t.layer, t.cls, t.byte);
            }
            std::vector<size_t> expected = ModelOrder(model);
            std::vector<int> order = Order();
            ASSERT_EQ(order.size(), expected.size());
            for (size_t i = 0; i < order.size(); ++i)
                ASSERT_EQ(order[i], static_cast<int>(expected[i])) << "at " << i;
            // Between frames a few walk, one is made anew, and the order of the tables shifts.
            for (SThing& t : things)
                switch (pick(0, 9)) {
                case 0:
                    t.corners = Moved(t.corners, pick(-3, 3), pick(-2, 2));
                    Reshape(*t.footprint, t.corners);
                    break;
                case 1:
                    // A shift of 0.25 to 0.75 across and 0.5 down, too small to show in whole
                    // pixels, which the memo still has to treat as a change.
                    t.footprint->AssignTranslated(*Ring(t.corners), 0.25f * static_cast<float>(pick(1, 3)), 0.5f);
                    break;
                case 2:
                    t.footprint.reset();
                    t.corners = corners(spanX, spanY);
                    t.footprint = Ring(t.corners);
                    break;
                default:
                    break;
                }
            // Swapping an entry with the last one changes which of two unchanged footprints is the
            // older node. The comparison takes the older one first, so a remembered answer has to
            // fit the new roles as well.
            if (pick(0, 2) == 0)
                std::swap(things[static_cast<size_t>(pick(0, static_cast<int>(things.size()) - 1))], things.back());
        }
    }
}

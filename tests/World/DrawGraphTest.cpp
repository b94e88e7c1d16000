// The draw-order graph: which overlaps become edges, and the order the sort emits.
#include "World/DrawGraph.h"
#include "Base/FloorPolygon.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A footprint: the box from (left, top) to (right, bottom) with its rectangle.
std::unique_ptr<CFloorPolygon> Box(int left, int top, int right, int bottom) {
    CFloorPolygon ring;
    auto s = [](int v) { return static_cast<int16_t>(v); };
    ring.InsertVertex(0, s(left), s(top));
    ring.InsertVertex(1, s(right), s(top));
    ring.InsertVertex(2, s(right), s(bottom));
    ring.InsertVertex(3, s(left), s(bottom));
    auto p = std::make_unique<CFloorPolygon>();
    p->m_iLeft = p->m_iTop = 99999999;
    p->m_iRight = p->m_iBottom = -99999999;
    p->AssignTranslated(ring, 0, 0);
    return p;
}

class DrawGraphTest : public ::testing::Test {
protected:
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

TEST_F(DrawGraphTest, TheHigherDrawByteIsDrawnOver) {
    auto a = Box(0, 0, 10, 10), b = Box(10, 0, 20, 10);
    Add(0, a.get(), 0, 0, 5);
    Add(1, b.get(), 0, 0, -3);
    EXPECT_EQ(Order(), (std::vector<int>{1, 0}));
}

TEST_F(DrawGraphTest, FootprintsDecideWhenTheKeysTie) {
    // Further down the screen is nearer: the lower box is drawn after the upper one.
    auto upper = Box(0, 0, 40, 20), lower = Box(10, 10, 50, 30);
    Add(0, lower.get());
    Add(1, upper.get());
    EXPECT_EQ(Order(), (std::vector<int>{1, 0}));
}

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

TEST_F(DrawGraphTest, AStrongCycleFallsBackToNodeOrder) {
    auto a = Box(0, 0, 1, 1);
    CDrawNode* n0 = Add(0, a.get(), 0, 0, 0, false);
    CDrawNode* n1 = Add(1, a.get(), 0, 0, 0, false);
    n0->Append(n1, false);
    n1->Append(n0, false);
    EXPECT_EQ(Order(), (std::vector<int>{0, 1}));
}

TEST_F(DrawGraphTest, AMaximumOfOneWritesOneEntryAndTheClosingOne) {
    auto a = Box(0, 0, 10, 10), b = Box(100, 0, 110, 10);
    Add(0, a.get());
    Add(1, b.get());
    EXPECT_EQ(Order(1), (std::vector<int>{0}));
}

TEST_F(DrawGraphTest, ANodeContainingAnotherFirstVertexDropsThatNodesEdges) {
    auto big = Box(0, 0, 100, 100), small = Box(40, 40, 60, 60), side = Box(55, 55, 120, 70);
    CDrawNode* inner = Add(0, small.get(), 0, 0, 0, false);
    CDrawNode* other = Add(1, side.get(), 0, 0, 0, false);
    inner->Append(other, false);
    CDrawNode* outer = Add(2, big.get(), 0, 0, 0, false);
    graph.LinkNode(outer);
    EXPECT_EQ(inner->m_iEdgeCount, -1);
    EXPECT_TRUE(inner->m_ppNext.empty());
    // The container is drawn before what lies inside it.
    std::vector<int> order = Order();
    ASSERT_EQ(order.size(), 3u);
    auto at = [&](int i) { return std::find(order.begin(), order.end(), i) - order.begin(); };
    EXPECT_LT(at(2), at(0));
}

TEST_F(DrawGraphTest, BeyondFiveHundredTwelveNodesThePoolGrowsAndKeepsThem) {
    CGraphHolder pool;
    CGraphHolder* old = g_pGraphHolder;
    g_pGraphHolder = &pool;
    {
        CDrawGraph big;
        std::vector<std::unique_ptr<CFloorPolygon>> boxes;
        for (int i = 0; i < 513; ++i) {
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
    for (int i = kChain - 1; i > 0; --i)
        nodes[static_cast<size_t>(i)]->Append(nodes[static_cast<size_t>(i - 1)], false);
    std::vector<int> order = Order(kChain);
    ASSERT_EQ(order.size(), static_cast<size_t>(kChain));
    for (int i = 0; i < kChain; ++i)
        ASSERT_EQ(order[static_cast<size_t>(i)], i);
}

} // namespace

/*
 * Checks the bookkeeping beneath the path search: corner records recycled through a free list, the
 * queue of open nodes, and the tree that uses both. The tree is built on a store and a queue, so
 * adding a node can copy or hand over a corner chain, and deleting a subtree must also take its
 * nodes out of the queue. Counts and links are read after each step, and each check builds on the
 * state the earlier steps left.
 */
#include "Movement/PathTree.h"
#include "Movement/CornerStore.h"

#include <gtest/gtest.h>

TEST(CornerStore, RecordsAreRecycledThroughTheFreeList) {
    CCLHolder store;
    // Not the address of a real object. It serves only as an identity to store and compare and
    // must not be dereferenced.
    auto* obj = reinterpret_cast<CBaseObject*>(0x1000);
    CCornerNode* a = store.NewCorner(1, 3, obj, nullptr, 10, 20);
    CCornerNode* b = store.NewCorner(0, 4, obj, a, 11, 21);
    CCornerNode* copy = store.CopyChain(b);
    ASSERT_NE(copy, b);
    EXPECT_EQ(copy->m_iCorner, 4);
    ASSERT_NE(copy->m_pChainNext, nullptr);
    EXPECT_EQ(copy->m_pChainNext->m_iCorner, 3);
    EXPECT_EQ(copy->m_pChainNext->m_cLongEdge, 1);
    EXPECT_EQ(copy->m_pChainNext->m_pChainNext, nullptr);
    store.ReleaseChain(b);
    EXPECT_EQ(store.GetFreeCount(), 2);
    CCornerNode* c = store.NewCorner(0, 7, obj, nullptr, 0, 0);
    // Either released record may come back first; the test does not fix the order of the free
    // list.
    EXPECT_TRUE(c == a || c == b);
    // A recycled record must not keep its old link, such as the one from b to a.
    EXPECT_EQ(c->m_pChainNext, nullptr);
    EXPECT_EQ(store.GetFreeCount(), 1);
    store.ReleaseChain(c);
    store.ReleaseChain(copy);
    // One record was still free, c adds one and the copied chain two.
    EXPECT_EQ(store.GetFreeCount(), 4);
    store.FreeCorners();
    EXPECT_EQ(store.GetFreeCount(), 0);
    // The store's own chain goes with the store.
    store.m_pChain = store.NewCorner(0, 1, obj, nullptr, 0, 0);
}

TEST(CornerStore, KnownCornersByEdgeLengthAndDistance) {
    CCLHolder store;
    auto* obj = reinterpret_cast<CBaseObject*>(0x1000);
    auto* other = reinterpret_cast<CBaseObject*>(0x2000);
    CCornerNode* shortEdge = store.NewCorner(0, 1, obj, nullptr, 0, 0);
    CCornerNode* longEdge = store.NewCorner(1, 2, obj, shortEdge, 100, 100);
    EXPECT_TRUE(HasCornerNear(longEdge, obj, 1, 500, 500)); // short: any record will do
    EXPECT_FALSE(HasCornerNear(longEdge, other, 1, 0, 0));
    EXPECT_TRUE(HasCornerNear(longEdge, obj, 2, 120, 120));  // 28 units away
    // The limit for long edges lies above 28.3 and no higher than 30, which is already too far.
    EXPECT_FALSE(HasCornerNear(longEdge, obj, 2, 130, 100)); // 30 units away
    // Each axis is compared on its own: 2.9 off in both passes, though the distance is about 4.1,
    // while 3.0 off in one axis fails.
    EXPECT_TRUE(HasCornerAt(longEdge, obj, 2, 102.9f, 97.1f));
    EXPECT_FALSE(HasCornerAt(longEdge, obj, 2, 103.0f, 100.0f));
    store.ReleaseChain(longEdge);

    // Three corners followed by a repeat of the first. Edge 0 is 50 long and counts as long, edge
    // 1 is 49 and does not; index 3 is past the last corner.
    const SPoint16 ring[] = {{0, 0}, {50, 0}, {50, 49}, {0, 0}};
    EXPECT_TRUE(IsLongEdge(ring, 3, 0));
    EXPECT_FALSE(IsLongEdge(ring, 3, 1));
    EXPECT_TRUE(IsLongEdge(ring, 3, 2)); // wraps to corner 0: about 70 long
    EXPECT_FALSE(IsLongEdge(ring, 3, 3));
}

TEST(NodeQueue, BackFrontAndRemoval) {
    CPathNode a, b, c;
    CNodeQueue q;
    q.PushBack(&a);
    q.PushBack(&b);
    q.PushFront(&c);
    q.PushBack(&a);
    EXPECT_EQ(q.Count(), 4);
    // The queue held c, a, b, a. Remove takes out both entries of a and keeps the order of the
    // rest.
    q.Remove(&a);
    EXPECT_EQ(q.Count(), 2);
    EXPECT_EQ(q.PopFront(), &c);
    EXPECT_EQ(q.PopFront(), &b);
    EXPECT_EQ(q.PopFront(), nullptr);
    EXPECT_TRUE(q.IsEmpty());
    // A queue that has run empty must accept nodes again.
    q.PushBack(&a);
    EXPECT_EQ(q.PopFront(), &a);
}

class PathTreeOps : public ::testing::Test {
protected:
    CCLHolder store;
    CNodeQueue queue;
    CPathTree tree{&store, &queue};
};

TEST_F(PathTreeOps, LiveCountLengthsAndCornerChains) {
    CPathNode* root = tree.MakeRoot(0, 0, 4);
    root->m_pCorners = store.NewCorner(0, 1, nullptr, nullptr, 5, 5);
    CPathNode* a = AddFirstChild(tree, root, 30, 40, 0x80, 0, 0, 0);
    CPathNode* b = AddSecondChild(tree, root, 0, 10, 0x80, 0, 0, 0);
    EXPECT_EQ(tree.m_iLiveNodes, 3);
    ASSERT_NE(a->m_pCorners, nullptr);
    // The child gets its own copy of the parent's chain, so either node can be deleted without
    // harming the other's corners.
    EXPECT_NE(a->m_pCorners, root->m_pCorners);
    EXPECT_FLOAT_EQ(PathLengthToRoot(a), 50.0f);
    CPathNode* c = AddChildTakingCorners(tree, a, 30, 80, 0x80, 0, 0, 0);
    // This way of adding a child moves the chain instead of copying it, which leaves the parent
    // with none.
    EXPECT_EQ(a->m_pCorners, nullptr);
    ASSERT_NE(c->m_pCorners, nullptr);
    EXPECT_FLOAT_EQ(PathLengthToRoot(c), 90.0f);
    EXPECT_FALSE(IsSoleBranch(c));
    CPathNode* mid = InsertParent(tree, c, 30, 60, 3, kNodeStraight);
    EXPECT_EQ(a->m_pFirst, mid);
    EXPECT_EQ(mid->m_pFirst, c);
    EXPECT_EQ(c->m_pParent, mid);
    // The new node lies on the line from a to c, so the length stays 50 + 20 + 20 = 90.
    EXPECT_FLOAT_EQ(PathLengthToRoot(c), 90.0f);
    EXPECT_EQ(tree.m_iLiveNodes, 5);

    queue.PushBack(c);
    queue.PushBack(b);
    tree.m_pWatched = c;
    DeleteSubtree(tree, a);
    // Nodes a, mid and c go; the root and b remain.
    EXPECT_EQ(tree.m_iLiveNodes, 2);
    EXPECT_EQ(root->m_pFirst, nullptr);
    EXPECT_TRUE(tree.m_bWatchedDeleted);
    // The watched pointer is cleared and the flag set, so that code holding on to a node learns
    // that it has gone.
    EXPECT_EQ(tree.m_pWatched, nullptr);
    EXPECT_EQ(queue.Count(), 1); // the deleted node left the queue
    EXPECT_TRUE(IsSoleBranch(b));
}

// Deleting nodes takes exactly their own entries out of the open queue, however
// often they were queued or taken out before, and leaves every other entry in order.
TEST_F(PathTreeOps, DeletedNodesLeaveTheQueueAndOthersKeepTheirPlaces) {
    CPathNode* root = tree.MakeRoot(0, 0, 4);
    CPathNode* a = AddFirstChild(tree, root, 10, 0, 0x80, 0, 0, 0);
    CPathNode* b = AddSecondChild(tree, root, 20, 0, 0x80, 0, 0, 0);
    CPathNode* a1 = AddFirstChild(tree, a, 30, 0, 0x80, 0, 0, 0);
    CPathNode* a2 = AddSecondChild(tree, a, 40, 0, 0x80, 0, 0, 0);
    queue.PushBack(a1);
    queue.PushBack(b);
    queue.PushFront(a1); // queued twice, as a node pushed at the head again
    queue.PushBack(a2);
    ASSERT_EQ(queue.PopFront(), a1);
    queue.PushBack(root);
    EXPECT_EQ(queue.Count(), 4);
    // a2 was queued once and a1 once more; a itself never.
    DeleteSubtree(tree, a);
    // The queue was a1, b, a2, root; the entries of a1 and a2 go with their nodes.
    EXPECT_EQ(queue.Count(), 2);
    EXPECT_EQ(queue.PopFront(), b);
    EXPECT_EQ(queue.PopFront(), root);
    EXPECT_TRUE(queue.IsEmpty());
    // A node taken out of the queue before is deleted without touching it.
    queue.PushBack(b);
    EXPECT_EQ(queue.PopFront(), b);
    queue.PushBack(root);
    DeleteSubtree(tree, b);
    EXPECT_EQ(queue.Count(), 1);
    EXPECT_EQ(queue.PopFront(), root);
    EXPECT_EQ(tree.m_iLiveNodes, 1);
}

TEST_F(PathTreeOps, PruningStopsAtALiveAncestorOrKillsTheTree) {
    CPathNode* root = tree.MakeRoot(0, 0, 4);
    CPathNode* a = AddFirstChild(tree, root, 1, 0, 0x80, 0, 0, 0);
    CPathNode* b = AddSecondChild(tree, root, 2, 0, 0x80, 0, 0, 0);
    CPathNode* a1 = AddFirstChild(tree, a, 3, 0, 0x80, 0, 0, 0);
    CPathNode* a11 = AddFirstChild(tree, a1, 4, 0, 0x80, 0, 0, 0);
    // Neither a1 nor a has another child, so the whole branch goes. The root still has b, so
    // pruning stops there and returns it.
    EXPECT_EQ(PruneSearchBranch(tree, a11), root);
    EXPECT_EQ(root->m_pFirst, nullptr);
    EXPECT_EQ(tree.m_iLiveNodes, 2);
    // With b gone the root has no child left, so the tree itself is removed and the result is
    // null.
    EXPECT_EQ(PruneSearchBranch(tree, b), nullptr);
    EXPECT_EQ(tree.m_pRoot, nullptr);
    EXPECT_EQ(tree.m_iLiveNodes, 0);
}

/*
 * Grows and prunes a binary tree of path steps, together with the queue of nodes waiting to be
 * expanded. A node is made under a parent, pushed on the queue by the searching code, and later
 * popped, extended or pruned; following parent links from a node back to the root gives its path.
 * The tree owns its nodes, while the queue just points at them. Node deletion therefore ends in
 * one routine that also clears the queue, the corner store and the watched node, so none of them
 * keeps a pointer to freed memory.
 */
#include "Movement/PathTree.h"

#include "Movement/CornerStore.h"

#include <cmath>

// A node may sit in the queue more than once, so m_sQueued counts its entries instead of being a
// flag.
void CNodeQueue::PushBack(CPathNode* node) {
    SItem* item = new SItem{node, nullptr};
    if (node)
        ++node->m_sQueued;
    if (m_pTail)
        m_pTail->pNext = item;
    else
        m_pHead = item;
    m_pTail = item;
    ++m_sCount;
}

void CNodeQueue::PushFront(CPathNode* node) {
    SItem* item = new SItem{node, m_pHead};
    if (node)
        ++node->m_sQueued;
    m_pHead = item;
    if (!m_pTail)
        m_pTail = item;
    ++m_sCount;
}

// Null means an empty queue, but also comes back when the popped entry itself holds null. The node
// is not freed; it still belongs to its tree.
CPathNode* CNodeQueue::PopFront() {
    SItem* item = m_pHead;
    if (!item)
        return nullptr;
    m_pHead = item->pNext;
    if (!m_pHead)
        m_pTail = nullptr;
    --m_sCount;
    CPathNode* node = item->pNode;
    if (node)
        --node->m_sQueued;
    delete item;
    return node;
}

// Takes out every entry for the node, not just the first. The count allows an early return without
// walking the list, which matters because each deleted node comes through here.
void CNodeQueue::Remove(CPathNode* node) {
    if (node && node->m_sQueued <= 0)
        return;
    SItem* prev = nullptr;
    SItem* item = m_pHead;
    while (item) {
        SItem* next = item->pNext;
        if (item->pNode == node) {
            if (prev)
                prev->pNext = next;
            else
                m_pHead = next;
            // When the last entry goes, the tail steps back to prev, which is null if the list is
            // now empty.
            if (m_pTail == item)
                m_pTail = prev;
            if (node)
                --node->m_sQueued;
            delete item;
            --m_sCount;
        } else {
            prev = item;
        }
        item = next;
    }
}

void CNodeQueue::Clear() {
    while (PopFront()) {
    }
    m_pHead = m_pTail = nullptr;
    m_sCount = 0;
}

// Deleting nodes still reaches into the queue and the corner store, so both must outlive the tree.
// CPathSearch ensures this for the queue by declaring m_Queue before m_Tree, since members are
// destroyed in reverse order.
CPathTree::~CPathTree() {
    if (m_pRoot)
        DeleteSubtree(*this, m_pRoot);
    delete[] m_pTargets;
}

CPathNode* CPathTree::MakeRoot(float x, float y, uint8_t dir) {
    if (m_pRoot)
        DeleteSubtree(*this, m_pRoot);
    m_pRoot = new CPathNode;
    m_pRoot->m_fX = x;
    m_pRoot->m_fY = y;
    m_pRoot->m_cDir = dir;
    // The root is not made through NewNode, so the live count is set here.
    m_iLiveNodes = 1;
    return m_pRoot;
}

// Copies the array, so the caller keeps its own. A count of zero or less leaves the tree without
// targets.
void CPathTree::SetTargets(const SPathTarget* targets, int32_t count) {
    delete[] m_pTargets;
    m_pTargets = nullptr;
    m_iTargetCount = 0;
    if (count <= 0)
        return;
    m_pTargets = new SPathTarget[count];
    for (int32_t i = 0; i < count; ++i)
        m_pTargets[i] = targets[i];
    m_iTargetCount = count;
}

// A node with no valid target index gets a shared placeholder with no arrival direction, so
// callers need no null check. Otherwise the reference lasts until the next SetTargets.
const SPathTarget& CPathTree::TargetOf(const CPathNode* node) const {
    static const SPathTarget none{0.0f, 0.0f, kNoArrivalDir, 0};
    if (!node || !m_pTargets || node->m_iTarget < 0 || node->m_iTarget >= m_iTargetCount)
        return none;
    return m_pTargets[node->m_iTarget];
}

namespace {

// Links upward only; the caller must store the result in a child slot. The corner chain is copied
// because each node releases its own chain when deleted.
CPathNode* NewNode(CPathTree& tree, CPathNode* parent, float x, float y, uint8_t dir, uint8_t tags, int32_t kind,
                   int32_t target, bool copyCorners) {
    CPathNode* n = new CPathNode;
    n->m_fX = x;
    n->m_fY = y;
    n->m_cDir = dir;
    n->m_cTags = tags;
    n->m_iKind = kind;
    n->m_iTarget = target;
    n->m_pParent = parent;
    if (copyCorners && parent && parent->m_pCorners && tree.m_pStore)
        n->m_pCorners = tree.m_pStore->CopyChain(parent->m_pCorners);
    ++tree.m_iLiveNodes;
    return n;
}

// Null for a root, or for a node its parent no longer points to.
CPathNode** SlotOf(CPathNode* node) {
    CPathNode* p = node->m_pParent;
    if (!p)
        return nullptr;
    if (p->m_pFirst == node)
        return &p->m_pFirst;
    if (p->m_pSecond == node)
        return &p->m_pSecond;
    return nullptr;
}

// Children go first. The slot or root pointer that led to the node is left untouched, so callers
// must detach it beforehand.
void DeleteNodes(CPathTree& tree, CPathNode* node) {
    if (node->m_pFirst)
        DeleteNodes(tree, node->m_pFirst);
    if (node->m_pSecond)
        DeleteNodes(tree, node->m_pSecond);
    if (tree.m_pStore)
        tree.m_pStore->ReleaseChain(node->m_pCorners);
    if (tree.m_pQueue)
        tree.m_pQueue->Remove(node);
    // The flag tells a watched node that was deleted from one that was never set; SetBest resets
    // it.
    if (tree.m_pWatched == node) {
        tree.m_pWatched = nullptr;
        tree.m_bWatchedDeleted = true;
    }
    --tree.m_iLiveNodes;
    delete node;
}

// A new node in one of the parent's child slots, replacing what was there.
CPathNode* AddChild(CPathTree& tree, CPathNode* parent, CPathNode*& slot, float x, float y, uint8_t dir, uint8_t tags,
                    int32_t kind, int32_t target, bool copyCorners) {
    if (slot)
        DeleteSubtree(tree, slot);
    slot = NewNode(tree, parent, x, y, dir, tags, kind, target, copyCorners);
    return slot;
}

} // namespace

CPathNode* AddFirstChild(CPathTree& tree, CPathNode* parent, float x, float y, uint8_t dir, uint8_t tags, int32_t kind,
                         int32_t target) {
    return AddChild(tree, parent, parent->m_pFirst, x, y, dir, tags, kind, target, true);
}

CPathNode* AddSecondChild(CPathTree& tree, CPathNode* parent, float x, float y, uint8_t dir, uint8_t tags, int32_t kind,
                          int32_t target) {
    return AddChild(tree, parent, parent->m_pSecond, x, y, dir, tags, kind, target, true);
}

// Moves the parent's corner chain instead of copying it, leaving the parent with none, so the
// chain still has one owner.
CPathNode* AddChildTakingCorners(CPathTree& tree, CPathNode* parent, float x, float y, uint8_t dir, uint8_t tags,
                                 int32_t kind, int32_t target) {
    CPathNode* n = AddChild(tree, parent, parent->m_pFirst, x, y, dir, tags, kind, target, false);
    n->m_pCorners = parent->m_pCorners;
    parent->m_pCorners = nullptr;
    return n;
}

CPathNode* AddTargetChild(CPathTree& tree, CPathNode* parent, float x, float y, uint8_t dir, int32_t kind,
                          int32_t target, float x2, float y2) {
    CPathNode* n = AddFirstChild(tree, parent, x, y, dir, 0, kind | kNodePartial, target);
    n->m_fX2 = x2;
    n->m_fY2 = y2;
    return n;
}

// Puts a new node between this one and its old parent, or makes it the root. It inherits the
// node's target and a copy of the old parent's corners.
CPathNode* InsertParent(CPathTree& tree, CPathNode* node, float x, float y, uint8_t dir, int32_t kind) {
    CPathNode* parent = node->m_pParent;
    CPathNode** slot = SlotOf(node);
    CPathNode* n = NewNode(tree, parent, x, y, dir, 0, kind, node->m_iTarget, true);
    if (slot)
        *slot = n;
    else if (tree.m_pRoot == node)
        tree.m_pRoot = n;
    n->m_pFirst = node;
    node->m_pParent = n;
    return n;
}

CPathNode* InsertParentWithSweep(CPathTree& tree, CPathNode* node, float x, float y, uint8_t dir, int32_t kind,
                                 uint8_t sweepDir) {
    CPathNode* n = InsertParent(tree, node, x, y, dir, kind);
    n->m_cSweepDir = sweepDir;
    return n;
}

void DeleteSubtree(CPathTree& tree, CPathNode* node) {
    if (!node)
        return;
    if (CPathNode** slot = SlotOf(node))
        *slot = nullptr;
    if (tree.m_pRoot == node)
        tree.m_pRoot = nullptr;
    DeleteNodes(tree, node);
}

// Splices the node into its grandparent's slot and deletes the parent along with its other child.
// Nothing happens when the parent is the root.
void DeleteParentOnly(CPathTree& tree, CPathNode* node) {
    CPathNode* parent = node->m_pParent;
    if (!parent || !parent->m_pParent)
        return;
    CPathNode** up = SlotOf(parent);
    if (!up)
        return;
    (parent->m_pFirst == node ? parent->m_pFirst : parent->m_pSecond) = nullptr;
    *up = node;
    // The node must be unhooked from the parent before the delete, or it would be freed with it.
    node->m_pParent = parent->m_pParent;
    parent->m_pParent = nullptr;
    DeleteNodes(tree, parent);
}

// Sums straight distances between steps: (3,10) under (3,4) under a root at (0,0) gives 6 + 5 =
// 11.
float PathLengthToRoot(const CPathNode* node) {
    float length = 0.0f;
    for (const CPathNode* n = node; n && n->m_pParent; n = n->m_pParent) {
        const float dx = n->m_fX - n->m_pParent->m_fX, dy = n->m_fY - n->m_pParent->m_fY;
        length += std::sqrt(dx * dx + dy * dy);
    }
    return length;
}

bool IsSoleBranch(const CPathNode* node) {
    for (const CPathNode* n = node; n && n->m_pParent; n = n->m_pParent) {
        const CPathNode* p = n->m_pParent;
        const CPathNode* other = p->m_pFirst == n ? p->m_pSecond : p->m_pFirst;
        // A detour a node carries is a point of its move, not a way on.
        if (other && !(other == p->m_pSecond && (p->m_iKind & kNodeDetour)))
            return false;
    }
    return true;
}

// Deletes the node, then climbs, deleting each ancestor left with no way on. Returns the first
// ancestor that still has one, or null once the root itself is gone. If root R has children A and
// D, and A leads solely to B, pruning B removes B and A and returns R, provided D is not a detour.
CPathNode* PruneSearchBranch(CPathTree& tree, CPathNode* node) {
    while (node) {
        CPathNode* parent = node->m_pParent;
        DeleteSubtree(tree, node);
        if (!parent)
            return nullptr;
        if (parent->m_pFirst || (parent->m_pSecond && !(parent->m_iKind & kNodeDetour)))
            return parent;
        node = parent;
    }
    return nullptr;
}

// A node counts as inside its own subtree.
bool IsInSubtree(const CPathNode* node, const CPathNode* ancestor) {
    for (const CPathNode* n = node; n; n = n->m_pParent)
        if (n == ancestor)
            return true;
    return false;
}

#pragma once
#include <cstdint>

class CCLHolder;
struct CCornerNode;

// Kinds of a path node: how the mover gets there, and so which move is queued.
enum : int32_t {
    kNodePlain = 0,
    kNodeStraight = 0x2,      // reached going straight ahead in a circumvention
    kNodeBacking = 0x4,       // reached backing up
    kNodeSliding = 0x8,       // reached sliding sideways
    kNodeFinalTurn = 0x10,    // turn at the target to its arrival direction
    kNodeCompensated = 0x40,  // the turn compensation has been applied
    kNodeDetour = 0x80,       // a detour hangs in the second-child slot
    kNodeSecondPoint = 0x100, // moves to one point while facing another
    kNodeCircumvent = 0x200,  // circumvention under way
    kNodeCircled = 0x400,     // the mover circled
    kNodeFlag6 = 0x800,       // queued move gets flag bit 6
    kNodeQueueMode2 = 0x1000, // queued by mode 2 instead of 1
    kNodeShortcut = 0x2000,   // straight shortcut after a cut loop
    kNodePartial = 0x8000,    // added for a partial result
    kNodeByAngle = 0x10000,   // the way to it steers by angle
};

// Tags of a path node.
enum : uint8_t {
    kTagTurnPending = 0x20,
    kTagSplit = 0x40,
    kTagCircumvention = 0x80,
};

// Direction byte of a node whose arrival direction is not known yet.
constexpr uint8_t kNodeDirUndecided = 0x80;
// Direction byte bit of a node made for the split of several targets.
constexpr uint8_t kNodeDirSplit = 0x40;
// Arrival direction "none" of a target (has bit 4 set).
constexpr int32_t kNoArrivalDir = 16;

// Live nodes a search may hold; one more stops it.
constexpr int32_t kMaxLiveNodes = 200;

struct SPathTarget {
    float fX;
    float fY;
    int32_t iDir; // direction to face on arrival; 16 none
    uint8_t cFlag;
};

class CPathNode {
public:
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    uint8_t m_cDir = 0;
    uint8_t m_cTags = 0;
    int32_t m_iKind = 0;
    int32_t m_iTarget = 0;
    CPathNode* m_pParent = nullptr;
    CPathNode* m_pFirst = nullptr;
    CPathNode* m_pSecond = nullptr;
    CCornerNode* m_pCorners = nullptr;
    float m_fX2 = 0.0f;
    float m_fY2 = 0.0f;
    uint8_t m_cSweepDir = 16;
    // Entries of the node in open queues: a node that has none needs no queue walk
    // when it is deleted.
    int16_t m_sQueued = 0;

    bool IsSplit() const { return (m_cTags & kTagSplit) != 0; }
};

// The nodes waiting to be expanded: appended at the tail (breadth first), pushed
// at the head when they reached their target or end the search.
class CNodeQueue {
public:
    CNodeQueue() = default;
    ~CNodeQueue() { Clear(); }
    CNodeQueue(const CNodeQueue&) = delete;
    CNodeQueue& operator=(const CNodeQueue&) = delete;

    void PushBack(CPathNode* node);
    void PushFront(CPathNode* node);
    // Null when empty.
    CPathNode* PopFront();
    // Takes every entry of the node out (a deleted node must not be expanded).
    void Remove(CPathNode* node);
    void Clear();
    bool IsEmpty() const { return m_pHead == nullptr; }
    int16_t Count() const { return m_sCount; }

private:
    struct SItem {
        CPathNode* pNode;
        SItem* pNext;
    };
    SItem* m_pHead = nullptr;
    SItem* m_pTail = nullptr;
    int16_t m_sCount = 0;
};

// The waypoint tree of one search, its live-node count and its targets.
class CPathTree {
public:
    CPathTree(CCLHolder* store, CNodeQueue* queue) : m_pStore(store), m_pQueue(queue) {}
    ~CPathTree();
    CPathTree(const CPathTree&) = delete;
    CPathTree& operator=(const CPathTree&) = delete;

    CPathNode* m_pRoot = nullptr;
    int32_t m_iLiveNodes = 0;
    SPathTarget* m_pTargets = nullptr;
    int32_t m_iTargetCount = 0;

    CCLHolder* m_pStore;
    CNodeQueue* m_pQueue;
    // A node whose deletion is noticed (the search's best node): it becomes null and
    // the flag is set.
    CPathNode* m_pWatched = nullptr;
    bool m_bWatchedDeleted = false;

    CPathNode* MakeRoot(float x, float y, uint8_t dir);
    void SetTargets(const SPathTarget* targets, int32_t count);
    const SPathTarget& TargetOf(const CPathNode* node) const;
};

// Node operations. New nodes copy the parent's corner chain unless said otherwise.
CPathNode* AddFirstChild(CPathTree& tree, CPathNode* parent, float x, float y, uint8_t dir, uint8_t tags, int32_t kind,
                         int32_t target);
CPathNode* AddSecondChild(CPathTree& tree, CPathNode* parent, float x, float y, uint8_t dir, uint8_t tags, int32_t kind,
                          int32_t target);
// The first child takes the parent's corner chain over.
CPathNode* AddChildTakingCorners(CPathTree& tree, CPathNode* parent, float x, float y, uint8_t dir, uint8_t tags,
                                 int32_t kind, int32_t target);
// A first child for a partial result: kind | 0x8000, with a second point.
CPathNode* AddTargetChild(CPathTree& tree, CPathNode* parent, float x, float y, uint8_t dir, int32_t kind,
                          int32_t target, float x2, float y2);
// A new node between node and its parent, in the node's slot of the parent.
CPathNode* InsertParent(CPathTree& tree, CPathNode* node, float x, float y, uint8_t dir, int32_t kind);
CPathNode* InsertParentWithSweep(CPathTree& tree, CPathNode* node, float x, float y, uint8_t dir, int32_t kind,
                                 uint8_t sweepDir);
// Takes the node's parent out from between the node and the grandparent; the
// parent's other branch goes with it.
void DeleteParentOnly(CPathTree& tree, CPathNode* node);
// Deletes the node with everything below it, children first; the corner chains go
// back to the store, the nodes leave the open queue.
void DeleteSubtree(CPathTree& tree, CPathNode* node);
float PathLengthToRoot(const CPathNode* node);
// No ancestor of the node still has another live child.
bool IsSoleBranch(const CPathNode* node);
// Deletes a dead node and then every ancestor left without a child; answers the
// node where it stopped, null when the whole tree died.
CPathNode* PruneSearchBranch(CPathTree& tree, CPathNode* node);
// Whether node lies below (or is) ancestor.
bool IsInSubtree(const CPathNode* node, const CPathNode* ancestor);

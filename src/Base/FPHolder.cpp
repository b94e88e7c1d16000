#include "Base/FPHolder.h"

#include <new>

CFPHolder* g_pFPHolder = nullptr;

namespace {
constexpr int kClassSizes[CFPHolder::kClassCount] = {4, 8, 16, 32};

// The class a node of this capacity (or a request of this size) belongs to; -1 above 32.
int ClassOf(int n) {
    for (int c = 0; c < CFPHolder::kClassCount; ++c) {
        if (n <= kClassSizes[c])
            return c;
    }
    return -1;
}

// The class a node of this capacity can serve: the largest class it holds in full; -1 when it
// holds less than the smallest class or more than the largest (such nodes go to the heap).
int ClassHeldBy(int capacity) {
    if (capacity > kClassSizes[CFPHolder::kClassCount - 1])
        return -1;
    for (int c = CFPHolder::kClassCount - 1; c >= 0; --c) {
        if (capacity >= kClassSizes[c])
            return c;
    }
    return -1;
}

void Unlink(SFPNode* node) {
    if (node->pPrev)
        node->pPrev->pNext = node->pNext;
    if (node->pNext)
        node->pNext->pPrev = node->pPrev;
    node->pPrev = nullptr;
    node->pNext = nullptr;
}
} // namespace

CFPHolder::CFPHolder() = default;

CFPHolder::~CFPHolder() {
    FreeAll();
    for (SFPNode& sentinel : m_aFree) {
        delete[] sentinel.pData;
        sentinel.pData = nullptr;
    }
}

// The node and its data are one block: a loaded world makes thousands of footprints
// at once, and every allocation saved is one less trip to the heap.
SFPNode* CFPHolder::NewNode(int capacity) {
    if (capacity < 0)
        capacity = 0;
    static_assert(sizeof(SFPNode) % alignof(SPointF) == 0, "the data follows the node");
    const size_t count = capacity > 0 ? static_cast<size_t>(capacity) : 1;
    void* block = ::operator new(sizeof(SFPNode) + count * sizeof(SPointF), std::nothrow);
    if (!block)
        return nullptr;
    auto* node = new (block) SFPNode;
    // Floats need no construction: the block's storage is the array.
    node->pData = static_cast<SPointF*>(static_cast<void*>(node + 1));
    node->iCapacity = capacity;
    return node;
}

void CFPHolder::DeleteNode(SFPNode* node) {
    if (!node)
        return;
    node->~SFPNode();
    ::operator delete(node);
}

SFPNode* CFPHolder::AllocVertices(int n) {
    int c = ClassOf(n);
    if (c < 0)
        return NewNode(n);
    SFPNode* first = m_aFree[c].pNext;
    if (first && first->iCapacity >= n) {
        Unlink(first);
        return first;
    }
    return NewNode(kClassSizes[c]);
}

void CFPHolder::FreeVertices(SFPNode* node) {
    if (!node)
        return;
    Unlink(node);
    // Filed by what it holds: a heap node of 5 vertices serves requests of 4, never of 8.
    int c = ClassHeldBy(node->iCapacity);
    if (c < 0) {
        DeleteNode(node);
        return;
    }
    SFPNode& sentinel = m_aFree[c];
    node->pPrev = &sentinel;
    node->pNext = sentinel.pNext;
    if (sentinel.pNext)
        sentinel.pNext->pPrev = node;
    sentinel.pNext = node;
}

void CFPHolder::FreeAll() {
    for (SFPNode& sentinel : m_aFree) {
        SFPNode* node = sentinel.pNext;
        while (node) {
            SFPNode* next = node->pNext;
            DeleteNode(node);
            node = next;
        }
        sentinel.pNext = nullptr;
    }
}

int CFPHolder::GetFreeCount(int c) const {
    if (c < 0 || c >= kClassCount)
        return 0;
    int count = 0;
    for (const SFPNode* node = m_aFree[c].pNext; node; node = node->pNext)
        ++count;
    return count;
}

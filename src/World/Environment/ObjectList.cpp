#include "World/Environment/ObjectList.h"

#include "World/BaseObject.h"

#include <algorithm>

namespace {
// The handle a node holds until it is first taken: the free count tells only the
// nodes given back, not those a new block brought.
CBaseObject* g_pFreshNode = nullptr;
} // namespace

void CNodePool::Grow() {
    // Doubling, so a full world's grid takes a few dozen allocations.
    const int32_t count = 1024 << std::min<size_t>(m_Blocks.size(), 6);
    auto block = std::make_unique<SObjectNode[]>(static_cast<size_t>(count));
    // Handed out in address order.
    for (int32_t i = count - 1; i >= 0; --i) {
        block[i].ppHandle = &g_pFreshNode;
        block[i].pNext = m_pFree;
        m_pFree = &block[i];
    }
    m_Blocks.push_back(std::move(block));
}

SObjectNode* CNodePool::Take() {
    if (!m_pFree)
        Grow();
    SObjectNode* node = m_pFree;
    m_pFree = node->pNext;
    if (node->ppHandle == &g_pFreshNode)
        ++m_iNodeCount;
    else
        --m_iFreeCount;
    node->pNext = nullptr;
    node->ppHandle = nullptr;
    return node;
}

void CNodePool::Give(SObjectNode* node) {
    if (!node)
        return;
    node->ppHandle = nullptr;
    node->pNext = m_pFree;
    m_pFree = node;
    ++m_iFreeCount;
}

void CNodePool::FreeAll() {
    // Every node taken is back.
    if (m_iFreeCount != m_iNodeCount)
        return;
    m_Blocks.clear();
    m_pFree = nullptr;
    m_iFreeCount = m_iNodeCount = 0;
}

void ListPushFront(CObjectSet& list, CBaseObject** handle, CNodePool& pool) {
    SObjectNode* node = pool.Take();
    node->ppHandle = handle;
    node->pNext = list.pNext;
    list.pNext = node;
}

bool ListRemove(CObjectSet& list, CBaseObject** handle, CNodePool& pool) {
    for (SObjectNode* prev = &list; prev->pNext; prev = prev->pNext) {
        SObjectNode* node = prev->pNext;
        if (node->ppHandle == handle) {
            prev->pNext = node->pNext;
            pool.Give(node);
            return true;
        }
    }
    return false;
}

bool ListContains(const CObjectSet& list, CBaseObject** handle) {
    for (const SObjectNode* node = list.pNext; node; node = node->pNext)
        if (node->ppHandle == handle)
            return true;
    return false;
}

int32_t ListCount(const CObjectSet& list) {
    int32_t n = 0;
    for (const SObjectNode* node = list.pNext; node; node = node->pNext)
        ++n;
    return n;
}

void ListRelease(CObjectSet& list, CNodePool& pool) {
    SObjectNode* node = list.pNext;
    list.pNext = nullptr;
    while (node) {
        SObjectNode* next = node->pNext;
        pool.Give(node);
        node = next;
    }
}

uint64_t CHandleSet::NextMark() {
    // Shared by every set: an object keeps the mark of the set it was last added to.
    static uint64_t s_uMark = 0;
    return ++s_uMark;
}

bool CHandleSet::Add(CBaseObject** handle) {
    CBaseObject* object = handle ? *handle : nullptr;
    // An empty slot is skipped by every walk of a set: it is not taken in.
    if (!object || object->m_uSetMark == m_uMark)
        return false;
    object->m_uSetMark = m_uMark;
    m_Items.push_back(handle);
    return true;
}

void CHandleSet::Clear() {
    m_Items.clear();
    m_uMark = NextMark();
}

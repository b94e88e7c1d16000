#include "World/Environment/ObjectList.h"

#include "World/BaseObject.h"

SObjectNode* CNodePool::Take() {
    SObjectNode* node = m_pFree;
    if (!node)
        return new SObjectNode;
    m_pFree = node->pNext;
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
    while (m_pFree) {
        SObjectNode* next = m_pFree->pNext;
        delete m_pFree;
        m_pFree = next;
    }
    m_iFreeCount = 0;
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

#pragma once
#include <cstdint>

class CBaseObject;

// A list node of the world: one object handle (the address of its table slot).
struct SObjectNode {
    CBaseObject** ppHandle = nullptr;
    SObjectNode* pNext = nullptr;
};

// Grid cells and object sets are singly linked lists of handles whose head is a
// sentinel node: only its next pointer is used.
using CObjectSet = SObjectNode;

// Free list of list nodes, so that moving objects allocate nothing in steady state.
class CNodePool {
public:
    CNodePool() = default;
    ~CNodePool() { FreeAll(); }
    CNodePool(const CNodePool&) = delete;
    CNodePool& operator=(const CNodePool&) = delete;

    SObjectNode* Take();
    void Give(SObjectNode* node);
    // Frees every pooled node.
    void FreeAll();
    int32_t GetFreeCount() const { return m_iFreeCount; }

private:
    SObjectNode* m_pFree = nullptr;
    int32_t m_iFreeCount = 0;
};

// Operations on one list given by its sentinel.
void ListPushFront(CObjectSet& list, CBaseObject** handle, CNodePool& pool);
// Removes the first node with the handle; false when there is none.
bool ListRemove(CObjectSet& list, CBaseObject** handle, CNodePool& pool);
bool ListContains(const CObjectSet& list, CBaseObject** handle);
int32_t ListCount(const CObjectSet& list);
// Gives every node back to the pool and empties the list.
void ListRelease(CObjectSet& list, CNodePool& pool);

#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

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
    // Frees every node once all of them are back; nodes still in a list stay valid.
    void FreeAll();
    int32_t GetFreeCount() const { return m_iFreeCount; }

private:
    void Grow();

    SObjectNode* m_pFree = nullptr;
    int32_t m_iFreeCount = 0;
    int32_t m_iNodeCount = 0;
    // Nodes come in blocks: a loaded world registers hundreds of thousands of them.
    std::vector<std::unique_ptr<SObjectNode[]>> m_Blocks;
};

// Operations on one list given by its sentinel.
void ListPushFront(CObjectSet& list, CBaseObject** handle, CNodePool& pool);
// Removes the first node with the handle; false when there is none.
bool ListRemove(CObjectSet& list, CBaseObject** handle, CNodePool& pool);
bool ListContains(const CObjectSet& list, CBaseObject** handle);
int32_t ListCount(const CObjectSet& list);
// Gives every node back to the pool and empties the list.
void ListRelease(CObjectSet& list, CNodePool& pool);

// A set of handles of live objects, each at most once, walked newest first as a list
// pushed at the front would be. Membership is a mark in the object itself, so that
// adding costs the same however many the set holds; every Clear takes a new mark.
class CHandleSet {
public:
    // False when the object is in the set already or the slot is empty.
    bool Add(CBaseObject** handle);
    void Clear();
    bool Empty() const { return m_Items.empty(); }
    size_t Size() const { return m_Items.size(); }
    // The i-th handle, newest first.
    CBaseObject** operator[](size_t i) const { return m_Items[m_Items.size() - 1 - i]; }
    auto begin() const { return m_Items.rbegin(); }
    auto end() const { return m_Items.rend(); }

private:
    std::vector<CBaseObject**> m_Items;
    uint64_t m_uMark = NextMark();
    static uint64_t NextMark();
};

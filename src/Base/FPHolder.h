#pragma once
#include <cstdint>

#include "Base/Helper.h"

// One float vertex array of the pool. A node that belongs to a polygon is
// unlinked (both links empty).
struct SFPNode {
    SFPNode* pPrev = nullptr;
    SFPNode* pNext = nullptr;
    SPointF* pData = nullptr;
    int32_t iCapacity = 0; // in vertices
};

// Pool of float vertex arrays in the size classes 4, 8, 16 and 32: footprints are
// rebuilt on every move, so their arrays are recycled instead of going to the heap.
class CFPHolder {
public:
    static constexpr int kClassCount = 4;

    CFPHolder();
    ~CFPHolder();
    CFPHolder(const CFPHolder&) = delete;
    CFPHolder& operator=(const CFPHolder&) = delete;

    // A node whose data holds at least n vertices; none when memory runs out.
    SFPNode* AllocVertices(int n);
    // Gives a node back; nodes above the largest class go to the heap.
    void FreeVertices(SFPNode* node);
    // Frees every node on the free lists together with its data.
    void FreeAll();

    // Number of free nodes of size class c (0..3); for diagnostics and tests.
    int GetFreeCount(int c) const;

    // A node made on the heap, outside any pool; DeleteNode frees one.
    static SFPNode* NewNode(int capacity);
    static void DeleteNode(SFPNode* node);

private:
    SFPNode m_aFree[kClassCount]; // sentinels: pNext is the first free node
};

// Created at "Init FPHolder", destroyed at shutdown. Polygons fall back to the
// heap while it does not exist.
extern CFPHolder* g_pFPHolder;

#pragma once
#include <cstdint>

#include "Base/Helper.h"

class CBaseObject;

// One obstacle corner the path search has looked at. While it lies in the
// store's free list, previous and next link it there.
struct CCornerNode {
    CCornerNode* m_pPrev = nullptr;
    CCornerNode* m_pNext = nullptr;
    CBaseObject* m_pObject = nullptr;
    int32_t m_iCorner = 0;
    CCornerNode* m_pChainNext = nullptr;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    // 1 when the footprint edge from this corner to the next is at least 50 long.
    uint8_t m_cLongEdge = 0;
};

// The pool of corner records: released records are kept for reuse and freed only
// when the store goes.
class CCLHolder {
public:
    CCLHolder() = default;
    ~CCLHolder();
    CCLHolder(const CCLHolder&) = delete;
    CCLHolder& operator=(const CCLHolder&) = delete;

    // A record from the free list (or a new one), filled in; list links null.
    CCornerNode* NewCorner(uint8_t longEdge, int32_t corner, CBaseObject* object, CCornerNode* chainNext, float x,
                           float y);
    // A copy of the chain in records of this store, in the same order.
    CCornerNode* CopyChain(const CCornerNode* chain);
    // Every record of the chain goes to the front of the free list.
    void ReleaseChain(CCornerNode* chain);
    // Deletes every record of the free list.
    void FreeCorners();

    int GetFreeCount() const;

    // The chain the store holds itself; freed with the store.
    CCornerNode* m_pChain = nullptr;

private:
    CCornerNode* m_pFirstFree = nullptr;
};

// Made at "Init CLHolder", deleted at shutdown.
extern CCLHolder* g_pCLHolder;

// The edge from corner to corner + 1 (the last wrapping to 0) is at least 50
// long, compared squared on the 16-bit vertices.
bool IsLongEdge(const SPoint16* ring, int count, int corner);
// Fills a given record; its long-edge byte from the object's footprint.
void InitCornerNode(int32_t corner, CCornerNode* record, CBaseObject* object, CCornerNode* chainNext, float x, float y);
// A record of the chain names the object and corner, and is short-edged or lies
// within 30 units of (x, y).
bool HasCornerNear(const CCornerNode* chain, const CBaseObject* object, int32_t corner, float x, float y);
// A record of the chain names the object and corner and lies within 3 units on
// both axes.
bool HasCornerAt(const CCornerNode* chain, const CBaseObject* object, int32_t corner, float x, float y);

/*
 * Keeps corner records in a pool and answers whether a chain already holds a given corner. A
 * record is either in a caller's chain, linked by m_pChainNext, or in the free list, linked by
 * m_pPrev and m_pNext. The store deletes only its free list and its own m_pChain, so other chains
 * must be released to it before it goes.
 */
#include "Movement/CornerStore.h"

#include "World/BaseObject.h"

#include <cstdlib>

CCLHolder* g_pCLHolder = nullptr;

CCLHolder::~CCLHolder() {
    FreeCorners();
    while (m_pChain) {
        CCornerNode* next = m_pChain->m_pChainNext;
        delete m_pChain;
        m_pChain = next;
    }
}

CCornerNode* CCLHolder::NewCorner(uint8_t longEdge, int32_t corner, CBaseObject* object, CCornerNode* chainNext,
                                  float x, float y) {
    CCornerNode* n = m_pFirstFree;
    if (n) {
        m_pFirstFree = n->m_pNext;
        if (m_pFirstFree)
            m_pFirstFree->m_pPrev = nullptr;
    } else {
        n = new CCornerNode;
    }
    // A reused record still carries its former corner, place and edge flag, so every field is set.
    n->m_pPrev = nullptr;
    n->m_pNext = nullptr;
    n->m_pObject = object;
    n->m_iCorner = corner;
    n->m_pChainNext = chainNext;
    n->m_fX = x;
    n->m_fY = y;
    n->m_cLongEdge = longEdge;
    return n;
}

CCornerNode* CCLHolder::CopyChain(const CCornerNode* chain) {
    CCornerNode* head = nullptr;
    // Points at the link to fill next, first head and then the last copy's chain link, which keeps
    // the order; a null chain gives null.
    CCornerNode** tail = &head;
    for (const CCornerNode* c = chain; c; c = c->m_pChainNext) {
        *tail = NewCorner(c->m_cLongEdge, c->m_iCorner, c->m_pObject, nullptr, c->m_fX, c->m_fY);
        tail = &(*tail)->m_pChainNext;
    }
    return head;
}

void CCLHolder::ReleaseChain(CCornerNode* chain) {
    while (chain) {
        // Saved first, because the link is cleared below. Records are pushed one by one, so A, B,
        // C lie in the free list as C, B, A. Releasing a record twice would tie the list into a
        // loop.
        CCornerNode* next = chain->m_pChainNext;
        chain->m_pChainNext = nullptr;
        chain->m_pObject = nullptr;
        chain->m_pPrev = nullptr;
        chain->m_pNext = m_pFirstFree;
        if (m_pFirstFree)
            m_pFirstFree->m_pPrev = chain;
        m_pFirstFree = chain;
        chain = next;
    }
}

void CCLHolder::FreeCorners() {
    while (m_pFirstFree) {
        CCornerNode* next = m_pFirstFree->m_pNext;
        delete m_pFirstFree;
        m_pFirstFree = next;
    }
}

int CCLHolder::GetFreeCount() const {
    int n = 0;
    for (const CCornerNode* c = m_pFirstFree; c; c = c->m_pNext)
        ++n;
    return n;
}

bool IsLongEdge(const SPoint16* ring, int count, int corner) {
    if (!ring || count <= 0 || corner < 0 || corner >= count)
        return false;
    const SPoint16 a = ring[corner];
    const SPoint16 b = ring[corner + 1 < count ? corner + 1 : 0];
    const int dx = b.x - a.x, dy = b.y - a.y;
    // 2500 is 50 squared: a step of (30, 40) gives 900 + 1600 and just counts as long.
    return dx * dx + dy * dy >= 2500;
}

bool HasCornerNear(const CCornerNode* chain, const CBaseObject* object, int32_t corner, float x, float y) {
    for (const CCornerNode* c = chain; c; c = c->m_pChainNext) {
        if (c->m_pObject != object || c->m_iCorner != corner)
            continue;
        // On a short edge the place doesn't matter. On a long one the distance must be under 30:
        // an offset of (18, 24) gives exactly 900 and fails.
        if (!c->m_cLongEdge)
            return true;
        const float dx = x - c->m_fX, dy = y - c->m_fY;
        if (dx * dx + dy * dy < 900.0f)
            return true;
    }
    return false;
}

bool HasCornerAt(const CCornerNode* chain, const CBaseObject* object, int32_t corner, float x, float y) {
    for (const CCornerNode* c = chain; c; c = c->m_pChainNext) {
        // The cast drops the fraction, so an offset of 2.9 passes and 3.0 fails.
        if (c->m_pObject == object && c->m_iCorner == corner && std::abs(static_cast<int>(x - c->m_fX)) < 3 &&
            std::abs(static_cast<int>(y - c->m_fY)) < 3)
            return true;
    }
    return false;
}

void InitCornerNode(int32_t corner, CCornerNode* record, CBaseObject* object, CCornerNode* chainNext, float x,
                    float y) {
    if (!record)
        return;
    record->m_pObject = object;
    record->m_iCorner = corner;
    record->m_pChainNext = chainNext;
    record->m_fX = x;
    record->m_fY = y;
    // A null object gives 0. The free-list links are left untouched, unlike in NewCorner.
    record->m_cLongEdge = object && IsLongEdge(object->m_Footprint.m_pVertices, object->m_Footprint.m_iCount, corner);
}

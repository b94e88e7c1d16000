#pragma once
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Movement/PathTree.h"

class CBaseObject;

// Working record of one path search, owned by its mover while the search runs.
class CPathSearch {
public:
    CPathSearch(CCLHolder* store) : m_Tree(store, &m_Queue) {}
    CPathSearch(const CPathSearch&) = delete;
    CPathSearch& operator=(const CPathSearch&) = delete;

    CNodeQueue m_Queue;
    CPathTree m_Tree;
    float m_fBestX = 0.0f;
    float m_fBestY = 0.0f;
    uint8_t m_cBestDir = 0;
    float m_fStartX = 0.0f;
    float m_fStartY = 0.0f;
    float m_fBestLength = 0.0f;
    uint8_t m_bBestPruned = 0;
    uint8_t m_bTargetMoved = 0;
    // Nodes expanded so far; a search that needs more than kMaxExpansions ends as if
    // its open queue had run dry.
    int32_t m_iExpansions = 0;

    // The corners of the follower's search list side by side, so that asking whether
    // one was met walks no chain.
    struct SMetCorner {
        const CBaseObject* pObject;
        int32_t iCorner;
        float fX, fY;
    };
    std::vector<SMetCorner> m_MetCorners;
    // As HasCornerAt on the search list: the object and corner within 3 units on both axes.
    bool HasMetCorner(const CBaseObject* object, int32_t corner, float x, float y) const {
        for (const SMetCorner& c : m_MetCorners)
            if (c.pObject == object && c.iCorner == corner && std::abs(static_cast<int>(x - c.fX)) < 3 &&
                std::abs(static_cast<int>(y - c.fY)) < 3)
                return true;
        return false;
    }

    CPathNode* Best() const { return m_Tree.m_pWatched; }
    void SetBest(CPathNode* node, float x, float y, uint8_t dir, float length) {
        m_Tree.m_pWatched = node;
        m_Tree.m_bWatchedDeleted = false;
        m_bBestPruned = 0;
        m_fBestX = x;
        m_fBestY = y;
        m_cBestDir = dir;
        m_fBestLength = length;
    }
};

constexpr int32_t kMaxExpansions = 4000;

// Node expansions per tick shared by every unit that searches or plans a route.
constexpr int32_t kSearchBudgetPerTick = 100;

// Answers of SearchPath.
enum : int {
    kSearchGoOn = 0,
    kSearchReached = 1,
    kSearchFailed = 2,
    kSearchUseBest = 3,
    kSearchRoadLeg = 4,
    kSearchQueueNext = 5,   // the road route's lists go; the next waiting node is queued
    kSearchTargetMoved = 6, // the node is queued as a path to a moved target
    kSearchPartial = 7,
};

// One waypoint of a found path while it is cleaned and queued.
struct SPathPoint {
    float fX, fY;
    uint8_t cDir;
    uint8_t cTags;
    int32_t iKind;
    float fX2, fY2;
    uint8_t cSweepDir;
    bool bChanged;
};

// The kind that decides how a node is queued.
int32_t BaseKind(int32_t kind);

// Cuts detours that come back close to an earlier waypoint: within 35 units for a
// car or 15 for a person, when the way between is more than 1.5 times the straight
// distance.
void RemovePathLoops(SPathPoint* points, int* count, bool car);
// With a moved target the path may end at a nearer waypoint within 200 units of
// its end; true when it was cut.
bool TrimPathEnd(SPathPoint* points, int* count);

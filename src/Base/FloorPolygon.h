#pragma once
#include <cstdint>

#include "Base/FPHolder.h"
#include "Base/Helper.h"

namespace Platform {
class BinaryReader;
class BinaryWriter;
} // namespace Platform

// Largest vertex count a file may give for one polygon; larger counts are refused
// before anything is allocated.
constexpr int32_t kMaxFloorPolygonVertices = 16384;

// Far points of the parity probes.
constexpr SPointF kParityFarPoint{-100000.0f, -100000.0f};
constexpr SPointF kOverlapFarPoint{-100000.0f, -100023.0f};

// Float bounds of an outline.
struct SFloatBounds {
    float minX, maxX, minY, maxY;
};

// An outline on the ground plane: a ring of 16-bit vertices (edge i runs from
// vertex i to vertex i + 1, wrapping), a float copy moved by a fractional offset
// (what the collision and draw-order tests read), float bounds, an enclosing
// rectangle kept by the owner and one flag per corner marking the reflex corners
// of a non-convex ring.
class CFloorPolygon {
public:
    CFloorPolygon();
    ~CFloorPolygon();
    CFloorPolygon(const CFloorPolygon&) = delete;
    CFloorPolygon& operator=(const CFloorPolygon&) = delete;
    CFloorPolygon(CFloorPolygon&& other) noexcept;
    CFloorPolygon& operator=(CFloorPolygon&& other) noexcept;

    // Empties the ring and frees flags and float copy (the copy to the heap).
    void Clear();
    // An index beyond the ring appends; a vertex equal to a neighbour is dropped again.
    void InsertVertex(int index, int16_t x, int16_t y);
    bool RemoveVertex(int index);
    void DropDuplicateVertex(int index);
    void UpdateCornerFlags();
    bool IsCounterClockwise() const;
    bool IsReflexCorner(int i) const;

    // Rebuilds the float copy, bounds and flags from source moved by (dx, dy) and
    // widens the rectangle. The caller has given this polygon the source's count.
    void UpdateFloatCopy(const CFloorPolygon& source, float dx, float dy);
    // This polygon becomes source moved by (dx, dy): the integer ring by the
    // truncated offset, the float copy by the exact one.
    void AssignTranslated(const CFloorPolygon& source, float dx, float dy);
    // The bounds that AssignTranslated(*this, dx, dy) gives a polygon, without moving
    // anything: a query that finds nothing near never needs the moved outline. False
    // for a ring that gets no float copy (fewer than three corners).
    bool GetTranslatedBounds(float dx, float dy, SFloatBounds* out) const;
    // Writes this polygon moved by (dx, dy) into target (ring, float copy, bounds).
    void TranslateInto(CFloorPolygon& target, float dx, float dy) const;

    // Plain stream form (type and level files): int32 n, n x (int16 x, int16 y).
    // The int argument is not used. False (and the reader failed) on a bad count or
    // a short record; the polygon is then empty.
    bool Load(Platform::BinaryReader& in, int unused = 1);
    // Saved form (savegames): the plain form followed by n corner-flag bytes.
    bool LoadRaw(Platform::BinaryReader& in);
    void SaveRaw(Platform::BinaryWriter& out) const;

    // Centre of the integer vertices' bounding box; (0, 0) for an empty ring.
    void GetCenter(int* outX, int* outY) const;
    // Extents measured from (x, y) on the two axes of a direction: the type readers
    // store them as the length and the width for that direction.
    int GetExtentAlong(int direction, int x, int y) const;
    int GetExtentAcross(int direction, int x, int y) const;

    // Two-polygon tests on the float copies; a polygon without a float copy is apart
    // from everything.
    bool BoundsOverlap(const CFloorPolygon& b) const;
    // The same against bare bounds (an outline not moved to its place yet).
    bool BoundsMeet(const SFloatBounds& a) const {
        return a.maxX >= m_fMinX && m_fMaxX >= a.minX && a.minY <= m_fMaxY && m_fMinY <= a.maxY;
    }
    bool Intersects(const CFloorPolygon& b) const;
    // Index of the first edge of b meeting an edge of this one; -1 apart; -2 one
    // contains the other.
    int FindCrossingEdge(const CFloorPolygon& b) const;
    // 0 apart, 1 b's first vertex inside this one, 2 edges meet.
    int Overlaps(const CFloorPolygon& b) const;
    // Index of the first edge of this polygon meeting one of b; -1 one contains the
    // other; 0 apart.
    int FindOverlapEdge(const CFloorPolygon& b) const;
    // 1 or 10: a is in front (drawn after b); 2 or 20: b is in front (10 and 20 come
    // from the weaker separation tests); -1 a's first vertex inside b; -2 b's inside
    // a; 0 no decision.
    static int CompareDrawOrder(const CFloorPolygon& a, const CFloorPolygon& b);

    // Point tests. FindNearestEdge and GetNearestEdgePoint work on the integer ring,
    // FindNearestVisibleEdge on the float copy.
    int FindNearestEdge(int x, int y, int* outDistance = nullptr) const;
    float GetEdgeDistance(int x, int y) const;
    int FindNearestVisibleEdge(float x, float y) const;
    // Nearest point of the ring in the 2:1 ground metric; answers the truncated distance.
    int GetNearestEdgePoint(float x, float y, SPointF* outPoint) const;
    // The point at offsets a (x) and b (y) from both edges of a corner, outside the
    // outline unless inside is set. False for an empty ring or a corner out of range.
    bool GetCornerPoint(int* outX, int* outY, int corner, int a, int b, bool inside) const;
    SPointF GetBoundsCenter() const;

    // The float copy when it holds the whole ring, else null.
    const SPointF* GetFloatVertices() const {
        return m_pFloatCopy && m_pFloatCopy->iCapacity >= m_iCount ? m_pFloatCopy->pData : nullptr;
    }
    uint8_t GetCornerFlag(int i) const { return m_pCornerFlags && i >= 0 && i < m_iCount ? m_pCornerFlags[i] : 0; }

    // The arrays are allocated and freed by the polygon only.
    int32_t m_iCount;
    SPoint16* m_pVertices;
    SFPNode* m_pFloatCopy;
    uint8_t* m_pCornerFlags;
    // Enclosing rectangle: written by the owner, widened by UpdateFloatCopy.
    int32_t m_iLeft = 0;
    int32_t m_iTop = 0;
    int32_t m_iRight = 0;
    int32_t m_iBottom = 0;
    float m_fMinX;
    float m_fMaxX;
    float m_fMinY;
    float m_fMaxY;

private:
    // Entries of m_pCornerFlags, so that a copy of the same size keeps its array.
    int32_t m_iFlagCount = 0;
    // A small ring and its flags live in the polygon itself: footprints are mostly a
    // few corners, and a loaded world makes thousands of them at once.
    static constexpr int32_t kInlineVertices = 8;
    SPoint16 m_aInlineVertices[kInlineVertices];
    uint8_t m_aInlineFlags[kInlineVertices];
    SPoint16* NewRing(int32_t count);
    void FreeRing(SPoint16* ring);
    uint8_t* NewFlags(int32_t count);
    void FreeFlags(uint8_t* flags);
    void ResetBounds();
    void ExtendBounds(float x, float y);
    void SetRingSize(int32_t count);
    bool ReadRing(Platform::BinaryReader& in);
};

// Free functions on ring points.
bool IsNonConvexRing(const SPoint16* vertices, int count);
// Sign of (a.x - b.x)(b.y - c.y) - (a.y - b.y)(b.x - c.x): -1, 0 or 1.
int GetTurnSign(SPoint16 a, SPoint16 b, SPoint16 c);
// -1 when x grows from a to b, 1 when it shrinks, else the same by y; 0 for equal points.
int ComparePackedPoints(SPoint16 a, SPoint16 b);

// Float segment primitives (each segment by its two end points).
// The segments share a point, ends included.
bool SegmentsMeetF(SPointF a1, SPointF a2, SPointF b1, SPointF b2);
bool SegmentMeetPointF(SPointF a1, SPointF a2, SPointF b1, SPointF b2, SPointF* outPoint);
// Half-open crossing: a from a1 (included) to a2 (excluded); an end of b lying on a's
// line counts on one fixed side, so a crossing through a vertex shared by two edges
// is counted once.
bool SegmentCrossPointF(SPointF a1, SPointF a2, SPointF b1, SPointF b2, SPointF* outPoint);
bool SegmentsCrossF(SPointF probeStart, SPointF probeEnd, SPointF b1, SPointF b2);
// 1 when (q.y - p.y)(r.x - p.x) - (r.y - p.y)(q.x - p.x) is negative, 2 when positive, 5 when zero.
int GetSideOfLine(SPointF p, SPointF q, SPointF r);

// Containment by the parity of the edges crossing the probe from far to the point.
bool ContainsByParity(const CFloorPolygon& polygon, SPointF point, SPointF far = kParityFarPoint);

// Quadrant on the outer side of a turn: 1 (-x, -y), 2 (+x, -y), 3 (+x, +y), 4 (-x, +y).
int GetCornerQuadrant(int dx1, int dy1, int dx2, int dy2);

// Float vertices with the least and greatest u = x - 2y and w = x + 2y.
struct SIsoExtremes {
    SPointF minU, maxU, minW, maxW;
};
SIsoExtremes GetIsoExtremes(const CFloorPolygon& polygon);

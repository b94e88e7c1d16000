/*
 * Keeps a floor outline as a ring of int16 corners, together with data derived from it: a float
 * copy placed at a fractional offset, float and integer bounds, and a flag for each reflex corner.
 * Small rings and flag arrays live inside the object and larger ones on the heap, so both are
 * obtained and freed through the New and Free helpers. Edits to single corners refresh the flags,
 * while moves write a shifted ring and then its float copy and bounds. Two binary forms can be
 * read, one holding the corners alone and one with the flags as well.
 */
#include "Base/FloorPolygon.h"
#include "Base/FloatRing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "Platform/Stream.h"

namespace {
// The minimum starts above the maximum, so the first value widened in sets both. Coordinates have
// to stay within ten million for this to work.
constexpr float kBoundsMinStart = 10000000.0f;
constexpr float kBoundsMaxStart = -10000000.0f;

bool SamePoint(SPoint16 a, SPoint16 b) { return a.x == b.x && a.y == b.y; }

// Float copies come from the pool while it exists, else straight from the heap.
SFPNode* TakeFloatCopy(int n) { return g_pFPHolder ? g_pFPHolder->AllocVertices(n) : CFPHolder::NewNode(n); }

// Nodes from the pool and from the heap are made the same way, so one taken before the pool
// existed may still be given to it. The caller's pointer is emptied to prevent a second return.
void ReturnFloatCopy(SFPNode*& node) {
    if (!node)
        return;
    if (g_pFPHolder)
        g_pFPHolder->FreeVertices(node);
    else
        CFPHolder::DeleteNode(node);
    node = nullptr;
}

// Keeps the low 16 bits: 40000 becomes -25536.
int16_t Wrap16(int v) { return static_cast<int16_t>(v); }

// [lo, hi] widened to take in v.
void WidenRange(float v, float& lo, float& hi) {
    if (v < lo)
        lo = v;
    // Not an else: from the inverted start, one value has to set both ends.
    if (v > hi)
        hi = v;
}

// Bounding box of the integer ring; false for an empty ring.
bool IntegerBounds(const CFloorPolygon& p, int& minX, int& minY, int& maxX, int& maxY) {
    if (p.m_iCount <= 0)
        return false;
    minX = maxX = p.m_pVertices[0].x;
    minY = maxY = p.m_pVertices[0].y;
    for (int i = 1; i < p.m_iCount; ++i) {
        int x = p.m_pVertices[i].x, y = p.m_pVertices[i].y;
        minX = x < minX ? x : minX;
        maxX = x > maxX ? x : maxX;
        minY = y < minY ? y : minY;
        maxY = y > maxY ? y : maxY;
    }
    return true;
}
} // namespace

// Sign of the cross product of the steps a to b and b to c. (0,0), (10,0), (10,10) gives 100, so
// 1, which is a clockwise turn with y pointing down. Differences reach 65535 and their products
// exceed 32 bits, hence the int64.
int GetTurnSign(SPoint16 a, SPoint16 b, SPoint16 c) {
    int64_t v = static_cast<int64_t>(a.x - b.x) * (b.y - c.y) - static_cast<int64_t>(a.y - b.y) * (b.x - c.x);
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Orders by x, then by y. IsNonConvexRing uses the result as the direction of a step, which is 0
// only for equal points.
int ComparePackedPoints(SPoint16 a, SPoint16 b) {
    if (a.x < b.x)
        return -1;
    if (a.x > b.x)
        return 1;
    if (a.y < b.y)
        return -1;
    if (a.y > b.y)
        return 1;
    return 0;
}

// Looks for turns both ways, and for a ring that reverses direction too often. The second test
// catches outlines such as a five-pointed star drawn in one stroke, which turns the same way
// throughout but winds round twice.
bool IsNonConvexRing(const SPoint16* v, int n) {
    if (!v || n < 2)
        return false;
    // Repeated points carry no direction and are passed over.
    int k = 1;
    while (k < n && SamePoint(v[k], v[0]))
        ++k;
    // All points are equal, so there is no direction to judge.
    if (k == n)
        return false;
    SPoint16 prev = v[0];
    SPoint16 cur = v[k];
    // Kept for closing the ring: stepping to v[0] judges the turn at the last corner, and stepping
    // on to this point judges the turn at v[0].
    const SPoint16 second = cur;
    int curDir = ComparePackedPoints(prev, cur);
    int changes = 0;
    int lastSign = 0;
    auto step = [&](SPoint16 next) {
        if (SamePoint(next, cur))
            return false;
        int dir = ComparePackedPoints(cur, next);
        if (dir == -curDir)
            ++changes;
        curDir = dir;
        int sign = GetTurnSign(prev, cur, next);
        // Straight runs give 0 and are passed over. lastSign starts at 0, so the first real turn
        // cannot count as a contradiction.
        if (sign != 0) {
            if (sign == -lastSign)
                return true;
            lastSign = sign;
        }
        prev = cur;
        cur = next;
        return false;
    };
    for (int i = k + 1; i < n; ++i) {
        if (step(v[i]))
            return true;
    }
    if (step(v[0]) || step(second))
        return true;
    // A convex ring runs up and back down in point order once. The square (0,0), (10,0), (10,10),
    // (0,10) reverses at its third corner and again at the start, which makes two.
    return changes >= 3;
}

CFloorPolygon::CFloorPolygon() : m_iCount(0), m_pVertices(nullptr), m_pFloatCopy(nullptr), m_pCornerFlags(nullptr) {
    ResetBounds();
}

CFloorPolygon::~CFloorPolygon() { Clear(); }

// Delegating to the default constructor first gives the members valid empty values, which the
// Clear in the assignment relies on.
CFloorPolygon::CFloorPolygon(CFloorPolygon&& other) noexcept : CFloorPolygon() { *this = std::move(other); }

// Heap arrays and the float copy change owner, and the other polygon is left with no corners. Its
// bounds are copied, not reset.
CFloorPolygon& CFloorPolygon::operator=(CFloorPolygon&& other) noexcept {
    if (this == &other)
        return *this;
    Clear();
    m_iCount = std::exchange(other.m_iCount, 0);
    m_pVertices = std::exchange(other.m_pVertices, nullptr);
    m_pFloatCopy = std::exchange(other.m_pFloatCopy, nullptr);
    m_pCornerFlags = std::exchange(other.m_pCornerFlags, nullptr);
    m_iFlagCount = std::exchange(other.m_iFlagCount, 0);
    // What the other kept in itself is copied: its arrays stay with it.
    if (m_pVertices == other.m_aInlineVertices) {
        std::memcpy(m_aInlineVertices, other.m_aInlineVertices, sizeof m_aInlineVertices);
        // Without this the pointer would still lead into the other object and dangle once that is
        // gone.
        m_pVertices = m_aInlineVertices;
    }
    if (m_pCornerFlags == other.m_aInlineFlags) {
        std::memcpy(m_aInlineFlags, other.m_aInlineFlags, sizeof m_aInlineFlags);
        m_pCornerFlags = m_aInlineFlags;
    }
    m_iLeft = other.m_iLeft;
    m_iTop = other.m_iTop;
    m_iRight = other.m_iRight;
    m_iBottom = other.m_iBottom;
    m_fMinX = other.m_fMinX;
    m_fMaxX = other.m_fMaxX;
    m_fMinY = other.m_fMinY;
    m_fMaxY = other.m_fMaxY;
    return *this;
}

// The corners are not initialised. Two small requests get the same inline array, so an old small
// ring must not be needed once a new one is written.
SPoint16* CFloorPolygon::NewRing(int32_t count) {
    if (count <= 0)
        return nullptr;
    return count <= kInlineVertices ? m_aInlineVertices : new SPoint16[count];
}

void CFloorPolygon::FreeRing(SPoint16* ring) {
    if (ring != m_aInlineVertices)
        delete[] ring;
}

uint8_t* CFloorPolygon::NewFlags(int32_t count) {
    if (count <= 0)
        return nullptr;
    return count <= kInlineVertices ? m_aInlineFlags : new uint8_t[count];
}

void CFloorPolygon::FreeFlags(uint8_t* flags) {
    if (flags != m_aInlineFlags)
        delete[] flags;
}

// The float copy goes to the heap and not to the pool. The bounds keep their last values, so
// callers that need fresh ones reset them.
void CFloorPolygon::Clear() {
    m_iCount = 0;
    FreeFlags(m_pCornerFlags);
    m_pCornerFlags = nullptr;
    m_iFlagCount = 0;
    FreeRing(m_pVertices);
    m_pVertices = nullptr;
    CFPHolder::DeleteNode(m_pFloatCopy);
    m_pFloatCopy = nullptr;
}

void CFloorPolygon::ResetBounds() {
    m_fMinX = kBoundsMinStart;
    m_fMaxX = kBoundsMaxStart;
    m_fMinY = kBoundsMinStart;
    m_fMaxY = kBoundsMaxStart;
}

void CFloorPolygon::ExtendBounds(float x, float y) {
    WidenRange(x, m_fMinX, m_fMaxX);
    WidenRange(y, m_fMinY, m_fMaxY);
}

// Old corners are lost and the new ones must be written by the caller. Flags and float copy are
// not resized here, so until they are updated their length can differ from the ring's.
void CFloorPolygon::SetRingSize(int32_t count) {
    FreeRing(m_pVertices);
    m_pVertices = NewRing(count);
    m_iCount = count;
}

// The index is clamped, so anything past the end appends. A corner equal to a neighbour is taken
// out again, leaving the ring as it was. The float copy and bounds do not change here.
void CFloorPolygon::InsertVertex(int index, int16_t x, int16_t y) {
    if (index > m_iCount)
        index = m_iCount;
    if (index < 0)
        index = 0;
    if (m_pVertices == m_aInlineVertices && m_iCount < kInlineVertices) {
        // Room in place: the later corners move up one.
        std::memmove(m_pVertices + index + 1, m_pVertices + index, sizeof(SPoint16) * (m_iCount - index));
        m_pVertices[index] = SPoint16{x, y};
    } else {
        // The inline array is never both old and new ring here.
        SPoint16* ring = NewRing(m_iCount + 1);
        if (index > 0)
            std::memcpy(ring, m_pVertices, sizeof(SPoint16) * index);
        ring[index] = SPoint16{x, y};
        if (m_iCount > index)
            std::memcpy(ring + index + 1, m_pVertices + index, sizeof(SPoint16) * (m_iCount - index));
        FreeRing(m_pVertices);
        m_pVertices = ring;
    }
    // The count is raised first because the duplicate check wraps round at m_iCount.
    ++m_iCount;
    DropDuplicateVertex(index);
    UpdateCornerFlags();
}

void CFloorPolygon::DropDuplicateVertex(int index) {
    if (m_iCount < 2 || index < 0 || index >= m_iCount)
        return;
    SPoint16 v = m_pVertices[index];
    // Neighbours wrap: in a ring of 4, corner 3 is compared with corners 2 and 0.
    SPoint16 next = m_pVertices[(index + 1) % m_iCount];
    SPoint16 prev = m_pVertices[(index + m_iCount - 1) % m_iCount];
    if (SamePoint(v, next) || SamePoint(v, prev))
        RemoveVertex(index);
}

// Closes the gap without shrinking the array, so a heap ring stays on the heap even when it would
// fit inline. Removing the last corner frees the ring.
bool CFloorPolygon::RemoveVertex(int index) {
    if (index < 0 || index >= m_iCount)
        return false;
    if (m_iCount == 1) {
        FreeRing(m_pVertices);
        m_pVertices = nullptr;
        m_iCount = 0;
    } else {
        std::memmove(m_pVertices + index, m_pVertices + index + 1, sizeof(SPoint16) * (m_iCount - index - 1));
        --m_iCount;
    }
    UpdateCornerFlags();
    return true;
}

// Sums twice the signed area. The square (0,0), (10,0), (10,10), (0,10) gives 200 and is clockwise
// with y pointing down; a negative sum is counter-clockwise. Zero area and an empty ring count as
// not counter-clockwise.
bool CFloorPolygon::IsCounterClockwise() const {
    if (m_iCount == 0)
        return false;
    int64_t sum = 0;
    for (int i = 0; i < m_iCount; ++i) {
        SPoint16 a = m_pVertices[i];
        SPoint16 b = m_pVertices[(i + 1) % m_iCount];
        sum += static_cast<int64_t>(a.x) * b.y - static_cast<int64_t>(b.x) * a.y;
    }
    return sum < 0;
}

namespace {
bool ReflexAt(const SPoint16* v, int n, int i, bool counterClockwise) {
    SPoint16 p = v[(i + n - 1) % n];
    SPoint16 c = v[i];
    SPoint16 nx = v[(i + 1) % n];
    // For a clockwise ring the neighbours are swapped, which walks it backwards, so one test
    // serves both windings. A straight corner gives 0 and is not reflex.
    return counterClockwise ? GetTurnSign(p, c, nx) == 1 : GetTurnSign(nx, c, p) == 1;
}
} // namespace

bool CFloorPolygon::IsReflexCorner(int i) const {
    if (i < 0 || i >= m_iCount)
        return false;
    return ReflexAt(m_pVertices, m_iCount, i, IsCounterClockwise());
}

void CFloorPolygon::UpdateCornerFlags() {
    FreeFlags(m_pCornerFlags);
    m_pCornerFlags = nullptr;
    m_iFlagCount = 0;
    if (m_iCount <= 0)
        return;
    m_pCornerFlags = NewFlags(m_iCount);
    std::fill_n(m_pCornerFlags, m_iCount, uint8_t{0});
    m_iFlagCount = m_iCount;
    // A triangle or a convex ring has no reflex corner, so the zeros already written are the
    // answer.
    if (m_iCount < 4 || !IsNonConvexRing(m_pVertices, m_iCount))
        return;
    // Worked out once, because it walks the whole ring; asking at each corner would make this
    // quadratic.
    bool ccw = IsCounterClockwise();
    for (int k = 1; k <= m_iCount; ++k) {
        int i = k % m_iCount;
        m_pCornerFlags[i] = ReflexAt(m_pVertices, m_iCount, i, ccw) ? 1 : 0;
    }
}

// Places the source's corners plus (dx, dy) in the float copy and rebuilds the float bounds from
// them. The integer ring is not touched, so callers move it beforehand.
void CFloorPolygon::UpdateFloatCopy(const CFloorPolygon& source, float dx, float dy) {
    // A copy that holds the ring is rewritten in place: footprints move every tick.
    const bool keepCopy =
        m_pFloatCopy && m_iCount > 2 && source.m_iCount >= m_iCount && m_pFloatCopy->iCapacity >= m_iCount;
    if (!keepCopy)
        ReturnFloatCopy(m_pFloatCopy);
    // Read the source's flags before ours are replaced: the source may be this polygon.
    // An array of the ring's size is kept (every entry is written below).
    const uint8_t* sourceFlags = &source == this ? m_pCornerFlags : source.m_pCornerFlags;
    uint8_t* oldFlags = nullptr;
    if (m_iCount <= 0) {
        oldFlags = m_pCornerFlags;
        m_pCornerFlags = nullptr;
        m_iFlagCount = 0;
    } else if (!m_pCornerFlags || m_iFlagCount != m_iCount) {
        oldFlags = m_pCornerFlags;
        m_pCornerFlags = NewFlags(m_iCount);
        m_iFlagCount = m_iCount;
    }
    // The inline array serves old and new flags alike: it stays.
    if (oldFlags == m_pCornerFlags)
        oldFlags = nullptr;
    // A source shorter than this ring would be read past its end: no float copy then.
    if (!keepCopy && m_iCount > 2 && source.m_iCount >= m_iCount)
        m_pFloatCopy = TakeFloatCopy(m_iCount);
    // Reached with fewer than three corners, with a source that is too short, or when memory ran
    // out. The flags become 0 and the bounds keep their old values.
    if (!m_pFloatCopy) {
        if (m_pCornerFlags)
            std::fill_n(m_pCornerFlags, m_iCount, uint8_t{0});
        FreeFlags(oldFlags);
        return;
    }
    ResetBounds();
    // Bounds and arrays in locals: the byte stores of the flags may alias any member.
    const int n = m_iCount;
    SFloatBounds bounds{m_fMinX, m_fMaxX, m_fMinY, m_fMaxY};
    PlaceFloatCorners(source.m_pVertices, n, dx, dy, m_pFloatCopy->pData, bounds);
    m_fMinX = bounds.minX;
    m_fMaxX = bounds.maxX;
    m_fMinY = bounds.minY;
    m_fMaxY = bounds.maxY;
    // Moving a ring does not change which corners are reflex, so the flags are copied, not worked
    // out again.
    if (sourceFlags)
        std::copy_n(sourceFlags, n, m_pCornerFlags);
    else
        std::fill_n(m_pCornerFlags, n, uint8_t{0});
    FreeFlags(oldFlags);
    // Truncation goes towards zero, so one unit of margin keeps the fractions inside: -3.5 gives
    // -4 and 7.9 gives 8.
    int top = TruncToInt(m_fMinY) - 1, bottom = TruncToInt(m_fMaxY) + 1;
    int left = TruncToInt(m_fMinX) - 1, right = TruncToInt(m_fMaxX) + 1;
    // The integer box is only widened here, so after a move it still covers the earlier position
    // as well.
    if (top < m_iTop)
        m_iTop = top;
    if (bottom > m_iBottom)
        m_iBottom = bottom;
    if (left < m_iLeft)
        m_iLeft = left;
    if (right > m_iRight)
        m_iRight = right;
}

// The integer ring moves by the truncated offset and the float copy by the full one. The ring is
// reallocated only when the corner count differs.
void CFloorPolygon::AssignTranslated(const CFloorPolygon& source, float dx, float dy) {
    if (&source == this) {
        // Moving a polygon onto itself: the float copy follows the moved ring.
        int ix = TruncToInt(dx), iy = TruncToInt(dy);
        for (int i = 0; i < m_iCount; ++i)
            m_pVertices[i] = SPoint16{Wrap16(m_pVertices[i].x + ix), Wrap16(m_pVertices[i].y + iy)};
        // The ring has already moved by the whole part, so only the rest is added: 2.75 moves the
        // ring by 2 and the float copy by a further 0.75.
        UpdateFloatCopy(*this, dx - static_cast<float>(ix), dy - static_cast<float>(iy));
        return;
    }
    if (m_iCount != source.m_iCount || !m_pVertices)
        SetRingSize(source.m_iCount);
    int ix = TruncToInt(dx), iy = TruncToInt(dy);
    SPoint16* ring = m_pVertices;
    const SPoint16* from = source.m_pVertices;
    for (int i = 0, n = m_iCount; i < n; ++i)
        ring[i] = SPoint16{Wrap16(ix + from[i].x), Wrap16(iy + from[i].y)};
    UpdateFloatCopy(source, dx, dy);
}

// Gives the float bounds a moved copy would have without building one. On false, for fewer than
// three corners, the output is not written.
bool CFloorPolygon::GetTranslatedBounds(float dx, float dy, SFloatBounds* out) const {
    if (m_iCount <= 2 || !m_pVertices)
        return false;
    // In locals: every query of a mover runs this.
    const SPoint16* v = m_pVertices;
    int minX = v[0].x, maxX = minX, minY = v[0].y, maxY = minY;
    for (int i = 1, n = m_iCount; i < n; ++i) {
        const int x = v[i].x, y = v[i].y;
        minX = x < minX ? x : minX;
        maxX = x > maxX ? x : maxX;
        minY = y < minY ? y : minY;
        maxY = y > maxY ? y : maxY;
    }
    // Rounding keeps order, so the extreme corners stay the extremes once moved.
    SFloatBounds b{kBoundsMinStart, kBoundsMaxStart, kBoundsMinStart, kBoundsMaxStart};
    WidenRange(static_cast<float>(minX) + dx, b.minX, b.maxX);
    WidenRange(static_cast<float>(maxX) + dx, b.minX, b.maxX);
    WidenRange(static_cast<float>(minY) + dy, b.minY, b.maxY);
    WidenRange(static_cast<float>(maxY) + dy, b.minY, b.maxY);
    *out = b;
    return true;
}

// Unlike AssignTranslated, this does not copy the flags: the target keeps its own when the ring
// size is unchanged and has none otherwise. The integer box is left alone too.
void CFloorPolygon::TranslateInto(CFloorPolygon& target, float dx, float dy) const {
    if (&target == this)
        return;
    if (target.m_iCount != m_iCount || !target.m_pVertices) {
        target.SetRingSize(m_iCount);
        // Flags of another ring size would be read past their end.
        target.FreeFlags(target.m_pCornerFlags);
        target.m_pCornerFlags = nullptr;
        target.m_iFlagCount = 0;
    }
    // Returned before the new one is taken, so the pool can hand the same node straight back.
    ReturnFloatCopy(target.m_pFloatCopy);
    target.m_pFloatCopy = TakeFloatCopy(m_iCount);
    target.ResetBounds();
    int16_t ix = static_cast<int16_t>(TruncToInt(dx));
    int16_t iy = static_cast<int16_t>(TruncToInt(dy));
    // Without memory for the float copy the integer ring is still moved, and the float bounds stay
    // at their empty start.
    SPointF* out = target.m_pFloatCopy ? target.m_pFloatCopy->pData : nullptr;
    for (int i = 0; i < m_iCount; ++i) {
        target.m_pVertices[i] = SPoint16{Wrap16(m_pVertices[i].x + ix), Wrap16(m_pVertices[i].y + iy)};
        if (out) {
            out[i].x = static_cast<float>(m_pVertices[i].x) + dx;
            out[i].y = static_cast<float>(m_pVertices[i].y) + dy;
            target.ExtendBounds(out[i].x, out[i].y);
        }
    }
}

bool CFloorPolygon::ReadRing(Platform::BinaryReader& in) {
    int32_t count = in.I32();
    if (in.Failed())
        return false;
    // Checked before SetRingSize, so a damaged count cannot ask for a huge or negative allocation.
    // Zero is valid and gives a null ring.
    if (count < 0 || count > kMaxFloorPolygonVertices) {
        in.Fail();
        return false;
    }
    SetRingSize(count);
    // The ring is stored as the array is laid out: x, y pairs of int16.
    static_assert(sizeof(SPoint16) == 4, "int16 x, int16 y");
    if (count > 0 && !in.Bytes(m_pVertices, sizeof(SPoint16) * static_cast<size_t>(count)))
        std::fill_n(m_pVertices, count, SPoint16{0, 0});
    return in.Ok();
}

// Reads the corners alone and works out bounds and flags from them. A failed read leaves the
// polygon without corners.
bool CFloorPolygon::Load(Platform::BinaryReader& in, int /*unused*/) {
    Clear();
    if (!ReadRing(in)) {
        Clear();
        return false;
    }
    ResetBounds();
    int minX, minY, maxX, maxY;
    if (IntegerBounds(*this, minX, minY, maxX, maxY)) {
        m_fMinX = static_cast<float>(minX);
        m_fMaxX = static_cast<float>(maxX);
        m_fMinY = static_cast<float>(minY);
        m_fMaxY = static_cast<float>(maxY);
    }
    UpdateCornerFlags();
    return true;
}

// Reads the flags after the corners, where Load computes them, and sets no bounds. Five corners
// take 4 + 20 + 5 = 29 bytes.
bool CFloorPolygon::LoadRaw(Platform::BinaryReader& in) {
    Clear();
    if (!ReadRing(in)) {
        Clear();
        return false;
    }
    if (m_iCount > 0) {
        m_pCornerFlags = NewFlags(m_iCount);
        std::fill_n(m_pCornerFlags, m_iCount, uint8_t{0});
        m_iFlagCount = m_iCount;
        in.Bytes(m_pCornerFlags, static_cast<size_t>(m_iCount));
    }
    if (in.Failed()) {
        Clear();
        return false;
    }
    return true;
}

void CFloorPolygon::SaveRaw(Platform::BinaryWriter& out) const {
    out.I32(m_iCount);
    if (m_iCount <= 0)
        return;
    out.Bytes(m_pVertices, sizeof(SPoint16) * static_cast<size_t>(m_iCount));
    // The flags may be missing or shorter than the ring. Zeros fill the rest, so LoadRaw finds one
    // flag for each corner.
    const int32_t flags = m_pCornerFlags ? std::min(m_iFlagCount, m_iCount) : 0;
    if (flags > 0)
        out.Bytes(m_pCornerFlags, static_cast<size_t>(flags));
    if (flags < m_iCount)
        out.Zeros(static_cast<size_t>(m_iCount - flags));
}

// The middle of the bounding box, not the centre of the area. Division truncates towards zero: -3
// and 0 give -1. An empty ring gives 0, 0, and either output may be null.
void CFloorPolygon::GetCenter(int* outX, int* outY) const {
    int cx = 0, cy = 0, minX, minY, maxX, maxY;
    if (IntegerBounds(*this, minX, minY, maxX, maxY)) {
        cx = (minX + maxX) / 2;
        cy = (minY + maxY) / 2;
    }
    if (outX)
        *outX = cx;
    if (outY)
        *outY = cy;
}

namespace {
// Projections of the ring on the axis (cos t, sin t) (along) or (-sin t, cos t) (across).
int Extent(const CFloorPolygon& p, int direction, int x, int y, bool along) {
    // Wraps any direction into 0 to 15, negative ones too: -1 becomes 15.
    double theta = g_DirectionTable[((direction % 16) + 16) % 16].fAngle;
    double c = std::cos(theta), s = std::sin(theta);
    int maxP = -999999, minP = 999999;
    for (int i = 0; i < p.m_iCount; ++i) {
        double vx = p.m_pVertices[i].x - x, vy = p.m_pVertices[i].y - y;
        int proj = TruncToInt(along ? vx * c + vy * s : vy * c - vx * s);
        maxP = proj > maxP ? proj : maxP;
        minP = proj < minP ? proj : minP;
    }
    // Both end units count, so projections from 0 to 10 give 11. The point x, y shifts both ends
    // alike and matters only through truncation. An empty ring keeps the starting values and gives
    // -1999997.
    return maxP - minP + 1;
}
} // namespace

int CFloorPolygon::GetExtentAlong(int direction, int x, int y) const { return Extent(*this, direction, x, y, true); }

int CFloorPolygon::GetExtentAcross(int direction, int x, int y) const { return Extent(*this, direction, x, y, false); }

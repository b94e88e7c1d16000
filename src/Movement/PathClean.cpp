/*
 * Shortens a found path in place, working on an array of points and its count. Both cutting
 * functions compare the straight distance between two points with the length walked between them,
 * and cut where the walk is a clear detour. RemovePathLoops cuts out the middle, TrimPathEnd drops
 * the tail.
 */
#include "Movement/PathSearch.h"

#include <cmath>
#include <initializer_list>

namespace {

float Distance(const SPathPoint& a, const SPathPoint& b) {
    const float dx = a.fX - b.fX, dy = a.fY - b.fY;
    return std::sqrt(dx * dx + dy * dy);
}

float LengthBetween(const SPathPoint* points, int from, int to) {
    float length = 0.0f;
    for (int i = from; i < to; ++i)
        length += Distance(points[i], points[i + 1]);
    return length;
}

bool IsSplitPoint(const SPathPoint& p) { return (p.cTags & kTagSplit) != 0; }

} // namespace

// A kind may carry several bits; the first match in this list wins, so the order is the
// precedence.
int32_t BaseKind(int32_t kind) {
    for (int32_t k : {kNodeShortcut, kNodeCircled, kNodeCircumvent, kNodeSecondPoint, kNodeFinalTurn, kNodeSliding,
                      kNodeBacking, kNodeStraight})
        if (kind & k)
            return k;
    return kNodePlain;
}

// Trying b from the start finds the longest cut for each a, and both ends of the cut stay. With 10
// between the ends and a walk of 50, 50 exceeds 15 and the points between go.
void RemovePathLoops(SPathPoint* points, int* count, bool car) {
    const float limit = car ? 35.0f : 15.0f;
    for (int a = *count - 1; a >= 1; --a) {
        for (int b = 0; b < a - 1; ++b) {
            if (IsSplitPoint(points[b]))
                continue;
            const float d = Distance(points[a], points[b]);
            if (!(d < limit))
                continue;
            // Coinciding points are cut without the length test, which would fail if the whole
            // stretch had length 0.
            if (d != 0.0f && !(LengthBetween(points, b, a) > 1.5f * d))
                continue;
            const int removed = a - b - 1;
            for (int i = a; i < *count; ++i)
                points[i - removed] = points[i];
            *count -= removed;
            // The old point a now sits here; the outer loop goes on with b.
            a = b + 1;
            SPathPoint& p = points[a];
            p.iKind = kNodeShortcut;
            p.cDir = static_cast<uint8_t>(p.cDir & ~kNodeDirSplit);
            p.cTags = 0;
            p.bChanged = true;
            break;
        }
    }
}

// The nearest eligible inner point becomes the new end. At distance 20 a walk of 120 is trimmed,
// one of 90 is kept. Point 0 is no candidate, so at least two points remain.
bool TrimPathEnd(SPathPoint* points, int* count) {
    const int n = *count - 1;
    if (n < 2 || points[n].bChanged)
        return false;
    int best = -1;
    float bestDistance = 200.0f;
    for (int i = 1; i < n; ++i) {
        const SPathPoint& p = points[i];
        if (IsSplitPoint(p) || (p.iKind & 0x1f) || (p.iKind & 0x600))
            continue;
        const float d = Distance(p, points[n]);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    if (best < 0)
        return false;
    if (bestDistance != 0.0f && !(LengthBetween(points, best, n) > 5.0f * bestDistance))
        return false;
    *count = best + 1;
    return true;
}

// The tests world code runs on two outlines, or on one outline and a point.
#include <cmath>

#include "Base/FloatRing.h"
#include "Base/FloorPolygon.h"

namespace {
// Differences and products are taken in double: the side and crossing tests below branch on the
// sign of a cross product, and float rounding could turn a small value into zero or flip it.
struct D2 {
    double x, y;
};

D2 Sub(SPointF a, SPointF b) { return {static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y}; }
// The sign tells on which side of direction a the vector b lies: a = (10, 0) and b = (3, 4) give
// 40, b = (3, -4) gives -40. The five-argument overload below is the segment crossing test, not
// this product.
double Cross(D2 a, D2 b) { return a.x * b.y - a.y * b.x; }
float Min(float a, float b) { return a < b ? a : b; }
float Max(float a, float b) { return a > b ? a : b; }

// y of the segment s1-s2 at x (s1.y for a vertical one).
double YAt(SPointF s1, SPointF s2, double x) {
    // Keeps the division below from a zero divisor. Meet passes a non-vertical segment, so there
    // this is only a guard.
    if (s1.x == s2.x)
        return s1.y;
    return s1.y + (x - s1.x) * (static_cast<double>(s2.y) - s1.y) / (static_cast<double>(s2.x) - s1.x);
}

// The meeting test; with out set it also gives a meeting point. Written so that
// swapping the two segments gives the same answer.
bool Meet(SPointF a1, SPointF a2, SPointF b1, SPointF b2, SPointF* out) {
    // Strict comparisons let boxes that only touch go on, since the ends of both segments count as
    // part of them.
    float aMinX = Min(a1.x, a2.x), aMaxX = Max(a1.x, a2.x), bMinX = Min(b1.x, b2.x), bMaxX = Max(b1.x, b2.x);
    if (aMaxX < bMinX || bMaxX < aMinX)
        return false;
    float aMinY = Min(a1.y, a2.y), aMaxY = Max(a1.y, a2.y), bMinY = Min(b1.y, b2.y), bMaxY = Max(b1.y, b2.y);
    if (aMinY > bMaxY || bMinY > aMaxY)
        return false;
    // Vertical segments are settled first because the equal-slope branch divides by the x extent.
    // A segment of zero length counts as vertical too, so it never reaches that division.
    bool aVertical = a1.x == a2.x, bVertical = b1.x == b2.x;
    // The point given is the greatest shared y: y ranges 0..10 and 5..20 give y = 10.
    if (aVertical && bVertical) {
        // Same x and overlapping y ranges, as the box test has shown.
        if (out)
            *out = SPointF{a1.x, Min(aMaxY, bMaxY)};
        return true;
    }
    // With one vertical segment the question is whether the other one passes its x within its y
    // range. The box test has put that x between the ends of the sloped segment, so YAt
    // interpolates and does not extrapolate.
    if (aVertical || bVertical) {
        SPointF v1 = aVertical ? a1 : b1, s1 = aVertical ? b1 : a1, s2 = aVertical ? b2 : a2;
        float vMinY = aVertical ? aMinY : bMinY, vMaxY = aVertical ? aMaxY : bMaxY;
        double y = YAt(s1, s2, v1.x);
        if (y < vMinY || y > vMaxY)
            return false;
        if (out)
            *out = SPointF{v1.x, static_cast<float>(y)};
        return true;
    }
    D2 d1 = Sub(a2, a1), d2 = Sub(b2, b1);
    double den = Cross(d1, d2);
    if (den == 0) {
        // Equal slopes: on one line when the truncated y-intercepts agree.
        double c1 = a1.y - d1.y / d1.x * a1.x, c2 = b1.y - d2.y / d2.x * b1.x;
        // Truncation is the tolerance for lying on one line: intercepts 3.2 and 3.9 agree, 2.9 and
        // 3.1 do not. Agreement is enough to meet, because the x ranges are known to overlap.
        if (std::trunc(c1) != std::trunc(c2))
            return false;
        if (out) {
            // The left end lying further right is where the shared stretch begins.
            SPointF aLeft = a1.x < a2.x ? a1 : a2, bLeft = b1.x < b2.x ? b1 : b2;
            *out = aLeft.x >= bLeft.x ? aLeft : bLeft;
        }
        return true;
    }
    // Both ends of b strictly on one side of a's line rule a meeting out. A zero passes, so an end
    // that just touches the line still counts.
    double o1 = Cross(d1, Sub(b1, a1)), o2 = Cross(d1, Sub(b2, a1));
    if ((o1 > 0 && o2 > 0) || (o1 < 0 && o2 < 0))
        return false;
    // The same test with the roles exchanged; both are needed, as b may straddle a's line beyond
    // a's ends.
    double o3 = Cross(d2, Sub(a1, b1)), o4 = Cross(d2, Sub(a2, b1));
    if ((o3 > 0 && o4 > 0) || (o3 < 0 && o4 < 0))
        return false;
    if (out) {
        // Position of the meeting point along a. For a from (0, 0) to (10, 0) and b from (2, -2)
        // to (6, 2), den is 40 and the numerator 16, so t = 0.4 and the point is (4, 0).
        double t = Cross(Sub(b1, a1), d2) / den;
        *out = SPointF{static_cast<float>(a1.x + t * d1.x), static_cast<float>(a1.y + t * d1.y)};
    }
    return true;
}

// Half-open crossing: the ends of b are classified by the side of a's line (an end on
// the line counts as the non-positive side) and a's parameter must lie in [0, 1).
bool Cross(SPointF a1, SPointF a2, SPointF b1, SPointF b2, SPointF* out) {
    D2 d1 = Sub(a2, a1);
    double o1 = Cross(d1, Sub(b1, a1)), o2 = Cross(d1, Sub(b2, a1));
    // Counting zero with the negative side makes a shared vertex count once. With a along y = 0,
    // edges (4, -2)-(5, 0) and (5, 0)-(6, 2) give one crossing, from the second edge only. Where
    // the ring merely touches the line, it gives none or two, which leaves parity unchanged.
    if ((o1 > 0) == (o2 > 0))
        return false;
    D2 d2 = Sub(b2, b1);
    double den = Cross(d1, d2);
    // In exact arithmetic den equals o2 - o1 and cannot be zero once the sides differ; the guard
    // covers rounding.
    if (den == 0)
        return false;
    double t = Cross(Sub(b1, a1), d2) / den;
    // t = 1 is excluded, so an edge passing exactly through the end of a parity probe, the tested
    // point, is not counted. The negated form also refuses a NaN.
    if (!(t >= 0 && t < 1))
        return false;
    if (out)
        *out = SPointF{static_cast<float>(a1.x + t * d1.x), static_cast<float>(a1.y + t * d1.y)};
    return true;
}

// The first pair of meeting edges, a's edges outer; false when none meets. An edge
// of a beside the box of b's vertices meets none of b's edges: Meet's own box test
// would refuse each.
bool FindMeetingEdges(const SPointF* fa, int na, const SPointF* fb, int nb, int* outA, int* outB) {
    // Both counts must be positive before fb[0] is read for the box.
    if (na <= 0 || nb <= 0)
        return false;
    float minX = fb[0].x, maxX = fb[0].x, minY = fb[0].y, maxY = fb[0].y;
    for (int j = 1; j < nb; ++j) {
        minX = Min(minX, fb[j].x);
        maxX = Max(maxX, fb[j].x);
        minY = Min(minY, fb[j].y);
        maxY = Max(maxY, fb[j].y);
    }
    // The result depends on the loop order: it pairs the lowest edge of a that meets anything with
    // the lowest edge of b which that edge meets. Callers that report an edge index rely on which
    // ring they pass first.
    for (int i = 0; i < na; ++i) {
        SPointF a1 = fa[i], a2 = fa[i + 1 == na ? 0 : i + 1];
        if (Max(a1.x, a2.x) < minX || maxX < Min(a1.x, a2.x) || Min(a1.y, a2.y) > maxY || minY > Max(a1.y, a2.y))
            continue;
        for (int j = 0; j < nb; ++j) {
            if (Meet(a1, a2, fb[j], fb[j + 1 == nb ? 0 : j + 1], nullptr)) {
                *outA = i;
                *outB = j;
                return true;
            }
        }
    }
    return false;
}

// Each crossing between far and t toggles the answer, so far must lie outside the ring. The probe
// goes in as the half-open segment, far included and t excluded.
bool ParityInside(const SPointF* ring, int n, SPointF far, SPointF t) {
    bool inside = false;
    for (int i = 0; i < n; ++i) {
        if (Cross(far, t, ring[i], ring[i + 1 == n ? 0 : i + 1], nullptr))
            inside = !inside;
    }
    return inside;
}

// Largest y at which an edge meets the vertical probe at x, and the edge first reaching it.
float ProbeLowest(const SPointF* f, int n, SPointF top, SPointF bottom, float start, int* outEdge) {
    // The start value is a floor: when no edge is met below it, that is at a greater y, it comes
    // back unchanged with edge -1.
    float best = start;
    int edge = -1;
    const float x = top.x;
    for (int i = 0; i < n; ++i) {
        const SPointF e1 = f[i], e2 = f[i + 1 == n ? 0 : i + 1];
        // An edge beside the probe's x is refused by Meet's own first test.
        if (x < Min(e1.x, e2.x) || Max(e1.x, e2.x) < x)
            continue;
        SPointF m;
        // The strict comparison keeps the earlier edge when two meet the probe at the same y, as
        // at a shared vertex.
        if (Meet(top, bottom, e1, e2, &m) && m.y > best) {
            best = m.y;
            edge = i;
        }
    }
    if (outEdge)
        *outEdge = edge;
    return best;
}

// The float copies of two polygons whose bounds overlap; false when either has none.
bool OverlappingCopies(const CFloorPolygon& a, const CFloorPolygon& b, const SPointF*& fa, const SPointF*& fb) {
    // The pointers are set even when the answer is false and may then be null; callers read them
    // only after true.
    fa = a.GetFloatVertices();
    fb = b.GetFloatVertices();
    return a.m_iCount > 0 && b.m_iCount > 0 && fa && fb && a.BoundsOverlap(b);
}

// One axis apart by more than 0.5 is enough. A hit within half a unit on both axes counts as being
// at the point itself.
bool OutOfHalfPixel(SPointF m, SPointF p) { return std::fabs(m.x - p.x) > 0.5f || std::fabs(m.y - p.y) > 0.5f; }
} // namespace

bool SegmentsMeetF(SPointF a1, SPointF a2, SPointF b1, SPointF b2) { return Meet(a1, a2, b1, b2, nullptr); }

// The point is written only when the segments meet (cross).
bool SegmentMeetPointF(SPointF a1, SPointF a2, SPointF b1, SPointF b2, SPointF* outPoint) {
    return Meet(a1, a2, b1, b2, outPoint);
}

bool SegmentCrossPointF(SPointF a1, SPointF a2, SPointF b1, SPointF b2, SPointF* outPoint) {
    return Cross(a1, a2, b1, b2, outPoint);
}

// Argument order matters here, unlike in SegmentsMeetF: the half-open rule treats the probe and
// the edge differently.
bool SegmentsCrossF(SPointF probeStart, SPointF probeEnd, SPointF b1, SPointF b2) {
    return Cross(probeStart, probeEnd, b1, b2, nullptr);
}

// For p = (0, 0), q = (10, 5) and r = (0, 10), v is 5 * 0 - 10 * 10 = -100 and the answer 1. So
// with q to the right of p, 1 means that r lies on the side of greater y.
int GetSideOfLine(SPointF p, SPointF q, SPointF r) {
    double v = (static_cast<double>(q.y) - p.y) * (static_cast<double>(r.x) - p.x) -
               (static_cast<double>(r.y) - p.y) * (static_cast<double>(q.x) - p.x);
    return v < 0 ? 1 : (v > 0 ? 2 : 5);
}

// An empty ring or a missing float copy contains nothing. A far point passed by the caller must
// lie outside the outline for the parity to hold.
bool ContainsByParity(const CFloorPolygon& polygon, SPointF point, SPointF far) {
    const SPointF* ring = polygon.GetFloatVertices();
    return ring && polygon.m_iCount > 0 && ParityInside(ring, polygon.m_iCount, far, point);
}

// Bounds that only touch count as overlapping, in line with Meet, which counts shared ends.
bool CFloorPolygon::BoundsOverlap(const CFloorPolygon& b) const {
    return m_fMaxX >= b.m_fMinX && b.m_fMaxX >= m_fMinX && m_fMinY <= b.m_fMaxY && b.m_fMinY <= m_fMaxY;
}

bool CFloorPolygon::Intersects(const CFloorPolygon& b) const {
    const SPointF *fa, *fb;
    if (!OverlappingCopies(*this, b, fa, fb))
        return false;
    int ia, ib;
    // Once no edges meet, the rings are either apart or one lies wholly within the other, so a
    // single vertex of each settles the rest.
    if (FindMeetingEdges(fa, m_iCount, fb, b.m_iCount, &ia, &ib))
        return true;
    return ParityInside(fa, m_iCount, kParityFarPoint, fb[0]) || ParityInside(fb, b.m_iCount, kParityFarPoint, fa[0]);
}

// Hands over the float copy with its bounds so that a bare ring and a polygon go through the same
// test; a null copy is refused there.
int CFloorPolygon::FindCrossingEdge(const CFloorPolygon& b) const {
    return FindCrossingEdgeOf(SFloatRing{GetFloatVertices(), m_iCount, {m_fMinX, m_fMaxX, m_fMinY, m_fMaxY}}, b);
}

int FindCrossingEdgeOf(const SFloatRing& a, const CFloorPolygon& b) {
    const SPointF* fa = a.v;
    const SPointF* fb = b.GetFloatVertices();
    // The bounds test comes last, after counts and pointers, and spares distant outlines the edge
    // by edge search.
    if (a.n <= 0 || b.m_iCount <= 0 || !fa || !fb || !b.BoundsMeet(a.b))
        return -1;
    int ia, ib;
    // This is the lowest edge of b met by the first meeting edge of a, as a's edges are the outer
    // loop.
    if (FindMeetingEdges(fa, a.n, fb, b.m_iCount, &ia, &ib))
        return ib;
    if (IsPointInPolygonF(fa, a.n, fb[0].x, fb[0].y) || IsPointInPolygonF(fb, b.m_iCount, fa[0].x, fa[0].y))
        return -2;
    return -1;
}

int CFloorPolygon::FindOverlapEdge(const CFloorPolygon& b) const {
    const SPointF *fa, *fb;
    if (!OverlappingCopies(*this, b, fa, fb))
        return 0;
    int ia, ib;
    // The rings are passed in exchanged order, so b's edges are the outer loop and ia is the
    // lowest edge of this polygon met by the first meeting edge of b.
    if (FindMeetingEdges(fb, b.m_iCount, fa, m_iCount, &ib, &ia))
        return ia;
    if (IsPointInPolygonF(fa, m_iCount, fb[0].x, fb[0].y) || IsPointInPolygonF(fb, b.m_iCount, fa[0].x, fa[0].y))
        return -1;
    return 0;
}

int CFloorPolygon::Overlaps(const CFloorPolygon& b) const {
    const SPointF *fa, *fb;
    if (!OverlappingCopies(*this, b, fa, fb))
        return 0;
    int ia, ib;
    if (FindMeetingEdges(fa, m_iCount, fb, b.m_iCount, &ia, &ib))
        return 2;
    // Only b's first vertex is tested: when this polygon lies wholly inside b, the answer is 0.
    return ParityInside(fa, m_iCount, kOverlapFarPoint, fb[0]) ? 1 : 0;
}

SIsoExtremes GetIsoExtremes(const CFloorPolygon& polygon) {
    SIsoExtremes e{};
    const SPointF* f = polygon.GetFloatVertices();
    if (!f || polygon.m_iCount == 0)
        return e;
    // Starting from the first vertex, with strict comparisons below, keeps the earliest vertex
    // among equal extremes.
    e.minU = e.maxU = e.minW = e.maxW = f[0];
    float minU = f[0].x - 2 * f[0].y, maxU = minU, minW = f[0].x + 2 * f[0].y, maxW = minW;
    for (int i = 1; i < polygon.m_iCount; ++i) {
        // u stays constant along lines going 2 in x for 1 in y, and w along lines going 2 for -1.
        // The vertex (10, 5) has u = 0 and w = 20.
        float u = f[i].x - 2 * f[i].y, w = f[i].x + 2 * f[i].y;
        if (u < minU) {
            minU = u;
            e.minU = f[i];
        }
        if (u > maxU) {
            maxU = u;
            e.maxU = f[i];
        }
        if (w < minW) {
            minW = w;
            e.minW = f[i];
        }
        if (w > maxW) {
            maxW = w;
            e.maxW = f[i];
        }
    }
    return e;
}

// Works in stages, each used when the one before decides nothing: a vertical probe between two
// crossings of the outlines, containment, a probe at an x both bounds share, then separation along
// the isometric directions. In the probe stages the outline reaching the greater y is in front.
int CFloorPolygon::CompareDrawOrder(const CFloorPolygon& a, const CFloorPolygon& b) {
    const SPointF* fa = a.GetFloatVertices();
    const SPointF* fb = b.GetFloatVertices();
    const int na = a.m_iCount, nb = b.m_iCount;
    if (!fa || !fb || na == 0 || nb == 0)
        return 0;
    // The probe spans both enclosing rectangles, so the owners must keep these up to date: an edge
    // outside that y range is not met.
    const float probeTop = static_cast<float>(a.m_iTop < b.m_iTop ? a.m_iTop : b.m_iTop);
    const float probeBottom = static_cast<float>(a.m_iBottom > b.m_iBottom ? a.m_iBottom : b.m_iBottom);

    if (a.BoundsOverlap(b)) {
        SPointF first{};
        int found = 0;
        // Which side of an edge of a each corner of b lies on, worked out once per edge
        // of a as Cross works it out: an edge of b with both ends on one side crosses none.
        constexpr int kSideCache = 32;
        // The extra entry repeats the first corner, so the closing edge can read j + 1 without
        // wrapping.
        bool above[kSideCache + 1];
        // Larger rings skip the cache and let Cross refuse each edge itself; the result is the
        // same.
        const bool cacheSides = nb <= kSideCache;
        for (int i = 0; i < na && found < 2; ++i) {
            SPointF a1 = fa[i], a2 = fa[i + 1 == na ? 0 : i + 1];
            if (cacheSides) {
                const D2 d1 = Sub(a2, a1);
                for (int j = 0; j < nb; ++j)
                    above[j] = Cross(d1, Sub(fb[j], a1)) > 0;
                above[nb] = above[0];
            }
            for (int j = 0; j < nb; ++j) {
                if (cacheSides && above[j] == above[j + 1])
                    continue;
                SPointF p;
                if (!Cross(a1, a2, fb[j], fb[j + 1 == nb ? 0 : j + 1], &p))
                    continue;
                // The first crossing is only remembered. The second always leads to a return, so
                // after the loops there was at most one.
                if (found++ == 0) {
                    first = p;
                    continue;
                }
                // Halfway between two crossings the outlines are compared away from the points
                // where they coincide: crossings at x = 40 and x = 60 put the probe at x = 50.
                float x = (first.x + p.x) / 2;
                SPointF top{x, probeTop}, bottom{x, probeBottom};
                int ea, eb;
                // The start lies far below ordinary coordinates so that a real meeting replaces
                // it; when neither outline is met, both values are equal and both edges -1.
                float ya = ProbeLowest(fa, na, top, bottom, -1000000.0f, &ea);
                float yb = ProbeLowest(fb, nb, top, bottom, -1000000.0f, &eb);
                if (ya > yb)
                    return 1;
                if (yb > ya)
                    return 2;
                // Must come before the edges are looked up, since -1 is no index.
                if (ea < 0 || eb < 0)
                    return 0;
                SPointF aStart = fa[ea], aEnd = fa[ea + 1 == na ? 0 : ea + 1], bStart = fb[eb],
                        bEnd = fb[eb + 1 == nb ? 0 : eb + 1];
                // At equal depth the edge spanning the other in x wins: a's edge from x = 0 to 100
                // against b's from 20 to 80 puts a in front.
                if (aStart.x < bStart.x && bEnd.x < aEnd.x)
                    return 1;
                if (bStart.x < aStart.x && aEnd.x < bEnd.x)
                    return 2;
                return 0;
            }
        }
        // Reached with fewer than two crossings. If neither first vertex is inside the other
        // outline, control goes on to the probe at a shared x.
        if (ParityInside(fb, nb, kParityFarPoint, fa[0]))
            return -1;
        if (ParityInside(fa, na, kParityFarPoint, fb[0]))
            return -2;
    }

    float x;
    // The probe's x is the first of a's left end, a's right end and b's left end that falls in the
    // other's x range, right end excluded. For a over 0..50 and b over 30..80, a's left end fails
    // and x = 50 is taken.
    bool probe = true;
    if (b.m_fMinX <= a.m_fMinX && a.m_fMinX < b.m_fMaxX)
        x = a.m_fMinX;
    else if (b.m_fMinX <= a.m_fMaxX && a.m_fMaxX < b.m_fMaxX)
        x = a.m_fMaxX;
    else if (a.m_fMinX <= b.m_fMinX && b.m_fMinX < a.m_fMaxX)
        x = b.m_fMinX;
    else
        probe = false;
    if (probe) {
        SPointF top{x, probeTop}, bottom{x, probeBottom};
        // Starting at probeTop makes an outline the probe misses count as reaching no further than
        // the top. A tie goes to b.
        float ya = ProbeLowest(fa, na, top, bottom, probeTop, nullptr);
        float yb = ProbeLowest(fb, nb, top, bottom, probeTop, nullptr);
        return ya > yb ? 1 : 2;
    }

    // Apart in x: separation along the two isometric line directions.
    SIsoExtremes ea = GetIsoExtremes(a), eb = GetIsoExtremes(b);
    // Gives a second point along an isometric line through p; dy = 5 follows constant u, dy = -5
    // constant w.
    auto along = [](SPointF p, float dy) { return SPointF{p.x + 10.0f, p.y + dy}; };
    // The value tested works out to 5 * (b's greatest u - a's least u). With 40 and 100 it is
    // -300, side 1: all of b has smaller u, which is the side of greater y, so b is in front.
    if (GetSideOfLine(ea.minU, along(ea.minU, 5.0f), eb.maxU) == 1)
        return 20;
    if (GetSideOfLine(ea.maxU, along(ea.maxU, 5.0f), eb.minU) == 2)
        return 10;
    // For w the sign turns round: the value is -5 * (b's least w - a's greatest w). With 140 and
    // 100 it is -200, side 1, and b with its greater w is in front.
    if (GetSideOfLine(ea.maxW, along(ea.maxW, -5.0f), eb.minW) == 1)
        return 20;
    if (GetSideOfLine(ea.minW, along(ea.minW, -5.0f), eb.maxW) == 2)
        return 10;
    // No line separates them, so the bounds' middle y decides; equal middles give 10.
    float ca = (a.m_fMinY + a.m_fMaxY) / 2, cb = (b.m_fMinY + b.m_fMaxY) / 2;
    return ca < cb ? 20 : 10;
}

int CFloorPolygon::FindNearestEdge(int x, int y, int* outDistance) const {
    int best = 100000000, index = -1;
    for (int i = 0; i < m_iCount; ++i) {
        SPoint16 p = m_pVertices[i], q = m_pVertices[(i + 1) % m_iCount];
        int d = TruncToInt(NearestSegmentPointFlat(p.x, p.y, q.x, q.y, static_cast<float>(x), static_cast<float>(y),
                                                   nullptr, nullptr));
        // Distances are compared after truncation, so edges at 7.9 and 7.2 tie at 7 and the
        // earlier one is kept. An empty ring leaves index -1 and the distance 100000000.
        if (d < best) {
            best = d;
            index = i;
        }
    }
    if (outDistance)
        *outDistance = best;
    return index;
}

// The value is a whole number, truncated by FindNearestEdge, and 100000000 for an empty ring.
float CFloorPolygon::GetEdgeDistance(int x, int y) const {
    int d;
    FindNearestEdge(x, y, &d);
    return static_cast<float>(d);
}

int CFloorPolygon::GetNearestEdgePoint(float x, float y, SPointF* outPoint) const {
    int best = 1000000;
    SPointF point{0, 0};
    for (int i = 0; i < m_iCount; ++i) {
        SPoint16 p = m_pVertices[i], q = m_pVertices[(i + 1) % m_iCount];
        float rx, ry;
        int d = TruncToInt(NearestSegmentPoint(p.x, p.y, q.x, q.y, x, y, &rx, &ry));
        if (d < best) {
            best = d;
            point = SPointF{rx, ry};
        }
    }
    // An empty ring leaves outPoint untouched and answers 1000000.
    if (outPoint && m_iCount > 0)
        *outPoint = point;
    return best;
}

int CFloorPolygon::FindNearestVisibleEdge(float x, float y) const {
    const SPointF* f = GetFloatVertices();
    const int n = m_iCount;
    if (!f || n == 0)
        return -1;
    const SPointF pt{x, y};
    // From inside, the nearest edge is taken without a sight test; only a point outside goes
    // through the corner search.
    if (ParityInside(f, n, kParityFarPoint, pt)) {
        float best = 0;
        int index = -1;
        for (int i = 0; i < n; ++i) {
            SPointF p = f[i], q = f[(i + 1) % n];
            float d = NearestSegmentPointFlat(p.x, p.y, q.x, q.y, x, y, nullptr, nullptr);
            // The index test accepts the first edge whatever its distance, so the starting value
            // of best does not matter.
            if (index < 0 || d < best) {
                best = d;
                index = i;
            }
        }
        return index;
    }
    // The nearest corner no edge hides (the first of equally near ones).
    auto seen = [&](int v) {
        for (int i = 0; i < n; ++i) {
            SPointF e1 = f[i], e2 = f[(i + 1) % n], m;
            // The corner's own edges always meet the sight line at the corner, so hits within half
            // a unit of either end of the line must not hide it. Hits near an end of the edge are
            // let through too, so grazing another corner does not block the view.
            if (Meet(pt, f[v], e1, e2, &m) && OutOfHalfPixel(m, pt) && OutOfHalfPixel(m, f[v]) &&
                OutOfHalfPixel(m, e1) && OutOfHalfPixel(m, e2))
                return false;
        }
        return true;
    };
    auto squareTo = [&](int v) {
        double dx = static_cast<double>(f[v].x) - x, dy = static_cast<double>(f[v].y) - y;
        return dx * dx + dy * dy;
    };
    // A squared distance: corners 10000 units away or more are never chosen.
    constexpr double kFar = 100000000.0;
    int chosen = -1;
    constexpr int kSortedCorners = 32;
    // Both branches choose the same corner, the nearest seen one and the lowest index among
    // equals. This one only needs room in the fixed arrays.
    if (n <= kSortedCorners) {
        // Nearest first: the corners beyond the first one seen need no sight test.
        double sq[kSortedCorners];
        bool tried[kSortedCorners];
        for (int v = 0; v < n; ++v) {
            sq[v] = squareTo(v);
            // Corners out of range are marked as tried at once, so the loop below never picks
            // them.
            tried[v] = !(sq[v] < kFar);
        }
        for (;;) {
            int next = -1;
            for (int v = 0; v < n; ++v)
                if (!tried[v] && (next < 0 || sq[v] < sq[next]))
                    next = v;
            if (next < 0)
                break;
            if (seen(next)) {
                chosen = next;
                break;
            }
            tried[next] = true;
        }
    } else {
        double best = kFar;
        for (int v = 0; v < n; ++v) {
            const double sq = squareTo(v);
            // The distance is checked first because the sight test walks the whole ring.
            if (sq < best && seen(v)) {
                best = sq;
                chosen = v;
            }
        }
    }
    if (chosen < 0)
        return -1;
    // Edge prev ends at the chosen corner and edge chosen starts there, so both are valid answers.
    // With n = 4 and corner 0, prev is 3, the edge from 3 back to 0.
    int prev = (chosen + n - 1) % n, next = (chosen + 1) % n;
    SPointF c = f[chosen];
    long double toPrev = GetAngleBetween(f[prev].x - c.x, f[prev].y - c.y, x - c.x, y - c.y);
    long double toNext = GetAngleBetween(f[next].x - c.x, f[next].y - c.y, x - c.x, y - c.y);
    // The edge forming the smaller angle with the direction to the point wins; a tie goes to the
    // edge starting at the corner.
    return toPrev < toNext ? prev : chosen;
}

// The first pair is the edge into the corner, the second the edge out of it. Going up (0, -10) and
// then left (-10, 0) turns at an upper right corner, and the answer is 2, the (+x, -y) side.
int GetCornerQuadrant(int dx1, int dy1, int dx2, int dy2) {
    if (dx1 == 0) {
        if (dy1 < 0)
            return dx2 < 0 ? 2 : 1;
        return dx2 < 0 ? 3 : 4;
    }
    if (dy1 == 0) {
        if (dx1 > 0)
            return dy2 < 0 ? 3 : 2;
        return dy2 < 0 ? 4 : 1;
    }
    // Only read where both edges have a y component.
    auto f = [&] { return static_cast<float>(dx1) / static_cast<float>(dy1); };
    auto g = [&] { return static_cast<float>(dx2) / static_cast<float>(dy2); };
    // Where both edges lean the same way, the slopes decide. From (10, -10), f = -1: going on with
    // (10, -5) has g = -2 and gives 1, while (5, -10) has g = -0.5 and gives 3, the opposite side.
    if (dx1 > 0 && dy1 < 0) {
        if (dx2 >= 0)
            return dy2 >= 0 ? 1 : (f() <= g() ? 3 : 1);
        return dy2 <= 0 ? 3 : (f() >= g() ? 3 : 1);
    }
    if (dx1 > 0 && dy1 > 0) {
        if (dx2 > 0)
            return dy2 > 0 ? (f() > g() ? 2 : 4) : 4;
        if (dy2 >= 0)
            return 2;
        if (dx2 == 0)
            return 4;
        return f() >= g() ? 4 : 2;
    }
    if (dx1 < 0 && dy1 < 0) {
        if (dx2 >= 0 && dy2 <= 0)
            return 4;
        // dy2 is positive here, the other values having returned above.
        if (dx2 == 0)
            return 2;
        if (dx2 > 0)
            return f() >= g() ? 2 : 4;
        return dy2 >= 0 ? 2 : (f() > g() ? 4 : 2);
    }
    // dx1 < 0, dy1 > 0
    if (dx2 <= 0 && dy2 <= 0)
        return 3;
    if (dx2 == 0)
        return 1;
    if (dx2 < 0)
        return f() > g() ? 3 : 1;
    return dy2 >= 0 ? 1 : (f() >= g() ? 1 : 3);
}

bool CFloorPolygon::GetCornerPoint(int* outX, int* outY, int corner, int a, int b, bool inside) const {
    if (outX)
        *outX = 0;
    if (outY)
        *outY = 0;
    // Also refuses an empty ring, so the modulo below never has a zero divisor. The outputs are
    // already (0, 0) by then.
    if (corner < 0 || corner >= m_iCount)
        return false;
    const int n = m_iCount;
    SPoint16 p = m_pVertices[(corner + n - 1) % n], c = m_pVertices[corner], nx = m_pVertices[(corner + 1) % n];
    // Both calls describe a turn at c, one walking the ring forward and one backward, so that each
    // adjoining edge gets its own side. For the square (0, 0), (10, 0), (10, 10), (0, 10), corner
    // 1 gives quadrant 2 both times.
    int q1 = GetCornerQuadrant(c.x - p.x, c.y - p.y, nx.x - c.x, nx.y - c.y);
    int q2 = GetCornerQuadrant(c.x - nx.x, c.y - nx.y, p.x - c.x, p.y - c.y);
    bool reflex = GetCornerFlag(corner) != 0;
    // The quadrants lie on the outer side of the turn, which is outside the outline at a convex
    // corner but inside at a reflex one. They are turned to the opposite quadrant, 1 with 3 and 2
    // with 4, when that is not the side asked for.
    if (inside != reflex) {
        auto flip = [](int q) { return q > 2 ? q - 2 : q + 2; };
        q1 = flip(q1);
        q2 = flip(q2);
    }
    int x1 = (q1 == 2 || q1 == 3) ? a : -a, y1 = (q1 == 1 || q1 == 2) ? -b : b;
    int x2 = (q2 == 2 || q2 == 3) ? a : -a, y2 = (q2 == 1 || q2 == 2) ? -b : b;
    // Brings sums back to the ring's 16-bit range; 32760 + 10 becomes -32766.
    auto w = [](int v) { return static_cast<int>(static_cast<int16_t>(v)); };
    // Each adjoining edge is moved as a whole by its own offset and the two lines are intersected.
    // In the square above, a = 3 and b = 2 move the edges to y = -2 and x = 13, so the point is
    // (13, -2).
    int l1ax = w(p.x + x1), l1ay = w(p.y + y1), l1bx = w(c.x + x1), l1by = w(c.y + y1);
    int l2ax = w(nx.x + x2), l2ay = w(nx.y + y2), l2bx = w(c.x + x2), l2by = w(c.y + y2);
    int rx, ry;
    // Without an intersection, the midpoint of the corner's two moved positions is used.
    if (!IntersectLines(l1ax, l1ay, l1bx, l1by, l2ax, l2ay, l2bx, l2by, &rx, &ry)) {
        rx = (l1bx + l2bx) / 2;
        ry = (l1by + l2by) / 2;
    }
    if (outX)
        *outX = rx;
    if (outY)
        *outY = ry;
    return true;
}

SPointF CFloorPolygon::GetBoundsCenter() const {
    // An empty ring answers the origin without reading its bounds.
    if (m_iCount == 0)
        return SPointF{0, 0};
    return SPointF{(m_fMinX + m_fMaxX) / 2, (m_fMinY + m_fMaxY) / 2};
}

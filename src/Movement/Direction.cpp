#include "Movement/Direction.h"

#include "Base/Helper.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr float kTwoPi = 6.2831855f;

// The heading's angle in radians, clockwise from screen-up, 0..pi (both halves).
float AngleFromUp(float dx, float dy) {
    if (dx == 0.0f && dy == 0.0f)
        return 0.0f;
    return static_cast<float>(GetAngleFromNorthRad(dx, dy));
}

} // namespace

int TurnOneStep(int current, int wanted) {
    int c = ((current % 16) + 16) % 16;
    int w = ((wanted % 16) + 16) % 16;
    int d = ((w - c) % 16 + 16) % 16;
    if (d == 0)
        return c;
    return d < 9 ? (c + 1) % 16 : (c + 15) % 16;
}

SInnerBorders g_InnerBorders;

void MakeInnerBorders() {
    g_InnerBorders.end1 = g_DirectionTable[1].fSectorEnd;
    g_InnerBorders.end2 = g_DirectionTable[2].fSectorEnd;
    g_InnerBorders.t1 = std::tan(g_InnerBorders.end1);
    g_InnerBorders.t2 = std::tan(g_InnerBorders.end2);
}

namespace {

// The sector of a heading from its angle, as the table gives the bounds.
int SectorOfAngle(float a, bool westward) {
    if (!westward) {
        for (int d = 1; d <= 8; ++d) {
            const SDirectionRow& r = g_DirectionTable[d];
            if (r.fSectorStart <= a && a < r.fSectorEnd)
                return d;
        }
        return 0;
    }
    a = kTwoPi - a;
    for (int d = 8; d <= 15; ++d) {
        const SDirectionRow& r = g_DirectionTable[d];
        if (r.fSectorStart <= a && a < r.fSectorEnd)
            return d;
    }
    return 0;
}

// The arc cosine is the costly part of a sector look-up, and the path search asks
// for thousands per tick. A bound test "angle >= b" is the same as a test of the
// cosine against cos(b), except where the rounded angle may fall on either side:
// cosines within kCosMargin of a border, and borders near 0 and pi, go to the angle.
constexpr double kCosMargin = 1e-5;
constexpr float kPiAbove = 3.1416f; // above every rounded arc cosine

enum : int8_t { kBoundFalse = 0, kBoundTrue = 1, kBoundUnsure = -1, kBoundByCosine = 2 };

struct SBound {
    int8_t kind = kBoundUnsure;
    double cosine = 0.0;
    // Angle >= b when the cosine is below (first half), or when it is above (second
    // half, where the angle is 2 pi - a).
    bool below = true;
    // The cosine less and plus the margin, made once with the bound.
    double low = 0.0, high = 0.0;
};

SBound ByCosine(double cosine, bool below) {
    SBound t;
    t.kind = kBoundByCosine;
    t.cosine = cosine;
    t.below = below;
    t.low = cosine - kCosMargin;
    t.high = cosine + kCosMargin;
    return t;
}

SBound BoundOf(float b, bool westward) {
    SBound t;
    if (!westward) {
        // a >= b
        if (b <= 0.0f)
            t.kind = kBoundTrue;
        else if (b >= kPiAbove)
            t.kind = kBoundFalse;
        else if (b > 1e-3f && b < kPiAbove - 2e-3f)
            t = ByCosine(std::cos(static_cast<double>(b)), true);
        return t;
    }
    // 2 pi - a >= b, that is a <= B.
    const double B = static_cast<double>(kTwoPi) - static_cast<double>(b);
    t.below = false;
    if (B >= kPiAbove)
        t.kind = kBoundTrue;
    else if (B < -1e-3)
        t.kind = kBoundFalse;
    else if (B > 1e-3 && B < kPiAbove - 2e-3)
        t = ByCosine(std::cos(B), false);
    return t;
}

int Test(const SBound& t, float c) {
    if (t.kind != kBoundByCosine)
        return t.kind;
    const double v = static_cast<double>(c);
    if (v < t.low)
        return t.below ? kBoundTrue : kBoundFalse;
    if (v > t.high)
        return t.below ? kBoundFalse : kBoundTrue;
    return kBoundUnsure;
}

struct SSectorBounds {
    float start[16] = {}, end[16] = {};
    SBound atStart[16], atEnd[16];
    // Where the sectors of a half follow each other without gap, their borders in
    // order (first half, westward half): a sector is then found by halving.
    bool chained[2] = {};
    SBound border[2][9];
    bool made = false;
    uint32_t stamp = 0;
};

// The sectors from..to lie end to start, each with some width.
bool Chained(const SSectorBounds& s, int from, int to) {
    for (int d = from; d <= to; ++d)
        if (!(s.start[d] < s.end[d]) || (d < to && s.end[d] != s.start[d + 1]))
            return false;
    return true;
}

const SSectorBounds& SectorBounds() {
    // Made again whenever the table (filled at start-up) was filled since.
    static SSectorBounds s;
    if (!s.made || s.stamp != g_uDirectionTableStamp) {
        s.stamp = g_uDirectionTableStamp;
        for (int d = 0; d < 16; ++d) {
            s.start[d] = g_DirectionTable[d].fSectorStart;
            s.end[d] = g_DirectionTable[d].fSectorEnd;
        }
        for (int d = 1; d <= 8; ++d) {
            s.atStart[d] = BoundOf(s.start[d], false);
            s.atEnd[d] = BoundOf(s.end[d], false);
        }
        // Direction 8 belongs to both halves: its second-half bounds sit beside the first.
        for (int d = 8; d <= 15; ++d) {
            const int slot = d == 8 ? 0 : d;
            s.atStart[slot] = BoundOf(s.start[d], true);
            s.atEnd[slot] = BoundOf(s.end[d], true);
        }
        s.chained[0] = Chained(s, 1, 8);
        s.chained[1] = Chained(s, 8, 15);
        s.border[0][0] = s.atStart[1];
        s.border[1][0] = s.atStart[0];
        for (int k = 1; k <= 8; ++k) {
            s.border[0][k] = s.atEnd[k];
            s.border[1][k] = s.atEnd[k == 1 ? 0 : 7 + k];
        }
        s.made = true;
    }
    return s;
}

// The sector from the cosine alone; -1 when a bound is too close to tell.
int SectorOfCosine(float c, bool westward) {
    const SSectorBounds& s = SectorBounds();
    if (s.chained[westward]) {
        // The count of borders the angle has passed: the first sector's start is
        // border 0, each sector's end the next one.
        const SBound* border = s.border[westward];
        // A mover stepping toward a point asks for the same sector again and again:
        // the last answer's two borders are tried first.
        static thread_local int s_iLastPassed[2] = {1, 1};
        const int last = s_iLastPassed[westward];
        if (Test(border[last - 1], c) == kBoundTrue && Test(border[last], c) == kBoundFalse)
            return westward ? 7 + last : last;
        int passed = 0, notPassed = 9;
        while (passed < notPassed) {
            const int mid = (passed + notPassed) / 2;
            const int t = Test(border[mid], c);
            if (t == kBoundUnsure)
                return -1;
            if (t)
                passed = mid + 1;
            else
                notPassed = mid;
        }
        if (passed == 0 || passed == 9)
            return 0;
        s_iLastPassed[westward] = passed;
        return westward ? 7 + passed : passed;
    }
    const int first = westward ? 8 : 1, last = westward ? 15 : 8;
    for (int d = first; d <= last; ++d) {
        const int slot = westward && d == 8 ? 0 : d;
        const int atStart = Test(s.atStart[slot], c);
        if (atStart == kBoundUnsure)
            return -1;
        if (!atStart)
            continue;
        const int atEnd = Test(s.atEnd[slot], c);
        if (atEnd == kBoundUnsure)
            return -1;
        if (!atEnd)
            return d;
    }
    return 0;
}

} // namespace

int GetDirectionByAngleBounds(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1, dy = y2 - y1;
    const bool westward = x2 < x1;
    if (dx != 0.0f || dy != 0.0f) {
        // The cosine as the angle is taken from it.
        const float l = std::sqrt(dx * dx + dy * dy);
        if (l != 0.0f) {
            const float c = -dy / l;
            if (std::fabs(c) < 0.9999f) {
                const int d = SectorOfCosine(c, westward);
                if (d >= 0)
                    return d;
            }
        }
    }
    return SectorOfAngle(AngleFromUp(dx, dy), westward);
}

namespace {

// The hysteresis bounds of every direction as arc cosines: "heading beyond own + 3
// degrees" and "heading short of own - 3 degrees", for headings east and west of
// north, as the angles of the heading's cosine they stand for.
struct SSteadyBounds {
    // [direction][west][0: above own + 3, 1: below own - 3]
    SBound bound[16][2][2];
    bool made = false;
    uint32_t stamp = 0;
};

constexpr double kDegPerRad = 57.29577791868204;

// The test "angle a > B" (more = true) or "a < B" (more = false) for a in 0..pi, as a
// bound on cos a; unsure near 0 and pi, where the rounded angle may fall either way.
SBound AngleBound(double B, bool more) {
    SBound t;
    if (B < -1e-3) {
        t.kind = more ? kBoundTrue : kBoundFalse;
    } else if (B > static_cast<double>(kPiAbove) + 1e-3) {
        t.kind = more ? kBoundFalse : kBoundTrue;
    } else if (B > 1e-3 && B < static_cast<double>(kPiAbove) - 2e-3) {
        // a > B when the cosine lies below cos B.
        t = ByCosine(std::cos(B), more);
    }
    return t;
}

const SSteadyBounds& SteadyBounds() {
    static SSteadyBounds s;
    if (!s.made || s.stamp != g_uDirectionTableStamp) {
        s.stamp = g_uDirectionTableStamp;
        for (int d = 0; d < 16; ++d) {
            const float own = g_DirectionTable[d].fAngleDeg;
            const float above = own + 3.0f, below = own - 3.0f;
            // East: the heading is the angle itself. West: it is 360 minus the angle.
            s.bound[d][0][0] = AngleBound(static_cast<double>(above) / kDegPerRad, true);
            s.bound[d][0][1] = AngleBound(static_cast<double>(below) / kDegPerRad, false);
            s.bound[d][1][0] = AngleBound((360.0 - static_cast<double>(above)) / kDegPerRad, false);
            s.bound[d][1][1] = AngleBound((360.0 - static_cast<double>(below)) / kDegPerRad, true);
        }
        s.made = true;
    }
    return s;
}

} // namespace

int GetSteadyDirectionApart(int c, int r, float px, float py, float tx, float ty) {
    if (r == c)
        return r;
    if (std::abs(static_cast<int>(px - tx)) < 8 && std::abs(static_cast<int>(py - ty)) < 8)
        return c;
    const int diff = std::abs(c - r);
    if (diff != 1 && diff != 15)
        return r;
    if (diff == 15)
        return r; // the pair 15 / 0 has no angle order
    {
        // The heading's cosine against the bound decides without the arc cosine,
        // unless it lies too close to tell.
        const float x = tx - px, y = ty - py;
        const float l = std::sqrt(x * x + y * y);
        const float cosine = l == 0.0f ? 0.0f : -y / l;
        if (cosine >= -1.0f && cosine <= 1.0f && c >= 0 && c < 16) {
            const int t = Test(SteadyBounds().bound[c][px > tx ? 1 : 0][r == c + 1 ? 0 : 1], cosine);
            if (t != kBoundUnsure)
                return t ? r : c;
        }
    }
    float heading = static_cast<float>(GetAngleFromNorth(tx - px, ty - py));
    if (px > tx)
        heading = 360.0f - heading;
    const float own = g_DirectionTable[c].fAngleDeg;
    if (r == c + 1)
        return heading > own + 3.0f ? r : c;
    return heading < own - 3.0f ? r : c;
}

bool HasReachedPoint(int d, float x, float y, float tx, float ty) {
    d = ((d % 16) + 16) % 16;
    if (d == 0)
        return y <= ty;
    if (d < 4)
        return x >= tx && y <= ty;
    if (d == 4)
        return x >= tx;
    if (d < 8)
        return x >= tx && y >= ty;
    if (d == 8)
        return y >= ty;
    if (d < 12)
        return x <= tx && y >= ty;
    if (d == 12)
        return x <= tx;
    return x <= tx && y <= ty;
}

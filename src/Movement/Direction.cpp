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

// Inner direction 0, 1 or 2 of a quadrant counted from the vertical axis: the
// borders are those of the table's sectors, as tangents of |dx| / |dy|.
int InnerStep(float adx, float ady) {
    // The tangents follow the table, which is filled at start-up.
    static float end1 = -1.0f, end2 = -1.0f, t1 = 0.0f, t2 = 0.0f;
    if (g_DirectionTable[1].fSectorEnd != end1 || g_DirectionTable[2].fSectorEnd != end2) {
        end1 = g_DirectionTable[1].fSectorEnd;
        end2 = g_DirectionTable[2].fSectorEnd;
        t1 = std::tan(end1);
        t2 = std::tan(end2);
    }
    if (adx <= ady)
        return 0; // the first border lies beyond |dx| = |dy|
    if (adx < ady * t1)
        return 0;
    if (adx < ady * t2)
        return 1;
    return 2;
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

int GetDirectionOfHeading(float dx, float dy) {
    if (dx == 0.0f)
        return dy > 0.0f ? 8 : 0;
    if (dy == 0.0f)
        return dx > 0.0f ? 4 : 12;
    const int k = InnerStep(std::fabs(dx), std::fabs(dy));
    if (dx > 0.0f && dy < 0.0f)
        return 1 + k;
    if (dx > 0.0f)
        return 7 - k;
    if (dy > 0.0f)
        return 9 + k;
    return 15 - k;
}

int GetDirectionByAngleBounds(float x1, float y1, float x2, float y2) {
    float a = AngleFromUp(x2 - x1, y2 - y1);
    if (!(x2 < x1)) {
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

int GetSteadyDirectionFrom(int c, int r, float px, float py, float tx, float ty) {
    if (r == c)
        return r;
    if (std::abs(static_cast<int>(px - tx)) < 8 && std::abs(static_cast<int>(py - ty)) < 8)
        return c;
    const int diff = std::abs(c - r);
    if (diff != 1 && diff != 15)
        return r;
    if (diff == 15)
        return r; // the pair 15 / 0 has no angle order
    float heading = static_cast<float>(GetAngleFromNorth(tx - px, ty - py));
    if (px > tx)
        heading = 360.0f - heading;
    const float own = g_DirectionTable[c].fAngleDeg;
    if (r == c + 1)
        return heading > own + 3.0f ? r : c;
    return heading < own - 3.0f ? r : c;
}

void ClampAtTarget(int d, float* x, float* y, float tx, float ty) {
    d = ((d % 16) + 16) % 16;
    auto both = [&] {
        *x = tx;
        *y = ty;
    };
    if (d == 0) {
        if (*y <= ty)
            both();
    } else if (d < 4) {
        if (*x >= tx)
            *x = tx;
        if (*y <= ty)
            *y = ty;
    } else if (d == 4) {
        if (*x >= tx)
            both();
    } else if (d < 8) {
        if (*x >= tx)
            *x = tx;
        if (*y >= ty)
            *y = ty;
    } else if (d == 8) {
        if (*y >= ty)
            both();
    } else if (d < 12) {
        if (*x <= tx)
            *x = tx;
        if (*y >= ty)
            *y = ty;
    } else if (d == 12) {
        if (*x <= tx)
            both();
    } else {
        if (*x <= tx)
            *x = tx;
        if (*y <= ty)
            *y = ty;
    }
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

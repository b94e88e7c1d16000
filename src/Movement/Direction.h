#pragma once
#include "Base/Helper.h"

#include <cmath>
#include <cstdint>

// Direction rules of movers on the isometric ground plane (directions 0..15,
// clockwise from screen-up). The path follower adds its reverse bit on top.

// One turning step from current toward wanted: clockwise when the clockwise
// distance is below 9 (so an opposite direction is reached clockwise);
// current itself when both are equal.
int TurnOneStep(int current, int wanted);

// The tangents of the table's first two inner sector ends, made again whenever the
// table (filled at start-up) changed.
struct SInnerBorders {
    float end1 = -1.0f, end2 = -1.0f;
    float t1 = 0.0f, t2 = 0.0f;
};
extern SInnerBorders g_InnerBorders;
void MakeInnerBorders();

// Inner direction 0, 1 or 2 of a quadrant counted from the vertical axis: the
// borders are those of the table's sectors, as tangents of |dx| / |dy|.
inline int InnerStepOfHeading(float adx, float ady) {
    if (g_DirectionTable[1].fSectorEnd != g_InnerBorders.end1 || g_DirectionTable[2].fSectorEnd != g_InnerBorders.end2)
        MakeInnerBorders();
    if (adx <= ady)
        return 0; // the first border lies beyond |dx| = |dy|
    if (adx < ady * g_InnerBorders.t1)
        return 0;
    if (adx < ady * g_InnerBorders.t2)
        return 1;
    return 2;
}

// The direction of the vector (dx, dy) by its quadrant: the axes give exactly
// 0, 4, 8 and 12, every other vector one of the three inner directions of its
// quadrant. Inline: every step of every probe asks.
inline int GetDirectionOfHeading(float dx, float dy) {
    if (dx == 0.0f)
        return dy > 0.0f ? 8 : 0;
    if (dy == 0.0f)
        return dx > 0.0f ? 4 : 12;
    const int k = InnerStepOfHeading(std::fabs(dx), std::fabs(dy));
    if (dx > 0.0f && dy < 0.0f)
        return 1 + k;
    if (dx > 0.0f)
        return 7 - k;
    if (dy > 0.0f)
        return 9 + k;
    return 15 - k;
}

// The sector of the heading from (x1, y1) to (x2, y2) by the table's angle bounds;
// 0 when no sector holds it.
int GetDirectionByAngleBounds(float x1, float y1, float x2, float y2);

// The hysteresis of cars: r is the plain direction of the heading from P to T, c
// the current one. A keep zone of 8 units around the target and 3 degrees around
// c's angle keep c.
int GetSteadyDirectionApart(int c, int r, float px, float py, float tx, float ty);
inline int GetSteadyDirectionFrom(int c, int r, float px, float py, float tx, float ty) {
    // Mostly the heading keeps its direction: that needs no angle.
    return r == c ? r : GetSteadyDirectionApart(c, r, px, py, tx, ty);
}

// Snaps the coordinates that reached or passed the target in the direction of
// travel onto the target's.
// Inline: every step of a probe asks.
inline void ClampAtTarget(int d, float* x, float* y, float tx, float ty) {
    d = ((d % 16) + 16) % 16;
    if (d == 0) {
        if (*y <= ty) {
            *x = tx;
            *y = ty;
        }
    } else if (d < 4) {
        if (*x >= tx)
            *x = tx;
        if (*y <= ty)
            *y = ty;
    } else if (d == 4) {
        if (*x >= tx) {
            *x = tx;
            *y = ty;
        }
    } else if (d < 8) {
        if (*x >= tx)
            *x = tx;
        if (*y >= ty)
            *y = ty;
    } else if (d == 8) {
        if (*y >= ty) {
            *x = tx;
            *y = ty;
        }
    } else if (d < 12) {
        if (*x <= tx)
            *x = tx;
        if (*y >= ty)
            *y = ty;
    } else if (d == 12) {
        if (*x <= tx) {
            *x = tx;
            *y = ty;
        }
    } else {
        if (*x <= tx)
            *x = tx;
        if (*y <= ty)
            *y = ty;
    }
}

// Whether a point facing d has reached or passed (tx, ty) (the go action's
// arrival test; the same sectors as the clamp).
bool HasReachedPoint(int d, float x, float y, float tx, float ty);

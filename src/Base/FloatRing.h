#pragma once
#include "Base/FloorPolygon.h"

// A moved outline's float corners and bounds alone, which is all the crossing test
// reads: a query need not build a whole polygon to test one. Null corners for an
// outline without a float copy (fewer than three corners).
struct SFloatRing {
    const SPointF* v;
    int n;
    SFloatBounds b;
};

// The integer ring moved by (dx, dy) as float corners, with b widened to take them in.
// Bounds in locals: the caller's stores may alias them.
inline void PlaceFloatCorners(const SPoint16* from, int n, float dx, float dy, SPointF* out, SFloatBounds& b) {
    float minX = b.minX, maxX = b.maxX, minY = b.minY, maxY = b.maxY;
    for (int i = 0; i < n; ++i) {
        const float x = static_cast<float>(from[i].x) + dx;
        const float y = static_cast<float>(from[i].y) + dy;
        out[i] = SPointF{x, y};
        minX = x < minX ? x : minX;
        maxX = x > maxX ? x : maxX;
        minY = y < minY ? y : minY;
        maxY = y > maxY ? y : maxY;
    }
    b = {minX, maxX, minY, maxY};
}

// What a.FindCrossingEdge(b) answers for a polygon a with these corners and bounds.
int FindCrossingEdgeOf(const SFloatRing& a, const CFloorPolygon& b);

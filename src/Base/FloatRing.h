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

// What a.FindCrossingEdge(b) answers for a polygon a with these corners and bounds.
int FindCrossingEdgeOf(const SFloatRing& a, const CFloorPolygon& b);

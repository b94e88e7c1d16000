// Floor polygons in both stream forms (type and level files; savegames), then the
// queries that work on their corners.
#include "fuzz/FuzzSupport.h"

#include "Base/FloorPolygon.h"
#include "Base/Helper.h"
#include "Platform/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsNothing);
    if (size < 1)
        return 0;
    // The first byte picks the form and the corner offsets.
    const uint8_t pick = data[0];
    Platform::BinaryReader in = Platform::BinaryReader::FromMemory(data + 1, size - 1);
    CFloorPolygon p;
    bool ok = pick & 1 ? p.LoadRaw(in) : p.Load(in);
    if (!ok || p.m_iCount == 0)
        return 0;
    p.UpdateCornerFlags();
    CFloorPolygon copy;
    copy.AssignTranslated(p, 0.5f, -0.5f);
    const int a = (pick >> 1) & 7, b = (pick >> 4) & 7;
    for (int i = 0; i < p.m_iCount && i < 256; ++i) {
        int x = 0, y = 0;
        p.GetCornerPoint(&x, &y, i, a, b, (pick & 0x80) != 0);
        IsPointInPolygon(p, x, y);
        IsPointInPolygonF(p, static_cast<float>(x), static_cast<float>(y));
        const SPoint16& v = p.m_pVertices[i];
        IntersectSegmentPolygon(v.x, v.y, x, y, p.m_pVertices, p.m_iCount, &x, &y);
        p.FindNearestEdge(x, y);
        p.GetEdgeDistance(x, y);
        SPointF nearest;
        p.GetNearestEdgePoint(static_cast<float>(x), static_cast<float>(y), &nearest);
    }
    p.IsCounterClockwise();
    copy.Intersects(p);
    copy.Overlaps(p);
    CFloorPolygon::CompareDrawOrder(copy, p);
    return 0;
}

#pragma once
#include <vector>

#include "Base/FloorPolygon.h"
#include "Platform/Stream.h"
#include "writers/FloorPolygonWriter.h"

namespace kv2test {

using Ring = std::vector<SPoint16>;

// A polygon read from the plain stream form of the ring (flags and bounds set,
// no float copy).
inline void LoadRing(CFloorPolygon& out, const Ring& ring) {
    Platform::MemorySink sink;
    Platform::BinaryWriter w(sink);
    kv2w::WriteFloorPolygon(w, ring);
    Platform::BinaryReader r = Platform::BinaryReader::FromMemory(sink.Data().data(), sink.Data().size());
    out.Load(r, 1);
}

// A placed footprint: the ring moved by (dx, dy) with its float copy.
inline void Place(CFloorPolygon& out, const Ring& ring, float dx = 0, float dy = 0) {
    CFloorPolygon source;
    LoadRing(source, ring);
    out.AssignTranslated(source, dx, dy);
}

inline Ring Rect(int x0, int y0, int x1, int y1) {
    auto s = [](int v) { return static_cast<int16_t>(v); };
    return {{s(x0), s(y0)}, {s(x1), s(y0)}, {s(x1), s(y1)}, {s(x0), s(y1)}};
}

inline Ring Reversed(Ring r) { return Ring(r.rbegin(), r.rend()); }

} // namespace kv2test

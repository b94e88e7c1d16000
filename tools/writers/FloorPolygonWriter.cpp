/*
 * Writes a polygon ring as a vertex count and coordinate pairs; the saved form calls the plain one
 * and then appends its flag bytes.
 */
#include "writers/FloorPolygonWriter.h"

#include "Platform/Stream.h"

namespace kv2w {

void WriteFloorPolygon(Platform::BinaryWriter& out, const std::vector<SPoint16>& ring) {
    out.I32(static_cast<int32_t>(ring.size()));
    for (const SPoint16& v : ring) {
        out.I16(v.x);
        out.I16(v.y);
    }
}

void WriteSavedFloorPolygon(Platform::BinaryWriter& out, const std::vector<SPoint16>& ring,
                            const std::vector<uint8_t>& flags) {
    WriteFloorPolygon(out, ring);
    // The ring alone sets the number of flag bytes, so surplus flags are dropped.
    for (size_t i = 0; i < ring.size(); ++i)
        out.U8(i < flags.size() ? flags[i] : 0);
}

} // namespace kv2w

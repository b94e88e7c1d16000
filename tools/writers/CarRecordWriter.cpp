/*
 * Writes one car record to memory in a fixed field order, without padding for fields its version
 * lacks. A version 2 record therefore goes straight from y to visible, and version 3 puts only
 * height between them.
 */
#include "writers/CarRecordWriter.h"

#include "Platform/Stream.h"

namespace kv2w {

std::vector<uint8_t> CarRecordBytes(const CarRecord& r) {
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    out.I32(r.version);
    out.String(r.name, true);
    out.String(r.type, false);
    out.I16(r.x);
    out.I16(r.y);
    if (r.version >= 3)
        out.I32(r.height);
    if (r.version >= 4) {
        out.F32(r.speed);
        out.I32(r.unused);
        out.I8(r.drawLevel);
    }
    out.U8(r.visible);
    out.U8(r.vehicle);
    out.I32(r.animation);
    out.U8(r.direction);
    out.U8(r.mode);
    return sink.Data();
}

} // namespace kv2w

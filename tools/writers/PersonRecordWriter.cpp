/*
 * Writes one person as a flat run of fields whose presence depends on the record's version, which
 * therefore goes first. PersonRecordBytes wraps the same writer around a memory sink, so both
 * entry points give the same layout.
 */
#include "writers/PersonRecordWriter.h"

#include "Platform/Stream.h"

namespace kv2w {

void WritePersonRecord(Platform::BinaryWriter& out, const PersonRecord& r) {
    const int32_t v = r.version;
    out.I32(v);
    out.String(r.name);
    out.String(r.type);
    out.I32(r.house);
    // With house -1 the door is left out and the record is four bytes shorter.
    if (r.house != -1)
        out.I32(r.houseDoor);
    out.I32(r.path);
    out.I32(r.pathPoint);
    out.I32(r.pathForward);
    if (v >= 4) {
        out.I32(r.path2);
        out.I32(r.path2Point);
        out.I32(r.path2Forward);
    }
    out.I16(r.drawX);
    out.I16(r.drawY);
    if (v >= 6)
        out.I32(r.height);
    out.U8(r.visible);
    out.U8(r.vehicle);
    out.U8(r.injured);
    if (v >= 7)
        out.U8(r.beingCarried);
    if (v >= 8)
        out.I8(r.drawLevel);
    out.I32(r.animation);
    out.U8(r.direction);
    out.I32(r.role);
    out.I32(r.mode);
    out.U8(r.contamination);
    out.U8(r.bleeds);
    out.I32(r.health);
    out.I16(r.healthLoss);
    out.I16(r.healing);
    if (v >= 3)
        out.I32(r.attackRange);
    if (v >= 4) {
        out.U8(r.alarmed);
        out.I32(r.attackCone);
    }
    // These version 2 fields come after those of versions 3 and 4: fields sit by position in the
    // record, not by the version that added them.
    if (v >= 2) {
        out.I32(r.viewDistance);
        out.I32(r.viewAngle);
        out.I32(r.shotStrength);
        out.I32(r.shotInterval);
    }
    if (v >= 5)
        out.I32(r.door);
}

std::vector<uint8_t> PersonRecordBytes(const PersonRecord& r) {
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    WritePersonRecord(out, r);
    out.Close();
    return sink.Data();
}

} // namespace kv2w

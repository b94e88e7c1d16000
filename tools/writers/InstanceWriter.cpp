/*
 * Serialises the placed objects and houses of a level, each record starting with its own version,
 * which decides the optional fields. Object records grow with their children, whereas house
 * records pad or cut both sides to a fixed number of slots and store them field by field.
 */
#include "writers/InstanceWriter.h"

#include "Platform/Stream.h"
#include "writers/TypeWriterCommon.h"

namespace kv2w {

std::vector<uint8_t> ObjectRecordBytes(const ObjectRecord& r) {
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    const int32_t v = r.version;
    out.I32(v);
    out.String(r.name);
    if (v >= 5)
        out.I32(r.emitter);
    out.String(r.typeName, false);
    // An empty type name ends the type reference; no category follows it.
    if (!r.typeName.empty())
        out.String(r.category);
    out.I32(r.houseIndex);
    // The link door is present only with a house index other than -1.
    if (r.houseIndex != -1)
        out.I32(r.linkDoor);
    if (v >= 11)
        out.I32(r.houseDoor);
    out.I32(PackPoint(r.position));
    if (v >= 8)
        out.I32(r.height);
    out.U8(r.visible);
    out.U8(r.vehicle);
    out.U8(r.flags[0]);
    // First version of each flag after the first. Version 10 passes the tests for 4, 6 and 10, so
    // it writes flags[1] to flags[3].
    const int from[6] = {4, 6, 10, 12, 13, 15};
    for (int i = 0; i < 6; ++i)
        if (v >= from[i])
            out.U8(r.flags[static_cast<size_t>(i) + 1]);
    out.U8(r.graphicState);
    out.I32(r.frame);
    out.U8(r.playMode);
    out.U8(r.opacity);
    if (v >= 14)
        out.I8(r.drawLevel);
    if (v >= 7) {
        out.I32(static_cast<int32_t>(r.children.size()));
        for (const ObjectRecordChild& c : r.children) {
            if (v >= 9)
                out.I32(c.id);
            out.U8(c.visible);
            out.I32(c.frame);
            out.U8(c.playMode);
        }
    }
    return sink.Data();
}

std::vector<uint8_t> HouseRecordBytes(const HouseRecord& r) {
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    const int32_t v = r.version;
    out.I32(v);
    out.String(r.name);
    out.String(r.typeName, false);
    out.I32(PackPoint(r.position));
    if (v >= 5)
        out.I32(r.height);
    out.U8(r.visible);
    out.U8(r.vehicle);
    out.U8(r.coolDown);
    out.U8(r.graphicState);
    out.I32(r.frame);
    out.U8(r.playMode);
    out.U8(r.reserved);
    if (v >= 4)
        out.I32(r.entry);
    if (v >= 8)
        out.I8(r.drawLevel);
    if (v >= 7)
        out.U8(r.burning);
    const size_t n = v >= 6 ? 64 : 32;
    // Brings a side to exactly n slots: in version 6, 70 children are cut to 64, and 3 are
    // followed by 61 empty ones. The filler spells out its zeros because the struct's defaults
    // would make unused slots visible.
    auto slots = [n](const std::vector<HouseRecordChild>& side) {
        std::vector<HouseRecordChild> all(side.begin(), side.begin() + static_cast<long>(std::min(n, side.size())));
        all.resize(n, HouseRecordChild{0, 0, 0, 0});
        return all;
    };
    const std::vector<HouseRecordChild> outdoor = slots(r.outdoor), indoor = slots(r.indoor);
    if (v >= 6) {
        for (const auto& c : outdoor)
            out.I32(c.id);
        for (const auto& c : indoor)
            out.I32(c.id);
    }
    // The columns are stored one after another: visibility for all outdoor and then all indoor
    // slots, next the start frames, then the play modes.
    for (const auto* side : {&outdoor, &indoor})
        for (const auto& c : *side)
            out.U8(c.visible);
    for (const auto* side : {&outdoor, &indoor})
        for (const auto& c : *side)
            out.I32(c.startFrame);
    for (const auto* side : {&outdoor, &indoor})
        for (const auto& c : *side)
            out.U8(c.playMode);
    return sink.Data();
}

} // namespace kv2w

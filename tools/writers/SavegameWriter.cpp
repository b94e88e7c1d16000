/*
 * Turns the savegame structures into byte vectors, each function filling its own MemorySink
 * through a BinaryWriter in the order the file needs. The world block and the overview block are
 * built on their own, and SavegameBytes puts whatever bytes stand in blocks, unchanged, after the
 * header and the thumbnail. Tables are written by position, with -1 for an empty place, so a
 * reader can count along without an index list.
 */
#include "writers/SavegameWriter.h"

#include "Platform/Stream.h"

namespace kv2w {

std::vector<uint8_t> WorldBlockBytes(const WorldBlock& b) {
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    out.Zeros(64);
    out.CountedString(b.level);
    for (int32_t count : b.highWater)
        out.I32(count);
    out.I32(static_cast<int32_t>(b.gazers.size()));
    for (size_t t = 0; t < b.slots.size(); ++t) {
        // next moves on only when its slot's index equals i, so indices must ascend without
        // repeats and stay below the high-water count. With highWater 4 and slots 1 and 3 the loop
        // writes -1, slot 1, -1, slot 3.
        size_t next = 0;
        for (int32_t i = 0; i < b.highWater[t]; ++i) {
            if (next < b.slots[t].size() && b.slots[t][next].index == i) {
                const WorldBlockSlot& s = b.slots[t][next++];
                out.I32(s.index);
                // Only table 3, the persons, has this extra value between index and record.
                if (t == 3)
                    out.I32(s.selector);
                out.Bytes(s.record.data(), s.record.size());
            } else {
                out.I32(-1);
            }
        }
    }
    // The position in the vector is the gazer's number, so empty ones must stay in place.
    for (size_t i = 0; i < b.gazers.size(); ++i) {
        if (!b.gazers[i]) {
            out.I32(-1);
            continue;
        }
        out.I32(static_cast<int32_t>(i));
        out.I32(b.gazers[i]->x);
        out.I32(b.gazers[i]->y);
        out.I32(b.gazers[i]->radius);
        out.CountedString(b.gazers[i]->name);
    }
    out.U8(0);
    out.I32(b.tiles);
    out.I16(b.columns);
    out.I16(b.rows);
    out.I32(b.pixelWidth);
    out.I32(b.pixelHeight);
    for (int32_t v : b.clock)
        out.I32(v);
    out.I32(b.idCounter);
    for (int32_t v : b.specialCars)
        out.I32(v);
    for (int32_t v : b.tint)
        out.I32(v);
    return sink.Data();
}

namespace {

// int32 n, then n bytes without a closing zero byte.
void OverviewName(Platform::BinaryWriter& out, const std::string& name, std::optional<int32_t> length) {
    // A given length replaces only the number; the name's real bytes still follow in full.
    out.I32(length.value_or(static_cast<int32_t>(name.size())));
    out.Bytes(name.data(), name.size());
}

void OverviewPlaces(Platform::BinaryWriter& out, const std::vector<OverviewPlace>& places, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const OverviewPlace* p = nullptr;
        // There is no break, so the last of several entries with the same position wins. Entries
        // outside 0 to count - 1 are not written.
        for (const OverviewPlace& q : places)
            if (q.at == i)
                p = &q;
        if (!p) {
            out.I32(-1);
            continue;
        }
        const OverviewRecord& r = p->record;
        out.I32(p->number.value_or(i));
        out.I32(r.route);
        out.F32(r.progress);
        out.I32(r.point);
        // crewCount changes only this number, while the loop below writes as many names as crew
        // holds.
        out.I32(r.crewCount.value_or(static_cast<int32_t>(r.crew.size())));
        out.I32(r.targetX);
        out.I32(r.targetY);
        out.I32(r.x);
        out.I32(r.y);
        out.I32(r.spare);
        for (const std::string& member : r.crew)
            OverviewName(out, member, r.crewNameLength);
        OverviewName(out, r.car, r.carNameLength);
    }
}

} // namespace

std::vector<uint8_t> OverviewBlockBytes(const OverviewBlock& b) {
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    out.U8(b.arrived);
    out.I32(b.entryCount.value_or(static_cast<int32_t>(b.entries.size())));
    out.I32(b.stackSize);
    // The entries fill 64 positions however few are given; the stack's length is the stackSize
    // written just before.
    OverviewPlaces(out, b.entries, 64);
    OverviewPlaces(out, b.stack, b.stackSize);
    return sink.Data();
}

std::vector<uint8_t> SavegameBytes(const SavegameFile& f) {
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    out.I32(f.version);
    // With the int32 version this makes a head of 64 bytes.
    out.Zeros(60);
    out.I32(f.mission);
    out.I32(f.ticks);
    if (f.description)
        out.CountedString(*f.description);
    else
        out.I32(0);
    // The picture is 79 * 57 = 4503 pixels in every case: a short thumbnail is filled up with
    // opaque black and surplus pixels are dropped.
    for (size_t i = 0; i < 79u * 57u; ++i)
        out.U32(i < f.thumbnail.size() ? f.thumbnail[i] : 0xFF000000u);
    out.Bytes(f.blocks.data(), f.blocks.size());
    return sink.Data();
}

} // namespace kv2w

/*
 * Serialises a house type into one byte block and saves it under the game directory. The fields go
 * out in a fixed sequence, and the version decides which of them are present, so moving a write or
 * changing a threshold shifts everything after it. Data of one door or picture is spread over
 * several passes, which must all walk the list in the same order.
 */
#include "writers/HouseTypeWriter.h"

#include "Platform/Stream.h"
#include "World/TypeFile.h"
#include "writers/WriterFile.h"

namespace kv2w {

namespace {

// The colour and quad follow only when the light flag is set, so a child's length depends on its
// data as well as on the version.
void WriteChild(Platform::BinaryWriter& out, const HouseChild& c, int v) {
    out.String(c.category, false);
    out.String(c.name, false);
    out.I32(PackPoint(c.offset));
    if (v >= 7) {
        out.Bool(c.lit);
        out.I32(c.lightMode);
    }
    if (v >= 8) {
        out.Bool(c.lightFlag);
        if (c.lightFlag) {
            out.U32(c.lightColor);
            WriteQuad(out, c.lightQuad);
        }
    }
    if (v >= 9)
        out.I32(c.id);
}

} // namespace

std::vector<uint8_t> HouseTypeFileBytes(const HouseTypeFile& f) {
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    const int v = f.version;
    // Nine bytes: eight letters and the terminating zero.
    out.Bytes("HOUSETYP", 9);
    out.I32(v);
    // One presence flag per picture comes here, while the picture data closes the file in the same
    // order.
    for (const GraphicWriter& g : f.pictures)
        out.Bool(static_cast<bool>(g));
    if (v >= 9) {
        out.I32(f.outdoorIdCounter);
        out.I32(f.indoorIdCounter);
    }
    if (v >= 4) {
        out.String(f.material, false);
        out.String(f.terrain, false);
        out.String(f.terrainAfterFire, false);
    }
    WriteFloorPolygon(out, f.footprint);
    // This count also serves the two later door loops, which write none of their own.
    out.I32(static_cast<int32_t>(f.doors.size()));
    for (const HouseDoor& d : f.doors)
        WriteFloorPolygon(out, d.polygon);
    out.I32(PackPoint(f.entrance));
    out.I32(f.entranceDir);
    for (const HouseDoor& d : f.doors) {
        out.I32(PackPoint(d.approach));
        out.I32(d.approachDir);
        if (v >= 11)
            out.I32(d.value);
    }
    for (const HouseDoor& d : f.doors) {
        out.I32(PackPoint(d.point));
        out.I32(d.dir);
    }
    if (v >= 5) {
        for (const auto* list : {&f.outdoorChildren, &f.indoorChildren}) {
            out.I32(static_cast<int32_t>(list->size()));
            for (const HouseChild& c : *list)
                WriteChild(out, c, v);
        }
    }
    if (v >= 6)
        for (const auto& list : f.flames) {
            out.I32(static_cast<int32_t>(list.size()));
            for (const HouseFlame& flame : list)
                WriteFlameRecord(out, flame, false, v >= 10, v >= 12);
        }
    for (const GraphicWriter& g : f.pictures)
        WriteGraphic(out, g, v >= 4);
    return sink.Data();
}

bool WriteHouseType(std::string_view gameDir, const HouseTypeFile& file, bool compressed) {
    return SaveBytes(MakeTypeFilePath(gameDir, "Houses", file.name, "kht"), HouseTypeFileBytes(file), compressed);
}

} // namespace kv2w

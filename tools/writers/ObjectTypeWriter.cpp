/*
 * Serialises an object type into memory field by field, then saves the bytes under its category
 * folder. The layout forks once, on the category: a particle type ends after its emitter and draw
 * layer, while an ordinary type goes on through children and fires to its pictures. No field
 * carries a tag, so the order of the writes and their version checks are the format itself.
 */
#include "writers/ObjectTypeWriter.h"

#include "Platform/Stream.h"
#include "Platform/Text.h"
#include "World/TypeFile.h"
#include "writers/WriterFile.h"

namespace kv2w {

namespace {

// The offset follows only a non-empty name; writing it after an empty one would shift every later
// field.
void WriteNamed(Platform::BinaryWriter& out, const NamedType& t) {
    out.String(t.name, false);
    if (!t.name.empty())
        out.I32(PackPoint(t.offset));
}

void WriteChild(Platform::BinaryWriter& out, const ObjectChild& c, int v) {
    if (v >= 12)
        out.I32(c.id);
    if (v >= 11)
        out.I32(c.group);
    out.String(c.category, false);
    out.String(c.name, false);
    out.I32(PackPoint(c.offset));
    if (v >= 7) {
        out.Bool(c.lit);
        out.I32(c.lightMode);
    }
    // The visibility table carries its own byte count, zero for none. The light fields depend on
    // the lit flag written just above, so a child of version 7 or 8 has only that flag and the
    // mode, even when lit.
    if (v >= 9) {
        out.I32(static_cast<int32_t>(c.visibility.size()));
        out.Bytes(c.visibility.data(), c.visibility.size());
        if (c.lit) {
            out.Bool(c.glow);
            out.Bool(c.lightFlag);
            out.I32(c.storedValue);
            out.U32(c.lightColor);
            WriteQuad(out, c.storedQuad);
            WriteQuad(out, c.lightQuad);
        }
    }
}

} // namespace

void WriteEmitterSettings(Platform::BinaryWriter& out, const EmitterSettings& e) {
    for (int32_t i : {e.unused, e.emitMode, e.shape, e.particles, e.lifetime, e.rate})
        out.I32(i);
    out.U32(e.startColor);
    out.U32(e.endColor);
    for (float f : {e.areaX, e.areaY, e.velX, e.velY, e.spreadX, e.spreadY, e.accX, e.accY})
        out.F32(f);
    out.I32(e.blend);
    out.F32(e.startSize);
    out.F32(e.endSize);
}

bool IsParticleCategory(std::string_view category) { return Platform::EqualsNoCase(category, "Particle FX"); }

std::vector<uint8_t> ObjectTypeFileBytes(const ObjectTypeFile& f) {
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    const int v = f.version;
    // Seven bytes: the six letters and the terminating zero of the literal.
    out.Bytes("OBJTYP", 7);
    out.I32(v);
    if (v >= 15)
        out.String(f.note, false);
    if (IsParticleCategory(f.category)) {
        WriteFloorPolygon(out, f.footprint);
        WriteEmitterSettings(out, f.emitter);
        if (v >= 13)
            out.U8(f.drawLayer);
        return sink.Data();
    }
    // One presence byte per picture slot; the graphics themselves come at the very end, in the
    // same slot order.
    for (const GraphicWriter& g : f.pictures)
        out.Bool(static_cast<bool>(g));
    out.U8(f.opacity);
    out.U8(f.flags[0]);
    // Entry i gates flags[i + 1]. Version 14, for example, passes 6, 10 and 14, so flags[1] to
    // flags[3] follow the unconditional flags[0].
    const int flagVersions[5] = {6, 10, 14, 17, 19};
    for (int i = 0; i < 5; ++i)
        if (v >= flagVersions[i])
            out.U8(f.flags[i + 1]);
    out.U8(f.drawLayer);
    out.U8(f.sight);
    out.U8(f.burntSight);
    out.String(f.material, false);
    out.String(f.terrain, false);
    out.String(f.terrainAfterFire, false);
    WriteNamed(out, f.explosion);
    if (!f.explosion.name.empty()) {
        out.I32(f.explosionValue1);
        out.I32(f.explosionValue2);
    }
    if (v >= 8) {
        WriteNamed(out, f.wreck);
        WriteNamed(out, f.smut);
        WriteNamed(out, f.smoke);
    }
    WriteFloorPolygon(out, f.footprint);
    // Version 11 has neither this group nor the counter below: from then on each child stores a
    // group of its own.
    if (v >= 3 && v <= 10)
        out.I32(f.defaultGroup);
    if (v >= 12)
        out.I32(f.idCounter);
    out.I32(static_cast<int32_t>(f.children.size()));
    for (const ObjectChild& c : f.children)
        WriteChild(out, c, v);
    if (v >= 5)
        for (const auto* list : {&f.smallFires, &f.bigFires}) {
            out.I32(static_cast<int32_t>(list->size()));
            for (const ObjectFire& fire : *list)
                WriteFlameRecord(out, fire, true, v >= 16, v >= 18);
        }
    for (const GraphicWriter& g : f.pictures)
        WriteGraphic(out, g, v >= 4);
    return sink.Data();
}

bool WriteObjectType(std::string_view gameDir, const ObjectTypeFile& file, bool compressed) {
    std::string folder = "Objects/" + file.category;
    return SaveBytes(MakeTypeFilePath(gameDir, folder, file.name, "kot"), ObjectTypeFileBytes(file), compressed);
}

} // namespace kv2w

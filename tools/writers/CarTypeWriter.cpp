/*
 * Builds a car type file in memory and saves it under the game directory. CarTypeFileBytes writes
 * the fields in one fixed order, with the file version deciding which blocks exist and which form
 * they take; WriteAnimations adds the animation list at the end. Nothing marks where a block
 * starts, so a reader has to follow the same version tests and flags in the same order.
 */
#include "writers/CarTypeWriter.h"

#include "Platform/Stream.h"
#include "World/TypeFile.h"
#include "writers/WriterFile.h"

namespace kv2w {

void WriteAnimations(Platform::BinaryWriter& out, const std::vector<Animation>& animations, bool withVersion) {
    out.I32(static_cast<int32_t>(animations.size()));
    for (const Animation& a : animations) {
        out.FixedString(a.name, 21);
        for (const GraphicWriter& g : a.directions) {
            // The flag tells whether this direction has a graphic; WriteGraphic is called in both
            // cases.
            out.I32(g ? 1 : 0);
            WriteGraphic(out, g, withVersion);
        }
    }
}

std::vector<uint8_t> CarTypeFileBytes(const CarTypeFile& f) {
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    const int v = f.version;
    out.Bytes("CARTYP", 7);
    out.I32(v);
    if (v >= 11)
        out.String(f.note, false);
    for (const Polygon& p : f.footprints)
        WriteFloorPolygon(out, p);
    if (v >= 10) {
        for (const Box16& b : f.selFrames)
            WriteBox(out, b);
    } else if (v >= 6) {
        // Versions 6 to 9 have zeros in this place instead of the selection frames, and older ones
        // have nothing.
        out.Zeros(16);
    }
    out.I32(f.typeParamA);
    out.F32(f.speed);
    if (v >= 9)
        out.F32(f.overviewSpeed);
    else
        out.I32(f.overviewDivisor);
    out.I8(f.voice);
    out.I32(f.typeParamB);
    out.U8(0);
    out.I32(f.crew);
    out.I16(f.symbol);
    out.String(f.explosion, false);
    // Position and delay follow only a name that is not empty, so the name itself serves as the
    // flag. Smut and smoke work the same way.
    if (!f.explosion.empty()) {
        out.I16(f.explosionPos.x);
        out.I16(f.explosionPos.y);
        out.I32(f.explosionDelay);
    }
    if (v >= 7) {
        if (v >= 11) {
            out.String(f.wreck, false);
            if (!f.wreck.empty())
                for (SPoint16 p : f.wreckOffset) {
                    out.I16(p.x);
                    out.I16(p.y);
                }
        } else {
            // The old wreck field: a name and a number that no reader keeps.
            out.String(f.wreck, false);
            if (!f.wreck.empty())
                out.I32(0);
        }
        out.String(f.smut, false);
        if (!f.smut.empty()) {
            out.I16(f.smutPos.x);
            out.I16(f.smutPos.y);
        }
        out.String(f.smoke, false);
        if (!f.smoke.empty()) {
            out.I16(f.smokePos.x);
            out.I16(f.smokePos.y);
        }
    }
    out.String(f.material, false);
    out.I32(f.passClass);
    out.I32(f.priority);
    // Points are grouped by direction first: those of all exit sets for direction 0, then for
    // direction 1. An absent set still writes -1111 for both coordinates, which keeps the block
    // the same length.
    for (int d = 0; d < 16; ++d)
        for (const CarExitSet& s : f.exits) {
            out.I16(s.present ? s.points[d].x : int16_t(-1111));
            out.I16(s.present ? s.points[d].y : int16_t(-1111));
        }
    // The modes come after all the points, and absent sets write theirs too.
    if (v >= 4)
        for (const CarExitSet& s : f.exits)
            out.I32(s.mode);
    out.Bool(f.hasCannon);
    if (f.hasCannon) {
        WriteGraphic(out, f.cannon.graphic, v >= 4);
        for (SPoint16 p : f.cannon.mount) {
            out.I16(p.x);
            out.I16(p.y);
        }
        for (SPoint16 p : f.cannon.nozzle) {
            out.I16(p.x);
            out.I16(p.y);
        }
        out.I16(f.cannon.waterPower);
        out.I16(f.cannon.nozzleHeight);
        out.I16(f.cannon.range);
    }
    // Lights given for a version below 8 are left out without an error.
    if (v >= 8) {
        out.I32(static_cast<int32_t>(f.lights.size()));
        for (const CarLight& l : f.lights) {
            for (int d = 0; d < 16; ++d) {
                out.Bool(l.front[d]);
                out.I32(l.pos[d].x);
                out.I32(l.pos[d].y);
                WriteQuad(out, l.quad[d]);
            }
            out.I32(l.blinkRate);
            out.I32(l.phase);
            out.Bool(l.nightOnly);
            out.U32(l.color);
            out.U32(l.groundColor);
            out.Bool(l.groundLight);
        }
    }
    WriteAnimations(out, f.animations, v >= 4);
    return sink.Data();
}

bool WriteCarType(std::string_view gameDir, const CarTypeFile& file, bool compressed) {
    return SaveBytes(MakeTypeFilePath(gameDir, "Cars", file.name, "kct"), CarTypeFileBytes(file), compressed);
}

} // namespace kv2w

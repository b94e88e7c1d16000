/*
 * Builds a person type in memory, with the version choosing both which blocks exist and how names
 * are encoded, and saves it in the persons folder. The animations close the file after the
 * footprints and boxes.
 */
#include "writers/PersonTypeWriter.h"

#include "Platform/Stream.h"
#include "World/TypeFile.h"
#include "writers/WriterFile.h"

namespace kv2w {

std::vector<uint8_t> PersonTypeFileBytes(const PersonTypeFile& f) {
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    const int v = f.version;
    // Used for the car and blood names alike, so both change encoding together at version 6.
    auto name = [&](const std::string& s) {
        if (v >= 6)
            out.String(s, true);
        else
            out.FixedString(s, 21);
    };
    out.Bytes("MENTYP", 7);
    out.I32(v);
    out.I32(f.typeParamA);
    out.F32(f.speed);
    out.I8(f.voice);
    out.U8(f.voiceVariant);
    out.I32(f.typeParamB);
    out.U8(0);
    out.I16(f.symbol);
    if (v >= 7)
        out.I32(f.value7);
    out.I32(static_cast<int32_t>(f.canGoInCar.size()));
    for (const std::string& car : f.canGoInCar)
        name(car);
    out.I16(f.damageDivisor);
    // Unlike an object type's named parts, the offset is written even when the name is empty,
    // which keeps 16 full entries.
    for (int d = 0; d < 16; ++d) {
        name(f.blood[d]);
        out.I16(f.bloodOffset[d].x);
        out.I16(f.bloodOffset[d].y);
    }
    WriteFloorPolygon(out, f.footprint);
    if (v >= 3)
        for (const Polygon& p : f.lyingFootprints)
            WriteFloorPolygon(out, p);
    // Boxes alternate, standing then lying for each index. Versions 5 to 7 hold a zero block of
    // fixed size here, and older ones go straight to the animations.
    if (v >= 8) {
        for (int d = 0; d < 16; ++d) {
            WriteBox(out, f.standBoxes[d]);
            WriteBox(out, f.lyingBoxes[d]);
        }
    } else if (v >= 5) {
        out.Zeros(272);
    }
    WriteAnimations(out, f.animations, v >= 4);
    return sink.Data();
}

bool WritePersonType(std::string_view gameDir, const PersonTypeFile& file, bool compressed) {
    return SaveBytes(MakeTypeFilePath(gameDir, "Persons", file.name, "kpt"), PersonTypeFileBytes(file), compressed);
}

} // namespace kv2w

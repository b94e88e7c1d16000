/*
 * Builds the material and terrain tables in memory and hands them to SaveBytes, whose result the
 * Write functions return. Both tables share one layout: a magic text, an int32 count, then for
 * each record its name, its text and a fixed run of int32 values. The default tables supply
 * records for either path.
 */
#include "writers/StuffWriter.h"

#include "Platform/Stream.h"
#include "writers/WriterFile.h"

namespace kv2w {

std::vector<uint8_t> MaterialFileBytes(const std::vector<MaterialRecord>& records) {
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    // 14 characters and the closing zero byte make 15.
    out.Bytes("MATERIAL V1.00", 15);
    out.I32(static_cast<int32_t>(records.size()));
    for (const MaterialRecord& r : records) {
        out.CountedString(r.name);
        out.CountedString(r.text);
        // The values carry no tags, so this order is the format itself.
        for (int32_t v : {r.ignitionHeat, r.cooling, r.energy, r.maxHeat, r.burnRate, r.heatRadius})
            out.I32(v);
    }
    return sink.Data();
}

std::vector<uint8_t> TerrainFileBytes(const std::vector<TerrainRecord>& records, int version) {
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    // The same threshold picks the magic here and the number of passage values below; the two must
    // agree, since the file holds no other sign of how long a record is. The length 14 counts the
    // closing zero.
    out.Bytes(version >= 101 ? "TERRAIN V1.01" : "TERRAIN V1.00", 14);
    out.I32(static_cast<int32_t>(records.size()));
    for (const TerrainRecord& r : records) {
        out.CountedString(r.name);
        out.CountedString(r.text);
        for (int c = 0; c < (version >= 101 ? 9 : 8); ++c)
            out.I32(r.passage[c]);
    }
    return sink.Data();
}

bool WriteMaterialFile(const std::string& gamePath, const std::vector<MaterialRecord>& records, bool compressed) {
    return SaveBytes(gamePath, MaterialFileBytes(records), compressed);
}

bool WriteTerrainFile(const std::string& gamePath, const std::vector<TerrainRecord>& records, int version,
                      bool compressed) {
    return SaveBytes(gamePath, TerrainFileBytes(records, version), compressed);
}

// Each row fills a MaterialRecord by position, so reordering that struct's fields would silently
// shift the numbers. The largest value, 2000000000, still fits int32_t, which ends at 2147483647.
std::vector<MaterialRecord> DefaultMaterials() {
    // ignition heat, cooling, energy, maximum heat, burn rate, heat radius
    return {
        {"Holz", "Holz", 4000, 20, 4000000, 20000, 200, 120},
        {"Car", "Fahrzeug", 6000, 30, 3000000, 25000, 150, 100},
        {"unbrennbar", "brennt nicht", 2000000000, 1000, 0, 0, 0, 0},
        {"Stein", "Gebäude aus Stein", 8000, 40, 8000000, 30000, 120, 160},
        {"Papier", "leicht entzündlich", 1000, 10, 500000, 10000, 400, 80},
        {"Schweroel", "brennt lange", 3000, 20, 2000000000, 12000, 100, 100},
        {"Ballonhuelle", "brennt lange und langsam", 3000, 20, 2000000000, 3000, 1, 100},
        // Leaking oil: a fire its feed holds small, that grows only slowly once the feed stops.
        {"Oel", "ausgelaufenes Öl", 3000, 20, 2000000, 12000, 1, 60},
    };
}

// All nine passage values are spelled out because a shorter brace list would leave the rest at 0,
// not at the default 100. Class 4 is the exception in two rows: grass gives it 0, and water gives
// 100 to it alone.
std::vector<TerrainRecord> DefaultTerrains() {
    TerrainRecord street{"Strasse", "Straße", {100, 100, 100, 100, 100, 100, 100, 100, 100}};
    TerrainRecord free{"kein Hindernis", "frei", {100, 100, 100, 100, 100, 100, 100, 100, 100}};
    TerrainRecord block{"Gebaeude", "unpassierbar", {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    TerrainRecord grass{"Wiese", "langsam", {60, 60, 60, 60, 0, 60, 80, 100, 100}};
    TerrainRecord water{"Wasser", "nur Schwimmer", {0, 0, 0, 0, 100, 0, 0, 0, 0}};
    return {street, free, block, grass, water};
}

} // namespace kv2w

#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writers of "Data\material.dat" and "Data\terrain.dat".
namespace kv2w {

struct MaterialRecord {
    std::string name;
    std::string text;
    int32_t ignitionHeat = 0;
    int32_t cooling = 0;
    int32_t energy = 0;
    int32_t maxHeat = 0;
    int32_t burnRate = 0;
    int32_t heatRadius = 0;
};

struct TerrainRecord {
    std::string name;
    std::string text;
    // Classes 0 to 8; version 100 files leave out class 8.
    int32_t passage[9] = {100, 100, 100, 100, 100, 100, 100, 100, 100};
};

std::vector<uint8_t> MaterialFileBytes(const std::vector<MaterialRecord>& records);
// version 100 ("TERRAIN V1.00") or 101.
std::vector<uint8_t> TerrainFileBytes(const std::vector<TerrainRecord>& records, int version = 101);

bool WriteMaterialFile(const std::string& gamePath, const std::vector<MaterialRecord>& records,
                       bool compressed = false);
bool WriteTerrainFile(const std::string& gamePath, const std::vector<TerrainRecord>& records, int version = 101,
                      bool compressed = false);

// The tables a sample game needs: "Car", "unbrennbar", "Holz", ... and
// "Strasse", "kein Hindernis", "Gebaeude", ...
std::vector<MaterialRecord> DefaultMaterials();
std::vector<TerrainRecord> DefaultTerrains();

} // namespace kv2w

#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "World/Material.h"
#include "World/Terrain.h"

constexpr const char* kMaterialFile = "Data\\material.dat";
constexpr const char* kTerrainFile = "Data\\terrain.dat";
// Longest string a material or terrain record may hold, its zero byte counted.
constexpr int32_t kStuffStringMax = 1024;

// Owner of the material and terrain tables, read once at start-up.
class CStuffHolder {
public:
    CStuffHolder() = default;
    virtual ~CStuffHolder();

    void LoadMaterials();
    void LoadTerrains();
    void FreeMaterials();
    void FreeTerrains();

    // First record of that name, ignoring case; null when there is none.
    CMaterial* FindMaterial(std::string_view name) const;
    CTerrain* FindTerrain(std::string_view name) const;
    // First record of the table, or null when it is empty.
    CMaterial* FirstMaterial() const;
    CTerrain* FirstTerrain() const;

    int32_t m_iMaterialCount = 0;
    std::vector<std::unique_ptr<CMaterial>> m_ppMaterials;
    int32_t m_iTerrainCount = 0;
    std::vector<std::unique_ptr<CTerrain>> m_ppTerrains;
    // The record named exactly "Strasse".
    CTerrain* m_pStreet = nullptr;
};

extern CStuffHolder* g_pStuffHolder;

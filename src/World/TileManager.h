#pragma once
#include "Base/Direct3d.h"

#include <cstdint>
#include <vector>

// The texture rectangle of one tile slot of a page.
struct CTileUV {
    int32_t iPage = 0;
    float fUMin = 0, fVMin = 0, fUMax = 0, fVMax = 0;
};

// A 256 x 256 texture holding 32 tiles, four a row.
struct CTilePage {
    CTexture* pTexture = nullptr;
    CTileUV aTiles[32];
    int32_t iTileCount = 0;
    int32_t iPageIndex = 0;
};

constexpr int32_t kTilesPerSheet = 140;
constexpr int32_t kTilesPerPage = 32;

// The background tiles: cut once from their sheets "Background/BackNNNN.pcx" into
// shared texture pages; a level's tile numbers become page entries (page × 32 + slot).
class CTileManager {
public:
    CTileManager() = default;
    virtual ~CTileManager();
    CTileManager(const CTileManager&) = delete;
    CTileManager& operator=(const CTileManager&) = delete;

    // Counts the sheets; always true.
    bool Init();
    // Tile numbers into page entries, in place; a number no sheet holds becomes -1.
    bool LoadTiles(int32_t* numbers, int32_t count);
    CTilePage* GetFreePage();
    void FreeTiles();

    int32_t m_iTileCount = 0;
    std::vector<CTilePage> m_pPages;
    int32_t m_iPageCount = 0;
    std::vector<int32_t> m_piTileEntries;

private:
    // False when the tile could not be written into its page.
    bool CutTile(int32_t n, const uint8_t* sheet, const uint8_t* palette, const char* sheetPath);
};

extern CTileManager* g_pTileManager;

// A sheet pixel's palette colour as an A1R5G5B5 texel; pure blue is transparent.
uint16_t TileTexel(uint8_t r, uint8_t g, uint8_t b);

/*
 * Cuts background tiles out of numbered 640 by 480 palette pictures and packs them into shared
 * textures. Init must run first: it counts the sheets and sizes m_piTileEntries, the table from
 * tile number to page entry, where -1 means not cut yet. LoadTiles then goes through the sheets,
 * has CutTile cut the wanted tiles that have no entry, and turns the caller's numbers into
 * entries. FreeTiles drops textures and entries together, so no entry points to a page that is
 * gone.
 */
#include "World/TileManager.h"

#include "Base/Config.h"
#include "Base/Log.h"
#include "Base/Picture.h"
#include "Platform/Stream.h"

#include <algorithm>
#include <cstdio>
#include <string>

CTileManager* g_pTileManager = nullptr;

namespace {

constexpr const char* kSource = "src/Game/TileManager";

std::string SheetPath(int32_t sheet) {
    char path[600];
    std::snprintf(path, sizeof path, "%s/Background/Back%04d.pcx", g_Config.GamePath, sheet);
    return path;
}

bool SheetExists(int32_t sheet) { return Platform::BinaryReader::OpenFile(SheetPath(sheet)) != nullptr; }

} // namespace

// Each colour keeps its top five bits, and the top bit of the texel marks it opaque: black gives
// 0x8000, pure blue 0x001F. The test uses the full eight bits, so (0, 0, 250) still comes out
// opaque as 0x801F.
uint16_t TileTexel(uint8_t r, uint8_t g, uint8_t b) {
    uint16_t texel = static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
    if (!(r == 0 && g == 0 && b == 255))
        texel |= 0x8000;
    return texel;
}

CTileManager::~CTileManager() { FreeTiles(); }

bool CTileManager::Init() {
    FreeTiles();
    m_iTileCount = 0;
    // Counting stops at the first missing sheet, so a gap hides those after it. Three sheets give
    // 420 tiles, numbered 0 to 419.
    for (int32_t s = 1; SheetExists(s); ++s)
        m_iTileCount += kTilesPerSheet;
    m_piTileEntries.assign(static_cast<size_t>(m_iTileCount), -1);
    return true;
}

void CTileManager::FreeTiles() {
    std::fill(m_piTileEntries.begin(), m_piTileEntries.end(), -1);
    for (CTilePage& page : m_pPages) {
        if (page.pTexture)
            g_Direct3d.ReleaseTexture(page.pTexture);
        page.pTexture = nullptr;
    }
    m_pPages.clear();
    m_iPageCount = 0;
}

// The pointer leads into m_pPages, so it holds only until the next page is added or the pages are
// freed.
CTilePage* CTileManager::GetFreePage() {
    for (CTilePage& page : m_pPages)
        if (page.iTileCount < kTilesPerPage)
            return &page;
    CTilePage page;
    page.iPageIndex = static_cast<int32_t>(m_pPages.size());
    page.pTexture = g_Direct3d.CreateTexture(256, 256, Platform::PixelFormat::A1R5G5B5);
    m_pPages.push_back(page);
    m_iPageCount = static_cast<int32_t>(m_pPages.size());
    return &m_pPages.back();
}

bool CTileManager::CutTile(int32_t n, const uint8_t* sheet, const uint8_t* palette, const char* sheetPath) {
    CTilePage* page = GetFreePage();
    const int32_t slot = page->iTileCount;
    // Slot 5 lies in the second column of the second row: left 64, top 32.
    const int32_t left = 64 * (slot % 4), top = 32 * (slot / 4);
    Platform::LockedRect locked;
    Platform::Rect rect{left, top, left + 64, top + 32};
    // A page without a texture cannot take the tile.
    if (!page->pTexture || !page->pTexture->Lock(locked, &rect)) {
        ReportError(kSource, 115, 0, "Error creating texture for Tile %d from File %s", n, sheetPath);
        return false;
    }
    const int32_t i = n % kTilesPerSheet;
    const int32_t row = i / 10, column = i % 10;
    for (int32_t y = 0; y < 32; ++y) {
        auto* out =
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.bits) + static_cast<ptrdiff_t>(y) * locked.pitch);
        for (int32_t x = 0; x < 64; ++x) {
            // A tile is 62 pixels wide on its sheet, so the last two texels of each slot row stay
            // transparent.
            if (x >= 62) {
                out[x] = 0;
                continue;
            }
            // Tiles stand 63 pixels apart across and 33 down, after a one-pixel edge: tile 25 of a
            // sheet (row 2, column 5) starts at x 316, y 67.
            const uint8_t p =
                sheet[static_cast<size_t>(33 * row + 1 + y) * 640 + static_cast<size_t>(63 * column + 1 + x)];
            out[x] = TileTexel(palette[3 * p], palette[3 * p + 1], palette[3 * p + 2]);
        }
    }
    page->pTexture->Unlock();
    CTileUV& uv = page->aTiles[slot];
    uv.iPage = page->iPageIndex;
    uv.fUMin = static_cast<float>(left) / 256;
    uv.fVMin = static_cast<float>(top) / 256;
    uv.fUMax = static_cast<float>(left + 64) / 256;
    uv.fVMax = static_cast<float>(top + 32) / 256;
    // Slot and entry are taken only now, so a failed lock leaves both free.
    ++page->iTileCount;
    m_piTileEntries[static_cast<size_t>(n)] = page->iPageIndex * kTilesPerPage + slot;
    return true;
}

bool CTileManager::LoadTiles(int32_t* numbers, int32_t count) {
    if (!numbers || count < 1)
        return false;
    // A number no sheet holds stays without a tile.
    std::vector<int32_t> result(static_cast<size_t>(count), -1);
    for (int32_t s = 1; SheetExists(s); ++s) {
        const std::string path = SheetPath(s);
        uint8_t palette[768] = {};
        int width = 0, height = 0, bits = 0;
        std::unique_ptr<uint8_t[]> sheet = LoadPCX(path.c_str(), palette, &width, &height, &bits);
        if (!sheet || width < 640 || height < 480 || bits != 8) {
            ReportError(kSource, 86, 0, "Error loading File %s", path.c_str());
            std::copy(result.begin(), result.end(), numbers);
            return false;
        }
        // The rows are read 640 bytes apart: a wider sheet is packed to 640 first.
        std::vector<uint8_t> packed;
        const uint8_t* pixels = sheet.get();
        if (width != 640) {
            packed.resize(static_cast<size_t>(640) * 480);
            for (int y = 0; y < 480; ++y)
                std::copy_n(sheet.get() + static_cast<size_t>(y) * static_cast<size_t>(width), 640,
                            packed.data() + static_cast<size_t>(y) * 640);
            pixels = packed.data();
        }
        // Entries go to result and not into numbers, because an entry such as 140 (page 4, slot
        // 12) would pass for a tile number of the second sheet in the next round.
        for (int32_t k = 0; k < count; ++k) {
            const int32_t n = numbers[k];
            if (n < 0 || n < kTilesPerSheet * (s - 1) || n >= kTilesPerSheet * s || n >= m_iTileCount)
                continue;
            // A number listed twice is cut once; the second finds the entry the first left.
            if (m_piTileEntries[static_cast<size_t>(n)] == -1 && !CutTile(n, pixels, palette, path.c_str())) {
                // What was not cut shows no tile: the view takes only -1 or a page entry.
                std::copy(result.begin(), result.end(), numbers);
                return true;
            }
            result[static_cast<size_t>(k)] = m_piTileEntries[static_cast<size_t>(n)];
        }
    }
    std::copy(result.begin(), result.end(), numbers);
    return true;
}

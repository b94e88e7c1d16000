#pragma once
#include "Base/Direct3d.h"

#include <cstdint>

// Texture pages of 256 x 256 A4R4G4B4 pixels, each holding 256 cells of 16 x 16.

constexpr int kBankPageSize = 256;
constexpr int kBankCellsPerPage = 256;
constexpr int kBankMaxPages = 2048;
constexpr int kBankVertexCount = 1536;

// What a cell's texels hold: shadow texels (alpha 0x88, the passes that draw shadows only)
// and texels of any other alpha but 0. A strip that can change no pixel under the states
// it is drawn with is left out.
constexpr uint8_t kTexelsShadow = 1;
constexpr uint8_t kTexelsOther = 2;
constexpr uint8_t kTexelsAll = kTexelsShadow | kTexelsOther;

struct CBankCell {
    // Position in the frame in samples, width (16, more for a merged strip).
    float x = 0.0f;
    float y = 0.0f;
    float width = 16.0f;
    // Texture coordinates of the top-left texel's centre.
    float u = 0.0f;
    float v = 0.0f;
    CBankCell* pNext = nullptr;  // the frame's next cell
    CBankCell* pStrip = nullptr; // the frame's next strip
    // Top-left, bottom-left, bottom-right, top-right.
    uint32_t aColors[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    int16_t iPage = 0;
    uint8_t iCell = 0;
    uint8_t iMerged = 0;
    uint8_t bOpaque = 0;
    uint8_t bUsed = 0;
    // The cell's own texels, and at a strip's first cell those of the whole strip.
    uint8_t iTexels = kTexelsAll;
    uint8_t iStripTexels = kTexelsAll;
};

class CBankPage {
public:
    int32_t m_iHint = 0;
    int32_t m_iFree = kBankCellsPerPage;
    bool m_bLocked = false;
    int32_t m_iIndex = 0;
    CTexture* m_pTexture = nullptr;
    int32_t m_iPitch = 0;
    int32_t m_iBits = 0;
    CBankCell m_aCells[kBankCellsPerPage];

    bool CreateTexture();
    // Stores 16 x 16 A4R4G4B4 pixels in a free cell; none when the page is full.
    CBankCell* AllocCell(const uint16_t* pixels);
};

// One cell of the coverage grid: reach bytes b0..b7 and the depth (-1: not covered).
struct SCoverageCell {
    uint8_t b[8];
    int16_t iDepth;
};

class CBankMgr {
public:
    CBankMgr();
    ~CBankMgr();
    CBankMgr(const CBankMgr&) = delete;
    CBankMgr& operator=(const CBankMgr&) = delete;

    // A page with a free cell; none when 2048 pages are full.
    CBankPage* FindPageWithSpace();
    void SetPageTexture(int index);
    // Releases a page whose cells are all free again.
    void ReleasePage(int index);
    CBankPage* GetPage(int index) const;

    void ResetCoverage();
    void ClearCoverage(int x, int y, int w, int h);
    void AddCoverage(const CBankCell* cell, int x, int y, int depth);
    bool IsRectCovered(int x, int y, int w, int h) const;
    bool IsRectCoveredAbove(int x, int y, int w, int h, int depth) const;

    int32_t m_iPageCount = 0;
    CBankPage** m_pPages = nullptr;
    SCoverageCell* m_pCoverage = nullptr;
    int32_t m_iGridCols = 128;
    int32_t m_iGridRows = 96;
    int32_t m_iCellW = 16;
    int32_t m_iCellH = 16;
    int32_t m_iScaleX = 1;
    int32_t m_iScaleY = 1;
    bool m_bCoverage = false;

private:
    bool GridRange(int x, int y, int w, int h, int& c0, int& r0, int& c1, int& r1) const;
};

extern CBankMgr* g_pBankMgr;
extern Platform::VertexBuffer* g_pBankVertexBuffer;
extern int32_t g_iBankVertexCount;
extern float g_fCellTexelU;
extern float g_fCellTexelV;

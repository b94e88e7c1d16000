/*
 * Packs 16 x 16 pixel blocks into shared 256 x 256 textures and keeps a grid telling which areas
 * opaque cells have covered, and at what depth. A sprite takes a page with space, stores its
 * blocks there and later binds the page by index. Cells live inside the page object, so pointers
 * to them die with it. The grid is used in order: reset, add opaque cells, then query rectangles.
 */
#include "Base/BankMgr.h"

#include "Base/Config.h"
#include "Base/DayTime.h"
#include "Base/Log.h"

#include <cstring>

CBankMgr* g_pBankMgr = nullptr;
Platform::VertexBuffer* g_pBankVertexBuffer = nullptr;
int32_t g_iBankVertexCount = 0;
// Both steps lead from the first texel's centre towards the cell's far border. V spans a fixed
// height: 1/16 - 1/512 is 15.5 texels. U holds only the last half texel, because strips vary in
// width and the caller adds (width - 1) / 256.
float g_fCellTexelU = 1.0f / 512.0f;
float g_fCellTexelV = 1.0f / 16.0f - 1.0f / 512.0f;

bool CBankPage::CreateTexture() {
    m_pTexture = g_Direct3d.CreateTexture(kBankPageSize, kBankPageSize, Platform::PixelFormat::A4R4G4B4);
    if (!m_pTexture) {
        ShowWarning(0, "CreateTexture() failed.");
        return false;
    }
    return true;
}

CBankCell* CBankPage::AllocCell(const uint16_t* pixels) {
    int c = -1;
    // The hint makes successive calls return neighbouring cells, which MergeCells needs to join
    // them into strips. After cell 255 it is 256, so the range check must come before the array
    // access.
    if (m_iHint >= 0 && m_iHint < kBankCellsPerPage && !m_aCells[m_iHint].bUsed)
        c = m_iHint;
    for (int i = 0; c < 0 && i < kBankCellsPerPage; ++i)
        if (!m_aCells[i].bUsed)
            c = i;
    // A full page hands out nothing: a cell in use is never given twice.
    if (c < 0)
        return nullptr;
    CBankCell& cell = m_aCells[c];
    cell = CBankCell();
    cell.bUsed = 1;
    cell.iPage = static_cast<int16_t>(m_iIndex);
    cell.iCell = static_cast<uint8_t>(c);
    m_iHint = c + 1;
    --m_iFree;
    // Cell 18 lies in column 2, row 1, so px = 32 and py = 16, and u becomes 32.5 / 256.
    int px = 16 * (c % 16), py = 16 * (c / 16);
    if (m_pTexture && pixels) {
        Platform::Rect r{px, py, px + 16, py + 16};
        Platform::LockedRect lr;
        if (m_pTexture->Lock(lr, &r)) {
            m_bLocked = true;
            m_iPitch = lr.pitch;
            m_iBits = 16;
            for (int row = 0; row < 16; ++row)
                std::memcpy(static_cast<uint8_t*>(lr.bits) + static_cast<size_t>(row) * lr.pitch, pixels + row * 16,
                            32);
            m_pTexture->Unlock();
            m_bLocked = false;
        }
    }
    cell.u = (px + 0.5f) / kBankPageSize;
    cell.v = (py + 0.5f) / kBankPageSize;
    cell.iMerged = 0;
    return &cell;
}

CBankMgr::CBankMgr() {
    m_pPages = new CBankPage*[kBankMaxPages]();
    m_pCoverage = new SCoverageCell[static_cast<size_t>(m_iGridCols) * m_iGridRows];
    if (g_Direct3d.m_pDevice && !g_pBankVertexBuffer)
        g_pBankVertexBuffer = g_Direct3d.m_pDevice->CreateVertexBuffer(kBankVertexCount * sizeof(SScreenVertex));
    // These scales must match the sampling steps in CBankSprite::MakeCells: a cell of 16 samples
    // taken at every second pixel covers 32 pixels on screen.
    switch (g_Config.Details) {
    case 1:
        m_iCellW = 32, m_iCellH = 32, m_iScaleX = 2, m_iScaleY = 2;
        break;
    case 2:
        m_iCellW = 32, m_iCellH = 16, m_iScaleX = 2, m_iScaleY = 1;
        break;
    default:
        m_iCellW = 16, m_iCellH = 16, m_iScaleX = 1, m_iScaleY = 1;
        break;
    }
    for (int i = 0; i < m_iGridCols * m_iGridRows; ++i) {
        std::memset(m_pCoverage[i].b, 0, sizeof m_pCoverage[i].b);
        m_pCoverage[i].iDepth = -1;
    }
}

CBankMgr::~CBankMgr() {
    // Sprites must free their frames before this runs, since FreeFrame reads cells stored in these
    // pages.
    for (int i = 0; i < m_iPageCount; ++i)
        if (m_pPages[i]) {
            if (m_pPages[i]->m_pTexture)
                g_Direct3d.ReleaseTexture(m_pPages[i]->m_pTexture);
            delete m_pPages[i];
        }
    delete[] m_pPages;
    Platform::GraphicsDevice::ReleaseVertexBuffer(g_pBankVertexBuffer);
    g_pBankVertexBuffer = nullptr;
    delete[] m_pCoverage;
}

CBankPage* CBankMgr::FindPageWithSpace() {
    int slot = -1;
    for (int i = 0; i < m_iPageCount; ++i) {
        if (m_pPages[i] && m_pPages[i]->m_iFree > 0)
            return m_pPages[i];
        // The lowest empty slot is remembered and used before the page count grows, but only if no
        // existing page has room.
        if (!m_pPages[i] && slot < 0)
            slot = i;
    }
    if (slot < 0) {
        if (m_iPageCount >= kBankMaxPages)
            return nullptr;
        slot = m_iPageCount++;
    }
    CBankPage* page = new CBankPage();
    page->m_iIndex = slot;
    page->CreateTexture();
    m_pPages[slot] = page;
    return page;
}

CBankPage* CBankMgr::GetPage(int index) const { return index >= 0 && index < m_iPageCount ? m_pPages[index] : nullptr; }

void CBankMgr::SetPageTexture(int index) {
    if (CBankPage* page = GetPage(index))
        g_Direct3d.SetTextureCached(0, page->m_pTexture);
}

void CBankMgr::ReleasePage(int index) {
    CBankPage* page = GetPage(index);
    if (!page)
        return;
    if (page->m_pTexture)
        g_Direct3d.ReleaseTexture(page->m_pTexture);
    delete page;
    // The slot stays empty and the count unchanged, because cells in other pages store their page
    // index and must still find it.
    m_pPages[index] = nullptr;
}

void CBankMgr::ResetCoverage() {
    int phase = GetDayPhase();
    m_bCoverage = phase != 2 && phase != 3 && g_Config.Details > 3;
    for (int i = 0; i < m_iGridCols * m_iGridRows; ++i) {
        std::memset(m_pCoverage[i].b, 0, sizeof m_pCoverage[i].b);
        m_pCoverage[i].iDepth = -1;
    }
}

void CBankMgr::AddCoverage(const CBankCell* cell, int x, int y, int depth) {
    if (!cell || !cell->bOpaque)
        return;
    const int W = m_iCellW, H = m_iCellH;
    int px = x + static_cast<int>(cell->x * m_iScaleX);
    int py = y + static_cast<int>(cell->y * m_iScaleY);
    if (px < 0 || py < 0)
        return;
    int i = px / W, j = py / H;
    if (i >= m_iGridCols || j >= m_iGridRows)
        return;
    // The cell can straddle four grid cells. With W = 16 and px = 20, a is 4 and ra is 11, so the
    // two shares add up to W - 1.
    uint8_t a = static_cast<uint8_t>(px % W), g = static_cast<uint8_t>(py % H);
    uint8_t ra = static_cast<uint8_t>(W - 1 - a), rg = static_cast<uint8_t>(H - 1 - g);
    auto update = [&](int ci, int cj, int b1, uint8_t v1, int b2, uint8_t v2) {
        if (ci >= m_iGridCols || cj >= m_iGridRows)
            return;
        SCoverageCell& c = m_pCoverage[cj * m_iGridCols + ci];
        if (c.b[b1] < v1)
            c.b[b1] = v1;
        if (c.b[b2] < v2)
            c.b[b2] = v2;
        // A grid cell counts as covered once all four byte pairs reach a full side, which usually
        // takes several calls. A later call can raise the depth but not lower it.
        if (c.iDepth < depth && c.b[0] + c.b[1] >= W - 1 && c.b[2] + c.b[3] >= W - 1 && c.b[4] + c.b[5] >= H - 1 &&
            c.b[6] + c.b[7] >= H - 1)
            c.iDepth = static_cast<int16_t>(depth);
    };
    update(i, j, 3, ra, 7, rg);
    update(i + 1, j, 2, a, 5, g);
    update(i, j + 1, 1, ra, 6, g);
    update(i + 1, j + 1, 0, a, 4, rg);
}

bool CBankMgr::GridRange(int x, int y, int w, int h, int& c0, int& r0, int& c1, int& r1) const {
    if (x < 0 || y < 0 || w < 1 || h < 1)
        return false;
    c0 = x / m_iCellW;
    r0 = y / m_iCellH;
    c1 = (x + w - 1) / m_iCellW;
    // The last column and row are inclusive: x = 8, w = 16 gives columns 0 to 1 in a 16 pixel
    // grid, while x = 0 gives only column 0.
    r1 = (y + h - 1) / m_iCellH;
    return true;
}

void CBankMgr::ClearCoverage(int x, int y, int w, int h) {
    // Parts of the rectangle outside the grid are left out.
    int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    int c0, r0, c1, r1;
    // Clamping shortens the size too: x = -8 with w = 24 becomes x = 0 with w = 16. A rectangle
    // wholly left or above ends below 1 and is refused.
    if (!GridRange(x0, y0, w - (x0 - x), h - (y0 - y), c0, r0, c1, r1))
        return;
    // Only the depth is cleared; the reach bytes last until ResetCoverage.
    for (int r = r0; r <= r1 && r < m_iGridRows; ++r)
        for (int c = c0; c <= c1 && c < m_iGridCols; ++c)
            m_pCoverage[r * m_iGridCols + c].iDepth = -1;
}

bool CBankMgr::IsRectCovered(int x, int y, int w, int h) const {
    int c0, r0, c1, r1;
    if (!GridRange(x, y, w, h, c0, r0, c1, r1) || c1 >= m_iGridCols || r1 >= m_iGridRows)
        return false;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            if (m_pCoverage[r * m_iGridCols + c].iDepth == -1)
                return false;
    return true;
}

bool CBankMgr::IsRectCoveredAbove(int x, int y, int w, int h, int depth) const {
    int c0, r0, c1, r1;
    // Equal depth does not count as covered, so only a strictly greater depth in every touched
    // cell hides the rectangle.
    if (!GridRange(x, y, w, h, c0, r0, c1, r1) || c1 >= m_iGridCols || r1 >= m_iGridRows)
        return false;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            if (m_pCoverage[r * m_iGridCols + c].iDepth <= depth)
                return false;
    return true;
}

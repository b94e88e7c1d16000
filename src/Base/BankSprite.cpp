/*
 * Turns frames of 16-bit pixels into chains of cells in the shared pages, and draws, tints and
 * lights them. Loading fills a canvas from runs, cuts it into blocks, drops the fully transparent
 * ones and joins neighbours into strips. Each frame thus has two chains: pNext visits every cell,
 * while pStrip visits only the first cell of each strip. Drawing takes the cell chain when the
 * manager's coverage flag is set and the strip chain otherwise, so code that changes colours must
 * reach the cells that will be drawn. Freeing follows the strips, so they must be built before a
 * frame is released.
 */
#include "Base/BankSprite.h"

#include "Base/Block.h"
#include "Base/Config.h"
#include "Base/DayTime.h"
#include "Base/Log.h"
#include "Base/TexelStates.h"
#include "Platform/Stream.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr const char* kSource = "src/Base/BankSprite";
// Limits of what a type file may ask for.
constexpr int32_t kMaxFrames = 65535;
constexpr int32_t kMaxCanvasSide = 4096;

// Adds fraction * k to each colour channel, cut to a whole number and capped at 255: a channel of
// 64 with fraction 0.5 and k = 100 becomes 114. Alpha is forced to 0xFF, which discards a value
// set by SetAlpha.
uint32_t AddLight(uint32_t color, float r, float g, float b, float k) {
    auto channel = [&](int shift, float fraction) {
        int c = static_cast<int>((color >> shift) & 0xFF) + static_cast<int>(fraction * k);
        return static_cast<uint32_t>(std::min(c, 255)) << shift;
    };
    return 0xFF000000u | channel(16, r) | channel(8, g) | channel(0, b);
}

// Two triangles a cell over its four corners (top left, bottom left, top right, bottom
// right): the renderer shades each corner once instead of once a triangle.
const uint16_t* CellIndices() {
    // Built once on first use and constant afterwards, so the returned pointer stays valid. It
    // serves a full buffer: 384 cells with six indices each, the highest being 4 * 383 + 3 = 1535,
    // which fits 16 bits.
    static const std::vector<uint16_t> indices = [] {
        std::vector<uint16_t> list;
        for (uint16_t k = 0; k < kBankVertexCount / 4; ++k)
            for (uint16_t corner : {0, 1, 2, 2, 1, 3})
                list.push_back(static_cast<uint16_t>(4 * k + corner));
        return list;
    }();
    return indices.data();
}

// The texels that can change a pixel under the device's states when a strip's corner
// colours are opaque: the shadow pass keeps only shadow texels, and with the shadow
// texels failing the test a texel of alpha 0 blends to nothing while no depth is written.
uint8_t TexelsThatDraw(const Platform::GraphicsDevice& d) {
    using Platform::CompareFunc;
    using Platform::RenderState;
    auto rs = [&](RenderState r) { return d.GetRenderState(r); };
    // Every state combination not recognised here returns kTexelsAll, so a strip is left out only
    // when it is known to change nothing. The reference 0x88 is the 4-bit alpha 8 widened to 8
    // bits (8 * 17 = 136), the same value MakeCells sorts texels by.
    if (!AlphaIsTexelAlpha(d) || !rs(RenderState::AlphaTestEnable) || (rs(RenderState::AlphaRef) & 0xFFu) != 0x88u)
        return kTexelsAll;
    const uint32_t func = rs(RenderState::AlphaFunc);
    if (func == uint32_t(CompareFunc::Equal))
        return kTexelsShadow;
    if (func == uint32_t(CompareFunc::NotEqual) && ZeroAlphaBlendsAway(d))
        return kTexelsOther;
    return kTexelsAll;
}

bool OpaqueCorners(const CBankCell& c) {
    // The AND leaves 0xFF in the top byte only if all four corners have alpha 0xFF; one corner at
    // 0x80 already makes the result false.
    return (c.aColors[0] & c.aColors[1] & c.aColors[2] & c.aColors[3]) >> 24 == 0xFFu;
}

} // namespace

CBankSprite::CBankSprite(int frameCount) { Create(frameCount); }

CBankSprite::~CBankSprite() { Free(); }

void CBankSprite::Create(int frameCount) {
    // The old frames go first, while their array and count still describe them. A negative count
    // is treated as zero and leaves no array.
    Free();
    if (frameCount < 0)
        frameCount = 0;
    m_pFrames = frameCount ? new CBankFrame[frameCount] : nullptr;
    m_iFrameCount = frameCount;
}

void CBankSprite::Free() {
    // The cells must be returned to their pages before the array goes, as the frames hold the only
    // way to reach them.
    for (int i = 0; i < m_iFrameCount; ++i)
        FreeFrame(i);
    delete[] m_pFrames;
    m_pFrames = nullptr;
    m_iFrameCount = 0;
}

bool CBankSprite::Load(bool noVersion, Platform::BinaryReader& in) {
    int32_t version = noVersion ? 1 : in.I32();
    int32_t n = in.I32();
    if (in.Failed() || n < 0 || n > kMaxFrames) {
        ReportError(kSource, 131, 0, "CBankSprite::Load(): %d frames", n);
        in.Fail();
        return false;
    }
    Create(n);
    m_iVersion = version;
    // A failing frame stops the load but leaves the frames before it in place, so after false the
    // sprite may be partly filled.
    for (int i = 0; i < n; ++i)
        if (!LoadFrame(in, i))
            return false;
    return true;
}

bool CBankSprite::LoadFrame(Platform::BinaryReader& in, int i) {
    if (!Valid(i))
        return false;
    // This must come before the fields are read, because it resets the size and iValue, and before
    // MakeCells, which starts a new chain without releasing an old one.
    FreeFrame(i);
    CBankFrame& f = m_pFrames[i];
    // Only streams of version 2 or later carry a version for each frame; older ones count as frame
    // version 1.
    int32_t version = m_iVersion >= 2 ? in.I32() : 1;
    f.iXOffset = in.I32();
    f.iYOffset = in.I32();
    int32_t a = in.I32(), b = in.I32(), c = in.I32(), d = in.I32();
    f.iValue = in.I32();
    int32_t runs = in.I32();
    if (in.Failed())
        return false;
    // In 64 bits: two file values near the int limit must not wrap into a small canvas.
    int64_t canvasW = int64_t{a} + c, canvasH = int64_t{b} + d;
    if (a < 0 || b < 0 || c < 0 || d < 0 || canvasW > kMaxCanvasSide || canvasH > kMaxCanvasSide || runs < 0) {
        ReportError(kSource, 178, 0, "CBankSprite::LoadFrame(): frame %d of %lld x %lld with %d runs", i,
                    static_cast<long long>(canvasW), static_cast<long long>(canvasH), runs);
        in.Fail();
        return false;
    }
    int w = static_cast<int>(canvasW), h = static_cast<int>(canvasH);
    // Zero is a transparent pixel, so places no run touches stay empty. The limits checked above
    // keep this at 4096 x 4096 values at most, or 32 MB.
    std::vector<uint16_t> canvas(static_cast<size_t>(w) * h, 0);
    for (int32_t r = 0; r < runs; ++r) {
        // The bounds are compared as rx > w - rw rather than rx + rw > w: the sum of two large
        // file values could overflow, while the difference cannot once rw is known not to be
        // negative.
        int32_t rx = in.I32(), ry = in.I32(), rw = in.I32(), rows = in.I32();
        if (in.Failed())
            return false;
        // A run must lie in its frame: nothing is written outside the canvas.
        if (rx < 0 || ry < 0 || rw < 0 || rows < 0 || rx > w - rw || ry > h - rows) {
            ReportError(kSource, 196, 0, "CBankSprite::LoadFrame(): run %d (%d, %d, %d x %d) outside frame %d", r, rx,
                        ry, rw, rows, i);
            in.Fail();
            return false;
        }
        // For these frame versions only the four run values are read, and the canvas stays
        // transparent there.
        if (version < 3) {
            Log(1, "data not loaded. ver %i", version);
            continue;
        }
        for (int32_t row = 0; row < rows; ++row) {
            uint16_t* dst = canvas.data() + static_cast<size_t>(ry + row) * w + rx;
            for (int32_t x = 0; x < rw; ++x)
                dst[x] = in.U16();
        }
        if (in.Failed())
            return false;
    }
    if (!MakeCells(i, w, h, canvas.data()))
        return false;
    // MakeCells stored the canvas size; this puts back the frame's own size without the extra c
    // and d. With a = 30 and c = 4 the cells cover 34 pixels but iWidth is 30, which DrawStretched
    // and DrawLit then use.
    f.iWidth = a;
    f.iHeight = b;
    return true;
}

// Samples the image at the detail setting's step and stores each block that has a visible texel.
// The frame must hold no cells on entry, because pFirst is overwritten. On failure the cells taken
// so far are given back.
bool CBankSprite::MakeCells(int i, int width, int height, const uint16_t* pixels) {
    if (!Valid(i) || !g_pBankMgr || width < 0 || height < 0)
        return false;
    CBankFrame& f = m_pFrames[i];
    int stepX = g_Config.Details == 1 || g_Config.Details == 2 ? 2 : 1;
    int stepY = g_Config.Details == 1 ? 2 : 1;
    // Rounds up so that an odd last column or row is kept: width 33 at step 2 gives 17 samples,
    // hence two blocks, the second with one real column and zeros for the rest.
    int samplesX = (width + stepX - 1) / stepX, samplesY = (height + stepY - 1) / stepY;
    CBankCell* last = nullptr;
    CBankPage* page = nullptr;
    uint16_t block[256];
    bool ok = true;
    for (int by = 0; by < samplesY && ok; by += 16)
        for (int bx = 0; bx < samplesX; bx += 16) {
            int alpha = 0;
            uint8_t texels = 0;
            for (int row = 0; row < 16; ++row)
                for (int col = 0; col < 16; ++col) {
                    int sx = (bx + col) * stepX, sy = (by + row) * stepY;
                    uint16_t p = (sx < width && sy < height) ? pixels[static_cast<size_t>(sy) * width + sx] : 0;
                    block[row * 16 + col] = p;
                    const int a = p >> 12;
                    alpha += a;
                    // Alpha 8 marks a shadow texel and alpha 0 adds nothing, so a block with both
                    // shadow and other texels gets both bits and is kept in either pass.
                    texels |= a == 8 ? kTexelsShadow : a != 0 ? kTexelsOther : 0;
                }
            // Empty blocks take no cell, which leaves gaps in the chain; MergeCells sees them as a
            // jump in x.
            if (alpha == 0)
                continue;
            if (!page || page->m_iFree <= 0)
                page = g_pBankMgr->FindPageWithSpace();
            CBankCell* cell = page ? page->AllocCell(block) : nullptr;
            if (!cell) {
                ok = false;
                // Leaves only the inner loop; the ok flag in the outer condition ends the rest.
                break;
            }
            cell->x = static_cast<float>(bx);
            cell->y = static_cast<float>(by);
            cell->width = 16.0f;
            // 3840 is 256 texels times the highest alpha 15, so a single texel of alpha 14 makes
            // the cell not opaque and AddCoverage ignores it.
            cell->bOpaque = alpha == 3840 ? 1 : 0;
            cell->iTexels = cell->iStripTexels = texels;
            if (last)
                last->pNext = cell;
            else
                f.pFirst = cell;
            last = cell;
        }
    f.iWidth = width;
    f.iHeight = height;
    // Needed even when the pages ran out: FreeFrame walks strips and their iMerged counts, so
    // unmerged cells after the first would not be released.
    MergeCells(i);
    if (!ok) {
        ReportError(kSource, 262, 0, "CBankSprite::MakeCells(): no page left for frame %d", i);
        FreeFrame(i);
    }
    return ok;
}

void CBankSprite::MergeCells(int i) {
    if (!Valid(i))
        return;
    CBankCell* strip = m_pFrames[i].pFirst;
    if (!strip)
        return;
    strip->pStrip = nullptr;
    strip->width = 16.0f;
    strip->iMerged = 0;
    strip->iStripTexels = strip->iTexels;
    CBankCell* prev = strip;
    for (CBankCell* c = strip->pNext; c; prev = c, c = c->pNext) {
        c->pStrip = nullptr;
        // A cell joins only if it continues the strip both in the texture and in the frame. Page
        // cells 14 and 15 can join, but 16 starts a new texture row and so a new strip. Neighbours
        // in a frame are 16 samples apart; a skipped empty block makes it 32, which fails the 17
        // limit.
        bool joins = c->iPage == strip->iPage && std::fabs(c->v - strip->v) < 0.0001f &&
                     std::fabs(c->u - (prev->u + 1.0f / 16.0f)) < 0.0001f && std::fabs(c->y - strip->y) < 0.0001f &&
                     c->x - prev->x < 17.0f;
        if (joins) {
            strip->width += 16.0f;
            // iMerged counts the cells after the first, so a strip of three holds 2. A strip stays
            // within one texture row, so it has at most 16 cells.
            ++strip->iMerged;
            strip->iStripTexels |= c->iTexels;
        } else {
            strip->pStrip = c;
            strip = c;
            strip->width = 16.0f;
            strip->iMerged = 0;
            strip->iStripTexels = strip->iTexels;
        }
    }
}

void CBankSprite::FreeFrame(int i) {
    if (!Valid(i))
        return;
    CBankFrame& f = m_pFrames[i];
    CBankCell* strip = f.pFirst;
    while (strip) {
        // Fetched before anything is freed, since the links are cleared below and ReleasePage may
        // delete the page that holds this strip.
        CBankCell* next = strip->pStrip;
        CBankPage* page = g_pBankMgr ? g_pBankMgr->GetPage(strip->iPage) : nullptr;
        if (page) {
            // Joined cells have consecutive numbers in their page, so the first number and the
            // count are enough: iCell 5 with iMerged 2 frees cells 5, 6 and 7.
            int first = strip->iCell, count = strip->iMerged + 1;
            for (int k = 0; k < count && first + k < kBankCellsPerPage; ++k) {
                CBankCell& c = page->m_aCells[first + k];
                c.bUsed = 0;
                c.pNext = nullptr;
                c.pStrip = nullptr;
                ++page->m_iFree;
            }
            // Moves the hint back to the lowest freed cell, so the next allocations fill the gap
            // in order and can form strips again.
            if (first < page->m_iHint)
                page->m_iHint = first;
            // Must be the last use of page, which is deleted here. A following strip on the same
            // page is safe from this, because its cells still count as used.
            if (page->m_iFree >= kBankCellsPerPage)
                g_pBankMgr->ReleasePage(page->m_iIndex);
        }
        strip = next;
    }
    f.iWidth = f.iHeight = f.iValue = 0;
    f.pFirst = nullptr;
}

// Batches the visible cells of a frame into one vertex buffer, with a draw call for each change of
// page or full buffer. In coverage mode single cells are tested against the grid at the given
// depth; otherwise whole strips are drawn and depth has no effect.
void CBankSprite::Draw(int i, int x, int y, float z, float scale, int depth) {
    Platform::GraphicsDevice* dev = g_Direct3d.m_pDevice;
    if (!Valid(i) || !g_pBankMgr || !dev || !g_pBankVertexBuffer || !m_pFrames[i].pFirst)
        return;
    const CBankFrame& f = m_pFrames[i];
    const CBankMgr& mgr = *g_pBankMgr;
    dev->SetStreamSource(g_pBankVertexBuffer, sizeof(SScreenVertex));
    void* mem = nullptr;
    if (!g_pBankVertexBuffer->Lock(0, 0, &mem, true))
        return;
    SScreenVertex* v = static_cast<SScreenVertex*>(mem);
    const float ox = static_cast<float>(g_iDrawOriginX), oy = static_cast<float>(g_iDrawOriginY);
    const float sx = static_cast<float>(mgr.m_iScaleX), sy = static_cast<float>(mgr.m_iScaleY);
    const int fx = x + f.iXOffset, fy = y + f.iYOffset;
    const bool coverage = mgr.m_bCoverage;
    const uint8_t drawn = TexelsThatDraw(*dev);
    int lastPage = -1;
    g_iBankVertexCount = 0;
    auto draw = [&] {
        // Each cell has four vertices and two triangles, so the triangle count is half the vertex
        // count: three cells give 12 vertices and 6 triangles.
        dev->DrawIndexedPrimitiveUP(Platform::Primitive::TriangleList, 0, static_cast<uint32_t>(g_iBankVertexCount),
                                    static_cast<uint32_t>(g_iBankVertexCount / 2), CellIndices(),
                                    g_pBankVertexBuffer->Data(), sizeof(SScreenVertex));
    };
    auto flush = [&] {
        g_pBankVertexBuffer->Unlock();
        draw();
        g_iBankVertexCount = 0;
        // Locking again may return another address, so v has to be taken anew before more vertices
        // are written.
        g_pBankVertexBuffer->Lock(0, 0, &mem, true);
        v = static_cast<SScreenVertex*>(mem);
    };
    for (const CBankCell* c = f.pFirst; c; c = coverage ? c->pNext : c->pStrip) {
        // The result of TexelsThatDraw holds only for opaque corners, so a cell with a lower
        // corner alpha is drawn whatever its texels.
        if (!((coverage ? c->iTexels : c->iStripTexels) & drawn) && OpaqueCorners(*c))
            continue;
        float width = coverage ? 16.0f : c->width;
        // The grid works in unscaled positions, so neither the draw origin nor scale enters here.
        if (coverage && mgr.IsRectCoveredAbove(static_cast<int>(c->x * sx + fx), static_cast<int>(c->y * sy + fy),
                                               mgr.m_iScaleX * 16, mgr.m_iScaleY * 16, depth))
            continue;
        // A cell's right edge and its neighbour's left edge come from the same position and are
        // floored alike, so no gap opens between them at fractional scales.
        float left = std::floor(ox + (sx * c->x + fx) * scale);
        float right = std::floor(ox + ((c->x + width) * sx + fx) * scale);
        float top = std::floor(oy + (sy * c->y + fy) * scale);
        float bottom = std::floor(oy + ((c->y + 16.0f) * sy + fy) * scale);
        if (!(ox <= right && oy <= bottom && left < g_Config.ScreenWidth + ox && top < g_Config.ScreenHeight + oy))
            continue;
        // Waiting vertices belong to the texture still bound, so they must be drawn before the
        // page changes. The limit 1536 is a multiple of 4, so testing before each cell is enough
        // to keep its four vertices in the buffer.
        if ((c->iPage != lastPage && g_iBankVertexCount > 0) || g_iBankVertexCount >= kBankVertexCount)
            flush();
        if (c->iPage != lastPage) {
            g_pBankMgr->SetPageTexture(c->iPage);
            lastPage = c->iPage;
        }
        float uN = c->u, vN = c->v;
        // For a strip 48 wide this adds 47 + 0.5 texels to the first texel's centre, which ends
        // exactly on the strip's right border.
        float uF = uN + (width - 1.0f) / 256.0f + g_fCellTexelU, vF = vN + g_fCellTexelV;
        SScreenVertex tl{left, top, z, 1.0f, c->aColors[0], uN, vN};
        SScreenVertex bl{left, bottom, z, 1.0f, c->aColors[1], uN, vF};
        SScreenVertex br{right, bottom, z, 1.0f, c->aColors[2], uF, vF};
        SScreenVertex tr{right, top, z, 1.0f, c->aColors[3], uF, vN};
        SScreenVertex* o = v + g_iBankVertexCount;
        // This order must match the pattern in CellIndices; it differs from aColors, where bottom
        // right comes before top right.
        o[0] = tl;
        o[1] = bl;
        o[2] = tr;
        o[3] = br;
        g_iBankVertexCount += 4;
    }
    g_pBankVertexBuffer->Unlock();
    if (g_iBankVertexCount > 0)
        draw();
    g_iBankVertexCount = 0;
    dev->SetStreamSource(nullptr, 0);
}

// Scales the frame, offsets included, to width x height: a frame 32 wide drawn at 64 gives fx = 2,
// so a cell at x = 16 starts 32 pixels in at scale 1. Cells are drawn one by one, without batching
// or coverage tests.
void CBankSprite::DrawStretched(int i, int x, int y, int width, int height, float z, float scale) {
    Platform::GraphicsDevice* dev = g_Direct3d.m_pDevice;
    if (!Valid(i) || !g_pBankMgr || !dev || !g_pTileVertexBuffer || !m_pFrames[i].pFirst)
        return;
    const CBankFrame& f = m_pFrames[i];
    // Guards the divisions below.
    if (f.iWidth <= 0 || f.iHeight <= 0)
        return;
    const CBankMgr& mgr = *g_pBankMgr;
    const float fx = static_cast<float>(width) / f.iWidth, fy = static_cast<float>(height) / f.iHeight;
    const float ox = static_cast<float>(g_iDrawOriginX) + x, oy = static_cast<float>(g_iDrawOriginY) + y;
    const float sx = static_cast<float>(mgr.m_iScaleX), sy = static_cast<float>(mgr.m_iScaleY);
    const bool coverage = mgr.m_bCoverage;
    int lastPage = -1;
    dev->SetStreamSource(g_pTileVertexBuffer, sizeof(SScreenVertex));
    for (const CBankCell* c = f.pFirst; c; c = coverage ? c->pNext : c->pStrip) {
        float w = coverage ? 16.0f : c->width;
        float left = ox + (c->x * sx + f.iXOffset) * fx * scale;
        float right = ox + ((c->x + w) * sx + f.iXOffset) * fx * scale;
        float top = oy + (c->y * sy + f.iYOffset) * fy * scale;
        float bottom = oy + ((c->y + 16.0f) * sy + f.iYOffset) * fy * scale;
        if (left >= g_Config.ScreenWidth + g_iDrawOriginX || top >= g_Config.ScreenHeight + g_iDrawOriginY)
            continue;
        if (c->iPage != lastPage) {
            g_pBankMgr->SetPageTexture(c->iPage);
            lastPage = c->iPage;
        }
        float uN = c->u, vN = c->v;
        float uF = uN + (w - 1.0f) / 256.0f + g_fCellTexelU, vF = vN + g_fCellTexelV;
        void* mem = nullptr;
        if (!g_pTileVertexBuffer->Lock(0, 4 * sizeof(SScreenVertex), &mem, true))
            continue;
        SScreenVertex* v = static_cast<SScreenVertex*>(mem);
        // The corners run round the rectangle because a triangle fan is drawn, unlike the indexed
        // order in Draw.
        v[0] = {left, top, z, 1.0f, c->aColors[0], uN, vN};
        v[1] = {left, bottom, z, 1.0f, c->aColors[1], uN, vF};
        v[2] = {right, bottom, z, 1.0f, c->aColors[2], uF, vF};
        v[3] = {right, top, z, 1.0f, c->aColors[3], uF, vN};
        g_pTileVertexBuffer->Unlock();
        dev->DrawPrimitive(Platform::Primitive::TriangleFan, 0, 2);
    }
    dev->SetStreamSource(nullptr, 0);
}

// Colours every cell, not just the first of each strip, so that both drawing modes show it. An
// index that matches no frame changes nothing.
void CBankSprite::SetColor(int i, uint32_t argb) {
    for (int n = 0; n < m_iFrameCount; ++n) {
        if (i != -1 && n != i)
            continue;
        for (CBankCell* c = m_pFrames[n].pFirst; c; c = c->pNext)
            for (uint32_t& color : c->aColors)
                color = argb;
    }
}

void CBankSprite::SetAlpha(int i, uint8_t alpha) {
    for (int n = 0; n < m_iFrameCount; ++n) {
        if (i != -1 && n != i)
            continue;
        // Keeps red, green and blue. Any alpha below 0xFF also stops Draw from skipping cells by
        // their texels.
        for (CBankCell* c = m_pFrames[n].pFirst; c; c = c->pNext)
            for (uint32_t& color : c->aColors)
                color = (color & 0x00FFFFFFu) | static_cast<uint32_t>(alpha) << 24;
    }
}

// Draws nothing itself: it adds light to the stored corner colours for a later draw. Repeated
// calls add up until SetColor replaces the colours. The result is the daylight colour, or the lit
// colour of the last strip when whole strips were lit.
uint32_t CBankSprite::DrawLit(int i, int x, int y, int lightX, int lightY, int radius, uint32_t argb) {
    if (!Valid(i) || !m_pFrames[i].pFirst || radius <= 0)
        return GetDaylightColor();
    CBankFrame& f = m_pFrames[i];
    float r = ((argb >> 16) & 0xFF) / 255.0f, g = ((argb >> 8) & 0xFF) / 255.0f, b = (argb & 0xFF) / 255.0f;
    if (g_pBankMgr && g_pBankMgr->m_bCoverage) {
        const float r2 = static_cast<float>(radius) * radius;
        // Same corner order as aColors. Adjoining cells share corner positions, so equal starting
        // colours stay equal across the seam.
        const int corners[4][2] = {{0, 0}, {0, 16}, {16, 16}, {16, 0}};
        for (CBankCell* c = f.pFirst; c; c = c->pNext)
            for (int k = 0; k < 4; ++k) {
                float cx = x + f.iXOffset + c->x + corners[k][0] - lightX;
                float cy = y + f.iYOffset + c->y + corners[k][1] - lightY;
                float d2 = cx * cx + cy * cy;
                // Light falls off linearly here: at 50 from the light with radius 100, the added
                // strength is 127.5. Corners at or beyond the radius keep their colour.
                if (d2 < r2)
                    c->aColors[k] = AddLight(c->aColors[k], r, g, b, 255.0f - 255.0f * std::sqrt(d2 / r2));
            }
        return GetDaylightColor();
    }
    float dx = static_cast<float>(x + f.iXOffset + f.iWidth / 2 - lightX);
    float dy = static_cast<float>(y + f.iYOffset + f.iHeight / 2 - lightY);
    float d = std::sqrt(dx * dx + dy * dy);
    if (d >= radius)
        return GetDaylightColor();
    // One strength for the whole frame, measured from its centre and falling with the square: half
    // the radius gives 255 * 0.25 = 63.75.
    float k = 255.0f * (1.0f - d / radius) * (1.0f - d / radius);
    CBankCell* lastStrip = nullptr;
    // Strip heads suffice, since without coverage Draw takes its colours only from them.
    for (CBankCell* c = f.pFirst; c; c = c->pStrip) {
        for (uint32_t& color : c->aColors)
            color = AddLight(color, r, g, b, k);
        lastStrip = c;
    }
    // Not null, as pFirst was checked on entry and the loop ran at least once.
    return lastStrip->aColors[0];
}

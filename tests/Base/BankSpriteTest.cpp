#include "Base/BankSprite.h"
#include "Base/Block.h"
#include "Base/Config.h"
#include "Base/DayTime.h"
#include "Platform/Stream.h"
#include "support/GraphicsSupport.h"
#include "support/TestSupport.h"
#include "writers/BankSprite.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

class BankSpriteTest : public kv2test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (Stopped())
            return;
        MakeManager(3);
    }
    void TearDown() override {
        delete g_pBankMgr;
        g_pBankMgr = nullptr;
        g_Config.Details = 3;
        SetDayClockSource(nullptr);
        ExpectTexturesReleased();
    }
    void MakeManager(int details) {
        delete g_pBankMgr;
        g_Config.Details = details;
        g_pBankMgr = new CBankMgr();
    }
    static std::vector<uint16_t> Fill(int w, int h, uint16_t v) { return std::vector<uint16_t>(w * h, v); }
    static int Cells(const CBankFrame* f) {
        int n = 0;
        for (const CBankCell* c = f->pFirst; c; c = c->pNext)
            ++n;
        return n;
    }
    static int Strips(const CBankFrame* f) {
        int n = 0;
        for (const CBankCell* c = f->pFirst; c; c = c->pStrip)
            ++n;
        return n;
    }
    bool Load(CBankSprite& s, const std::string& bytes, bool noVersion = false) {
        Platform::BinaryReader in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
        return s.Load(noVersion, in);
    }
};

int Minute720() { return 720; }

} // namespace

TEST_F(BankSpriteTest, TransparentBlocksTakeNoCellOpaqueOnesAnOpaqueCell) {
    CBankSprite s(3);
    std::vector<uint16_t> clear = Fill(16, 16, 0x0FFF), opaque = Fill(16, 16, 0xF123), half = Fill(16, 16, 0x8123);
    ASSERT_TRUE(s.MakeCells(0, 16, 16, clear.data()));
    EXPECT_EQ(s.GetFrame(0)->pFirst, nullptr);
    EXPECT_EQ(g_pBankMgr->m_iPageCount, 0);
    ASSERT_TRUE(s.MakeCells(1, 16, 16, opaque.data()));
    ASSERT_TRUE(s.MakeCells(2, 16, 16, half.data()));
    const CBankCell* c = s.GetFrame(1)->pFirst;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->pNext, nullptr);
    EXPECT_TRUE(c->bOpaque);
    EXPECT_FALSE(s.GetFrame(2)->pFirst->bOpaque);
    EXPECT_FLOAT_EQ(c->u, 0.5f / 256);
    EXPECT_FLOAT_EQ(s.GetFrame(2)->pFirst->u, 16.5f / 256);
    EXPECT_EQ(g_iTextureCount, textures + 1); // one page
}

TEST_F(BankSpriteTest, NeighboursMergeButNotAcrossAPageRow) {
    CBankSprite s(2);
    std::vector<uint16_t> wide = Fill(48, 32, 0xF00F);
    ASSERT_TRUE(s.MakeCells(0, 48, 32, wide.data()));
    // Cells 0, 1, 2 then 3, 4, 5: two strips of three cells.
    EXPECT_EQ(Cells(s.GetFrame(0)), 6);
    EXPECT_EQ(Strips(s.GetFrame(0)), 2);
    EXPECT_FLOAT_EQ(s.GetFrame(0)->pFirst->width, 48.0f);
    EXPECT_EQ(s.GetFrame(0)->pFirst->iMerged, 2);

    // Cells 6 .. 16: the cell at 16 starts the page's second row and its own strip.
    std::vector<uint16_t> row = Fill(16 * 11, 16, 0xF00F);
    ASSERT_TRUE(s.MakeCells(1, 16 * 11, 16, row.data()));
    const CBankFrame* f = s.GetFrame(1);
    EXPECT_EQ(Cells(f), 11);
    ASSERT_EQ(Strips(f), 2);
    EXPECT_FLOAT_EQ(f->pFirst->width, 16.0f * 10);
    EXPECT_EQ(f->pFirst->pStrip->iCell, 16);
    EXPECT_FLOAT_EQ(f->pFirst->pStrip->x, 160.0f);
}

TEST_F(BankSpriteTest, FreeingTheLastFrameReleasesThePage) {
    CBankSprite a(1), b(1);
    std::vector<uint16_t> px = Fill(32, 16, 0xFFFF);
    ASSERT_TRUE(a.MakeCells(0, 32, 16, px.data()));
    ASSERT_TRUE(b.MakeCells(0, 32, 16, px.data()));
    CBankPage* page = g_pBankMgr->GetPage(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_iFree, 252);
    a.FreeFrame(0);
    EXPECT_EQ(page->m_iFree, 254);
    EXPECT_EQ(page->m_iHint, 0);
    // The freed cells are used again first.
    CBankSprite c(1);
    ASSERT_TRUE(c.MakeCells(0, 16, 16, px.data()));
    EXPECT_EQ(c.GetFrame(0)->pFirst->iCell, 0);
    c.Free();
    b.Free();
    EXPECT_EQ(g_pBankMgr->GetPage(0), nullptr);
    EXPECT_EQ(g_iTextureCount, textures);
}

TEST_F(BankSpriteTest, FullPagesAndTheLastPageFailCleanly) {
    CBankPage page;
    std::vector<uint16_t> px = Fill(16, 16, 0xFFFF);
    for (int i = 0; i < kBankCellsPerPage; ++i)
        ASSERT_NE(page.AllocCell(px.data()), nullptr);
    EXPECT_EQ(page.AllocCell(px.data()), nullptr); // no cell in use is handed out again
    EXPECT_EQ(page.m_iFree, 0);

    // 2048 full pages: no room for another.
    g_pBankMgr->m_iPageCount = kBankMaxPages;
    for (int i = 0; i < kBankMaxPages; ++i)
        g_pBankMgr->m_pPages[i] = &page;
    EXPECT_EQ(g_pBankMgr->FindPageWithSpace(), nullptr);
    CBankSprite s(1);
    EXPECT_FALSE(s.MakeCells(0, 16, 16, px.data()));
    EXPECT_EQ(s.GetFrame(0)->pFirst, nullptr);
    for (int i = 0; i < kBankMaxPages; ++i)
        g_pBankMgr->m_pPages[i] = nullptr;
    g_pBankMgr->m_iPageCount = 0;
}

TEST_F(BankSpriteTest, LowDetailsSampleAtHalfAndDrawAtTwice) {
    MakeManager(1);
    std::vector<uint16_t> px = Fill(64, 64, 0xF0F0);
    CBankSprite s(1);
    ASSERT_TRUE(s.MakeCells(0, 64, 64, px.data()));
    EXPECT_EQ(Cells(s.GetFrame(0)), 4);
    s.Draw(0, 100, 100, 0.5f, 1.0f, 0);
    EXPECT_EQ(kv2test::PixelAt(100, 100), 0x00FF00u);
    EXPECT_EQ(kv2test::PixelAt(163, 163), 0x00FF00u);
    EXPECT_EQ(kv2test::PixelAt(164, 163), 0u);
    EXPECT_EQ(kv2test::PixelAt(163, 164), 0u);
    s.Free();
    MakeManager(2);
    CBankSprite t(1);
    ASSERT_TRUE(t.MakeCells(0, 64, 64, px.data()));
    EXPECT_EQ(Cells(t.GetFrame(0)), 2 * 4);
}

TEST_F(BankSpriteTest, RenderedSpriteReadsBack) {
    // 40 x 20 with a transparent hole, offsets from the stream, a colour.
    std::vector<uint16_t> px(40 * 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            px[y * 40 + x] = static_cast<uint16_t>(0xF000 | (x % 16) << 8 | (y % 16) << 4 | 0x8);
    px[5 * 40 + 7] = 0;
    kv2w::BankFrame f = kv2w::BankFrameFromPixels(40, 20, px.data());
    f.xOffset = -4;
    f.yOffset = 6;
    CBankSprite s;
    ASSERT_TRUE(Load(s, kv2w::BankSpriteBytes(2, true, {f})));
    ASSERT_EQ(s.GetFrameCount(), 1);
    EXPECT_EQ(s.GetFrame(0)->iWidth, 40);
    EXPECT_EQ(s.GetFrame(0)->iHeight, 20);
    s.Draw(0, 200, 100, 0.5f, 1.0f, 0);
    auto expect = [&](int x, int y) {
        uint16_t p = px[y * 40 + x];
        return static_cast<uint32_t>(((p >> 8) & 0xF) * 17) << 16 | static_cast<uint32_t>(((p >> 4) & 0xF) * 17) << 8 |
               (p & 0xF) * 17;
    };
    for (auto [x, y] : {std::pair{0, 0}, {15, 15}, {16, 3}, {39, 19}, {33, 17}, {20, 10}})
        EXPECT_EQ(kv2test::PixelAt(196 + x, 106 + y), expect(x, y)) << x << "," << y;
    EXPECT_EQ(kv2test::PixelAt(196 + 7, 106 + 5), 0u);
    EXPECT_EQ(kv2test::PixelAt(196 + 40, 106), 0u);
    EXPECT_EQ(kv2test::PixelAt(195, 106), 0u);

    // Coloured, stretched to twice the size, moved by the draw origin.
    ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
    s.SetColor(-1, 0xFF00FFFFu);
    g_iDrawOriginX = 3;
    s.DrawStretched(0, 0, 0, 80, 40, 0.5f, 1.0f);
    g_iDrawOriginX = 0;
    EXPECT_EQ(kv2test::PixelAt(3 - 8 + 2 * 20, 12 + 2 * 10), expect(20, 10) & 0x00FFFF);
    s.SetAlpha(-1, 0);
    EXPECT_EQ(s.GetFrame(0)->pFirst->aColors[2], 0x0000FFFFu);
}

TEST_F(BankSpriteTest, StreamVersionsAndMalformedStreams) {
    std::vector<uint16_t> px = Fill(16, 16, 0xFFFF);
    kv2w::BankFrame f = kv2w::BankFrameFromPixels(16, 16, px.data());
    // Version 1 (or no version at all) reads no frame versions: no pixels arrive.
    CBankSprite s;
    ASSERT_TRUE(Load(s, kv2w::BankSpriteBytes(1, false, {f, f}), true));
    EXPECT_EQ(s.GetFrameCount(), 2);
    EXPECT_EQ(s.GetFrame(1)->pFirst, nullptr);
    EXPECT_EQ(s.GetFrame(1)->iWidth, 16);
    kv2w::BankFrame old = f;
    old.version = 2;
    ASSERT_TRUE(Load(s, kv2w::BankSpriteBytes(2, true, {old, f})));
    EXPECT_EQ(s.GetFrame(0)->pFirst, nullptr);
    EXPECT_NE(s.GetFrame(1)->pFirst, nullptr);

    kv2w::BankFrame outside = f;
    outside.runs[3].x = 10; // 10 + 16 beyond the 16 wide canvas
    kv2w::BankFrame below = f;
    below.runs[0].y = 16;
    kv2w::BankFrame negative = f;
    negative.runs[0].w = -1;
    kv2w::BankFrame huge = f;
    huge.extraWidth = 1 << 30;
    // 16 + 2^31 - 1 wraps below zero in 32 bits.
    kv2w::BankFrame wideWraps = f;
    wideWraps.extraWidth = INT32_MAX;
    kv2w::BankFrame tallWraps = f;
    tallWraps.extraHeight = INT32_MAX;
    std::string good = kv2w::BankSpriteBytes(2, true, {f});
    std::string manyFrames = good;
    manyFrames[7] = '\x7F';
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"run right of the frame", kv2w::BankSpriteBytes(2, true, {outside})},
        {"run below the frame", kv2w::BankSpriteBytes(2, true, {below})},
        {"negative run", kv2w::BankSpriteBytes(2, true, {negative})},
        {"huge canvas", kv2w::BankSpriteBytes(2, true, {huge})},
        {"canvas width past the int limit", kv2w::BankSpriteBytes(2, true, {wideWraps})},
        {"canvas height past the int limit", kv2w::BankSpriteBytes(2, true, {tallWraps})},
        {"truncated", good.substr(0, good.size() - 3)},
        {"count beyond the stream", kv2w::BankSpriteBytes(2, true, {f}).replace(4, 1, "\x05")},
        {"frame count 2^31 - 1", manyFrames},
    };
    for (const Case& c : cases) {
        CBankSprite bad;
        EXPECT_FALSE(Load(bad, c.bytes)) << c.name;
    }
    EXPECT_EQ(g_iTextureCount, textures + 1) << "failed frames keep no cells";
}

TEST_F(BankSpriteTest, DrawLitAddsLightNearCornersOrTheCentre) {
    std::vector<uint16_t> px = Fill(32, 16, 0xFFFF);
    CBankSprite s(1);
    ASSERT_TRUE(s.MakeCells(0, 32, 16, px.data()));
    s.SetColor(0, 0xFF101010u);
    // Coverage off: the light on the frame's centre adds its full colour to every strip.
    uint32_t got = s.DrawLit(0, 100, 100, 116, 108, 50, 0xFF204080u);
    EXPECT_EQ(got, 0xFF305090u);
    EXPECT_EQ(s.GetFrame(0)->pFirst->aColors[2], 0xFF305090u);
    // Out of reach: nothing changes, the daylight colour comes back.
    SetDayClockSource(Minute720);
    EXPECT_EQ(s.DrawLit(0, 100, 100, 400, 400, 50, 0xFF204080u), 0xFFFFFFFFu);
    EXPECT_EQ(s.GetFrame(0)->pFirst->aColors[0], 0xFF305090u);
    // Channels stop at 255.
    s.SetColor(0, 0xFFF0F0F0u);
    s.DrawLit(0, 100, 100, 116, 108, 50, 0xFFFFFFFFu);
    EXPECT_EQ(s.GetFrame(0)->pFirst->aColors[1], 0xFFFFFFFFu);

    // Coverage on: per corner. The light on the first cell's top-left corner.
    g_pBankMgr->m_bCoverage = true;
    s.SetColor(0, 0xFF000000u);
    s.DrawLit(0, 100, 100, 100, 100, 100, 0xFF204080u);
    const CBankCell* c = s.GetFrame(0)->pFirst;
    EXPECT_EQ(c->aColors[0], 0xFF204080u);
    // The top-right corner is 16 away: k = 255 - 255 * 16 / 100 = 214.2, and 32, 64, 128 of 255
    // of it are 26.9, 53.8 and 107.5, truncated.
    EXPECT_EQ(c->aColors[3], 0xFF1A356Bu);
    s.SetColor(0, 0xFF000000u);
    s.DrawLit(0, 100, 100, 100, 300, 100, 0xFF204080u);
    EXPECT_EQ(c->aColors[1], 0xFF000000u); // 184 away
    g_pBankMgr->m_bCoverage = false;
}

TEST_F(BankSpriteTest, CoverageGrid) {
    CBankMgr& m = *g_pBankMgr;
    g_Config.Details = 4;
    m.ResetCoverage();
    EXPECT_FALSE(m.m_bCoverage) << "no game screen counts as phase 2";
    SetDayClockSource([] { return 0; }); // midnight: phase 6
    m.ResetCoverage();
    EXPECT_TRUE(m.m_bCoverage);
    SetDayClockSource(Minute720);
    m.ResetCoverage();
    EXPECT_FALSE(m.m_bCoverage);
    SetDayClockSource(nullptr);

    CBankCell cell;
    cell.bOpaque = 1;
    // A grid cell counts as covered once the images reach it from all sides: its own,
    // the one above and the one above-left, all aligned to the grid.
    m.AddCoverage(&cell, 32, 32, 5);
    EXPECT_FALSE(m.IsRectCovered(32, 32, 16, 16));
    m.AddCoverage(&cell, 32, 16, 5);
    m.AddCoverage(&cell, 16, 16, 6);
    EXPECT_TRUE(m.IsRectCovered(32, 32, 16, 16));
    EXPECT_FALSE(m.IsRectCovered(32, 32, 17, 16));
    EXPECT_TRUE(m.IsRectCoveredAbove(32, 32, 16, 16, 5));
    EXPECT_FALSE(m.IsRectCoveredAbove(32, 32, 16, 16, 6));
    // The cell's own position counts in samples times the scale.
    CBankCell offset = cell;
    offset.x = 16;
    m.AddCoverage(&offset, 48, 32, 5);
    m.AddCoverage(&offset, 48, 16, 5);
    m.AddCoverage(&cell, 48, 16, 5);
    EXPECT_TRUE(m.IsRectCovered(64, 32, 16, 16));
    // Not opaque, or outside the grid: nothing.
    CBankCell clear;
    m.AddCoverage(&clear, 96, 96, 9);
    m.AddCoverage(&clear, 96, 80, 9);
    m.AddCoverage(&clear, 80, 80, 9);
    EXPECT_FALSE(m.IsRectCovered(96, 96, 16, 16));
    m.AddCoverage(&cell, 5000, 0, 9);
    m.AddCoverage(&cell, -100, -100, 9);
    EXPECT_FALSE(m.IsRectCovered(-16, 0, 16, 16));
    EXPECT_FALSE(m.IsRectCovered(127 * 16, 0, 32, 16));
    m.ClearCoverage(30, 30, 4, 4);
    EXPECT_FALSE(m.IsRectCovered(32, 32, 16, 16));
    EXPECT_TRUE(m.IsRectCovered(64, 32, 16, 16));
    m.ClearCoverage(-1000, -1000, 5000, 5000);
    EXPECT_FALSE(m.IsRectCovered(64, 32, 16, 16));
}

TEST_F(BankSpriteTest, CoverageSkipsHiddenCellsWhenDrawing) {
    std::vector<uint16_t> px = Fill(32, 16, 0xFFFF);
    CBankSprite s(1);
    ASSERT_TRUE(s.MakeCells(0, 32, 16, px.data()));
    g_pBankMgr->m_bCoverage = true;
    CBankCell cover;
    cover.bOpaque = 1;
    // Covers the grid cell of the sprite's right cell (16, 16) above depth 3.
    g_pBankMgr->AddCoverage(&cover, 16, 16, 7);
    g_pBankMgr->AddCoverage(&cover, 16, 0, 7);
    g_pBankMgr->AddCoverage(&cover, 0, 0, 7);
    s.Draw(0, 0, 16, 0.5f, 1.0f, 3);
    EXPECT_EQ(kv2test::PixelAt(5, 20), 0xFFFFFFu);
    EXPECT_EQ(kv2test::PixelAt(20, 20), 0u);
    g_pBankMgr->m_bCoverage = false;
}

// Strips that cannot change a pixel under the pass's states are not sent at all: the
// shadow pass (alpha test equal to 0x88) keeps the strips with shadow texels, the main
// pass (not equal to 0x88, blended, no depth written) those with other texels. What is
// drawn stays the same.
TEST_F(BankSpriteTest, StripsThatCannotChangeAPixelAreLeftOut) {
    using Platform::BlendFactor;
    using Platform::CompareFunc;
    using Platform::RenderState;
    // Three rows of one strip each: opaque red, shadow, shadow on the left and green on the right.
    std::vector<uint16_t> px(32 * 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 32; ++x)
            px[y * 32 + x] = y < 16 ? 0xFF00 : y < 32 || x < 16 ? 0x8000 : 0xF0F0;
    CBankSprite s(1);
    ASSERT_TRUE(s.MakeCells(0, 32, 48, px.data()));
    ASSERT_EQ(Strips(s.GetFrame(0)), 3);
    Platform::GraphicsDevice* dev = g_Direct3d.m_pDevice;
    struct Case {
        const char* name;
        CompareFunc func;
        uint32_t zwrite;
        uint8_t alpha; // the sprite's colour alpha
        uint64_t vertices;
        // The pixels of the three rows (the last row's left half, then its right half).
        uint32_t row0, row1, row2Left, row2Right;
    };
    // On white, a black shadow texel (alpha 0x88) leaves 0x77 of each channel.
    constexpr uint32_t kWhite = 0xFFFFFFu, kShade = 0x777777u;
    const Case cases[] = {
        {"shadow pass", CompareFunc::Equal, 0, 0xFF, 8, kWhite, kShade, kShade, kWhite},
        {"main pass", CompareFunc::NotEqual, 0, 0xFF, 8, 0xFF0000u, kWhite, kWhite, 0x00FF00u},
        // Depth written: the transparent texels write it too, so every strip goes.
        {"main pass writing depth", CompareFunc::NotEqual, 1, 0xFF, 12, 0xFF0000u, kWhite, kWhite, 0x00FF00u},
        // A faded sprite: a shadow texel times its alpha no longer reads 0x88, and the
        // strips are sent as they cannot be told apart.
        {"faded shadow pass", CompareFunc::Equal, 0, 0x80, 12, kWhite, kWhite, kWhite, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(kv2test::BeginTestFrame(0xFFFFFFFFu));
        s.SetColor(-1, 0xFFFFFFFFu);
        s.SetAlpha(-1, c.alpha);
        dev->SetRenderState(RenderState::AlphaTestEnable, 1);
        dev->SetRenderState(RenderState::AlphaFunc, static_cast<uint32_t>(c.func));
        dev->SetRenderState(RenderState::AlphaRef, 0x88);
        dev->SetRenderState(RenderState::AlphaBlendEnable, 1);
        dev->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(BlendFactor::SrcAlpha));
        dev->SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(BlendFactor::InvSrcAlpha));
        dev->SetRenderState(RenderState::ZWriteEnable, c.zwrite);
        dev->Flush();
        const uint64_t before = dev->GetCounters().vertices;
        s.Draw(0, 100, 100, 0.5f, 1.0f, 0);
        dev->Flush();
        EXPECT_EQ(dev->GetCounters().vertices - before, c.vertices);
        EXPECT_EQ(kv2test::PixelAt(108, 108), c.row0);
        EXPECT_EQ(kv2test::PixelAt(108, 124), c.row1);
        EXPECT_EQ(kv2test::PixelAt(108, 140), c.row2Left);
        EXPECT_EQ(kv2test::PixelAt(124, 140), c.row2Right);
        dev->SetRenderState(RenderState::ZWriteEnable, 0);
    }
    dev->SetRenderState(RenderState::AlphaFunc, static_cast<uint32_t>(CompareFunc::Greater));
    dev->SetRenderState(RenderState::AlphaRef, 0);
}

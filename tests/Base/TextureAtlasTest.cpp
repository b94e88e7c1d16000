/*
 * Checks that packing small textures into shared atlas pages saves batches without changing what
 * is drawn. Most tests draw on the device with atlasing on and compare pixels, batch counts or
 * page counts, often with the same drawing done again with atlasing off. Draws are collected and
 * submitted later; a test calls Flush before it reads the batch count, while reading a pixel shows
 * the collected draws as well. TearDown gives the default setting back and checks that the
 * textures are gone, so a test has to release each one it creates.
 */
#include "Base/BankSprite.h"
#include "Base/BitmapFont.h"
#include "Base/Block.h"
#include "Base/Config.h"
#include "Base/Direct3d.h"
#include "Cursors/Cursors.h"
#include "Platform/FileSystem.h"
#include "support/GraphicsSupport.h"
#include "support/TestSupport.h"
#include "writers/Fonts.h"
#include "writers/Pictures.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Platform;

namespace {

// Render tests that set the device's atlasing themselves and give the run's own
// setting back at the end.
class TextureAtlasTest : public kv2test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (Stopped())
            return;
        dev = g_Direct3d.m_pDevice;
        Atlas(true);
    }
    void TearDown() override {
        // SetUp leaves dev null when the base fixture stopped early, and then there is nothing to
        // put back.
        if (!dev)
            return;
        Atlas(DeviceSettings::TextureAtlasDefault());
        ExpectTexturesReleased();
    }
    // Turns atlasing on or off and begins a black frame.
    void Atlas(bool on) {
        DeviceSettings s = dev->Settings();
        s.textureAtlas = on;
        // The reset comes first because the default states and the point filters must be set on
        // the device as it is afterwards. Point filtering matters here: a draw with linear
        // filtering takes its texture out of the atlas.
        ASSERT_TRUE(dev->Reset(s));
        g_Direct3d.SetDefaultStates();
        dev->SetTextureStageState(0, StageState::MagFilter, uint32_t(TextureFilter::Point));
        dev->SetTextureStageState(0, StageState::MinFilter, uint32_t(TextureFilter::Point));
        ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
    }
    // Creates a texture and fills it from w x h tightly packed pixels. The caller releases it.
    // Rows are copied one at a time because the locked pitch may be larger than w * 4.
    CTexture* Texture32(int w, int h, const std::vector<uint32_t>& pixels) {
        CTexture* t = g_Direct3d.CreateTexture(w, h, PixelFormat::A8R8G8B8);
        LockedRect r;
        EXPECT_TRUE(t && t->Lock(r));
        if (!t || !r.bits)
            return t;
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(r.bits) + y * r.pitch, pixels.data() + y * w, w * 4);
        t->Unlock();
        return t;
    }
    // Draws the whole height of the current texture into a screen rectangle. u0 and u1 may go
    // below 0 or above 1 to test addressing outside the texture, and the white vertices leave its
    // colours unchanged.
    void Quad(float x0, float y0, float x1, float y1, float u0 = 0, float u1 = 1, float z = 0.5f) {
        SScreenVertex v[4] = {{x0, y0, z, 1, 0xFFFFFFFFu, u0, 0},
                              {x1, y0, z, 1, 0xFFFFFFFFu, u1, 0},
                              {x1, y1, z, 1, 0xFFFFFFFFu, u1, 1},
                              {x0, y1, z, 1, 0xFFFFFFFFu, u0, 1}};
        dev->DrawPrimitiveUP(Primitive::TriangleFan, 2, v, sizeof(SScreenVertex));
    }
    // Returns the raw bytes and drops pitch and format, which is enough for comparing two frames
    // of the same device.
    std::vector<uint8_t> Frame() {
        std::vector<uint8_t> px;
        int pitch = 0;
        PixelFormat format;
        EXPECT_TRUE(dev->ReadBackBuffer(px, pitch, format));
        return px;
    }
    GraphicsDevice* dev = nullptr;
};

// A picture of w x h with a transparent margin and colours that change every texel.
std::vector<uint32_t> Figure(int w, int h, uint32_t seed) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool margin = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            // Transparent in the margin, half transparent on every fifth diagonal and opaque
            // elsewhere, so that errors in alpha testing or blending show as well.
            uint32_t alpha = margin ? 0 : ((x + y) % 5 == 0 ? 0x80u : 0xFFu);
            px[static_cast<size_t>(y) * w + x] =
                alpha << 24 | ((seed * 37 + x * 11) & 0xFF) << 16 | ((seed * 91 + y * 13) & 0xFF) << 8 | (x ^ y);
        }
    return px;
}

// Sprites, houses and glyphs of every format on several pages, drawn in depth order
// with the alpha test of each, are one batch: the page and the test travel with the
// vertices. A format without alpha still reads as opaque.
TEST_F(TextureAtlasTest, PagesFormatsAndAlphaTestsShareOneBatch) {
    struct Kind {
        PixelFormat format;
        uint32_t texel; // in the format's own layout
        uint32_t seen;  // the colour drawn
    };
    // Each texel is one full colour in its own layout: 0xF0F0 has alpha and green at their 4-bit
    // maximum, 0x801F has the alpha bit and all of blue. The X8R8G8B8 texel has 0 in its unused
    // byte and must still be drawn.
    const Kind kinds[] = {
        {PixelFormat::A8R8G8B8, 0xFFFF0000u, 0xFF0000u}, {PixelFormat::A4R4G4B4, 0xF0F0u, 0x00FF00u},
        {PixelFormat::A1R5G5B5, 0x801Fu, 0x0000FFu},     {PixelFormat::X8R8G8B8, 0x00FFFF00u, 0xFFFF00u},
        {PixelFormat::R5G6B5, 0xF81Fu, 0xFF00FFu},
    };
    // Big enough that the pictures fill more than one page.
    std::vector<CTexture*> textures;
    // A page holds 25 pictures of 200 x 200, so 40 of them need a second page.
    for (int i = 0; i < 40; ++i) {
        const Kind& k = kinds[static_cast<size_t>(i) % std::size(kinds)];
        CTexture* t = g_Direct3d.CreateTexture(200, 200, k.format);
        ASSERT_NE(t, nullptr);
        LockedRect r;
        ASSERT_TRUE(t->Lock(r));
        // The first bytes of the texel are its low ones on a little-endian machine, so copying bpp
        // bytes is right for 16-bit and 32-bit formats alike.
        const int bpp = BytesPerPixel(k.format);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                std::memcpy(static_cast<uint8_t*>(r.bits) + y * r.pitch + x * bpp, &k.texel, static_cast<size_t>(bpp));
        t->Unlock();
        EXPECT_TRUE(t->InAtlas());
        textures.push_back(t);
    }
    EXPECT_GT(dev->AtlasPageCount(), 1);
    // Opaque pixels pass all three tests, so each quad must appear. Had the unused byte of
    // X8R8G8B8 been taken as alpha 0, the first test would drop those quads.
    const struct {
        CompareFunc func;
        uint32_t ref;
    } tests[] = {{CompareFunc::Greater, 0}, {CompareFunc::NotEqual, 0x88}, {CompareFunc::GreaterEqual, 0x80}};
    dev->SetRenderState(RenderState::AlphaTestEnable, 1);
    // Submits what was collected so far, which would otherwise be counted with the 40 quads below.
    dev->Flush();
    const uint64_t before = dev->BatchCount();
    // Three tests against five formats run through all 15 pairs, and both change on every quad, so
    // splitting on either would give far more than one batch.
    for (int i = 0; i < 40; ++i) {
        dev->SetRenderState(RenderState::AlphaFunc, uint32_t(tests[i % 3].func));
        dev->SetRenderState(RenderState::AlphaRef, tests[i % 3].ref);
        g_Direct3d.SetTextureCached(0, textures[static_cast<size_t>(i)]);
        const float x = static_cast<float>(10 + i % 10 * 20), y = static_cast<float>(10 + i / 10 * 20);
        Quad(x, y, x + 10, y + 10);
    }
    dev->Flush();
    EXPECT_EQ(dev->BatchCount() - before, 1u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(kv2test::PixelAt(15 + i % 10 * 20, 15 + i / 10 * 20), kinds[static_cast<size_t>(i) % 5].seen)
            << "quad " << i;
    dev->SetRenderState(RenderState::AlphaTestEnable, 0);
    for (CTexture* t : textures)
        g_Direct3d.ReleaseTexture(t);
}

} // namespace

TEST_F(TextureAtlasTest, InterleavedGlyphsCursorsAndTilesReadBackTheSameBothWays) {
    kv2w::Picture strip;
    ASSERT_TRUE(kv2w::RenderGlyphStrip(kv2w::DefaultFontFile(), 14, strip));
    dir.Write("font.tga", kv2w::TgaBytes(strip.width, strip.height, strip.pixels.data()));
    // The font was written just now; a directory listing read earlier would not contain it.
    InvalidateDirectoryCache();
    // Creates all pictures anew on each call, so that their textures are made under the atlas
    // setting then in force, and reports the batch count and whether they went into the atlas.
    auto drawFrame = [&](uint64_t& batches, bool& atlased) {
        CBitmapFont font;
        EXPECT_TRUE(font.Load("font.tga"));
        SCursor cursor{};
        // Owned by this function and deleted at its end; SCursor holds a plain pointer.
        cursor.pPicture = new CBlock(1);
        cursor.sHotX = 3;
        cursor.sHotY = 1;
        std::vector<uint32_t> arrow = Figure(32, 32, 7);
        cursor.pPicture->CreateFrameFromBuffer(0, 32, 32, false, arrow.data());
        // Tiles of several sizes, an odd-sized picture among them.
        std::vector<std::unique_ptr<CBlock>> tiles;
        const int sizes[][2] = {{64, 32}, {64, 64}, {100, 70}, {16, 16}};
        for (int k = 0; k < 4; ++k) {
            tiles.push_back(std::make_unique<CBlock>(1));
            std::vector<uint32_t> px = Figure(sizes[k][0], sizes[k][1], 20 + k);
            tiles.back()->CreateFrameFromBuffer(0, sizes[k][0], sizes[k][1], false, px.data());
        }
        g_pBankMgr = new CBankMgr();
        CBankSprite sprite(1);
        std::vector<uint16_t> cells(48 * 32);
        for (size_t i = 0; i < cells.size(); ++i)
            cells[i] = static_cast<uint16_t>((i % 48 < 3 ? 0 : 0xF000) | (i * 7 & 0x0FFF));
        sprite.MakeCells(0, 48, 32, cells.data());

        EXPECT_TRUE(kv2test::BeginTestFrame(0xFF203040u));
        // Counted from here, after the uploads and the start of the frame, so that only the draws
        // of the loop are measured.
        uint64_t before = dev->BatchCount();
        for (int i = 0; i < 24; ++i) {
            // The steps of 97 and 61 scatter the pictures over the screen, and the depth runs
            // through eight levels again and again, so draws don't arrive in depth order.
            int x = (i * 97) % 900, y = (i * 61) % 700;
            float z = 0.1f + (i % 8) * 0.1f;
            CBlock& tile = *tiles[static_cast<size_t>(i) % tiles.size()];
            // Three ways of drawing against four tiles: within 12 rounds each tile is drawn each
            // way.
            if (i % 3 == 0)
                tile.DrawZoomed(0, x, y, z, 1.0f);
            else if (i % 3 == 1)
                tile.DrawStretched(0, x, y, tile.GetFrameWidth(0) * 3 / 2, tile.GetFrameHeight(0) * 2, z, 1.0f);
            else
                tile.Draw(0, x, y, z, 1.0f);
            // The literal is split after \xFC because a hex escape takes in all hex digits that
            // follow, and the c of "ck" is one.
            font.Print(x + 5, y + 20,
                       "L\xF6schzug %d: Zur\xFC"
                       "ck",
                       i);
            // The extra 0.05 puts the sprite between two of the tile depths, which are 0.1 apart.
            sprite.Draw(0, x + 30, y + 10, z + 0.05f, 1.0f, 0);
            DrawCursor(&cursor, x + 40, y + 40);
        }
        dev->Flush();
        batches = dev->BatchCount() - before;
        // Has to be asked while the font and the tiles still exist; both are gone when the
        // function returns.
        atlased = font.m_aGlyphs['A'].pTexture->InAtlas() && tiles[0]->GetFrame(0)->Tiles[0].pTexture->InAtlas();
        std::vector<uint8_t> frame = Frame();
        // The sprite object outlives the bank manager, which is deleted on the next line, so its
        // cells have to be given back first.
        sprite.Free();
        delete g_pBankMgr;
        g_pBankMgr = nullptr;
        delete cursor.pPicture;
        return frame;
    };
    uint64_t batchesOn = 0, batchesOff = 0;
    // Each flag starts at the value that would fail its check, so the function must really have
    // set it.
    bool atlasedOn = false, atlasedOff = true;
    std::vector<uint8_t> on = drawFrame(batchesOn, atlasedOn);
    Atlas(false);
    std::vector<uint8_t> off = drawFrame(batchesOff, atlasedOff);
    EXPECT_TRUE(atlasedOn);
    EXPECT_FALSE(atlasedOff);
    ASSERT_EQ(on.size(), off.size());
    size_t differ = 0;
    // Compares four bytes at a time and so counts differing pixels, not bytes.
    for (size_t i = 0; i < on.size(); i += 4)
        differ += std::memcmp(&on[i], &off[i], 4) != 0;
    EXPECT_EQ(differ, 0u) << "pixels that differ";
    // The frame draws many textures interleaved: one batch per texture switch without
    // atlases; with the atlas, which holds every format, the whole frame is one.
    EXPECT_GT(batchesOff, 300u);
    EXPECT_LE(batchesOn, 1u);
}

TEST_F(TextureAtlasTest, DrawsTheAtlasCannotServeTakeTheTextureOut) {
    // Two texels: red, blue; drawn across 8 pixels.
    const std::vector<uint32_t> texels = {0xFFFF0000u, 0xFF0000FFu};
    struct Case {
        const char* name;
        TextureAddress address;
        TextureFilter filter;
        float u0, u1;
        bool staysInAtlas;
        const char* pixels; // R red, B blue, - anything
    };
    // Next to a texture in the atlas lie other pictures, so reads past its border can't be served
    // from there. With clamp from -1 to 3, each pixel moves by half a texture: the centres are at
    // -0.75, -0.25, 0.25 and 0.75, which gives three reds and then blue. Plain wrap addressing
    // takes the texture out even when the coordinates stay inside.
    const Case cases[] = {
        {"clamp, point, on the texture", TextureAddress::Clamp, TextureFilter::Point, 0, 1, true, "RRRRBBBB"},
        {"wrap", TextureAddress::Wrap, TextureFilter::Point, 0, 2, false, "RRBBRRBB"},
        {"mirror", TextureAddress::Mirror, TextureFilter::Point, 0, 2, false, "RRBBBBRR"},
        {"clamp beyond the texture", TextureAddress::Clamp, TextureFilter::Point, -1, 3, false, "RRRBBBBB"},
        {"wrap inside the texture", TextureAddress::Wrap, TextureFilter::Point, 0, 1, false, "RRRRBBBB"},
        {"linear", TextureAddress::Clamp, TextureFilter::Linear, 0, 1, false, "R------B"},
    };
    auto draw = [&](const Case& c, int y, bool& inAtlas) {
        // A new texture for each draw, because an earlier case may have moved its own out of the
        // atlas.
        CTexture* t = Texture32(2, 1, texels);
        dev->SetTextureStageState(0, StageState::AddressU, uint32_t(c.address));
        dev->SetTextureStageState(0, StageState::AddressV, uint32_t(c.address));
        dev->SetTextureStageState(0, StageState::MagFilter, uint32_t(c.filter));
        dev->SetTextureStageState(0, StageState::MinFilter, uint32_t(c.filter));
        g_Direct3d.SetTextureCached(0, t);
        Quad(100, static_cast<float>(y), 108, static_cast<float>(y + 1), c.u0, c.u1);
        // The texture is asked and released only after its draw has been submitted.
        dev->Flush();
        inAtlas = t->InAtlas();
        g_Direct3d.ReleaseTexture(t);
        std::vector<uint32_t> row;
        for (int x = 100; x < 108; ++x)
            row.push_back(kv2test::PixelAt(x, y));
        return row;
    };
    int y = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Atlas(true);
        bool inAtlas = false;
        std::vector<uint32_t> withAtlas = draw(c, y, inAtlas);
        EXPECT_EQ(inAtlas, c.staysInAtlas);
        for (int x = 0; x < 8; ++x) {
            // The blended pixels between the two ends have no fixed colour here; the comparison of
            // the whole row below covers them.
            if (c.pixels[x] == '-')
                continue;
            EXPECT_EQ(withAtlas[x], c.pixels[x] == 'R' ? 0xFF0000u : 0x0000FFu) << "pixel " << x;
        }
        Atlas(false);
        std::vector<uint32_t> without = draw(c, y, inAtlas);
        EXPECT_FALSE(inAtlas);
        EXPECT_EQ(withAtlas, without);
    }
}

TEST_F(TextureAtlasTest, SmallTexturesOfEveryFormatGoInLargeOnesStayOnTheirOwn) {
    for (PixelFormat f : {PixelFormat::A8R8G8B8, PixelFormat::X8R8G8B8, PixelFormat::A4R4G4B4, PixelFormat::A1R5G5B5,
                          PixelFormat::R5G6B5}) {
        CTexture* t = g_Direct3d.CreateTexture(16, 16, f);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->InAtlas()) << int(f);
        // The texture keeps reporting the format it was created with, wherever its pixels are
        // stored.
        EXPECT_EQ(t->Format(), f);
        g_Direct3d.ReleaseTexture(t);
    }
    // Only the width is large; one long side is enough to keep a texture out of the atlas.
    CTexture* big = g_Direct3d.CreateTexture(512, 16, PixelFormat::A8R8G8B8);
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(big->InAtlas());
    g_Direct3d.ReleaseTexture(big);
    Atlas(false);
    CTexture* off = g_Direct3d.CreateTexture(16, 16, PixelFormat::A8R8G8B8);
    EXPECT_FALSE(off->InAtlas());
    g_Direct3d.ReleaseTexture(off);
}

TEST_F(TextureAtlasTest, ReleasedPlacesAreFilledAgainWithoutGrowing) {
    std::vector<CTexture*> live;
    const int count = g_iTextureCount;
    const int64_t bytes = g_iTextureBytes;
    int pages = 0;
    for (int round = 0; round < 20; ++round) {
        // Widths run from 8 to 56 and heights from 8 to 62. The round shifts the widths against
        // the heights, so freed places are asked for again in other sizes and another order.
        for (int i = 0; i < 60; ++i)
            live.push_back(g_Direct3d.CreateTexture(8 + (i + round) % 5 * 12, 8 + i % 7 * 9, PixelFormat::A4R4G4B4));
        EXPECT_EQ(g_iTextureCount, count + 60);
        // The first round sets the measure; the 19 that follow must manage with the same pages.
        if (round == 0)
            pages = dev->AtlasPageCount();
        for (CTexture* t : live) {
            EXPECT_TRUE(t->InAtlas());
            g_Direct3d.ReleaseTexture(t);
        }
        live.clear();
    }
    EXPECT_EQ(dev->AtlasPageCount(), pages);
    EXPECT_EQ(g_iTextureCount, count);
    EXPECT_EQ(g_iTextureBytes, bytes);
}

TEST_F(TextureAtlasTest, ADrawStillCollectedShowsTheTextureThatLayWhereANewOneGoes) {
    CTexture* red = Texture32(4, 4, std::vector<uint32_t>(16, 0xFFFF0000u));
    g_Direct3d.SetTextureCached(0, red);
    Quad(10, 10, 14, 14);
    // Released and its place filled while the draw is still collected.
    g_Direct3d.ReleaseTexture(red);
    CTexture* green = Texture32(4, 4, std::vector<uint32_t>(16, 0xFF00FF00u));
    EXPECT_TRUE(green->InAtlas());
    g_Direct3d.SetTextureCached(0, green);
    Quad(20, 10, 24, 14);
    // The first quad was collected while the red texture was alive. If the green pixels had been
    // written over its place before that draw was submitted, it would come out green.
    EXPECT_EQ(kv2test::PixelAt(11, 11), 0xFF0000u);
    EXPECT_EQ(kv2test::PixelAt(21, 11), 0x00FF00u);
    g_Direct3d.ReleaseTexture(green);
}

// Pictures loaded for a screen not shown yet take no layer of the array: a page gets
// one when a draw first reads it, and every picture on it then shows as uploaded.
TEST_F(TextureAtlasTest, APageTakesALayerOfTheArrayOnlyWhenFirstDrawnFrom) {
    const int pages = dev->AtlasPageCount(), layers = dev->AtlasLayersInUse();
    std::vector<CTexture*> textures;
    // Until two fresh pages hold pictures; a page holds 25 of them.
    while (dev->AtlasPageCount() < pages + 2 && textures.size() <= static_cast<size_t>(25 * (pages + 2))) {
        // Each texture gets its own colour from its index, so a picture read from the wrong page
        // or place is recognised.
        const uint32_t c = 0xFF000000u | static_cast<uint32_t>(textures.size() * 0x050301u + 0x204060u);
        textures.push_back(Texture32(200, 200, std::vector<uint32_t>(200 * 200, c)));
        ASSERT_TRUE(textures.back() && textures.back()->InAtlas());
    }
    // The loop also ends after a fixed number of textures, so that it can't run forever; this
    // makes sure that it ended because the pages were there.
    ASSERT_EQ(dev->AtlasPageCount(), pages + 2);
    // Creating and filling the textures has put them on pages but taken no layer.
    EXPECT_EQ(dev->AtlasLayersInUse(), layers);
    g_Direct3d.SetTextureCached(0, textures.back());
    Quad(0, 0, 8, 8);
    // One draw reads one page, so exactly one layer is added, and that already when the draw is
    // collected, without a Flush.
    EXPECT_EQ(dev->AtlasLayersInUse(), layers + 1);
    for (size_t i = 0; i < textures.size(); ++i) {
        g_Direct3d.SetTextureCached(0, textures[i]);
        // Quads of 8 x 8 on a grid of 10, 40 to a row and starting at y = 20, clear of the quad
        // above. The check below samples 4 pixels into each.
        Quad(static_cast<float>(i % 40) * 10, 20 + static_cast<float>(i / 40) * 10, static_cast<float>(i % 40) * 10 + 8,
             28 + static_cast<float>(i / 40) * 10);
    }
    EXPECT_LE(dev->AtlasLayersInUse(), dev->AtlasPageCount());
    // Both new pages have now been drawn from, so at least their two layers are in use.
    EXPECT_GE(dev->AtlasLayersInUse(), layers + 2);
    for (size_t i = 0; i < textures.size(); ++i)
        EXPECT_EQ(kv2test::PixelAt(static_cast<int>(i % 40) * 10 + 4, 24 + static_cast<int>(i / 40) * 10),
                  static_cast<uint32_t>(i * 0x050301u + 0x204060u) & 0xFFFFFFu)
            << i;
    for (CTexture* t : textures)
        g_Direct3d.ReleaseTexture(t);
}

TEST_F(TextureAtlasTest, ALockedTextureIsUpdatedInPlace) {
    CTexture* t = Texture32(8, 8, std::vector<uint32_t>(64, 0xFF808080u));
    g_Direct3d.SetTextureCached(0, t);
    Quad(10, 10, 18, 18);
    LockedRect r;
    // The right and bottom sides are exclusive, so this is the 2 x 2 block of texels 6 and 7.
    Rect corner{6, 6, 8, 8};
    ASSERT_TRUE(t->Lock(r, &corner));
    // With a rectangle given, bits points at its upper left texel, so x and y count from 0 and not
    // from 6.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.bits) + y * r.pitch)[x] = 0xFF0000FFu;
    t->Unlock();
    Quad(30, 10, 38, 18);
    // The first draw keeps the old pixels; the second shows the corner, and so does a
    // lock of the whole texture.
    EXPECT_EQ(kv2test::PixelAt(17, 17), 0x808080u);
    // (37, 17) shows texel (7, 7), inside the locked corner; (35, 15) shows texel (5, 5), just
    // outside it, which must keep its grey.
    EXPECT_EQ(kv2test::PixelAt(37, 17), 0x0000FFu);
    EXPECT_EQ(kv2test::PixelAt(35, 15), 0x808080u);
    EXPECT_TRUE(t->InAtlas());
    ASSERT_TRUE(t->Lock(r));
    EXPECT_EQ(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.bits) + 7 * r.pitch)[7], 0xFF0000FFu);
    EXPECT_EQ(static_cast<uint32_t*>(r.bits)[0], 0xFF808080u);
    t->Unlock();
    g_Direct3d.ReleaseTexture(t);
}

TEST_F(TextureAtlasTest, ADeviceResetKeepsThePictures) {
    CBlock picture(1);
    std::vector<uint32_t> px = Figure(64, 64, 3);
    ASSERT_TRUE(picture.CreateFrameFromBuffer(0, 64, 64, false, px.data()));
    auto draw = [&] {
        EXPECT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
        picture.Draw(0, 100, 100, 0.5f, 1.0f);
        std::vector<uint32_t> seen;
        // One sample in each column. Since 7 and 64 have no common factor, the rows are all
        // visited once too.
        for (int i = 0; i < 64; ++i)
            seen.push_back(kv2test::PixelAt(100 + i, 100 + (i * 7) % 64));
        return seen;
    };
    std::vector<uint32_t> before = draw();
    // The device changes its size and then changes back, so the frames before and after can be
    // compared pixel for pixel.
    ASSERT_TRUE(kv2test::UseDevice(800, 600));
    ASSERT_TRUE(kv2test::UseDevice(1024, 768));
    EXPECT_EQ(draw(), before);
    EXPECT_TRUE(picture.GetFrame(0)->Tiles[0].pTexture->InAtlas());
    // Turning atlases off moves the pictures out, and they still look the same.
    Atlas(false);
    EXPECT_EQ(draw(), before);
    EXPECT_FALSE(picture.GetFrame(0)->Tiles[0].pTexture->InAtlas());
}

TEST_F(TextureAtlasTest, StatesSetAndSetBackOrWithoutEffectKeepTheBatch) {
    std::vector<CTexture*> textures;
    // k times 0x0F0F0F gives 16 greys from 0 to 0xE1E1E1, one for each texture.
    for (uint32_t k = 0; k < 16; ++k)
        textures.push_back(Texture32(8, 8, std::vector<uint32_t>(64, 0xFF000000u | k * 0x0F0F0F)));
    dev->Flush();
    uint64_t before = dev->BatchCount();
    for (int i = 0; i < 64; ++i) {
        g_Direct3d.SetTextureCached(0, textures[static_cast<size_t>(i) % textures.size()]);
        // Set and set back before any draw uses it: only the value in force at a draw counts, so
        // this must not end the batch.
        dev->SetRenderState(RenderState::AlphaRef, 40);
        dev->SetRenderState(RenderState::AlphaRef, 0);
        dev->SetRenderState(RenderState::CullMode, 1 + i % 3);
        dev->SetRenderState(RenderState::DitherEnable, i % 2);
        // Blending is off for these draws: its factors have no effect.
        dev->SetRenderState(RenderState::AlphaBlendEnable, 0);
        dev->SetRenderState(RenderState::SrcBlend, uint32_t(i % 2 ? BlendFactor::One : BlendFactor::SrcAlpha));
        Quad(static_cast<float>(i * 8 % 512), static_cast<float>(i / 64 * 8), static_cast<float>(i * 8 % 512 + 8),
             static_cast<float>(i / 64 * 8 + 8));
    }
    dev->Flush();
    EXPECT_EQ(dev->BatchCount() - before, 1u);
    // A change that matters ends it.
    dev->SetRenderState(RenderState::AlphaBlendEnable, 1);
    Quad(0, 100, 8, 108);
    dev->SetRenderState(RenderState::AlphaBlendEnable, 0);
    Quad(0, 110, 8, 118);
    dev->Flush();
    // The 64 quads are the first batch, the blended quad the second, and the quad after blending
    // is off again the third.
    EXPECT_EQ(dev->BatchCount() - before, 3u);
    // Quad 5 covers x 40 to 47 and was drawn with texture 5.
    EXPECT_EQ(kv2test::PixelAt(8 * 5 + 1, 1), 5u * 0x0F0F0F);
    for (CTexture* t : textures)
        g_Direct3d.ReleaseTexture(t);
}

TEST_F(TextureAtlasTest, EveryAlphaCompareSeesItsReferenceBetweenDraws) {
    struct Case {
        CompareFunc func;
        bool passes[3]; // alpha 127, 128, 129 against 128
    };
    // One alpha below, one equal to and one above the reference: each of the six functions gives a
    // different pattern, so none can be mistaken for another.
    const Case cases[] = {
        {CompareFunc::GreaterEqual, {false, true, true}}, {CompareFunc::Less, {true, false, false}},
        {CompareFunc::Equal, {false, true, false}},       {CompareFunc::LessEqual, {true, true, false}},
        {CompareFunc::Greater, {false, false, true}},     {CompareFunc::NotEqual, {true, false, true}},
    };
    // OpenGL last compared against 0.
    SScreenVertex first[1] = {{300, 2, 0.5f, 1, 0xFFFFFFFFu, 0, 0}};
    // Submitted on its own so that the cases start from a known earlier reference; its place at x
    // = 300 is away from the pixels that are checked.
    dev->DrawPrimitiveUP(Primitive::PointList, 1, first, sizeof(SScreenVertex));
    dev->Flush();
    int y = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.func));
        dev->SetRenderState(RenderState::AlphaFunc, uint32_t(c.func));
        for (int i = 0; i < 3; ++i) {
            // A draw with another reference is collected just before.
            dev->SetRenderState(RenderState::AlphaRef, 0);
            SScreenVertex dot[1] = {{300, static_cast<float>(y), 0.5f, 1, 0xFFFFFFFFu, 0, 0}};
            dev->DrawPrimitiveUP(Primitive::PointList, 1, dot, sizeof(SScreenVertex));
            dev->SetRenderState(RenderState::AlphaRef, 128);
            // The alpha comes from the vertex colour: 127, 128 and 129 in turn over white.
            uint32_t argb = static_cast<uint32_t>(127 + i) << 24 | 0xFFFFFFu;
            SScreenVertex v[4] = {{10.0f + i * 10, static_cast<float>(y), 0.5f, 1, argb, 0, 0},
                                  {18.0f + i * 10, static_cast<float>(y), 0.5f, 1, argb, 0, 0},
                                  {18.0f + i * 10, y + 4.0f, 0.5f, 1, argb, 0, 0},
                                  {10.0f + i * 10, y + 4.0f, 0.5f, 1, argb, 0, 0}};
            dev->DrawPrimitiveUP(Primitive::TriangleFan, 2, v, sizeof(SScreenVertex));
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(kv2test::PixelAt(12 + i * 10, y + 1) != 0, c.passes[i]) << "alpha " << 127 + i;
        // The next function draws on rows of its own, so a pixel left by an earlier case can't
        // pass for a new one.
        y += 10;
    }
}

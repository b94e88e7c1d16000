/*
 * Checks CBlock from loading to drawing: pictures come in as TGA, PCX or KBL files, raw buffers or
 * a screen capture, and become frames made of texture tiles. Two views confirm each result: Texel
 * locks a tile's texture and reads the stored value, while PixelAt reads the test frame after one
 * of the draw calls. The tests share the draw origin globals, the list of message boxes and the
 * directory behind dir, so a test that changes the origin or counts boxes has to reset them. Error
 * tests compare the whole message text, including the source label and number at its start.
 */
#include "Base/Block.h"
#include "Base/Draw2D.h"
#include "Platform/Stream.h"
#include "support/GraphicsSupport.h"
#include "support/TestSupport.h"
#include "writers/Pictures.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

class BlockTest : public kv2test::RenderTest {
protected:
    // Blocks are locals of the test bodies, so they are destroyed before this runs and their
    // textures should be gone by then. The origin is reset here as well because a failed ASSERT
    // leaves a test before its own reset.
    void TearDown() override {
        g_iDrawOriginX = g_iDrawOriginY = 0;
        ExpectTexturesReleased();
    }
    // px holds w * h ARGB values, row after row from the top.
    void WriteTga(const std::string& name, int w, int h, const std::vector<uint32_t>& px) {
        dir.Write(name, kv2w::TgaBytes(w, h, px.data()));
    }
    // Texel (x, y) of a tile's texture.
    static uint32_t Texel(const CBlockTile& t, int x, int y) {
        // Rows lie r.pitch bytes apart, which may be more than width * bpp, so the address is
        // built from the pitch. Only bpp bytes are copied into the zeroed v, so a 16-bit texel
        // comes back in the low half, such as 0x0000F89A.
        Platform::LockedRect r;
        EXPECT_TRUE(t.pTexture->Lock(r));
        uint32_t v = 0;
        int bpp = Platform::BytesPerPixel(t.pTexture->Format());
        std::memcpy(&v, static_cast<uint8_t*>(r.bits) + y * r.pitch + x * bpp, bpp);
        t.pTexture->Unlock();
        return v;
    }
};

// Distinct opaque colours per pixel.
std::vector<uint32_t> Gradient(int w, int h) {
    // Red grows by 5 per column and green by 7 per row, so a misplaced pixel shows up in its
    // colour: (5, 3) gives 0xFF191540. Both factors are odd, so a channel repeats only after 256
    // columns or rows.
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * w + x] = 0xFF000000u | static_cast<uint32_t>((x * 5) & 0xFF) << 16 |
                                                 static_cast<uint32_t>((y * 7) & 0xFF) << 8 | 0x40;
    return px;
}

} // namespace

TEST_F(BlockTest, TilingRule) {
    struct Case {
        int w, h;
        int tw, th, tiles, padX, padY;
    };
    // The pad is what the tiles cover beyond the picture: 200 x 100 takes 2 x 2 tiles of 128 x 64,
    // leaving 256 - 200 = 56 and 128 - 100 = 28. An exact fit is the special case: 256 x 256 has
    // one tile, yet a pad of 2 is expected.
    const Case cases[] = {
        {200, 100, 128, 64, 4, 56, 28},
        {256, 256, 256, 256, 1, 2, 2},
        {1, 1, 2, 2, 1, 1, 1},
    };
    for (const Case& c : cases) {
        WriteTga("p.tga", c.w, c.h, Gradient(c.w, c.h));
        CBlock b(1);
        int x = -1, y = -1;
        ASSERT_TRUE(b.FrameFromTGA(0, "p.tga", &x, &y, false));
        const CBlockFrame* f = b.GetFrame(0);
        EXPECT_EQ(f->iType, 100);
        EXPECT_EQ(f->iWidth, c.w);
        EXPECT_EQ(f->iHeight, c.h);
        EXPECT_EQ(f->iPadX, c.padX);
        EXPECT_EQ(f->iPadY, c.padY);
        ASSERT_EQ(static_cast<int>(f->Tiles.size()), c.tiles);
        for (const CBlockTile& t : f->Tiles) {
            EXPECT_EQ(t.w, c.tw);
            EXPECT_EQ(t.h, c.th);
            EXPECT_EQ(t.aColors[2], 0xFFFFFFFFu);
        }
        // Texels beyond the picture are the transparent key.
        const CBlockTile& last = f->Tiles.back();
        // With an exact fit the last texel belongs to the picture, so there is no key to look for.
        // For 200 x 100 the corner of the last tile is picture position (255, 127), well outside.
        if (c.w % c.tw) {
            EXPECT_EQ(Texel(last, last.w - 1, last.h - 1), 0x00FF00FFu);
        }
    }
    // Binding the temporary to a const reference keeps it alive to the end of the test. Frame
    // numbers past the end or below zero have to give size 0.
    const CBlock& none = CBlock(2);
    EXPECT_EQ(none.GetFrameWidth(5), 0);
    EXPECT_EQ(none.GetFrameHeight(-1), 0);
}

TEST_F(BlockTest, TgaTrimmingKeepsTheInnerArea) {
    // A uniform border surrounds two odd pixels, which become opposite corners of the kept area:
    // columns 3 to 6 and rows 2 to 5, so 4 x 4. x and y receive the columns and rows cut off at
    // the left and top.
    std::vector<uint32_t> px(10 * 8, 0xFF00FF00u);
    px[2 * 10 + 3] = 0xFFFF0000u; // (3, 2)
    px[5 * 10 + 6] = 0xFF0000FFu; // (6, 5)
    WriteTga("t.tga", 10, 8, px);
    CBlock b(1);
    int x = -1, y = -1;
    // The file was written as t.tga, so the upper-case extension must be recognised too.
    ASSERT_TRUE(b.LoadFrameFromFile(0, "t.TGA", &x, &y));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(b.GetFrameWidth(0), 4);
    EXPECT_EQ(b.GetFrameHeight(0), 4);
    EXPECT_EQ(Texel(b.GetFrame(0)->Tiles[0], 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Texel(b.GetFrame(0)->Tiles[0], 3, 3), 0xFF0000FFu);

    // A picture of one colour has no inner area to trim to, so it is kept whole with offset 0.
    WriteTga("one.tga", 6, 5, std::vector<uint32_t>(30, 0xFF123456u));
    ASSERT_TRUE(b.FrameFromTGA(0, "one.tga", &x, &y, true));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(b.GetFrameWidth(0), 6);
    EXPECT_EQ(b.GetFrameHeight(0), 5);

    EXPECT_FALSE(b.LoadFrameFromFile(0, "t.bmp", &x, &y));
    EXPECT_FALSE(b.FrameFromTGA(0, "gone.tga", &x, &y, true));
    EXPECT_EQ(LastBox(), "src/Base/Block(691): CBlock::FrameFromTGA(\"gone.tga\"): can't open file.");
    // 18 bytes are exactly a TGA header; all zero, it describes a picture without size or type, so
    // the file opens but is refused.
    dir.Write("bad.tga", std::string(18, '\0'));
    EXPECT_FALSE(b.FrameFromTGA(0, "bad.tga", &x, &y, true));
    EXPECT_EQ(LastBox(), "src/Base/Block(700): CBlock::FrameFromTGA(\"bad.tga\"): is no valid tga file.");
}

TEST_F(BlockTest, DrawPlacesTilesAtOriginOffsetAndScale) {
    std::vector<uint32_t> px = Gradient(200, 100);
    WriteTga("p.tga", 200, 100, px);
    CBlock b(1);
    ASSERT_TRUE(b.FrameFromTGA(0, "p.tga", nullptr, nullptr, false));
    b.m_pFrames[0].iXOffset = 5;
    g_iDrawOriginY = 10;
    // Horizontally only the frame offset applies (20 + 5), vertically only the origin (30 + 10),
    // so a mix-up of the two would show. (127, 63) and (128, 64) sit on either side of the tile
    // seam, and (199, 99) is the last picture pixel.
    b.Draw(0, 20, 30, 0.5f, 1.0f);
    // Picture pixel (px, py) lands at (25 + px, 40 + py).
    for (auto [x, y] : {std::pair{0, 0}, {127, 63}, {128, 64}, {199, 99}, {150, 20}})
        EXPECT_EQ(kv2test::PixelAt(25 + x, 40 + y), px[y * 200 + x] & 0xFFFFFF) << x << "," << y;
    // The transparent pad draws nothing.
    EXPECT_EQ(kv2test::PixelAt(25 + 200, 40), 0u);
    EXPECT_EQ(kv2test::PixelAt(24, 40), 0u);

    ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
    g_iDrawOriginY = 0;
    // The scale applies to the frame offset too: 5 becomes 10, and picture pixel (5, 3) fills the
    // 2 x 2 square from (20, 6) to (21, 7). Both of its corners are checked.
    b.Draw(0, 0, 0, 0.5f, 2.0f);
    EXPECT_EQ(kv2test::PixelAt(10 + 2 * 5, 2 * 3), px[3 * 200 + 5] & 0xFFFFFF);
    EXPECT_EQ(kv2test::PixelAt(11 + 2 * 5, 1 + 2 * 3), px[3 * 200 + 5] & 0xFFFFFF);

    // Tile colours modulate the picture.
    ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
    b.SetColor(CColor(255, 0, 0, 255), 0);
    EXPECT_EQ(b.m_Color.argb, 0xFFFF0000u);
    b.Draw(0, 0, 0, 0.5f, 1.0f);
    EXPECT_EQ(kv2test::PixelAt(50, 10), px[10 * 200 + 45] & 0xFF0000); // x offset 5
}

TEST_F(BlockTest, DrawZoomedMirrorsTilesAndTexels) {
    // 12 wide: an 8-wide tile and an 8-wide tile holding the last 4 columns.
    std::vector<uint32_t> px = Gradient(12, 2);
    WriteTga("m.tga", 12, 2, px);
    CBlock b(1);
    ASSERT_TRUE(b.FrameFromTGA(0, "m.tga", nullptr, nullptr, false));
    ASSERT_EQ(b.GetFrame(0)->Tiles.size(), 2u);
    // The mirror axis is that of the padded width, 2 * 8 = 16, not of the 12 picture columns, so
    // column c lands at 115 - c.
    b.DrawZoomed(0, 100, 100, 0.5f, 1.0f);
    // The right tile comes first, flipped: its pad at 100..103, columns 11..8 at 104..107.
    EXPECT_EQ(kv2test::PixelAt(100, 100), 0u);
    EXPECT_EQ(kv2test::PixelAt(104, 100), px[11] & 0xFFFFFF);
    EXPECT_EQ(kv2test::PixelAt(107, 100), px[8] & 0xFFFFFF);
    // Column 7 is the last one of the left tile and must directly follow column 8 across the seam.
    // Reading row 1 at y 101 also shows that rows are not flipped.
    EXPECT_EQ(kv2test::PixelAt(108, 101), px[12 + 7] & 0xFFFFFF);
    EXPECT_EQ(kv2test::PixelAt(115, 100), px[0] & 0xFFFFFF);
}

TEST_F(BlockTest, DrawStretchedFillsTheTargetSize) {
    WriteTga("s.tga", 4, 4, std::vector<uint32_t>(16, 0xFFFFFFFFu));
    CBlock b(1);
    ASSERT_TRUE(b.FrameFromTGA(0, "s.tga", nullptr, nullptr, false));
    b.m_pFrames[0].iXOffset = 50; // not used when stretched
    // The target covers x 10 to 17 and y 10 to 21, so the probes take its first and last pixel and
    // then one step beyond on each axis.
    b.DrawStretched(0, 10, 10, 8, 12, 0.5f, 1.0f);
    EXPECT_EQ(kv2test::PixelAt(10, 10), 0xFFFFFFu);
    EXPECT_EQ(kv2test::PixelAt(17, 21), 0xFFFFFFu);
    EXPECT_EQ(kv2test::PixelAt(18, 21), 0u);
    EXPECT_EQ(kv2test::PixelAt(17, 22), 0u);
}

TEST_F(BlockTest, PcxCornerMarkersAndColourKeys) {
    // Palette: 1 blue, 2 yellow, 3 grey, 255 the marker.
    uint8_t pal[768] = {};
    auto set = [&](int i, uint8_t r, uint8_t g, uint8_t b) {
        pal[i * 3] = r;
        pal[i * 3 + 1] = g;
        pal[i * 3 + 2] = b;
    };
    set(1, 0, 0, 255);
    set(2, 255, 255, 0);
    set(3, 0x80, 0x90, 0xA0);
    set(255, 1, 2, 3);
    // The markers lie just outside the wanted area: (1, 1) and (6, 5) enclose columns 2 to 5 and
    // rows 2 to 4, hence offset (2, 2) and size 4 x 3.
    std::vector<uint8_t> idx(8 * 7, 3);
    idx[1 * 8 + 1] = 255; // above-left corner
    idx[5 * 8 + 6] = 255; // below-right corner
    idx[2 * 8 + 2] = 1;
    idx[2 * 8 + 3] = 2;
    dir.Write("k.pcx", kv2w::PcxBytes(8, 7, idx.data(), pal));
    CBlock b(1);
    int x = -1, y = -1;
    ASSERT_TRUE(b.FrameFromPCX(0, "k.pcx", &x, &y));
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 2);
    const CBlockFrame* f = b.GetFrame(0);
    EXPECT_EQ(f->iType, 3);
    EXPECT_EQ(f->iWidth, 4);
    EXPECT_EQ(f->iHeight, 3);
    const CBlockTile& t = f->Tiles[0];
    EXPECT_EQ(t.pTexture->Format(), Platform::PixelFormat::A4R4G4B4);
    EXPECT_EQ(Texel(t, 0, 0), 0x0000u);               // blue: transparent black
    EXPECT_EQ(Texel(t, 1, 0), 0x8333u);               // yellow: the shadow
    // Each channel keeps its high four bits: 0x80, 0x90, 0xA0 become 8, 9, A under a full alpha of
    // F.
    EXPECT_EQ(Texel(t, 2, 0), 0xF89Au);               // opaque
    EXPECT_EQ(Texel(f->Tiles.back(), 0, 1), 0x0000u); // beyond the picture

    // Without markers the whole picture is used.
    std::vector<uint8_t> plain(6 * 3, 3);
    dir.Write("plain.pcx", kv2w::PcxBytes(6, 3, plain.data(), pal));
    ASSERT_TRUE(b.FrameFromPCX(0, "plain.pcx", &x, &y));
    // x and y still held 2 from the frame before, so the zeros prove that they are written even
    // when no marker is found.
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(b.GetFrameWidth(0), 6);
    EXPECT_FALSE(b.FrameFromPCX(0, "none.pcx", &x, &y));
    EXPECT_EQ(LastBox(), "src/Base/Block(516): Error loading file none.pcx.");
}

TEST_F(BlockTest, KblFramesOfEveryTypeLoadAndDraw) {
    std::vector<uint32_t> px = Gradient(20, 10);
    kv2w::KblFrame wide = kv2w::KblFrameFromPicture(100, 20, 10, px.data());
    wide.xOffset = 3;
    wide.yOffset = 4;
    kv2w::KblFrame packed = kv2w::KblFrameFromPicture(3, 20, 10, px.data());
    dir.Write("cursor.kbl", kv2w::KblBytes(3, 2, {wide, packed}));
    CBlock b("cursor");
    ASSERT_EQ(b.GetFrameCount(), 2);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(b.m_iType, 2);
    EXPECT_EQ(b.GetFrame(0)->iType, 100);
    EXPECT_EQ(b.GetFrame(1)->iType, 3);
    EXPECT_EQ(b.GetFrameWidth(1), 20);
    EXPECT_EQ(b.GetFrame(0)->Tiles.size(), wide.tiles.size());
    b.Draw(0, 10, 10, 0.5f, 1.0f);
    // The frame offset from the file is added to the draw position: 10 + 3 and 10 + 4.
    EXPECT_EQ(kv2test::PixelAt(13 + 7, 14 + 5), px[5 * 20 + 7] & 0xFFFFFF);
    uint32_t p = px[5 * 20 + 7];
    // The top four bits of each channel are repacked: the gradient at (7, 5) is 0xFF232340, which
    // becomes 0xF224.
    EXPECT_EQ(Texel(b.GetFrame(1)->Tiles[0], 7, 5), 0xF004u | (p >> 20 & 0xF) << 8 | (p >> 12 & 0xF) << 4);

    // An old file: no block type, frames of type 1 read 32-bit texels into 16 bits
    // with an opaque white last column and row.
    dir.Write("old.kbl", kv2w::KblBytes(2, 0, {kv2w::KblFrameFromPicture(100, 20, 10, px.data())}));
    // The name ends in .pcx, but only old.kbl exists, so the block file must be found from the
    // name without its extension.
    CBlock old("old.pcx");
    ASSERT_EQ(old.GetFrameCount(), 1);
    EXPECT_EQ(old.m_iType, 1);
    const CBlockTile& t = old.GetFrame(0)->Tiles[0];
    EXPECT_EQ(t.pTexture->Format(), Platform::PixelFormat::A4R4G4B4);
    EXPECT_EQ(Texel(t, 0, 0), 0xF004u);
    EXPECT_EQ(Texel(t, t.w - 1, 0), 0xFFFFu);
    EXPECT_EQ(Texel(t, 0, t.h - 1), 0xFFFFu);
}

TEST_F(BlockTest, MalformedKblFailsWithTheMessageAndFallsBackToPcx) {
    std::vector<uint32_t> px = Gradient(4, 4);
    std::string good = kv2w::KblBytes(3, 2, {kv2w::KblFrameFromPicture(100, 4, 4, px.data())});
    std::string hugeCount = good;
    hugeCount[12 + 3] = '\x80'; // frame count 2^31 as a signed value
    std::string bigCount = good;
    // The count becomes 0x7F000000, which is positive, so a test for negative counts alone would
    // not stop it.
    bigCount[12] = '\x00';
    bigCount[13] = '\x00';
    bigCount[14] = '\x00';
    bigCount[15] = '\x7F';
    std::string truncated = good.substr(0, good.size() - 5);
    std::string hugeTile = good;
    // The first tile's width (after magic, version, type, count, frame type, 8 fields, x, y).
    size_t tileW = 4 + 4 + 4 + 4 + 4 + 8 * 4 + 8;
    // Offset 60 is the width and 63 its highest byte, as the fields are little-endian; the tile
    // then claims more than 2 billion columns.
    hugeTile[tileW + 3] = '\x7F';
    std::string twoFrames = kv2w::KblBytes(3, 2, {kv2w::KblFrameFromPicture(100, 4, 4, px.data())});
    twoFrames[12] = 2; // claims a second frame that is not there
    std::string v4 = good;
    v4[4] = 4;
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    };
    const Case cases[] = {
        {"count", hugeCount, "src/Base/Block(1317): count.kbl is no valid kbl file."},
        {"big", bigCount, "src/Base/Block(1317): big.kbl is no valid kbl file."},
        {"trunc", truncated, "src/Base/Block(1317): trunc.kbl is no valid kbl file."},
        {"tile", hugeTile, "src/Base/Block(1317): tile.kbl is no valid kbl file."},
        {"two", twoFrames, "src/Base/Block(1317): two.kbl is no valid kbl file."},
        {"magic", "KBX " + good.substr(4), "src/Base/Block(1317): magic.kbl is no valid kbl file."},
        {"ver", v4, "src/Base/Block(1324): ver.kbl is version 4 expected 3."},
    };
    for (const Case& c : cases) {
        // Boxes pile up across cases, and boxes[0] must be the first message of this one.
        boxes.boxes.clear();
        dir.Write(std::string(c.name) + ".kbl", c.bytes);
        CBlock probe(1);
        EXPECT_FALSE(probe.LoadBlockFile((std::string(c.name) + ".kbl").c_str())) << c.name;
        ASSERT_FALSE(boxes.boxes.empty()) << c.name;
        EXPECT_EQ(boxes.boxes[0].text, c.message);
    }
    // The name constructor then tries the PCX picture.
    boxes.boxes.clear();
    // ver.kbl from the loop is still on disk with version 4 and there is no ver.pcx yet, so both
    // attempts fail and the constructor adds its own message last.
    CBlock fallback("ver");
    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(boxes.boxes[2].text, "src/Base/Block(56): ver.pcx (kbl/pcx) not found.");
    uint8_t pal[768] = {};
    std::vector<uint8_t> idx(4 * 2, 0);
    dir.Write("ver.pcx", kv2w::PcxBytes(4, 2, idx.data(), pal));
    // The block file is still refused, so the width of 4 can only come from the new PCX picture.
    CBlock found("ver");
    EXPECT_EQ(found.GetFrameWidth(0), 4);
    // A missing block file is not reported by itself.
    boxes.boxes.clear();
    CBlock probe(1);
    EXPECT_FALSE(probe.LoadBlockFile("nothing.kbl"));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(BlockTest, FrameFromBufferKeysColours) {
    const uint32_t px[4] = {0xFF0000FFu, 0x10FFFF00u, 0x20123456u, 0x30123456u};
    CBlock b(1);
    // Keying looks at the colour without its alpha: blue turns to zero, yellow (alpha 0x10) to the
    // half-transparent shadow, and other colours become opaque, 0x20 rising to 0xFF. With keying
    // off the values pass unchanged, alpha included.
    ASSERT_TRUE(b.CreateFrameFromBuffer(0, 2, 2, true, px));
    const CBlockTile& t = b.GetFrame(0)->Tiles[0];
    EXPECT_EQ(Texel(t, 0, 0), 0x00000000u);
    EXPECT_EQ(Texel(t, 1, 0), 0x803C3C3Cu);
    EXPECT_EQ(Texel(t, 0, 1), 0xFF123456u);
    ASSERT_TRUE(b.CreateFrameFromBuffer(0, 2, 2, false, px));
    EXPECT_EQ(Texel(b.GetFrame(0)->Tiles[0], 1, 1), 0x30123456u);
    EXPECT_EQ(b.GetFrame(0)->iType, 3); // left as the block makes its frames
}

TEST_F(BlockTest, FrameFromScreenCapturesTheWholeScreen) {
    ASSERT_TRUE(kv2test::UseDevice(800, 600, 32));
    ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
    bool drawn = false;
    // The capture calls this to draw the screen. The two small squares mark opposite corners, so a
    // missing or shifted tile is noticed.
    g_DrawScreenForCapture = [&] {
        drawn = true;
        ClearCurrentTexture();
        FillRect2D(0xFF00FF00u, 790, 590, 800, 600, 0.5f);
        FillRect2D(0xFFFF0000u, 0, 0, 10, 10, 0.5f);
    };
    CBlock b(1);
    ASSERT_TRUE(b.FrameFromScreen(0));
    // The callback holds a reference to the local drawn and must not outlive this test.
    g_DrawScreenForCapture = nullptr;
    EXPECT_TRUE(drawn);
    const CBlockFrame* f = b.GetFrame(0);
    EXPECT_EQ(f->iType, 100);
    EXPECT_EQ(f->iWidth, 800);
    EXPECT_EQ(f->iHeight, 600);
    ASSERT_EQ(f->Tiles.size(), 4u * 3u);
    // 800 x 600 needs 4 x 3 tiles of 256, so the last one starts at (768, 512); the green probe
    // (795, 595) is its texel (27, 83).
    const CBlockTile& corner = f->Tiles.back();
    EXPECT_EQ(corner.x, 768);
    EXPECT_EQ(corner.y, 512);
    EXPECT_EQ(Texel(corner, 795 - 768, 595 - 512), 0xFF00FF00u);
    EXPECT_EQ(Texel(f->Tiles[0], 5, 5), 0xFFFF0000u);
    EXPECT_EQ(Texel(f->Tiles[0], 50, 50), 0xFF000000u);
    // b lives until the end of the test, so its textures are released here, before the device is
    // switched back.
    b.FreeFrame(0);
    ASSERT_TRUE(kv2test::UseDevice());
}

TEST_F(BlockTest, KblOffsetsAndTilePositionsAddUpBeyondAnInt) {
    std::vector<uint32_t> px = Gradient(20, 10);
    kv2w::KblFrame f = kv2w::KblFrameFromPicture(100, 20, 10, px.data());
    // Offset and tile positions each near an int limit; their sum is 10 + the tile's place.
    f.xOffset = INT32_MAX - 50;
    f.yOffset = 4;
    for (kv2w::KblTile& t : f.tiles)
        t.x += INT32_MIN + 60;
    dir.Write("far.kbl", kv2w::KblBytes(3, 2, {f}));
    CBlock b("far");
    ASSERT_EQ(b.GetFrameCount(), 1);
    b.Draw(0, 0, 10, 0.5f, 1.0f);
    // The sum is INT32_MAX - 50 + INT32_MIN + 60 = 9, so column 7 lands at 16. Adding the draw
    // position to just one of the huge terms first must not overflow either.
    EXPECT_EQ(kv2test::PixelAt(9 + 7, 14 + 5), px[5 * 20 + 7] & 0xFFFFFF);
    // No pixel is checked for this call; it only has to get through the same extreme positions.
    b.DrawZoomed(0, 0, 10, 0.5f, 1.0f);
    // Stretched, a tile far out stays far out.
    ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
    // The frame offset is not used when stretching, so nothing cancels the tile positions near
    // INT32_MIN and the target area stays black.
    b.DrawStretched(0, 0, 0, 20, 10, 0.5f, 1.0f);
    EXPECT_EQ(kv2test::PixelAt(5, 5), 0u);
}

/*
 * Feeds the TGA and PCX readers with files built by hand or by the test writers and checks sizes,
 * pixel order, palette and the refusal of bad input, along with the power-of-two helper. The
 * fixture makes a temporary directory the current one, so a test writes through dir and loads by
 * bare name. Message boxes are captured: the TGA reader reports its failures there, while the PCX
 * reader just returns nothing.
 */
#include "Base/Picture.h"
#include "Platform/Stream.h"
#include "support/TestSupport.h"
#include "writers/Pictures.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace {

class PictureTest : public ::testing::Test {
protected:
    kv2test::TempDir dir;
    // Has to be declared after dir: members are built in declaration order and this one needs
    // dir.Path(). It is also destroyed first, before the directory object goes.
    kv2test::ScopedCurrentDir cd{dir.Path()};
    kv2test::MessageBoxCapture boxes;

    // An empty string when no box was shown, so that a comparison fails cleanly instead of calling
    // back() on an empty vector.
    std::string LastBox() const { return boxes.boxes.empty() ? "" : boxes.boxes.back().text; }
};

// Builds the 18-byte header of a 32-bit TGA. Sizes are stored low byte first: a width of 640
// (0x280) becomes 0x80, 0x02. The descriptor byte stays 0, which means that the bottom row comes
// first.
std::string TgaHeader(int type, int w, int h) {
    std::string s(18, '\0');
    s[2] = static_cast<char>(type);
    s[12] = static_cast<char>(w & 0xFF);
    s[13] = static_cast<char>(w >> 8);
    s[14] = static_cast<char>(h & 0xFF);
    s[15] = static_cast<char>(h >> 8);
    s[16] = 32;
    return s;
}

// Copies the value as it lies in memory; on a little-endian machine that is blue, green, red,
// alpha, the order TGA uses.
std::string Pixel(uint32_t argb) { return std::string(reinterpret_cast<const char*>(&argb), 4); }

// Builds the 128-byte header of an 8-bit, one-plane, run-length coded PCX. The bounds are
// inclusive, so 0 to 3 means four pixels, and negative values are stored as 16-bit two's
// complement.
std::string PcxHeader(int xmin, int ymin, int xmax, int ymax) {
    std::string s(128, '\0');
    s[0] = 10;
    s[3] = 8;
    s[65] = 1;
    auto at16 = [&](int at, int v) {
        s[at] = static_cast<char>(v & 0xFF);
        s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    at16(4, xmin);
    at16(6, ymin);
    at16(8, xmax);
    at16(10, ymax);
    return s;
}

} // namespace

TEST_F(PictureTest, TgaRowsComeBackTopFirst) {
    const uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu;
    // The file holds the bottom row (red) first.
    dir.Write("pic.tga", TgaHeader(2, 2, 2) + Pixel(red) + Pixel(red) + Pixel(blue) + Pixel(blue));
    int w = 0, h = 0, bits = 0;
    // The file was written as pic.tga; asking for it in capitals shows that case doesn't matter.
    auto px = LoadTGA("PIC.TGA", &w, &h, &bits);
    ASSERT_TRUE(px);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(bits, 32);
    EXPECT_EQ(px[0], blue);
    EXPECT_EQ(px[1], blue);
    EXPECT_EQ(px[2], red);
    // The writer puts rows the same way round.
    const uint32_t pixels[6] = {1, 2, 3, 4, 5, 6};
    dir.Write("w.tga", kv2w::TgaBytes(3, 2, pixels));
    auto back = LoadTGA("w.tga", &w, &h, &bits);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::vector<uint32_t>(back.get(), back.get() + 6), std::vector<uint32_t>(pixels, pixels + 6));
}

// A picture of more than a megabyte, plain and compressed, comes back whole: its last
// pixel as well as its first, each row in its place.
TEST_F(PictureTest, ALargeTgaComesBackWhole) {
    const int w = 640, h = 480;
    // 640 x 480 is 307200 pixels, which fits in 24 bits, so every pixel holds its own index and a
    // shifted or lost block shows up.
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<uint32_t>(i);
    const std::string bytes = kv2w::TgaBytes(w, h, pixels.data());
    dir.Write("plain.tga", bytes);
    {
        Platform::GzOutput out;
        // The same bytes go through a gzip stream, and LoadTGA must read that file like the plain
        // one.
        ASSERT_TRUE(out.Open("packed.tga", true, false));
        ASSERT_TRUE(out.Write(bytes.data(), bytes.size()));
        ASSERT_TRUE(out.Close());
    }
    for (const char* name : {"plain.tga", "packed.tga"}) {
        SCOPED_TRACE(name);
        int gw = 0, gh = 0;
        auto back = LoadTGA(name, &gw, &gh, nullptr);
        ASSERT_TRUE(back);
        ASSERT_EQ(gw, w);
        ASSERT_EQ(gh, h);
        EXPECT_EQ(back[0], 0xFF000000u);
        EXPECT_EQ(back[static_cast<size_t>(w) * 300 + 17], 0xFF000000u | (300u * w + 17));
        EXPECT_EQ(back[pixels.size() - 1], 0xFF000000u | static_cast<uint32_t>(pixels.size() - 1));
    }
}

TEST_F(PictureTest, MalformedTgaIsRefusedWithTheMessage) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The 2 x 2 picture has three of its four pixels, and 65535 x 65535 at four bytes each would
    // be about 17 GB, more than 32 bits can count.
    const Case cases[] = {
        {"rle.tga", TgaHeader(10, 1, 1) + Pixel(0)},
        {"huge.tga", TgaHeader(2, 65535, 65535) + Pixel(0)},
        {"short.tga", TgaHeader(2, 2, 2) + Pixel(0) + Pixel(0) + Pixel(0)},
        // Below the limit, but the file holds a few pixels of the 64 MB it claims.
        {"claims.tga", TgaHeader(2, 4096, 4096) + Pixel(0) + Pixel(0)},
        {"tiny.tga", "\x00\x00\x02"},
        // No pixels: no texture can be made of it.
        {"empty.tga", TgaHeader(2, 0, 0)},
        {"nowidth.tga", TgaHeader(2, 0, 3)},
    };
    for (const Case& c : cases) {
        dir.Write(c.name, c.bytes);
        int w = -1, h = -1, bits = -1;
        EXPECT_FALSE(LoadTGA(c.name, &w, &h, &bits)) << c.name;
        EXPECT_EQ(LastBox(), std::string("src/Base/Helper(600): TGA file \"") + c.name + "\" isn't valid.");
        // A refused file leaves the caller's width as it was.
        EXPECT_EQ(w, -1);
    }
    EXPECT_FALSE(LoadTGA("missing.tga", nullptr, nullptr, nullptr));
    EXPECT_EQ(LastBox(), "src/Base/Helper(589): Can't find tgafile \"missing.tga\"");
}

TEST_F(PictureTest, PcxWidthIsRaisedToEvenAndPaletteRead) {
    std::vector<uint8_t> idx(101 * 2);
    // The values wrap at 256 and some are 192 or more; PCX can store those only as a run, so the
    // writer's run coding is tested as well.
    for (size_t i = 0; i < idx.size(); ++i)
        idx[i] = static_cast<uint8_t>(i * 7);
    uint8_t pal[768];
    for (int i = 0; i < 768; ++i)
        pal[i] = static_cast<uint8_t>(255 - i % 256);
    dir.Write("a.pcx", kv2w::PcxBytes(101, 2, idx.data(), pal));
    int w = 0, h = 0, bits = 0;
    uint8_t got[768] = {};
    auto px = LoadPCX("a.pcx", got, &w, &h, &bits);
    ASSERT_TRUE(px);
    EXPECT_EQ(w, 102);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(bits, 8);
    // Rows are 102 wide after rounding up: index 100 ends the first row, 101 is padding, and the
    // second row starts at 102.
    EXPECT_EQ(px[100], idx[100]);
    EXPECT_EQ(px[102], idx[101]);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 768), std::string(reinterpret_cast<char*>(pal), 768));
}

TEST_F(PictureTest, PcxRunBytes) {
    // 193 7 writes one 7; 192 writes nothing and eats the next byte; 194 9 writes two.
    std::string data = PcxHeader(0, 0, 3, 0) + "\xC1\x07\xC0\x05\xC2\x09\x03";
    // The 769 trailing bytes take the place of the palette block, one marker byte and 768 colour
    // bytes.
    dir.Write("r.pcx", data + std::string(769, '\0'));
    int w = 0, h = 0, bits = 0;
    auto px = LoadPCX("r.pcx", nullptr, &w, &h, &bits);
    ASSERT_TRUE(px);
    ASSERT_EQ(w, 4);
    EXPECT_EQ(px[0], 7);
    EXPECT_EQ(px[1], 9);
    EXPECT_EQ(px[2], 9);
    EXPECT_EQ(px[3], 3);
}

TEST_F(PictureTest, MalformedPcxGivesNoPicture) {
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
    };
    // The backwards bounds give a width of 2 - 10 + 1 = -7. The huge ones give 65536 x 65536, a
    // product that wraps to 0 in 32 bits. 0xFF is a run of 63, here for a picture of two pixels.
    const Case cases[] = {
        {"backwards.pcx", PcxHeader(10, 0, 2, 0) + "\x01\x02", false},
        {"short.pcx", PcxHeader(0, 0, 7, 0) + "\x01\x02", false},
        {"header.pcx", std::string(40, '\0'), false},
        {"huge.pcx", PcxHeader(-32768, -32768, 32767, 32767) + "\xFF\x01", false},
        // A run past the end is cut at the end of the picture.
        {"longrun.pcx", PcxHeader(0, 0, 1, 0) + "\xFF\x04" + std::string(769, '\0'), true},
    };
    for (const Case& c : cases) {
        dir.Write(c.name, c.bytes);
        int w = 0, h = 0, bits = 0;
        uint8_t pal[768];
        auto px = LoadPCX(c.name, pal, &w, &h, &bits);
        EXPECT_EQ(static_cast<bool>(px), c.loads) << c.name;
        if (px) {
            EXPECT_EQ(px[0], 4);
            EXPECT_EQ(px[1], 4);
        }
    }
    EXPECT_FALSE(LoadPCX("missing.pcx", nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(boxes.boxes.empty()); // the reader itself stays quiet
}

TEST(NextPowerOfTwo, StrictlyAbove) {
    // The result is above the input even when that is a power of two (128 gives 256) and is at
    // least 2. The largest result is 65536, so from 65536 on the answer is -1.
    const int cases[][2] = {{-5, 2},    {0, 2},     {1, 2},     {2, 4},         {3, 4},      {100, 128},
                            {128, 256}, {255, 256}, {256, 512}, {65535, 65536}, {65536, -1}, {70000, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(NextPowerOfTwo(c[0]), c[1]) << c[0];
}

// A compressed file may hold a picture of gigabytes in a few kilobytes: the header's size is
// held against a sane limit before anything is allocated or unpacked.
TEST_F(PictureTest, ACompressedTgaAboveTheLimitIsRefused) {
    // A row takes 32768 bytes. The division gives the whole rows that fit under the limit, and one
    // more puts the picture just over it.
    const int w = 8192, h = static_cast<int>(kMaxPictureBytes / (4 * 8192)) + 1;
    {
        Platform::GzOutput out;
        ASSERT_TRUE(out.Open("big.tga", true, false));
        const std::string header = TgaHeader(2, w, h);
        ASSERT_TRUE(out.Write(header.data(), header.size()));
        // One row is written again and again, so the test itself never holds the whole picture in
        // memory.
        const std::vector<char> row(static_cast<size_t>(w) * 4, '\0');
        for (int y = 0; y < h; ++y)
            ASSERT_TRUE(out.Write(row.data(), row.size()));
        ASSERT_TRUE(out.Close());
    }
    // The zeros pack to less than 2 MB, so the size of the file alone gives no hint of the size of
    // the picture.
    EXPECT_LT(std::filesystem::file_size(dir.Path() + "/big.tga"), 2u << 20);
    EXPECT_FALSE(LoadTGA("big.tga", nullptr, nullptr, nullptr));
    EXPECT_EQ(LastBox(), "src/Base/Helper(600): TGA file \"big.tga\" isn't valid.");
}

/*
 * Checks the two font classes by printing into a test frame and reading the pixels back. Most
 * fonts are made on the spot: a picture is written to a temporary directory, loaded by name, and
 * coloured so that a pixel's red byte names the glyph that drew it. Strip builds such a font and
 * CodeAt turns a pixel back into a code, so a test follows the pen by adding up CodeWidth. Some
 * tests also compare the device's vertex counts, which needs a flush on both sides of the print.
 * Fonts must be gone before TearDown counts the textures.
 */
#include "Base/Font.h"
#include "Base/BitmapFont.h"
#include "Base/Draw2D.h"
#include "Base/Picture.h"
#include "support/GraphicsSupport.h"
#include "support/TestSupport.h"
#include "writers/Fonts.h"
#include "writers/Pictures.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Glyph of code c: (3 + c % 5) wide, coloured by its code.
uint32_t CodeColor(int code) { return 0xFF000000u | static_cast<uint32_t>(code) << 16 | 0x80u << 8 | 0x40u; }
// Widths run from 3 to 7 and differ between neighbouring codes, so a pen moved by the wrong
// glyph's width lands on the wrong column: 'A' (65) is 3 wide, 'B' (66) is 4.
int CodeWidth(int code) { return 3 + code % 5; }

// The render states a test changes, given back when it ends.
class KeptRenderStates {
public:
    KeptRenderStates(Platform::GraphicsDevice& dev, std::initializer_list<Platform::RenderState> states) : m_Dev(dev) {
        // The values are read here, so the object has to be built before the test sets its first
        // state; a state missing from the list stays as the test leaves it.
        for (Platform::RenderState state : states)
            m_Kept.emplace_back(state, dev.GetRenderState(state));
    }
    ~KeptRenderStates() {
        // This also runs when a failed ASSERT returns from the test early, so later tests still
        // find the old states.
        for (const auto& [state, value] : m_Kept)
            m_Dev.SetRenderState(state, value);
    }
    // A copy would write the same states back a second time, possibly over values set in between.
    KeptRenderStates(const KeptRenderStates&) = delete;
    KeptRenderStates& operator=(const KeptRenderStates&) = delete;

private:
    // Borrowed, not owned: the device has to outlive this object.
    Platform::GraphicsDevice& m_Dev;
    std::vector<std::pair<Platform::RenderState, uint32_t>> m_Kept;
};

class FontTest : public kv2test::RenderTest {
protected:
    // Runs after the test body, when the fonts held in its local variables are already destroyed;
    // a font kept alive beyond the body would show up here as unreleased textures.
    void TearDown() override { ExpectTexturesReleased(); }

    // A strip of the codes 32 .. 32 + count - 1.
    std::unique_ptr<CBitmapFont> Strip(int count, int height = 10, int fixedWidth = 0) {
        std::vector<int> widths;
        std::vector<uint32_t> colors;
        for (int code = 32; code < 32 + count; ++code) {
            // A fixedWidth of 0 stands for the varying widths of CodeWidth; another value gives
            // every glyph that width, which makes wrapping easy to calculate.
            widths.push_back(fixedWidth ? fixedWidth : CodeWidth(code));
            colors.push_back(CodeColor(code));
        }
        kv2w::Picture p = kv2w::GlyphStripFromWidths(widths, height, colors);
        // Each call writes the same file name, so a second strip in one test replaces the first on
        // disk.
        dir.Write("strip.tga", kv2w::TgaBytes(p.width, p.height, p.pixels.data()));
        auto font = std::make_unique<CBitmapFont>();
        // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and
        // so can't be used in a function that returns one.
        EXPECT_TRUE(font->Load("strip.tga"));
        return font;
    }
    // The code of the glyph drawn at (x, y), -1 for none.
    static int CodeAt(int x, int y) {
        // Needs a black background, which reads as 0. A glyph pixel is never 0, since CodeColor
        // also sets green and blue: 'A' reads as 0x418040, and shifting out the low 16 bits leaves
        // 0x41, which is 65. Tinted or half transparent text would give other codes.
        uint32_t p = kv2test::PixelAt(x, y);
        return p ? static_cast<int>(p >> 16) : -1;
    }
};

} // namespace

TEST(BitmapFontMap, GermanLettersToTheirCodes) {
    // The seven German letters go to the consecutive codes 127 to 133, right behind ASCII, so a
    // strip of 102 glyphs from 32 on reaches the last of them. Other codes stay as they are; 127
    // itself does too, so it shares its glyph with 196.
    const int cases[][2] = {{196, 127}, {228, 128}, {214, 129}, {246, 130}, {220, 131}, {252, 132},
                            {223, 133}, {65, 65},   {127, 127}, {255, 255}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CBitmapFont::MapChar(static_cast<unsigned char>(c[0])), c[1]) << c[0];
    // The literals are the game's 8-bit text.
    EXPECT_EQ(CBitmapFont::MapChar(static_cast<unsigned char>("ü"[0])), 132);
    // Holds where the compiler stores such a literal as one byte per letter. In UTF-8 the first
    // byte of both letters would be 0xC3, and neither check could pass.
    EXPECT_EQ(CBitmapFont::MapChar(static_cast<unsigned char>("ß"[0])), 133);
}

TEST_F(FontTest, TenGlyphStripLoadsCodes32To41) {
    std::unique_ptr<CBitmapFont> f = Strip(10);
    // The strip is 10 rows high but the font reports 8, so two rows of the strip don't count as
    // line height.
    EXPECT_EQ(f->GetHeight(), 8);
    for (int code = 32; code <= 41; ++code) {
        EXPECT_NE(f->m_aGlyphs[code].pTexture, nullptr);
        EXPECT_EQ(f->m_aGlyphs[code].iWidth, CodeWidth(code));
        // Texture sides are powers of two: code 32 is 5 wide and gets a texture 8 wide. The height
        // of 16 fits the strip's 10 rows, not the 8 of GetHeight.
        EXPECT_EQ(f->m_aGlyphs[code].iTexWidth, NextPowerOfTwo(CodeWidth(code)));
        EXPECT_EQ(f->m_aGlyphs[code].iTexHeight, 16);
    }
    // 42 is the first code past the ten loaded. The returned 0 is the pen advance, so a missing
    // glyph takes no room.
    for (int code = 42; code <= 133; ++code)
        EXPECT_EQ(f->DrawChar(0, 0, static_cast<unsigned char>(code)), 0);
    // Codes without a glyph neither draw nor move the pen.
    f->Print(10, 10, "%c%c%c", 33, 90, 34);
    // Code 33 is 6 wide, so 34 has to start at x = 16, as if 90 had not been in the text. The
    // samples lie one row below the print position.
    EXPECT_EQ(CodeAt(10, 11), 33);
    EXPECT_EQ(CodeAt(10 + CodeWidth(33), 11), 34);
    // One texture per glyph, counted against the number the fixture holds as its base.
    EXPECT_EQ(g_iTextureCount, textures + 10);
    f.reset();
    EXPECT_EQ(g_iTextureCount, textures) << "deleting the font releases its glyphs";
}

TEST_F(FontTest, BreakCharactersOnAndOff) {
    std::unique_ptr<CBitmapFont> f = Strip(102);
    // The distance between two printed lines, 8 here.
    const int line = f->GetHeight();
    f->Print(100, 100, "A#B~C");
    // With the flag off '#' and '~' leave no trace: A stands at 100, B at 103 and C at 107, all on
    // one line.
    int x = 100;
    EXPECT_EQ(CodeAt(x, 101), 'A');
    EXPECT_EQ(CodeAt(x += CodeWidth('A'), 101), 'B');
    EXPECT_EQ(CodeAt(x += CodeWidth('B'), 101), 'C');
    EXPECT_EQ(CodeAt(100, 102 + line), -1);

    // A fresh black frame, so that glyphs of the first print can't be taken for those of the next.
    ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
    // With the flag on both characters end the line, but each leaves something at its end: '#'
    // draws the space glyph at x = 103, '~' draws '-' at x = 104 behind the B.
    f->SetMarkFlag(true);
    f->Print(100, 100, "A#B~C");
    EXPECT_EQ(CodeAt(100, 101), 'A');
    EXPECT_EQ(CodeAt(100 + CodeWidth('A'), 101), ' ');
    EXPECT_EQ(CodeAt(100, 101 + line), 'B');
    EXPECT_EQ(CodeAt(100 + CodeWidth('B'), 101 + line), '-');
    EXPECT_EQ(CodeAt(100, 101 + 2 * line), 'C');

    // PrintLine breaks at '~' only; '#' and line feeds print their glyphs.
    ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
    // The mark flag is still on here, so it is PrintLine itself that treats '#' as an ordinary
    // glyph: A at 100, '#' at 103, B at 106, '-' at 110, and C starts the second line.
    f->PrintLine(100, 100, "A#B~C");
    EXPECT_EQ(CodeAt(100 + CodeWidth('A'), 101), '#');
    EXPECT_EQ(CodeAt(100 + CodeWidth('A') + CodeWidth('#'), 101), 'B');
    EXPECT_EQ(CodeAt(100 + CodeWidth('A') + CodeWidth('#') + CodeWidth('B'), 101), '-');
    EXPECT_EQ(CodeAt(100, 101 + line), 'C');
    f->SetMarkFlag(false);
}

TEST_F(FontTest, PrintInBoxWrapsByCharacter) {
    // All glyphs are 12 wide, so the pen stands at 0, 12, 24, 36 and 48 for the first five.
    std::unique_ptr<CBitmapFont> f = Strip(102, 10, 12);
    // The width is tested after a glyph is drawn, so 'e' covers 48 to 59 and sticks out of the box
    // of 50. The last number, 20, is the line distance: the second line is found at y = 220
    // although the font is 8 high.
    f->PrintInBox(0, 200, 50, 20, "abcdefgh");
    // The fifth character takes the pen to 60, beyond 50: the sixth starts the next line.
    EXPECT_EQ(CodeAt(48, 201), 'e');
    EXPECT_EQ(CodeAt(60, 201), -1);
    EXPECT_EQ(CodeAt(0, 221), 'f');
    EXPECT_EQ(CodeAt(24, 221), 'h');
}

TEST_F(FontTest, TextSizes) {
    std::unique_ptr<CBitmapFont> f = Strip(102);
    STextSize s;
    // The width is that of the widest line, not the sum: "ab" measures 11 and "cde" 14, so 14 is
    // expected. The line feed in the format and the inserted text are both measured after
    // formatting.
    f->GetTextSize(&s, "ab\n%s", "cde");
    EXPECT_EQ(s.iWidth, CodeWidth('c') + CodeWidth('d') + CodeWidth('e'));
    EXPECT_EQ(s.iHeight, 2 * f->GetHeight());
    // The scale counts for widths but not for the line height: "ab" grows from 11 to 22 while the
    // height stays 8.
    f->SetScale(2.0f);
    f->GetLineSize(&s, "ab");
    EXPECT_EQ(s.iWidth, 2 * (CodeWidth('a') + CodeWidth('b')));
    EXPECT_EQ(s.iHeight, f->GetHeight());
    f->GetTextSize(&s, "\xFC"); // ü has a glyph of its own
    EXPECT_EQ(s.iWidth, 2 * CodeWidth(132));
}

// A space is a glyph whose texels all have alpha 0. Where the states let such texels
// change nothing it is not sent, and the picture is the one the space leaves when drawn;
// without a test or blending it still overwrites what lies below with its texels.
TEST_F(FontTest, ClearGlyphsAreSentOnlyWhereTheyDraw) {
    using Platform::BlendFactor;
    using Platform::CompareFunc;
    using Platform::RenderState;
    std::vector<int> widths;
    std::vector<uint32_t> colors;
    for (int code = 32; code < 32 + 102; ++code) {
        widths.push_back(CodeWidth(code));
        // The space loses its alpha but keeps its colour, 0x208040, so its texels can be told from
        // the background where they are drawn after all.
        colors.push_back(code == ' ' ? CodeColor(code) & 0x00FFFFFFu : CodeColor(code));
    }
    kv2w::Picture p = kv2w::GlyphStripFromWidths(widths, 10, colors);
    dir.Write("clear.tga", kv2w::TgaBytes(p.width, p.height, p.pixels.data()));
    CBitmapFont f;
    ASSERT_TRUE(f.Load("clear.tga"));
    // The flag is worked out while loading; the tests below rely on it being set for the space
    // alone of the three glyphs they print.
    EXPECT_TRUE(f.m_aGlyphs[' '].bClear);
    EXPECT_FALSE(f.m_aGlyphs['A'].bClear);

    Platform::GraphicsDevice& dev = *g_Direct3d.m_pDevice;
    // Declared after the font, so the states are given back before the font is deleted.
    const KeptRenderStates kept(dev, {RenderState::AlphaTestEnable, RenderState::AlphaFunc, RenderState::AlphaRef,
                                      RenderState::AlphaBlendEnable, RenderState::SrcBlend, RenderState::DestBlend,
                                      RenderState::ZEnable, RenderState::ZWriteEnable});
    // One combination of states, with the number of quads and the pixel it must lead to. Depth
    // writes matter because a blended texel with alpha 0 leaves the colour alone but still writes
    // its depth, so the space has to be sent; a texel that fails the alpha test writes neither.
    struct Case {
        const char* name;
        bool test;
        CompareFunc func;
        uint32_t ref;
        bool blend;
        bool depthWrite;
        int glyphsSent;   // of "A B"
        bool spaceWrites; // the space's texels replace the background
    } cases[] = {
        {"alpha test greater", true, CompareFunc::Greater, 0, false, true, 2, false},
        {"alpha test not equal to 0", true, CompareFunc::NotEqual, 0, false, true, 2, false},
        {"alpha test equal to 0", true, CompareFunc::Equal, 0, false, false, 3, true},
        {"blending, no depth write", false, CompareFunc::Always, 0, true, false, 2, false},
        {"blending with depth write", false, CompareFunc::Always, 0, true, true, 3, false},
        {"no test, no blending", false, CompareFunc::Always, 0, false, false, 3, true},
    };
    // Its red byte, 0x20, happens to equal the code of the space, so the space is judged by the
    // whole colour and not through CodeAt.
    const uint32_t background = 0xFF2040C0u;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(kv2test::BeginTestFrame(background));
        dev.SetRenderState(RenderState::AlphaTestEnable, c.test ? 1 : 0);
        dev.SetRenderState(RenderState::AlphaFunc, static_cast<uint32_t>(c.func));
        dev.SetRenderState(RenderState::AlphaRef, c.ref);
        dev.SetRenderState(RenderState::AlphaBlendEnable, c.blend ? 1 : 0);
        dev.SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(BlendFactor::SrcAlpha));
        dev.SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(BlendFactor::InvSrcAlpha));
        dev.SetRenderState(RenderState::ZEnable, 1);
        dev.SetRenderState(RenderState::ZWriteEnable, c.depthWrite ? 1 : 0);
        // Sends out whatever is still batched, so that the difference taken below belongs to this
        // print alone.
        dev.Flush();
        const uint64_t before = dev.GetCounters().vertices;
        f.Print(100, 100, "A B");
        dev.Flush();
        // A quad counts four vertices: "A B" gives 8 when the space is left out and 12 when it is
        // sent.
        EXPECT_EQ(dev.GetCounters().vertices - before, 4u * static_cast<uint64_t>(c.glyphsSent));
        const int space = 100 + CodeWidth('A');
        // With the test "equal to 0" the opaque A is rejected and the background shows through,
        // which CodeAt reads as 0x20; in the other cases the A is there.
        EXPECT_EQ(CodeAt(100, 101),
                  c.test && c.func == CompareFunc::Equal ? static_cast<int>(background >> 16 & 0xFF) : 'A');
        // Samples the second column of the space, x = 104, just behind the 3 wide A.
        EXPECT_EQ(kv2test::PixelAt(space + 1, 101),
                  c.spaceWrites ? CodeColor(' ') & 0xFFFFFFu : background & 0xFFFFFFu);
    }
}

TEST_F(FontTest, BitmapFontFailures) {
    CBitmapFont f;
    EXPECT_FALSE(f.Load("none.tga"));
    // The text carries the source name and number given with the report, so moving the reporting
    // line in the font's code changes the expected string.
    EXPECT_EQ(boxes.boxes.back().text, "src/Base/BitmapFont(26): Error loading BitmapFont none.tga");
    f.Print(0, 0, "abc"); // an empty font prints nothing
    EXPECT_EQ(CodeAt(0, 1), -1);
}

TEST_F(FontTest, GermanTextRendersFromARealFont) {
    kv2w::Picture strip;
    std::string error;
    ASSERT_TRUE(kv2w::RenderGlyphStrip(kv2w::DefaultFontFile(), 16, strip, &error)) << error;
    dir.Write("Data/Fonts/menu.tga", kv2w::TgaBytes(strip.width, strip.height, strip.pixels.data()));
    CBitmapFont f;
    // Written as Data/Fonts/menu.tga and loaded in other letter case, so this passes where file
    // names are matched without regard to case.
    ASSERT_TRUE(f.Load("data/fonts/MENU.tga"));
    // Code 133 is the last one needed; with a glyph there the strip reaches through all the German
    // letters.
    EXPECT_NE(f.m_aGlyphs[133].pTexture, nullptr);
    // Without blending the texels land in the frame unmixed, which the pixel comparison below
    // builds on.
    g_Direct3d.m_pDevice->SetRenderState(Platform::RenderState::AlphaBlendEnable, 0);
    const char* text = "Zurück zum Spiel";
    f.Print(20, 20, "%s", text);
    STextSize size;
    f.GetTextSize(&size, "%s", text);
    // Ink lies within the measured box and reaches across it.
    int minX = 9999, maxX = -1;
    // The scan starts 10 pixels left of the text and ends 20 beyond its measured width, so ink
    // outside the box is found and not overlooked.
    for (int y = 20; y < 20 + strip.height; ++y)
        for (int x = 10; x < 40 + size.iWidth; ++x)
            if (kv2test::PixelAt(x, y)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    // The slack of 4 pixels on the left and 6 on the right leaves room for blank columns at the
    // edges of the first and last glyph.
    EXPECT_GE(minX, 20);
    EXPECT_LE(minX, 24);
    EXPECT_LE(maxX, 20 + size.iWidth);
    EXPECT_GE(maxX, 20 + size.iWidth - 6);
    // The ü is its own glyph where the pen puts it.
    STextSize head;
    // The width of the letters before the ü is the pen's offset at which Print must have put it.
    f.GetTextSize(&head, "Zur");
    int w = f.m_aGlyphs[132].iWidth;
    // DrawChar is given the glyph's code directly, so this copy is drawn without MapChar and
    // serves as the reference for the mapped one.
    f.DrawChar(20, 100, 132);
    int differences = 0, ink = 0;
    for (int y = 0; y < strip.height; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t a = kv2test::PixelAt(20 + head.iWidth + x, 20 + y), b = kv2test::PixelAt(20 + x, 100 + y);
            differences += a != b;
            ink += b != 0;
        }
    // Guards the comparison: two blank areas would also show no differences.
    EXPECT_GT(ink, 10);
    EXPECT_EQ(differences, 0);
    g_Direct3d.m_pDevice->SetRenderState(Platform::RenderState::AlphaBlendEnable, 1);
}

TEST_F(FontTest, TooltipBoxFitsItsText) {
    std::unique_ptr<CBitmapFont> f = Strip(102);
    // The tooltip draws with this global font, which is only lent here. It is set back to null
    // before the font dies, so no dangling pointer stays behind.
    g_pFontMisc1 = f.get();
    // The text looks like a format on purpose. Used as one, it would fetch arguments that were
    // never passed.
    DrawTooltipBox(300, 300, "%s%n");
    g_pFontMisc1 = nullptr;
    STextSize s;
    // Passed through "%s", so the measured string is the literal four characters.
    f->GetTextSize(&s, "%s", "%s%n");
    // The box is the text's width plus 4: column iWidth + 3 is still filled, iWidth + 4 is black.
    // Its blue of 128 is laid over black with alpha 180, which gives about 90.
    uint32_t blue = kv2test::PixelAt(300 + s.iWidth + 3, 300);
    EXPECT_NEAR(static_cast<int>(blue & 0xFF), 128 * 180 / 255, 2);
    EXPECT_EQ(kv2test::PixelAt(300 + s.iWidth + 4, 300), 0u);
    EXPECT_EQ(kv2test::PixelAt(300, 300 + s.iHeight), 0u);
    // The text itself, not a format, is drawn: '%' first.
    double red = '%' * 180 / 255.0 + (30 * 180 / 255.0) * 75 / 255.0;
    // '%' is 37, so the glyph adds 37 * 180 / 255, about 26. The box below has red 30 at the same
    // alpha, about 21, of which 75 / 255 shines through, about 6. Together that is roughly 32.
    EXPECT_NEAR(static_cast<double>(kv2test::PixelAt(302, 303) >> 16), red, 2.0);
}

namespace {
// A metrics font whose glyph of code c is a 6 x 8 block at (6 * (c % 40), 8 * (c / 40)),
// coloured by its code, except 'T', which is 10 high.
void WriteMetricsFont(const kv2test::TempDir& dir) {
    // Four numbers per code: x, y, width and height in the texture. Codes below 32 keep zeros and
    // so have no size.
    int32_t m[256][4] = {};
    kv2w::Picture tex;
    tex.width = tex.height = 256;
    tex.pixels.assign(256 * 256, 0);
    for (int c = 32; c < 256; ++c) {
        // Rows lie 10 apart in the texture, so the 10 high 'T' just fits: code 84 is at x = 24, y
        // = 20 and ends at row 29, while the row below starts at 30.
        int x = 6 * (c % 40), y = 10 * (c / 40), h = c == 'T' ? 10 : 8;
        m[c][0] = x, m[c][1] = y, m[c][2] = 6, m[c][3] = h;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < 6; ++i)
                tex.pixels[(y + j) * 256 + x + i] = CodeColor(c);
    }
    // 256 codes with four 32-bit numbers make the 4096 bytes the loader insists on. The texture
    // has the same name with another extension, which is how the loader finds it.
    dir.Write("Misc/font2.ifd", kv2w::IfdBytes(m));
    dir.Write("Misc/font2.tga", kv2w::TgaBytes(256, 256, tex.pixels.data()));
}
} // namespace

TEST_F(FontTest, MetricsFontTabsBackslashesAndHeights) {
    WriteMetricsFont(dir);
    CFont f;
    // Backslash and letter case both differ from the written name.
    ASSERT_TRUE(f.Load("misc\\FONT2.ifd"));
    // Unlike the strip font, this one keeps all its glyphs in a single texture.
    EXPECT_EQ(g_iTextureCount, textures + 1);
    EXPECT_EQ(f.Print(0, 300, "a\tb"), 8);
    EXPECT_EQ(CodeAt(2, 303), 'a');
    // The tab carries the pen far past the 6 wide 'a': 'b' covers column 82 and nothing is drawn
    // at column 10.
    EXPECT_EQ(CodeAt(82, 303), 'b');
    EXPECT_EQ(CodeAt(10, 303), -1);
    EXPECT_EQ(f.Print(200, 300, "x\\y"), 8);
    // A backslash in the text appears as '/': 'x' takes columns 200 to 205, and column 208 lies in
    // the glyph behind it.
    EXPECT_EQ(CodeAt(208, 303), '/');
    // Lines stack by their tallest glyph; the answer adds each new tallest height.
    EXPECT_EQ(f.Print(0, 400, "ab\ncd"), 16);
    EXPECT_EQ(CodeAt(2, 411), 'c');
    // The first line counts 8 for 'a' and another 10 when 'T' turns out taller, the second 8, so
    // the answer is 26. The lines themselves are only 10 apart: 'b' is found at row 511.
    EXPECT_EQ(f.Print(0, 500, "aT\nb"), 8 + 10 + 8);
    EXPECT_EQ(CodeAt(2, 511), 'b');
    EXPECT_EQ(f.Print(0, 0, "%s", ""), 0);
    f.SetColor(0xFF00FF00u);
    EXPECT_EQ(f.m_Color.g, 255);
    EXPECT_EQ(f.m_Color.r, 0);
}

TEST_F(FontTest, MalformedMetricsFiles) {
    WriteMetricsFont(dir);
    std::string ifd = kv2test::ReadFile(dir.File("Misc/font2.ifd"));
    // One byte short and one byte long: the size has to match exactly, not just suffice.
    dir.Write("short.ifd", ifd.substr(0, 4095));
    dir.Write("long.ifd", ifd + "x");
    // Correct metrics, but no notex.tga beside them, so loading gets as far as the texture and
    // fails there.
    dir.Write("notex.ifd", ifd);
    CFont f;
    EXPECT_FALSE(f.Load("short.ifd"));
    EXPECT_EQ(boxes.boxes.back().text, "src/Base/Font(36): Fontfile \"short.ifd\" is not 4096 bytes long");
    EXPECT_FALSE(f.Load("long.ifd"));
    EXPECT_FALSE(f.Load("gone.ifd"));
    EXPECT_EQ(boxes.boxes.back().text, "src/Base/Font(32): Can't find fontfile \"gone.ifd\"");
    EXPECT_FALSE(f.Load("notex.ifd"));
    EXPECT_EQ(boxes.boxes.back().text, "src/Base/Font(46): Failed to load Fonttexture \"notex.tga\"");
    // After the failed loads the font is still usable and prints nothing, with height 0.
    EXPECT_EQ(f.Print(0, 0, "a"), 0);
}

TEST_F(FontTest, MetricsNearTheIntLimitsStopAtTheLargestTextureSide) {
    WriteMetricsFont(dir);
    int32_t m[256][4] = {};
    // Extremes in all four fields; they are cut to 65536 either way when loading.
    m['a'][0] = INT32_MAX, m['a'][1] = INT32_MIN, m['a'][2] = INT32_MAX, m['a'][3] = INT32_MAX;
    // A negative height is cut to -65536 in the same way, and as no line's tallest glyph can be
    // negative, printing 'b' gives 0.
    m['b'][2] = 6, m['b'][3] = -INT32_MAX;
    dir.Write("Misc/huge.ifd", kv2w::IfdBytes(m));
    dir.Write("Misc/huge.tga", kv2test::ReadFile(dir.File("Misc/font2.tga")));
    CFont f;
    ASSERT_TRUE(f.Load("Misc/huge.ifd"));
    EXPECT_EQ(f.m_aMetrics['a'][0], 65536);
    EXPECT_EQ(f.m_aMetrics['a'][1], -65536);
    EXPECT_EQ(f.m_aMetrics['b'][3], -65536);
    // Each line adds its tallest glyph: two of 65536 stay inside an int.
    EXPECT_EQ(f.Print(0, 0, "aa\na"), 2 * 65536);
    EXPECT_EQ(f.Print(0, 0, "b"), 0);
}

// A long line of the HUD's messages, printed again, goes to the device as a few quads,
// one for each 256 pixels, and looks exactly as its glyphs drawn one by one, under every
// state where clear texels draw nothing; elsewhere it is still drawn glyph by glyph.
TEST_F(FontTest, ALongLineLooksAsItsGlyphsDrawnOneByOne) {
    using Platform::BlendFactor;
    using Platform::CompareFunc;
    using Platform::RenderState;
    kv2w::Picture strip;
    std::string error;
    ASSERT_TRUE(kv2w::RenderGlyphStrip(kv2w::DefaultFontFile(), 16, strip, &error)) << error;
    dir.Write("misc1.tga", kv2w::TgaBytes(strip.width, strip.height, strip.pixels.data()));
    CBitmapFont f;
    ASSERT_TRUE(f.Load("misc1.tga"));
    const char* text = "Meldung 7: L\xF6schzug F007 erreicht den Einsatzort \xC4rger \xDC\xDF";
    // Glyph by glyph every glyph is sent, the spaces only where their texels draw.
    const auto measure = [&](const std::string& line, int& glyphs, int& spaces) {
        // Foretells what Print should send, from the font's own glyph table. A missing glyph isn't
        // counted, and clear ones are counted apart, because they are sent in some states only.
        int width = 0;
        glyphs = spaces = 0;
        for (const char ch : line) {
            const SGlyph& g = f.m_aGlyphs[CBitmapFont::MapChar(static_cast<unsigned char>(ch))];
            glyphs += g.pTexture != nullptr;
            spaces += g.pTexture && g.bClear;
            width += g.iWidth;
        }
        return width;
    };

    Platform::GraphicsDevice& dev = *g_Direct3d.m_pDevice;
    const KeptRenderStates kept(dev, {RenderState::AlphaTestEnable, RenderState::AlphaFunc, RenderState::AlphaRef,
                                      RenderState::AlphaBlendEnable, RenderState::ZEnable, RenderState::ZWriteEnable});
    struct Case {
        const char* name;
        bool test;
        bool blend;
        bool depthWrite;
        uint32_t color;
        bool clearTexelsDraw;
    } cases[] = {
        {"alpha test and blending", true, true, false, 0xFFFFFFFFu, false},
        {"alpha test, depth writes", true, false, true, 0xFF80FF40u, false},
        {"blending only, half alpha", false, true, false, 0x80FFC080u, false},
        {"no test, no blending", false, false, false, 0xFFFFFFFFu, true},
    };
    // Both versions stand in the same frame at the same x, 200 rows apart, so the same states and
    // background apply to each.
    const int lineY = 100, glyphY = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A text of its own for each case.
        const std::string line = std::string(text) + c.name;
        int glyphs = 0, spaces = 0;
        const int width = measure(line, glyphs, spaces);
        ASSERT_GT(width, 256) << "the line needs more than one piece";
        const auto pieces = static_cast<uint64_t>(4 * ((width + 255) / 256));
        const auto byGlyph = static_cast<uint64_t>(4 * (c.clearTexelsDraw ? glyphs : glyphs - spaces));
        // Printed first, then again (the picture is made), then once more.
        const uint64_t sent[3] = {byGlyph, c.clearTexelsDraw ? byGlyph : pieces, c.clearTexelsDraw ? byGlyph : pieces};
        // The first print goes glyph by glyph; the second makes the picture and uses it at once,
        // the third finds it ready. Where clear texels draw, all three go glyph by glyph.
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(testing::Message() << "printed " << frame + 1 << " times");
            ASSERT_TRUE(kv2test::BeginTestFrame(0xFF203040u));
            dev.SetRenderState(RenderState::AlphaTestEnable, c.test ? 1 : 0);
            dev.SetRenderState(RenderState::AlphaFunc, static_cast<uint32_t>(CompareFunc::Greater));
            dev.SetRenderState(RenderState::AlphaRef, 0);
            dev.SetRenderState(RenderState::AlphaBlendEnable, c.blend ? 1 : 0);
            dev.SetRenderState(RenderState::ZEnable, 1);
            dev.SetRenderState(RenderState::ZWriteEnable, c.depthWrite ? 1 : 0);
            // The colour tints the line's picture and the single glyphs alike, including the half
            // alpha case, where mixing twice would show.
            f.SetColor(CColor::FromARGB(c.color));
            dev.Flush();
            const uint64_t before = dev.GetCounters().vertices;
            f.Print(13, lineY, "%s", line.c_str());
            dev.Flush();
            EXPECT_EQ(dev.GetCounters().vertices - before, sent[frame]);
            // Starts at the x given to Print and moves by what DrawChar returns, so the reference
            // has no use for Print's own layout.
            int pen = 13;
            for (const char* p = line.c_str(); *p; ++p)
                pen += f.DrawChar(pen, glyphY, CBitmapFont::MapChar(static_cast<unsigned char>(*p)));
            dev.Flush();
            int differ = 0, ink = 0;
            // The compared area begins 13 columns before the text and ends 27 behind it, so stray
            // pixels beside the line count as differences too.
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < width + 40; ++x) {
                    const uint32_t a = kv2test::PixelAt(x, lineY + y), b = kv2test::PixelAt(x, glyphY + y);
                    differ += a != b;
                    ink += b != 0xFF203040u;
                }
            EXPECT_GT(ink, 500);
            EXPECT_EQ(differ, 0);
        }
    }
    f.SetColor(CColor::FromARGB(0xFFFFFFFFu));
}

// The line pictures are kept for the lines printed last; each new text beyond them
// takes the place of the one printed longest ago, which is then drawn glyph by glyph
// again, and looks as before.
TEST_F(FontTest, LinePicturesAreKeptForTheLinesPrintedLast) {
    std::unique_ptr<CBitmapFont> f = Strip(102);
    Platform::GraphicsDevice& dev = *g_Direct3d.m_pDevice;
    // Prints one text and returns the vertices it cost. The number always fills three digits, so
    // all the texts have the same length.
    const auto sent = [&](int number) {
        dev.Flush();
        const uint64_t before = dev.GetCounters().vertices;
        f->Print(10, 10, "Nachricht %03d fuer alle", number);
        dev.Flush();
        return dev.GetCounters().vertices - before;
    };
    // Every glyph of the strip has ink: glyph by glyph, each is sent.
    const uint64_t byGlyph = 4 * std::string("Nachricht 000 fuer alle").size();
    // The text has 23 characters, spaces included, so 92 vertices. Even at 7 pixels per glyph it
    // is at most 161 wide, hence a single piece afterwards.
    EXPECT_EQ(sent(0), byGlyph) << "printed once";
    EXPECT_EQ(sent(0), 4u) << "printed again: one piece";
    // Each text is printed twice, so that it gets its picture and pushes out older ones.
    for (int i = 1; i < 200; ++i) {
        SCOPED_TRACE(testing::Message() << "line " << i);
        EXPECT_EQ(sent(i), byGlyph);
        EXPECT_EQ(sent(i), 4u);
    }
    EXPECT_EQ(sent(199), 4u) << "a line printed last is kept";
    EXPECT_EQ(sent(150), 4u);
    EXPECT_EQ(sent(0), byGlyph) << "a line printed long ago is drawn glyph by glyph again";
    // The earlier prints all lie on the same spot and would cover up a wrong picture.
    ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
    EXPECT_EQ(sent(0), 4u);
    int x = 10;
    for (const char c : std::string("Nachricht 000 fuer alle")) {
        EXPECT_EQ(CodeAt(x, 11), c) << "at " << x;
        x += CodeWidth(static_cast<unsigned char>(c));
    }
    f.reset();
    // Textures made for the kept lines count here as well, not just those of the glyphs.
    EXPECT_EQ(g_iTextureCount, textures) << "deleting the font releases its glyphs";
}

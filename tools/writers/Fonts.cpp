/*
 * Turns a scalable font into bitmap pictures and draws text labels with the same machinery. A
 * local wrapper owns the FreeType handles, and its measuring and drawing methods work on the glyph
 * rendered last, so each use follows a successful render. The strip and metrics writers lay glyphs
 * out in cells wide enough for their bitmaps and replace the pixels there, while labels move by
 * the font's own advance and blend over what is already drawn. The font is opened anew on each
 * call.
 */
#include "writers/Fonts.h"

#include "writers/Canvas.h"

#include <algorithm>
#include <cstring>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace kv2w {

namespace {

constexpr uint32_t kSeparator = 0xFFFFFF00u;

// Unicode of the strip's codes: ASCII, then the German letters.
uint32_t StripCharacter(int code) {
    // Code 127 gives the first entry and 133 the last, so the function holds for codes up to 133.
    static const uint32_t german[7] = {0xC4, 0xE4, 0xD6, 0xF6, 0xDC, 0xFC, 0xDF};
    return code < 127 ? static_cast<uint32_t>(code) : german[code - 127];
}

// Owns one FreeType library and one face in it. Render fills the face's single glyph slot, and the
// next Render overwrites it; Slot, Advance, Blend and Blit read whatever is there.
class Face {
public:
    bool Open(const std::string& file, int pixelSize, std::string* error) {
        if (FT_Init_FreeType(&m_lib) != 0) {
            if (error)
                *error = "FreeType cannot start";
            return false;
        }
        // Width 0 makes FreeType use the height for both directions. A half-finished opening needs
        // no cleanup here, because the destructor releases what was obtained.
        if (FT_New_Face(m_lib, file.c_str(), 0, &m_face) != 0 || FT_Set_Pixel_Sizes(m_face, 0, pixelSize) != 0) {
            if (error)
                *error = "cannot open font " + file;
            return false;
        }
        return true;
    }
    ~Face() {
        // The face goes first: closing the library destroys the faces that belong to it.
        if (m_face)
            FT_Done_Face(m_face);
        if (m_lib)
            FT_Done_FreeType(m_lib);
    }
    // FreeType's metrics are in 1/64 pixel, hence the shift: 960 becomes 15.
    int Ascender() const { return static_cast<int>(m_face->size->metrics.ascender >> 6); }
    int LineHeight() const {
        // The descender is negative below the baseline, so subtracting it adds its depth: (960 +
        // 256) >> 6 = 19.
        return static_cast<int>((m_face->size->metrics.ascender - m_face->size->metrics.descender) >> 6);
    }
    // Renders a character; false when the font has none.
    bool Render(uint32_t ch) {
        FT_UInt index = FT_Get_Char_Index(m_face, ch);
        // Index 0 is FreeType's missing-glyph entry, which counts as not having the character.
        return index != 0 && FT_Load_Glyph(m_face, index, FT_LOAD_RENDER) == 0;
    }
    FT_GlyphSlot Slot() const { return m_face->glyph; }
    // Advance and the bitmap's left edge (never left of the pen).
    int Advance() const {
        // Some bitmaps reach further right than the pen advance. With an advance of 7, left edge 1
        // and width 8 the result is 9, so the bitmap stays within its cell.
        int left = std::max(0, Slot()->bitmap_left);
        return std::max(static_cast<int>(Slot()->advance.x >> 6), left + static_cast<int>(Slot()->bitmap.width));
    }
    int Ascent() const { return Ascender(); }
    // Blends the rendered glyph in the colour onto the pixels, its pen at (x, baseline).
    void Blend(uint32_t* pixels, int width, int height, int x, int baseline, uint32_t color) const {
        const FT_Bitmap& bm = Slot()->bitmap;
        const int left = std::max(0, Slot()->bitmap_left);
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned c = 0; c < bm.width; ++c) {
                // bitmap_top counts upwards from the baseline to the top bitmap row, while picture
                // rows count downwards, so it is subtracted.
                const int px = x + left + static_cast<int>(c), py = baseline - Slot()->bitmap_top + static_cast<int>(r);
                if (px < 0 || px >= width || py < 0 || py >= height)
                    continue;
                // The colour's alpha scales the glyph's coverage: full coverage with alpha 128
                // gives 128. Bitmap rows are pitch bytes apart, which need not equal the width.
                const uint32_t a = bm.buffer[r * bm.pitch + c] * (color >> 24) / 255;
                uint32_t& d = pixels[static_cast<size_t>(py) * width + px];
                const auto mix = [a](uint32_t under, uint32_t over) { return (over * a + under * (255 - a)) / 255; };
                // Over an opaque pixel the result stays opaque: 128 + 255 * 127 / 255 = 255.
                const uint32_t da = d >> 24, oa = a + da * (255 - a) / 255;
                d = oa << 24 | mix(d >> 16 & 0xFF, color >> 16 & 0xFF) << 16 |
                    mix(d >> 8 & 0xFF, color >> 8 & 0xFF) << 8 | mix(d & 0xFF, color & 0xFF);
            }
    }
    // Draws the rendered glyph with its pen at (x, baseline).
    void Blit(Picture& p, int x, int baseline, int minY) const {
        const FT_Bitmap& bm = Slot()->bitmap;
        int left = std::max(0, Slot()->bitmap_left);
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned c = 0; c < bm.width; ++c) {
                int px = x + left + static_cast<int>(c), py = baseline - Slot()->bitmap_top + static_cast<int>(r);
                if (px < 0 || px >= p.width || py < minY || py >= p.height)
                    continue;
                uint8_t a = bm.buffer[r * bm.pitch + c];
                p.pixels[static_cast<size_t>(py) * p.width + px] = static_cast<uint32_t>(a) << 24 | 0x00FFFFFFu;
            }
    }

private:
    FT_Library m_lib = nullptr;
    FT_Face m_face = nullptr;
};

} // namespace

std::string DefaultFontFile() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

Picture GlyphStripFromWidths(const std::vector<int>& widths, int height, const std::vector<uint32_t>& colors) {
    Picture p;
    // One extra column per glyph makes room for its separator: widths 3 and 5 give a picture 10
    // wide with separators at x = 3 and x = 9.
    for (int w : widths)
        p.width += w + 1;
    p.height = height;
    p.pixels.assign(static_cast<size_t>(p.width) * height, 0u);
    int x = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        uint32_t color = colors.empty() ? 0xFFFFFFFFu : colors[i % colors.size()];
        // Row 0 stays clear above the glyphs so that the separators are the only coloured pixels
        // in it; height must therefore be at least 1.
        for (int y = 0; y < height; ++y)
            for (int c = 0; c < widths[i]; ++c)
                p.pixels[static_cast<size_t>(y) * p.width + x + c] = y == 0 ? 0u : color;
        x += widths[i];
        p.pixels[x] = kSeparator;
        ++x;
    }
    return p;
}

bool RenderGlyphStrip(const std::string& fontFile, int pixelSize, Picture& out, std::string* error) {
    Face face;
    if (!face.Open(fontFile, pixelSize, error))
        return false;
    // Row 0 holds the separators; the glyphs sit below it.
    int baseline = 1 + face.Ascender();
    out = Picture();
    out.height = face.LineHeight() + 2;
    std::vector<int> advances;
    // A first pass measures, since the picture's width must be known before its pixels are
    // allocated. A character the font lacks keeps an empty cell one pixel wide, so later codes do
    // not shift.
    for (int code = 32; code <= 133; ++code)
        advances.push_back(face.Render(StripCharacter(code)) ? std::max(1, face.Advance()) : 1);
    for (int a : advances)
        out.width += a + 1;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0x00FFFFFFu);
    int x = 0;
    for (int code = 32; code <= 133; ++code) {
        if (face.Render(StripCharacter(code)))
            face.Blit(out, x, baseline, 1);
        x += advances[code - 32];
        out.pixels[x] = kSeparator;
        ++x;
    }
    return true;
}

std::string IfdBytes(const int32_t metrics[256][4]) {
    std::string s;
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 4; ++k) {
            // The unsigned copy lets negative values be shifted byte by byte, low byte first. The
            // result is 256 * 4 * 4 = 4096 bytes.
            uint32_t v = static_cast<uint32_t>(metrics[i][k]);
            for (int b = 0; b < 4; ++b)
                s.push_back(static_cast<char>((v >> (8 * b)) & 0xFF));
        }
    return s;
}

bool RenderMetricsFont(const std::string& fontFile, int pixelSize, Picture& texture, int32_t metrics[256][4],
                       std::string* error) {
    Face face;
    if (!face.Open(fontFile, pixelSize, error))
        return false;
    texture = Picture();
    texture.width = texture.height = 256;
    texture.pixels.assign(256 * 256, 0x00FFFFFFu);
    // The parameter is really a pointer, so its size is spelled out. Codes that are skipped or
    // absent from the font keep an all-zero rectangle.
    std::memset(metrics, 0, sizeof(int32_t) * 256 * 4);
    int line = face.LineHeight();
    int x = 0, y = 0;
    for (int code = 32; code < 256; ++code) {
        if (code >= 127 && code < 160)
            continue;
        // Windows-1252 and Latin-1 agree from 160 on.
        if (!face.Render(static_cast<uint32_t>(code)))
            continue;
        int adv = face.Advance();
        // Glyphs fill rows from left to right with a gap of one pixel on both axes. At x = 250 an
        // advance of 10 would end at 260, so a new row starts.
        if (x + adv > 256) {
            x = 0;
            y += line + 1;
        }
        // With a line height of 19, rows start at 0, 20 and so on up to 220; the next, at 240,
        // would end at 259 and fails. The texture and metrics are then partly filled.
        if (y + line > 256) {
            if (error)
                *error = "glyphs do not fit into 256 x 256";
            return false;
        }
        face.Blit(texture, x, y + face.Ascender(), y);
        metrics[code][0] = x;
        metrics[code][1] = y;
        metrics[code][2] = adv;
        metrics[code][3] = line;
        x += adv + 1;
    }
    return true;
}

bool DrawLabel(uint32_t* pixels, int width, int height, int x, int cy, const std::string& text, int pixelSize,
               uint32_t color, bool fromLeft, const std::string& fontFile) {
    Face face;
    if (!face.Open(fontFile, pixelSize, nullptr))
        return false;
    // Going through unsigned char keeps codes above 127 positive: byte 0xE4 becomes 228 and not a
    // huge sign-extended number.
    const auto code = [](char c) { return static_cast<uint32_t>(static_cast<unsigned char>(c)); };
    int textWidth = 0;
    for (char c : text)
        if (face.Render(code(c)))
            textWidth += static_cast<int>(face.Slot()->advance.x >> 6);
    int pen = fromLeft ? x : x - textWidth / 2;
    // Puts the middle of the line at cy: for cy = 100, line height 19 and ascent 15 the baseline
    // is 100 - 9 + 15 = 106.
    const int baseline = cy - face.LineHeight() / 2 + face.Ascent();
    for (char c : text) {
        if (!face.Render(code(c)))
            continue;
        face.Blend(pixels, width, height, pen, baseline, color);
        pen += static_cast<int>(face.Slot()->advance.x >> 6);
    }
    return true;
}

bool DrawLabel(Canvas& canvas, int x, int cy, const std::string& text, int pixelSize, uint32_t color, bool fromLeft) {
    return DrawLabel(canvas.px.data(), canvas.w, canvas.h, x, cy, text, pixelSize, color, fromLeft);
}

} // namespace kv2w

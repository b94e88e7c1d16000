/*
 * Cuts a strip picture into one texture per character and prints formatted 8-bit text with them as
 * textured quads. Printing and measuring both format into the one buffer m_szText, which is then
 * walked byte by byte through MapChar to find glyphs. Draw first asks LinePicture for a ready
 * picture of the whole text and otherwise sends glyph by glyph, moving a pen. Those pictures are
 * built from the pixel copies that Load keeps, so they are dropped together with the glyphs. Load
 * must succeed before text shows, and scale and colour hold from one call to the next.
 */
#include "Base/BitmapFont.h"

#include "Base/Log.h"
#include "Base/Picture.h"
#include "Base/TexelStates.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Texts are cut at the buffer's 1023 characters on purpose.
#pragma GCC diagnostic ignored "-Wformat-truncation"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

CBitmapFont* g_pFontTime = nullptr;
CBitmapFont* g_pFontBrief = nullptr;
CBitmapFont* g_pFontMisc1 = nullptr;
CBitmapFont* g_pFontMoney = nullptr;
CBitmapFont* g_pFontMoney2 = nullptr;
CBitmapFont* g_pFontMisc2 = nullptr;
CBitmapFont* g_pFontMisc3 = nullptr;
CBitmapFont* g_pFontMenu1 = nullptr;
CBitmapFont* g_pFontMenu2 = nullptr;
CBitmapFont* g_pFontMenu3 = nullptr;

namespace {
constexpr const char* kSource = "src/Base/BitmapFont";
constexpr int kFirstCode = 32;
// 133 is the last code MapChar hands out for a German letter: 127 + 6.
constexpr int kLastCode = 133;

// Alpha is masked off, so yellow of any alpha ends a glyph. A glyph may therefore have no pure
// yellow pixel in its top row.
bool IsSeparator(uint32_t argb) { return (argb & 0x00FFFFFFu) == 0x00FFFF00u; }

// Whether texels of alpha 0 leave colour and depth as they are under the device's
// states: the fragment's alpha is the texel's (times the diffuse), and it then fails the
// alpha test or blends to nothing without writing depth.
bool ClearTexelsDrawNothing(const Platform::GraphicsDevice& d) {
    using Platform::CompareFunc;
    using Platform::RenderState;
    // Without the texel's alpha deciding the fragment's, nothing can be said about clear texels,
    // so the answer is the cautious one.
    if (!AlphaIsTexelAlpha(d))
        return false;
    auto rs = [&](RenderState r) { return d.GetRenderState(r); };
    if (rs(RenderState::AlphaTestEnable)) {
        // Each case listed is one that alpha 0 cannot pass: 0 > ref never holds, 0 < ref fails for
        // ref 0, 0 == ref fails for any other ref. The remaining functions are left to the blend
        // check below.
        const uint32_t func = rs(RenderState::AlphaFunc), ref = rs(RenderState::AlphaRef) & 0xFFu;
        if (func == uint32_t(CompareFunc::Never) || func == uint32_t(CompareFunc::Greater) ||
            (func == uint32_t(CompareFunc::Less) && ref == 0) || (func == uint32_t(CompareFunc::Equal) && ref != 0) ||
            (func == uint32_t(CompareFunc::NotEqual) && ref == 0))
            return true;
    }
    return ZeroAlphaBlendsAway(d);
}

// Draw asks this once per text instead of once per glyph, as the states do not change between its
// glyphs. Without a device the answer is false.
bool SkipsClearGlyphs() {
    const Platform::GraphicsDevice* dev = g_Direct3d.m_pDevice;
    return dev && ClearTexelsDrawNothing(*dev);
}

// Lines of fewer glyphs are sent glyph by glyph: a picture would save little.
constexpr int kLineMinGlyphs = 8;
// Bounds both the texture memory and the linear search in LinePicture. With 64 texts held, a new
// one takes the place of the one unused for longest.
constexpr size_t kLinePictures = 64;
constexpr int kLinePieceWidth = 256;

// A line's pieces are the font's copy of its glyphs, not pictures of the game: the
// texture counters leave them out, so a font reloaded counts what it counted before.
CTexture* MakePiece(int width, int height) {
    return g_Direct3d.m_pDevice ? g_Direct3d.m_pDevice->CreateTexture(width, height, Platform::PixelFormat::A8R8G8B8)
                                : nullptr;
}

// Pieces come straight from the device in MakePiece, so they go back the same way and not through
// g_Direct3d.ReleaseTexture, which is for the glyphs.
void ReleasePiece(CTexture* piece) {
    // A later texture may get the same address: forget this one as the current one.
    if (g_Direct3d.m_pCurTexture0 == piece)
        g_Direct3d.m_pCurTexture0 = nullptr;
    Platform::GraphicsDevice::ReleaseTexture(piece);
}

// A texel is read where its centre lies: point sampling on stage 0.
bool SamplesPoints(const Platform::GraphicsDevice& d) {
    using Platform::StageState;
    using Platform::TextureFilter;
    // With a smoothing filter a texel at a glyph's edge would mix with its neighbours, and those
    // differ between a glyph's own texture and a line picture.
    return d.GetTextureStageState(0, StageState::MagFilter) == uint32_t(TextureFilter::Point) &&
           d.GetTextureStageState(0, StageState::MinFilter) == uint32_t(TextureFilter::Point);
}
} // namespace

CBitmapFont::CBitmapFont() {
    // Corner order is top left, top right, bottom left, bottom right, as a triangle strip of two
    // triangles needs. Glyph and Draw fill in positions in this same order.
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i)
        m_aVertices[i] = {0.0f, 0.0f, 0.9f, 1.0f, 0xFFFFFFFFu, uv[i][0], uv[i][1]};
}

CBitmapFont::~CBitmapFont() { ReleaseGlyphs(); }

// The pieces are plain pointers, so clearing the vector alone would leak their textures.
void CBitmapFont::ReleaseLines() {
    for (SLinePicture& line : m_Lines)
        for (CTexture* piece : line.pieces)
            ReleasePiece(piece);
    m_Lines.clear();
}

// Line pictures hold texels of the glyphs being dropped and would show the old font after a
// reload, so they go too. Each glyph is reset to its empty state, which makes a second call
// harmless.
void CBitmapFont::ReleaseGlyphs() {
    ReleaseLines();
    for (SGlyph& g : m_aGlyphs) {
        if (g.pTexture)
            g_Direct3d.ReleaseTexture(g.pTexture);
        g = SGlyph();
    }
}

// Example: byte 228 stands at index 1 of the table and gives code 128. The order of the table must
// match the order of the glyphs in the strip.
unsigned char CBitmapFont::MapChar(unsigned char c) {
    // Ä ä Ö ö Ü ü ß have the glyphs 127 to 133.
    static const unsigned char kGerman[7] = {196, 228, 214, 246, 220, 252, 223};
    for (int i = 0; i < 7; ++i)
        if (c == kGerman[i])
            return static_cast<unsigned char>(127 + i);
    return c;
}

// The picture is read before the old glyphs are released, so an unreadable file leaves the font as
// it was. A texture that fails later leaves the font without glyphs.
bool CBitmapFont::Load(const char* path) {
    int w = 0, h = 0, bits = 0;
    std::unique_ptr<uint32_t[]> px = LoadTGA(path, &w, &h, &bits);
    if (!px || w < 1 || h < 1) {
        ReportError(kSource, 26, 0, "Error loading BitmapFont %s", path ? path : "");
        return false;
    }
    ReleaseGlyphs();
    int x = 0;
    // A strip that ends early is accepted: codes after its last glyph keep no texture, draw
    // nothing and have no advance.
    for (int code = kFirstCode; code <= kLastCode && x < w; ++code) {
        int width = 0;
        // The glyph's width is the run of top-row pixels up to the next separator or the picture's
        // edge. A separator at column 10 gives the first glyph width 10, and the second starts at
        // column 11.
        while (x + width < w && !IsSeparator(px[x + width]))
            ++width;
        SGlyph& g = m_aGlyphs[code];
        g.iWidth = width;
        g.iHeight = h;
        g.iTexWidth = NextPowerOfTwo(width);
        g.iTexHeight = NextPowerOfTwo(h);
        g.pTexture = g.iTexWidth > 0 && g.iTexHeight > 0
                         ? g_Direct3d.CreateTexture(g.iTexWidth, g.iTexHeight, Platform::PixelFormat::A8R8G8B8)
                         : nullptr;
        Platform::LockedRect lr;
        // One failed glyph gives up the whole font; ReleaseGlyphs also frees the textures made in
        // earlier rounds.
        if (!g.pTexture || !g.pTexture->Lock(lr)) {
            ReportError(kSource, 59, 0, "Error creating textures for BitmapFont %s", path);
            ReleaseGlyphs();
            return false;
        }
        // Filled with 0 first, so the padding right of and below the glyph has alpha 0. Quads
        // cover the padding too, and the line pictures rely on it being clear.
        g.Pixels.assign(static_cast<size_t>(g.iTexWidth) * static_cast<size_t>(g.iTexHeight), 0u);
        for (int row = 0; row < h; ++row)
            std::memcpy(g.Pixels.data() + static_cast<size_t>(row) * g.iTexWidth,
                        px.get() + static_cast<size_t>(row) * w + x, static_cast<size_t>(width) * 4);
        // Copied row by row because the texture's pitch may be larger than the width times four.
        for (int row = 0; row < g.iTexHeight; ++row)
            std::memcpy(static_cast<uint8_t*>(lr.bits) + static_cast<size_t>(row) * lr.pitch,
                        g.Pixels.data() + static_cast<size_t>(row) * g.iTexWidth, static_cast<size_t>(g.iTexWidth) * 4);
        // The glyph's own area is enough to look at, since the padding is clear already.
        g.bClear = true;
        for (int row = 0; row < h && g.bClear; ++row)
            for (int col = 0; col < width; ++col)
                if (px[static_cast<size_t>(row) * w + x + col] >> 24) {
                    g.bClear = false;
                    break;
                }
        g.pTexture->Unlock();
        // The extra 1 steps over the separator column.
        x += width + 1;
    }
    // Lines are set two pixels closer than the glyphs are high.
    m_iLineHeight = h - 2;
    // A reload resets the scale, so SetScale has to come after Load.
    m_fScale = 1.0f;
    return true;
}

bool CBitmapFont::Format(const char* format, va_list args) {
    if (!format)
        return false;
    // The buffer holds one text at a time: the next print or measurement overwrites it. Longer
    // texts are cut and still end in a zero.
    std::vsnprintf(m_szText, sizeof m_szText, format, args);
    return true;
}

// All four corners get the same colour, which LinePicture requires before it uses a picture.
void CBitmapFont::SetColor(CColor color) {
    for (SScreenVertex& v : m_aVertices)
        v.color = color.argb;
}

// A code without a texture neither draws nor moves the pen. A glyph that is merely skipped as
// clear, or has no device to go to, still moves it.
void CBitmapFont::Glyph(int& penX, int y, unsigned char code, bool skipClear) {
    const SGlyph& g = m_aGlyphs[code];
    if (!g.pTexture)
        return;
    Platform::GraphicsDevice* dev = g_Direct3d.m_pDevice;
    if (dev && !(g.bClear && skipClear)) {
        float x0 = static_cast<float>(penX), y0 = static_cast<float>(y);
        // The quad spans the whole texture, padding included, because the texture coordinates run
        // from 0 to 1. The pen below moves by the glyph's real width.
        float x1 = x0 + g.iTexWidth * m_fScale, y1 = y0 + g.iTexHeight * m_fScale;
        SScreenVertex v[4] = {m_aVertices[0], m_aVertices[1], m_aVertices[2], m_aVertices[3]};
        v[0].x = x0, v[0].y = y0;
        v[1].x = x1, v[1].y = y0;
        v[2].x = x0, v[2].y = y1;
        v[3].x = x1, v[3].y = y1;
        g_Direct3d.SetTextureCached(0, g.pTexture);
        dev->DrawPrimitiveUP(Platform::Primitive::TriangleStrip, 2, v, sizeof(SScreenVertex));
    }
    // The fraction is dropped at each glyph: pen 100, width 9 and scale 0.75 give 106.75, hence
    // 106. For pens from 0 up this agrees with Measure, which cuts each advance.
    penX = static_cast<int>(penX + g.iWidth * m_fScale);
}

// Takes a glyph code, not a text byte: MapChar is not applied. Glyph reads the scale from the
// member, so it is set to 1 for the call and put back.
int CBitmapFont::DrawChar(int x, int y, unsigned char c) {
    if (!m_aGlyphs[c].pTexture)
        return 0;
    float scale = m_fScale;
    m_fScale = 1.0f;
    int pen = x;
    Glyph(pen, y, c, SkipsClearGlyphs());
    m_fScale = scale;
    return m_aGlyphs[c].iWidth;
}

const CBitmapFont::SLinePicture* CBitmapFont::LinePicture(Mode mode) {
    const Platform::GraphicsDevice* dev = g_Direct3d.m_pDevice;
    // Scaled glyphs land on pens that are truncated, and a box breaks its lines by width.
    if (!dev || mode == Mode::Box || m_fScale != 1.0f || !SamplesPoints(*dev) || !ClearTexelsDrawNothing(*dev))
        return nullptr;
    // Colours that differ by corner shade each glyph on its own; one quad would spread them over
    // the whole line instead.
    const auto& corner = m_aVertices[0];
    for (const SScreenVertex& v : m_aVertices)
        if (v.color != corner.color)
            return nullptr;
    int glyphs = 0;
    // Line feeds and marks would need the pen logic of Draw, so a text with one goes glyph by
    // glyph. Clear glyphs are not counted, as they cost no draw: nine visible letters and two
    // spaces count as 9.
    for (const char* p = m_szText; *p; ++p) {
        const unsigned char c = MapChar(static_cast<unsigned char>(*p));
        if (c == '\n' || c == '~' || c == '#')
            return nullptr;
        glyphs += m_aGlyphs[c].pTexture && !m_aGlyphs[c].bClear ? 1 : 0;
    }
    if (glyphs < kLineMinGlyphs)
        return nullptr;
    // Counts suitable texts, not time; the stored values rank the entries by last use.
    ++m_uLineClock;
    // The text alone is the key. Position and colour are applied when the pieces are drawn, and a
    // change of glyphs empties the list.
    for (SLinePicture& line : m_Lines)
        if (line.text == m_szText) {
            line.uLastUse = m_uLineClock;
            return line.pieces.empty() ? MakeLinePicture(line) : &line;
        }
    // A text seen for the first time is only remembered: one printed once (a list, a
    // page of a dialog) gets no picture.
    SLinePicture* slot = nullptr;
    if (m_Lines.size() < kLinePictures) {
        slot = &m_Lines.emplace_back();
    } else {
        slot = &m_Lines.front();
        for (SLinePicture& line : m_Lines)
            if (line.uLastUse < slot->uLastUse)
                slot = &line;
        for (CTexture* piece : slot->pieces)
            ReleasePiece(piece);
        *slot = SLinePicture();
    }
    slot->text = m_szText;
    slot->uLastUse = m_uLineClock;
    return nullptr;
}

CBitmapFont::SLinePicture* CBitmapFont::MakeLinePicture(SLinePicture& line) {
    // The glyphs' textures where the pen puts them; the clear texels of one glyph's
    // texture that reach into the next draw nothing.
    int width = 0, height = 0, pen = 0;
    for (const char* p = m_szText; *p; ++p) {
        const SGlyph& g = m_aGlyphs[MapChar(static_cast<unsigned char>(*p))];
        if (!g.pTexture)
            continue;
        // A glyph's texture can reach past its advance: at pen 90, with advance 10 and texture
        // width 16, the picture must be 106 wide, not 100.
        width = std::max(width, pen + g.iTexWidth);
        height = std::max(height, g.iTexHeight);
        pen += g.iWidth;
    }
    std::vector<uint32_t> picture(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    pen = 0;
    for (const char* p = m_szText; *p; ++p) {
        const SGlyph& g = m_aGlyphs[MapChar(static_cast<unsigned char>(*p))];
        if (!g.pTexture)
            continue;
        // Only texels with some alpha are copied, so a glyph's clear texels cannot wipe out what
        // is already there.
        for (int row = 0; row < g.iTexHeight; ++row)
            for (int col = 0; col < g.iTexWidth; ++col)
                if (const uint32_t texel = g.Pixels[static_cast<size_t>(row) * g.iTexWidth + col]; texel >> 24)
                    picture[static_cast<size_t>(row) * width + pen + col] = texel;
        pen += g.iWidth;
    }
    line.iHeight = height;
    // A picture 600 wide becomes pieces of 256, 256 and 88.
    for (int left = 0; left < width; left += kLinePieceWidth) {
        const int side = std::min(kLinePieceWidth, width - left);
        CTexture* piece = MakePiece(side, height);
        Platform::LockedRect lr;
        if (piece && piece->Lock(lr)) {
            for (int row = 0; row < height; ++row) {
                auto* dst =
                    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + static_cast<size_t>(row) * lr.pitch);
                for (int col = 0; col < side; ++col)
                    dst[col] = left + col < width ? picture[static_cast<size_t>(row) * width + left + col] : 0u;
            }
            piece->Unlock();
        } else if (piece) {
            ReleasePiece(piece);
            piece = nullptr;
        }
        if (!piece) {
            // Without its picture the line goes glyph by glyph, and is tried again later.
            for (CTexture* made : line.pieces)
                ReleasePiece(made);
            // An empty list is what makes LinePicture try again the next time this text is
            // printed.
            line.pieces.clear();
            return nullptr;
        }
        line.pieces.push_back(piece);
    }
    return &line;
}

void CBitmapFont::Draw(int x, int y, Mode mode, int boxWidth, int lineStep) {
    // The picture was composed at the pens the loop below would use at scale 1, so both paths
    // place the glyphs alike.
    if (const SLinePicture* line = LinePicture(mode)) {
        Platform::GraphicsDevice* dev = g_Direct3d.m_pDevice;
        int left = x;
        for (CTexture* piece : line->pieces) {
            const float x0 = static_cast<float>(left), y0 = static_cast<float>(y);
            const float x1 = x0 + static_cast<float>(piece->Width()), y1 = y0 + static_cast<float>(line->iHeight);
            SScreenVertex v[4] = {m_aVertices[0], m_aVertices[1], m_aVertices[2], m_aVertices[3]};
            v[0].x = x0, v[0].y = y0;
            v[1].x = x1, v[1].y = y0;
            v[2].x = x0, v[2].y = y1;
            v[3].x = x1, v[3].y = y1;
            g_Direct3d.SetTextureCached(0, piece);
            dev->DrawPrimitiveUP(Platform::Primitive::TriangleStrip, 2, v, sizeof(SScreenVertex));
            left += kLinePieceWidth;
        }
        return;
    }
    int pen = x;
    // A space in a line of the HUD's messages is a draw of its own otherwise.
    const bool skipClear = SkipsClearGlyphs();
    for (const char* p = m_szText; *p; ++p) {
        unsigned char c = MapChar(static_cast<unsigned char>(*p));
        bool lineFeed = c == '\n' && mode != Mode::Line;
        // '~' is a mark in each mode, while PrintLine treats '#' as an ordinary character.
        bool mark = (c == '~') || (c == '#' && mode != Mode::Line);
        if (lineFeed) {
            pen = x;
            y += m_iLineHeight;
            continue;
        }
        if (mark) {
            // With the flag off a mark vanishes: no glyph, no advance, no break.
            if (!m_bBreakChars)
                continue;
            // '~' shows as a hyphen before the break, '#' as a space.
            Glyph(pen, y, c == '#' ? ' ' : '-', skipClear);
            pen = x;
            y += m_iLineHeight;
            continue;
        }
        Glyph(pen, y, c, skipClear);
        // Checked after drawing, so the glyph that crosses the edge stays on its line, and words
        // may be split. With x 10 and width 100, a pen of 110 goes on and 111 breaks.
        if (mode == Mode::Box && pen > x + boxWidth) {
            y += lineStep;
            pen = x;
        }
    }
}

void CBitmapFont::Print(int x, int y, const char* format, ...) {
    va_list args;
    va_start(args, format);
    bool text = Format(format, args);
    va_end(args);
    if (!text)
        return;
    Draw(x, y, Mode::Print, 0, 0);
}

// Line feeds do not break the line here; they go to Glyph, and Load makes no glyph for that code.
void CBitmapFont::PrintLine(int x, int y, const char* format, ...) {
    va_list args;
    va_start(args, format);
    bool text = Format(format, args);
    va_end(args);
    if (!text)
        return;
    Draw(x, y, Mode::Line, 0, 0);
}

void CBitmapFont::PrintInBox(int x, int y, int width, int lineStep, const char* format, ...) {
    va_list args;
    va_start(args, format);
    bool text = Format(format, args);
    va_end(args);
    if (!text)
        return;
    Draw(x, y, Mode::Box, width, lineStep);
}

void CBitmapFont::Measure(STextSize* size, bool lineFeeds, const char* format, va_list args) {
    if (!size)
        return;
    *size = STextSize();
    if (!Format(format, args))
        return;
    // Starts at one line, so an empty text still has the height of a line. A missing format
    // returns above with both sizes 0.
    int lines = 1, width = 0, widest = 0;
    for (const char* p = m_szText; *p; ++p) {
        unsigned char c = MapChar(static_cast<unsigned char>(*p));
        if (c == '\n' && lineFeeds) {
            ++lines;
            width = 0;
            continue;
        }
        // Each advance is cut to whole pixels before adding, as the pen does when drawing scaled
        // text.
        if (m_aGlyphs[c].pTexture)
            width += static_cast<int>(m_aGlyphs[c].iWidth * m_fScale);
        if (width > widest)
            widest = width;
    }
    size->iWidth = widest;
    // Uses the unscaled line height, the same step Draw takes at a line feed.
    size->iHeight = m_iLineHeight * lines;
}

// Counts line feeds as Print does; GetLineSize goes with PrintLine.
void CBitmapFont::GetTextSize(STextSize* size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Measure(size, true, format, args);
    va_end(args);
}

void CBitmapFont::GetLineSize(STextSize* size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Measure(size, false, format, args);
    va_end(args);
}

#include "Base/BitmapFont.h"

#include "Base/Log.h"
#include "Base/Picture.h"
#include "Base/TexelStates.h"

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
constexpr int kLastCode = 133;

bool IsSeparator(uint32_t argb) { return (argb & 0x00FFFFFFu) == 0x00FFFF00u; }

// Whether texels of alpha 0 leave colour and depth as they are under the device's
// states: the fragment's alpha is the texel's (times the diffuse), and it then fails the
// alpha test or blends to nothing without writing depth.
bool ClearTexelsDrawNothing(const Platform::GraphicsDevice& d) {
    using Platform::CompareFunc;
    using Platform::RenderState;
    if (!AlphaIsTexelAlpha(d))
        return false;
    auto rs = [&](RenderState r) { return d.GetRenderState(r); };
    if (rs(RenderState::AlphaTestEnable)) {
        const uint32_t func = rs(RenderState::AlphaFunc), ref = rs(RenderState::AlphaRef) & 0xFFu;
        if (func == uint32_t(CompareFunc::Never) || func == uint32_t(CompareFunc::Greater) ||
            (func == uint32_t(CompareFunc::Less) && ref == 0) || (func == uint32_t(CompareFunc::Equal) && ref != 0) ||
            (func == uint32_t(CompareFunc::NotEqual) && ref == 0))
            return true;
    }
    return ZeroAlphaBlendsAway(d);
}

bool SkipsClearGlyphs() {
    const Platform::GraphicsDevice* dev = g_Direct3d.m_pDevice;
    return dev && ClearTexelsDrawNothing(*dev);
}
} // namespace

CBitmapFont::CBitmapFont() {
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i)
        m_aVertices[i] = {0.0f, 0.0f, 0.9f, 1.0f, 0xFFFFFFFFu, uv[i][0], uv[i][1]};
}

CBitmapFont::~CBitmapFont() { ReleaseGlyphs(); }

void CBitmapFont::ReleaseGlyphs() {
    for (SGlyph& g : m_aGlyphs) {
        if (g.pTexture)
            g_Direct3d.ReleaseTexture(g.pTexture);
        g = SGlyph();
    }
}

unsigned char CBitmapFont::MapChar(unsigned char c) {
    // Ä ä Ö ö Ü ü ß have the glyphs 127 to 133.
    static const unsigned char kGerman[7] = {196, 228, 214, 246, 220, 252, 223};
    for (int i = 0; i < 7; ++i)
        if (c == kGerman[i])
            return static_cast<unsigned char>(127 + i);
    return c;
}

bool CBitmapFont::Load(const char* path) {
    int w = 0, h = 0, bits = 0;
    std::unique_ptr<uint32_t[]> px = LoadTGA(path, &w, &h, &bits);
    if (!px || w < 1 || h < 1) {
        ReportError(kSource, 26, 0, "Error loading BitmapFont %s", path ? path : "");
        return false;
    }
    ReleaseGlyphs();
    int x = 0;
    for (int code = kFirstCode; code <= kLastCode && x < w; ++code) {
        int width = 0;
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
        if (!g.pTexture || !g.pTexture->Lock(lr)) {
            ReportError(kSource, 59, 0, "Error creating textures for BitmapFont %s", path);
            ReleaseGlyphs();
            return false;
        }
        for (int row = 0; row < g.iTexHeight; ++row) {
            uint8_t* dst = static_cast<uint8_t*>(lr.bits) + static_cast<size_t>(row) * lr.pitch;
            std::memset(dst, 0, static_cast<size_t>(g.iTexWidth) * 4);
            if (row < h)
                std::memcpy(dst, px.get() + static_cast<size_t>(row) * w + x, static_cast<size_t>(width) * 4);
        }
        g.bClear = true;
        for (int row = 0; row < h && g.bClear; ++row)
            for (int col = 0; col < width; ++col)
                if (px[static_cast<size_t>(row) * w + x + col] >> 24) {
                    g.bClear = false;
                    break;
                }
        g.pTexture->Unlock();
        x += width + 1;
    }
    m_iLineHeight = h - 2;
    m_fScale = 1.0f;
    return true;
}

bool CBitmapFont::Format(const char* format, va_list args) {
    if (!format)
        return false;
    std::vsnprintf(m_szText, sizeof m_szText, format, args);
    return true;
}

void CBitmapFont::SetColor(CColor color) {
    for (SScreenVertex& v : m_aVertices)
        v.color = color.argb;
}

void CBitmapFont::Glyph(int& penX, int y, unsigned char code, bool skipClear) {
    const SGlyph& g = m_aGlyphs[code];
    if (!g.pTexture)
        return;
    Platform::GraphicsDevice* dev = g_Direct3d.m_pDevice;
    if (dev && !(g.bClear && skipClear)) {
        float x0 = static_cast<float>(penX), y0 = static_cast<float>(y);
        float x1 = x0 + g.iTexWidth * m_fScale, y1 = y0 + g.iTexHeight * m_fScale;
        SScreenVertex v[4] = {m_aVertices[0], m_aVertices[1], m_aVertices[2], m_aVertices[3]};
        v[0].x = x0, v[0].y = y0;
        v[1].x = x1, v[1].y = y0;
        v[2].x = x0, v[2].y = y1;
        v[3].x = x1, v[3].y = y1;
        g_Direct3d.SetTextureCached(0, g.pTexture);
        dev->DrawPrimitiveUP(Platform::Primitive::TriangleStrip, 2, v, sizeof(SScreenVertex));
    }
    penX = static_cast<int>(penX + g.iWidth * m_fScale);
}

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

void CBitmapFont::Draw(int x, int y, Mode mode, int boxWidth, int lineStep) {
    int pen = x;
    // A space in a line of the HUD's messages is a draw of its own otherwise.
    const bool skipClear = SkipsClearGlyphs();
    for (const char* p = m_szText; *p; ++p) {
        unsigned char c = MapChar(static_cast<unsigned char>(*p));
        bool lineFeed = c == '\n' && mode != Mode::Line;
        bool mark = (c == '~') || (c == '#' && mode != Mode::Line);
        if (lineFeed) {
            pen = x;
            y += m_iLineHeight;
            continue;
        }
        if (mark) {
            if (!m_bBreakChars)
                continue;
            Glyph(pen, y, c == '#' ? ' ' : '-', skipClear);
            pen = x;
            y += m_iLineHeight;
            continue;
        }
        Glyph(pen, y, c, skipClear);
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
    int lines = 1, width = 0, widest = 0;
    for (const char* p = m_szText; *p; ++p) {
        unsigned char c = MapChar(static_cast<unsigned char>(*p));
        if (c == '\n' && lineFeeds) {
            ++lines;
            width = 0;
            continue;
        }
        if (m_aGlyphs[c].pTexture)
            width += static_cast<int>(m_aGlyphs[c].iWidth * m_fScale);
        if (width > widest)
            widest = width;
    }
    size->iWidth = widest;
    size->iHeight = m_iLineHeight * lines;
}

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

/*
 * Draws formatted text as textured quads, one draw call for each glyph, from a texture and a table
 * of glyph rectangles. Load fills both and resets colour and scale; SetColor stores the colour in
 * four template vertices; Print formats into the member text buffer, then copies the templates for
 * each glyph and sets position and texture coordinates. Without a texture Print draws nothing, so
 * a successful Load has to come first.
 */
#include "Base/Font.h"

#include "Base/Helper.h"
#include "Base/Log.h"
#include "Base/Picture.h"
#include "Platform/Stream.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Texts are cut at the buffer's 1023 characters on purpose.
#pragma GCC diagnostic ignored "-Wformat-truncation"

CFont* g_pConsoleFont = nullptr;

namespace {
constexpr const char* kSource = "src/Base/Font";
// This is 1/255, so texel 255 maps to 1.0: a glyph starting at texel 51 gets the coordinate 0.2.
constexpr float kTexelFactor = 0.003921569f;
// No glyph rectangle reaches past the largest texture side; the bound keeps every sum
// and scaled size of Print inside an int.
constexpr int32_t kMaxMetric = 65536;
} // namespace

CFont::CFont() {
    for (SScreenVertex& v : m_aVertices)
        v = {0.0f, 0.0f, 0.9f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
}

CFont::~CFont() {
    if (m_pTexture)
        g_Direct3d.ReleaseTexture(m_pTexture);
}

bool CFont::Load(const char* path) {
    // The old texture goes before anything can fail, so after a failed load the font has none and
    // Print returns 0.
    if (m_pTexture) {
        g_Direct3d.ReleaseTexture(m_pTexture);
        m_pTexture = nullptr;
    }
    if (!path)
        return false;
    std::unique_ptr<Platform::BinaryReader> in = Platform::BinaryReader::OpenFile(path);
    if (!in) {
        ReportError(kSource, 32, 0, "Can't find fontfile \"%s\"", path);
        return false;
    }
    int32_t metrics[256][4];
    for (auto& m : metrics)
        for (int32_t& v : m)
            v = std::clamp(in->I32(), -kMaxMetric, kMaxMetric);
    // Exactly 4096 bytes: a short or a longer file is no metrics file.
    bool exact = in->Ok();
    // One read past the last record has to fail; if it succeeds, the file is longer than the
    // table.
    in->U8();
    exact = exact && in->Failed();
    if (!exact) {
        ReportError(kSource, 36, 0, "Fontfile \"%s\" is not %d bytes long", path, kFontMetricsBytes);
        return false;
    }
    char tga[1024];
    std::snprintf(tga, sizeof tga, "%s", path);
    ReplaceExtension(tga, sizeof tga, ".tga");
    int w = 0, h = 0, bits = 0;
    std::unique_ptr<uint32_t[]> px = LoadTGA(tga, &w, &h, &bits);
    if (!px) {
        ReportError(kSource, 46, 0, "Failed to load Fonttexture \"%s\"", tga);
        return false;
    }
    m_pTexture = g_Direct3d.CreateTexture(w, h, Platform::PixelFormat::A8R8G8B8);
    Platform::LockedRect lr;
    if (!m_pTexture || !m_pTexture->Lock(lr)) {
        ReportError(kSource, 55, 0, "Error creating fonttexture for \"%s\"", tga);
        if (m_pTexture)
            g_Direct3d.ReleaseTexture(m_pTexture);
        m_pTexture = nullptr;
        return false;
    }
    // Copied row by row, because the pitch of the locked texture may be larger than the w * 4
    // bytes of a picture row.
    for (int row = 0; row < h; ++row)
        std::memcpy(static_cast<uint8_t*>(lr.bits) + static_cast<size_t>(row) * lr.pitch,
                    px.get() + static_cast<size_t>(row) * w, static_cast<size_t>(w) * 4);
    m_pTexture->Unlock();
    // The member table changes only now, when nothing can fail any more.
    std::memcpy(m_aMetrics, metrics, sizeof m_aMetrics);
    SetColor(CColor(255, 255, 255, 255).argb);
    m_fScale = 1.0f;
    return true;
}

void CFont::SetColor(uint32_t argb) {
    m_Color = CColor::FromARGB(argb);
    for (SScreenVertex& v : m_aVertices)
        v.color = argb;
}

int CFont::Print(int x, int y, const char* format, ...) {
    if (!format)
        return 0;
    va_list args;
    va_start(args, format);
    std::vsnprintf(m_szText, sizeof m_szText, format, args);
    va_end(args);
    Platform::GraphicsDevice* dev = g_Direct3d.m_pDevice;
    if (!m_pTexture)
        return 0;
    g_Direct3d.SetTextureCached(0, m_pTexture);
    if (!m_szText[0])
        return 0;
    int startX = x, answer = 0, tallest = 0;
    for (const char* p = m_szText; *p; ++p) {
        // Unsigned, so that characters from 128 up index the upper half of the table instead of
        // going negative.
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\\')
            c = '/';
        if (c == '\t') {
            // Moves to the next multiple of 80 in screen x, not counted from startX: x = 100 gives
            // 180 - 20 = 160, and x = 80 also gives 160.
            x = x + 80 - (x + 80) % 80;
            continue;
        }
        if (c == '\n') {
            x = startX;
            y += tallest;
            tallest = 0;
            continue;
        }
        const int32_t* m = m_aMetrics[c];
        int w = static_cast<int>(m[2] * m_fScale), h = static_cast<int>(m[3] * m_fScale);
        if (m[3] > tallest) {
            answer += m[3];
            tallest = m[3];
        }
        float u0 = m[0] * kTexelFactor, u1 = (m[0] + m[2]) * kTexelFactor;
        float v0 = m[1] * kTexelFactor, v1 = (m[1] + m[3]) * kTexelFactor;
        // The copies bring along the colour and the constant fields set in the constructor; the
        // templates stay unchanged.
        SScreenVertex v[4] = {m_aVertices[0], m_aVertices[1], m_aVertices[2], m_aVertices[3]};
        v[0].x = static_cast<float>(x), v[0].y = static_cast<float>(y), v[0].u = u0, v[0].v = v0;
        v[1].x = static_cast<float>(x + w), v[1].y = static_cast<float>(y), v[1].u = u1, v[1].v = v0;
        v[2].x = static_cast<float>(x), v[2].y = static_cast<float>(y + h), v[2].u = u0, v[2].v = v1;
        v[3].x = static_cast<float>(x + w), v[3].y = static_cast<float>(y + h), v[3].u = u1, v[3].v = v1;
        // Without a device the layout still runs, so the returned height is the same.
        if (dev)
            dev->DrawPrimitiveUP(Platform::Primitive::TriangleStrip, 2, v, sizeof(SScreenVertex));
        x += w;
    }
    return answer;
}

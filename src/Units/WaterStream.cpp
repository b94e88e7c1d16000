/*
 * Draws a water jet as a chain of small quads along a parabola. Init stores the end points and
 * loads the picture, and Draw computes the arc afresh, walks it in steps of one world unit and
 * hands each quad to the current sink. Draw also collects the world bounds of the jet in m_Rect.
 * Init must come first, because it sets the depth and texture coordinates that Draw leaves
 * untouched.
 */
#include "Units/WaterStream.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Base/Block.h"
#include "Base/Config.h"
#include "Base/Log.h"
#include "Base/Picture.h"
#include "Platform/Random.h"

namespace {
constexpr const char* kSource = "src/Game/WaterStream";
constexpr float kDegToRad = 0.017453292f;

// A power of two has a single bit set: 64 & 63 is 0, but 96 & 95 is 64. Zero has to be refused
// separately.
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

void DrawQuadOnDevice(const SScreenVertex* quad) {
    if (Platform::GraphicsDevice* dev = g_Direct3d.m_pDevice)
        dev->DrawPrimitiveUP(Platform::Primitive::TriangleFan, 2, quad, sizeof(SScreenVertex));
}

// Must not be null, since Draw calls it without a check; SetWaterQuadSink puts the default in
// place of null.
WaterQuadSink g_QuadSink = DrawQuadOnDevice;

// Every jet loads the same picture: one that cannot be used is named once and not
// read again for each further jet.
std::string g_FailedPath;

// One path is remembered, the latest to fail.
void ReportFailure(const char* format, const std::string& path) {
    g_FailedPath = path;
    ReportError(kSource, __LINE__, 0, format, path.c_str());
}
} // namespace

// Returns the previous sink so that the caller can put it back later.
WaterQuadSink SetWaterQuadSink(WaterQuadSink sink) {
    WaterQuadSink old = g_QuadSink;
    g_QuadSink = sink ? sink : DrawQuadOnDevice;
    return old;
}

// Height above the start after f units on the ground. With length 100, tangent 1 and drop 100 it
// is 0 at the start, 50 - 25 = 25 halfway and 0 at the end. The check avoids a division by zero.
float SWaterArc::HeightAt(float f) const {
    // The launch line falls away by u at the end: F tan(theta) - u F^2 / l^2.
    return fLength > 0.0f ? f * fTan - fDrop * f * f / (fLength * fLength) : f * fTan;
}

SWaterArc ComputeWaterArc(int32_t startX, int32_t startY, int32_t endX, int32_t endY, int32_t startHeight,
                          int32_t endHeight, float angle) {
    SWaterArc arc;
    // Absolute distances keep the angle between 0 and 90 degrees; the signs are put back below.
    const float gx = static_cast<float>(std::abs(endX - startX)), gy = static_cast<float>(std::abs(endY - startY));
    arc.fLength = std::sqrt(gx * gx + gy * gy);
    // A jet straight along y would divide by zero. If both distances are zero the step no longer
    // matters, as Draw makes no steps for length 0.
    if (gx != 0.0f) {
        const float phi = std::atan(gy / gx);
        arc.fStepX = std::cos(phi);
        arc.fStepY = std::sin(phi);
    } else {
        arc.fStepX = 0.0f;
        arc.fStepY = 1.0f;
    }
    if (startX > endX)
        arc.fStepX = -arc.fStepX;
    if (startY > endY)
        arc.fStepY = -arc.fStepY;
    arc.fTan = std::tan(angle * kDegToRad);
    // How far the launch line must sink to meet the end height. If the line passes below the
    // target the drop is 0 and the jet stays straight: length 10, tangent 1 and a target 30 higher
    // give 10 - 30 = -20, so 0.
    arc.fDrop = std::max(arc.fLength * arc.fTan + static_cast<float>(startHeight - endHeight), 0.0f);
    return arc;
}

// Odd steps take one of two bright colours by the coin. Even steps are fainter and bluish, and
// darken slightly after 40 percent: at 42 percent 240 * 58 / 60 = 232, and from 42.5 percent on
// the lower limit of 230 holds.
uint32_t WaterStepColor(int32_t k, float percent, int32_t coin) {
    if (k % 2 != 0)
        return coin % 2 != 0 ? 0xB4FFFFFFu : 0xB4E6E6FFu;
    int32_t v = 240;
    if (percent > 40.0f)
        v = std::clamp(static_cast<int32_t>(240.0f * (100.0f - percent) / 60.0f), 230, 240);
    const uint32_t c = static_cast<uint32_t>(v);
    return 0x6E0000FFu | (c << 16) | (c << 8);
}

CWaterStream::~CWaterStream() {
    if (m_pTexture)
        g_Direct3d.ReleaseTexture(m_pTexture);
}

void CWaterStream::Init(int32_t startX, int32_t startY, int32_t endX, int32_t endY, int32_t startHeight,
                        int32_t endHeight, float angle) {
    m_iStartX = startX;
    m_iStartY = startY;
    m_iEndX = endX;
    m_iEndY = endY;
    m_iStartHeight = startHeight;
    m_iEndHeight = endHeight;
    m_fAngle = angle;
    // Init may be called again on the same jet, so its old texture is returned first.
    if (m_pTexture)
        g_Direct3d.ReleaseTexture(m_pTexture);
    m_pTexture = nullptr;
    m_iTexWidth = m_iTexHeight = 0;

    char path[kConfigTextSize + 32];
    std::snprintf(path, sizeof path, "%s/misc/waterstream.tga", g_Config.GamePath);
    int w = 0, h = 0, bits = 0;
    // A path that failed before is not read again. That includes a failure to create the texture,
    // for instance without a device.
    std::unique_ptr<uint32_t[]> pixels = g_FailedPath == path ? nullptr : LoadTGA(path, &w, &h, &bits);
    if (g_FailedPath == path) {
        // named already
    } else if (!pixels || !IsPowerOfTwo(w) || !IsPowerOfTwo(h) || bits != 32) {
        ReportFailure("Error loading \"%s\"", path);
    } else {
        CTexture* texture =
            g_Direct3d.m_pDevice ? g_Direct3d.CreateTexture(w, h, Platform::PixelFormat::A8R8G8B8) : nullptr;
        Platform::LockedRect locked;
        if (!texture || !texture->Lock(locked)) {
            ReportFailure("Error creating texture for \"%s\"", path);
            if (texture)
                g_Direct3d.ReleaseTexture(texture);
        } else {
            // Copied row by row, as the pitch of the texture may be larger than the row of the
            // picture.
            for (int y = 0; y < h; ++y)
                std::memcpy(static_cast<uint8_t*>(locked.bits) + static_cast<ptrdiff_t>(y) * locked.pitch,
                            pixels.get() + static_cast<ptrdiff_t>(y) * w, static_cast<size_t>(w) * 4);
            texture->Unlock();
            m_pTexture = texture;
            m_iTexWidth = w;
            m_iTexHeight = h;
        }
    }
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        m_Vertices[i] = SScreenVertex{0.0f, 0.0f, 0.9f, 1.0f, 0xFFFFFFFFu, uv[i][0], uv[i][1]};
    // An inverted rectangle, so that the first point replaces all four sides. It stays inverted
    // for a jet of length 0.
    m_Rect[0] = m_Rect[1] = 999999999;
    m_Rect[2] = m_Rect[3] = -999999999;
}

void CWaterStream::Draw(float cameraX, float cameraY, float zoom) {
    const SWaterArc arc =
        ComputeWaterArc(m_iStartX, m_iStartY, m_iEndX, m_iEndY, m_iStartHeight, m_iEndHeight, m_fAngle);
    if (Platform::GraphicsDevice* dev = g_Direct3d.m_pDevice) {
        // Without a picture the quads are still drawn, so a texture left from earlier drawing must
        // be cleared.
        if (m_pTexture)
            g_Direct3d.SetTextureCached(0, m_pTexture);
        else
            ClearCurrentTexture();
        dev->SetVertexFormat(Platform::VertexFormat::Screen);
    }
    m_Rect[0] = m_Rect[1] = 999999999;
    m_Rect[2] = m_Rect[3] = -999999999;
    const float ox = static_cast<float>(g_iDrawOriginX), oy = static_cast<float>(g_iDrawOriginY);
    float x = static_cast<float>(m_iStartX), y = static_cast<float>(m_iStartY);
    // Length 2.5 gives the steps 0, 1 and 2. Length 0 gives none, which also protects the division
    // by the length below.
    for (int32_t k = 0; static_cast<float>(k) < arc.fLength; ++k) {
        const float f = static_cast<float>(k);
        // Height is subtracted because y grows downwards on the screen.
        const float wx = x, wy = y - arc.HeightAt(f);
        // The bounds follow the upper left corners in world units, before camera and zoom; the
        // size of the quads is not included.
        const int32_t ix = static_cast<int32_t>(wx), iy = static_cast<int32_t>(wy);
        m_Rect[0] = std::min(m_Rect[0], ix);
        m_Rect[1] = std::min(m_Rect[1], iy);
        m_Rect[2] = std::max(m_Rect[2], ix);
        m_Rect[3] = std::max(m_Rect[3], iy);
        const float p = f / arc.fLength * 100.0f;
        const uint32_t color = WaterStepColor(k, p, k % 2 != 0 ? Platform::Rand() % 100 : 0);
        // The quads grow along the jet, from 2 units at the start to 4 halfway and nearly 6 at the
        // end.
        const float side = 2.0f + 0.04f * p;
        const float corners[4][2] = {{wx, wy}, {wx + side, wy}, {wx + side, wy + side}, {wx, wy + side}};
        for (int i = 0; i < 4; ++i) {
            m_Vertices[i].x = (corners[i][0] - cameraX) * zoom + ox;
            m_Vertices[i].y = (corners[i][1] - cameraY) * zoom + oy;
            m_Vertices[i].color = color;
        }
        // The same four vertices are reused for the next quad, so a sink that wants to keep them
        // must copy them.
        g_QuadSink(m_Vertices);
        x += arc.fStepX;
        y += arc.fStepY;
    }
}

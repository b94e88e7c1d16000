/*
 * Runs small particle effects: particles are born at an emitter's place, age, move, change size
 * and colour, and are drawn as one list of textured triangles. Settings come from a type record, a
 * saved game or another emitter; after that Restart sets the clock, and Update and Draw do the
 * work. Live particles fill the front of m_pParticles, from 0 to m_iLive - 1, and the loops rely
 * on that. The texture and the emission accumulator are shared: the constructor loads the texture
 * when it is missing, and the last emitter destroyed releases it.
 */
#include "Units/Emitter.h"
#include "World/Savegame.h"

#include "Base/Block.h"
#include "Base/Direct3d.h"
#include "Base/Log.h"
#include "Base/Picture.h"
#include "Base/ShellGlobals.h"
#include "Mission/BaseMission.h"
#include "Platform/FileSystem.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Shell/Shell.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* kParticlePicture = "misc/particle.tga";

Platform::Texture* s_pTexture = nullptr;
// Set only after a complete upload, so a failed load is tried again by the next constructor.
bool s_bTextureLoaded = false;
int32_t s_iEmitters = 0;
// Particles owed but not yet emitted, as a fraction. Time added by one emitter's Update can be
// spent by another's.
float s_fAccumulator = 0.0f;

// A value in -1..1.
float Spread() { return 1.0f - 2.0f * static_cast<float>(Platform::Rand()) / 32767.0f; }

// In a mission time follows its ticks, 50 ms each, so effects stand still when the ticks do. A
// start time given to Restart must come from this same clock, or the next time step is wrong.
int32_t Now() { return g_pCurrentMission ? g_pCurrentMission->m_iTicks * 50 : static_cast<int32_t>(g_dwGameTime); }

// Blends the four 8-bit channels separately, with f = 0 giving start and f = 1 giving end. From
// 0xFFFF8040 to 0 at f = 0.5 the result is 0x80804020. The clamp keeps a channel from spilling
// into its neighbour should f leave 0..1.
uint32_t BlendColor(uint32_t start, uint32_t end, float f) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int32_t a = static_cast<int32_t>((start >> shift) & 0xFF), b = static_cast<int32_t>((end >> shift) & 0xFF);
        int32_t c = a + static_cast<int32_t>(f * static_cast<float>(b - a));
        out |= static_cast<uint32_t>(std::clamp(c, 0, 255)) << shift;
    }
    return out;
}

} // namespace

CEmitter::CEmitter() {
    SetDefaults();
    if (!s_bTextureLoaded)
        LoadTexture();
    ++s_iEmitters;
}

CEmitter::~CEmitter() {
    // Clearing the flag along with the pointer lets the next emitter made load the texture again.
    if (--s_iEmitters == 0 && s_pTexture) {
        g_Direct3d.ReleaseTexture(s_pTexture);
        s_pTexture = nullptr;
        s_bTextureLoaded = false;
    }
}

int32_t CEmitter::Count() { return s_iEmitters; }
Platform::Texture* CEmitter::SharedTexture() { return s_pTexture; }
void CEmitter::ResetAccumulator() { s_fAccumulator = 0.0f; }

// Does not test s_bTextureLoaded itself; the constructor does that before calling.
void CEmitter::LoadTexture() {
    // Without a device or the picture there is no texture, and no message either.
    if (!g_Direct3d.m_pDevice || !Platform::FileExists(kParticlePicture))
        return;
    int w = 0, h = 0, bits = 0;
    std::unique_ptr<uint32_t[]> pixels = LoadTGA(kParticlePicture, &w, &h, &bits);
    if (!pixels || w <= 0 || h <= 0)
        return;
    CTexture* texture = g_Direct3d.CreateTexture(w, h, Platform::PixelFormat::A4R4G4B4);
    if (!texture) {
        Log(1, "CEmitter::LoadTexture(\"%s\"): Error creating Texture\n", kParticlePicture);
        return;
    }
    Platform::LockedRect locked;
    if (!texture->Lock(locked)) {
        Log(1, "CEmitter::LoadTexture: Lock failed");
        // The texture is not yet in s_pTexture, so it has to be released here or nobody would.
        g_Direct3d.ReleaseTexture(texture);
        return;
    }
    for (int y = 0; y < h; ++y) {
        // The pitch is in bytes and may be larger than two bytes per pixel times w, so the row
        // start is computed on a byte pointer.
        auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch);
        for (int x = 0; x < w; ++x) {
            uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
            // Keeps the top four bits of each 8-bit channel and packs them in the same order:
            // 0xFFFF8040 becomes 0xFF84.
            row[x] = static_cast<uint16_t>(((p >> 16) & 0xF000) | ((p >> 12) & 0x0F00) | ((p >> 8) & 0x00F0) |
                                           ((p >> 4) & 0x000F));
        }
    }
    texture->Unlock();
    s_pTexture = texture;
    s_bTextureLoaded = true;
}

void CEmitter::SetDefaults() {
    m_iEmitMode = 1;
    m_iShape = 2;
    m_iBlend = 0;
    m_fAreaX = 5;
    m_fAreaY = 5;
    m_fVelX = 0;
    m_fVelY = 0;
    m_fSpreadX = 0.1f;
    m_fSpreadY = 0.1f;
    m_fAccX = 0;
    m_fAccY = 0;
    m_fStartSize = 5;
    m_fEndSize = 0;
    m_iStartColor = static_cast<int32_t>(0xFFFF8040u);
    m_iEndColor = 0;
    m_iLifetime = 1000;
    m_iRate = 300;
}

// A count out of range becomes 0. With an unchanged count the living particles stay; otherwise
// they are dropped with the old array. A new emitter has capacity 0 and can emit nothing until
// this has been called.
void CEmitter::SetParticleCount(int32_t n) {
    if (n < 0 || n > kMaxParticles)
        n = 0;
    if (n != m_iCapacity) {
        m_iLive = 0;
        m_pParticles.assign(static_cast<size_t>(n), SParticle{});
        m_iCapacity = n;
    }
    // Draw compares this size with the live count before it writes, so the buffer must follow the
    // capacity.
    m_Vertices.assign(static_cast<size_t>(m_iCapacity) * 3 * sizeof(SScreenVertex), 0);
}

// Takes over the place and both switches too, but not the particles, the counters or m_iLastTime.
// A fresh copy therefore needs Restart before its first Update, or the time step would be counted
// from 0.
void CEmitter::CopySettings(const CEmitter& source) {
    m_iEmitMode = source.m_iEmitMode;
    m_iShape = source.m_iShape;
    SetParticleCount(source.m_iCapacity);
    m_iLifetime = source.m_iLifetime;
    m_iRate = source.m_iRate;
    m_iStartColor = source.m_iStartColor;
    m_iEndColor = source.m_iEndColor;
    m_fAreaX = source.m_fAreaX;
    m_fAreaY = source.m_fAreaY;
    m_fVelX = source.m_fVelX;
    m_fVelY = source.m_fVelY;
    m_fSpreadX = source.m_fSpreadX;
    m_fSpreadY = source.m_fSpreadY;
    m_fAccX = source.m_fAccX;
    m_fAccY = source.m_fAccY;
    m_fX = source.m_fX;
    m_fY = source.m_fY;
    m_fStartSize = source.m_fStartSize;
    m_fEndSize = source.m_fEndSize;
    m_iBlend = source.m_iBlend;
    m_bOff = source.m_bOff;
    m_bHold = source.m_bHold;
}

void CEmitter::Restart(int32_t start) {
    m_bOff = false;
    m_bHold = false;
    m_iLastTime = start;
}

void CEmitter::ResetBounds() {
    m_fMinX = m_fMinY = 1e30f;
    m_fMaxX = m_fMaxY = -1e30f;
}

void CEmitter::Widen(float x, float y) {
    if (x < m_fMinX)
        m_fMinX = x;
    else if (x > m_fMaxX)
        m_fMaxX = x;
    if (y < m_fMinY)
        m_fMinY = y;
    else if (y > m_fMaxY)
        m_fMaxY = y;
}

void CEmitter::EmitParticle(float scale) {
    if (m_bOff || m_bHold || m_iLive < 0 || m_iLive >= m_iCapacity ||
        m_iLive >= static_cast<int32_t>(m_pParticles.size()))
        return;
    SParticle& p = m_pParticles[static_cast<size_t>(m_iLive)];
    p.life = m_iLifetime;
    p.x = m_fX;
    p.y = m_fY;
    p.size = m_fStartSize;
    float h = Spread(), k = Spread();
    float o = std::sqrt(h * h + k * k);
    // Shape 0 spreads particles over a rectangle, 1 puts them on the edge of an ellipse, 2 fills
    // the ellipse, and other values leave them at the centre. Dividing by o makes (h, k) a unit
    // direction: h = 0.3, k = 0.4 gives o = 0.5 and (0.6, 0.8), so an area of 5 at scale 1 shifts
    // the particle by (3, 4). When o is 0 there is no direction, and the test avoids the division.
    if (m_iShape == 0) {
        p.x += h * scale * m_fAreaX;
        p.y += k * scale * m_fAreaY;
    } else if (m_iShape == 1 && o != 0.0f) {
        p.x += h / o * scale * m_fAreaX;
        p.y += k / o * scale * m_fAreaY;
    } else if (m_iShape == 2 && o != 0.0f) {
        // A random radius in 0..1 along that direction; as the radius itself is even, particles
        // lie denser near the centre.
        float q = static_cast<float>(Platform::Rand()) / 32767.0f / o;
        p.x += q * h * scale * m_fAreaX;
        p.y += q * k * scale * m_fAreaY;
    }
    p.vx = Spread() * m_fSpreadX + m_fVelX;
    p.vy = Spread() * m_fSpreadY + m_fVelY;
    p.color = m_iStartColor;
    Widen(p.x, p.y);
    ++m_iLive;
    // Counts births, not living particles; mode 0 needs it to know when its burst is complete.
    ++m_iEmitted;
}

void CEmitter::Update(float scale) {
    // m_iLastTime does not advance while off, so switching on must go through Restart, or the
    // whole pause would count as one step.
    if (m_bOff)
        return;
    const int32_t now = Now();
    const int32_t dt = now - m_iLastTime;
    m_iLastTime = now;
    ResetBounds();
    const float fdt = static_cast<float>(dt);
    for (int32_t i = 0; i < m_iLive; ++i) {
        SParticle& p = m_pParticles[static_cast<size_t>(i)];
        // A particle whose life ends within this step is neither moved nor widened into the
        // bounds; the subtraction below brings it to 0 or less and the next loop removes it.
        if (p.life > dt) {
            p.vx += fdt * m_fAccX;
            p.vy += fdt * m_fAccY;
            p.x += scale * fdt * 0.125f * p.vx;
            p.y += scale * fdt * 0.125f * p.vy;
            // A lifetime of 0 would divide by zero: such particles are at their end.
            float f =
                m_iLifetime > 0 ? static_cast<float>(m_iLifetime - p.life) / static_cast<float>(m_iLifetime) : 1.0f;
            // With lifetime 1000 and 500 left, f is 0.5, so a size going from 5 to 0 stands at
            // 2.5. The life used is the one before this step is taken off, so a new particle's
            // first update still shows the start values.
            p.size = m_fStartSize + f * (m_fEndSize - m_fStartSize);
            p.color = static_cast<int32_t>(
                BlendColor(static_cast<uint32_t>(m_iStartColor), static_cast<uint32_t>(m_iEndColor), f));
            Widen(p.x - p.size, p.y - p.size);
            Widen(p.x + p.size, p.y + p.size);
        }
        p.life -= dt;
    }
    for (int32_t i = 0; i < m_iLive;) {
        if (m_pParticles[static_cast<size_t>(i)].life < 1) {
            // The last live particle fills the gap, which keeps the live ones together but not in
            // order. The index stays put because the particle moved in has not been tested yet.
            m_pParticles[static_cast<size_t>(i)] = m_pParticles[static_cast<size_t>(m_iLive - 1)];
            --m_iLive;
        } else {
            ++i;
        }
    }
    // A held emitter still ages and moves its particles, but gets no new ones and adds nothing to
    // the accumulator.
    if (m_bHold)
        return;
    // The rate is in particles per second: 300 over a 50 ms step adds about 15. A rate of 5 adds
    // about 0.25, so emission waits for some four such steps.
    s_fAccumulator += fdt * 0.001f * static_cast<float>(m_iRate);
    if (s_fAccumulator < 1.0f)
        return;
    // The accumulator may hold a large value after a long pause; the capacity bounds
    // what is emitted.
    int32_t n = std::max(1, static_cast<int32_t>(std::min(s_fAccumulator, static_cast<float>(kMaxParticles))));
    s_fAccumulator = 0.0f;
    // Mode 0 is a single burst of m_iCapacity particles. Once all were emitted and have died, the
    // emitter switches itself off and gives up its capacity, so another burst needs
    // SetParticleCount as well as Restart.
    if (m_iEmitMode == 0) {
        if (m_iEmitted == m_iCapacity && m_iLive == 0) {
            m_iEmitted = 0;
            m_iCapacity = 0;
            m_iLive = 0;
            m_bOff = true;
            return;
        }
        for (int32_t i = 0; i < n && m_iEmitted < m_iCapacity; ++i)
            EmitParticle(scale);
    } else if (m_iEmitMode == 1) {
        for (int32_t i = 0; i < n && m_iLive < m_iCapacity; ++i)
            EmitParticle(scale);
    }
}

void CEmitter::Draw(float cameraX, float cameraY, float zoom) {
    Platform::GraphicsDevice* device = g_Direct3d.m_pDevice;
    if (m_bOff || !device || m_iLive <= 0 ||
        m_Vertices.size() < static_cast<size_t>(m_iLive) * 3 * sizeof(SScreenVertex))
        return;
    using Platform::BlendFactor;
    using Platform::RenderState;
    using Platform::StageState;
    device->SetRenderState(RenderState::AlphaTestEnable, 1);
    device->SetRenderState(RenderState::AlphaRef, 0);
    device->SetRenderState(RenderState::AlphaFunc, static_cast<uint32_t>(Platform::CompareFunc::Greater));
    // The default adds light to the background, 1 is ordinary transparency, and 2 gives twice the
    // product of both colours, so that middle grey leaves the background as it is.
    BlendFactor src = BlendFactor::SrcAlpha, dst = BlendFactor::One;
    if (m_iBlend == 1)
        dst = BlendFactor::InvSrcAlpha;
    else if (m_iBlend == 2) {
        src = BlendFactor::DestColor;
        dst = BlendFactor::SrcColor;
    }
    device->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(src));
    device->SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(dst));
    device->SetTextureStageState(0, StageState::MinFilter, static_cast<uint32_t>(Platform::TextureFilter::Linear));
    device->SetTextureStageState(0, StageState::MagFilter, static_cast<uint32_t>(Platform::TextureFilter::Linear));
    // The texture coordinates below run from -1 to 2; with wrapping instead of clamping the
    // picture would repeat inside the triangle.
    device->SetTextureStageState(0, StageState::AddressU, static_cast<uint32_t>(Platform::TextureAddress::Clamp));
    device->SetTextureStageState(0, StageState::AddressV, static_cast<uint32_t>(Platform::TextureAddress::Clamp));
    g_Direct3d.SetTextureCached(0, s_pTexture);
    g_Direct3d.SetTextureCached(1, nullptr);
    auto* v = reinterpret_cast<SScreenVertex*>(m_Vertices.data());
    const float ox = static_cast<float>(g_iDrawOriginX), oy = static_cast<float>(g_iDrawOriginY);
    auto put = [&](SScreenVertex& out, float wx, float wy, uint32_t color, float u, float tv) {
        out = {(wx - cameraX) * zoom + ox, (wy - cameraY) * zoom + oy, 0.0f, 1.0f, color, u, tv};
    };
    for (int32_t i = 0; i < m_iLive; ++i) {
        const SParticle& p = m_pParticles[static_cast<size_t>(i)];
        uint32_t c = static_cast<uint32_t>(p.color);
        float s = p.size;
        // One triangle per particle instead of two for a square; the whole picture lies inside it.
        // Size 5 at (100, 100) gives the corners (100, 90), (110, 105) and (90, 105) before the
        // camera is applied.
        put(v[i * 3], p.x, p.y - 2 * s, c, 0.5f, 2.0f);
        put(v[i * 3 + 1], p.x + 2 * s, p.y + s, c, 2.0f, 0.0f);
        put(v[i * 3 + 2], p.x - 2 * s, p.y + s, c, -1.0f, 0.0f);
    }
    device->DrawPrimitiveUP(Platform::Primitive::TriangleList, static_cast<uint32_t>(m_iLive), v,
                            sizeof(SScreenVertex));
    // Sets fixed values, not the ones found on entry.
    device->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(BlendFactor::SrcAlpha));
    device->SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(BlendFactor::InvSrcAlpha));
    device->SetTextureStageState(0, StageState::MinFilter, static_cast<uint32_t>(Platform::TextureFilter::Point));
    device->SetTextureStageState(0, StageState::MagFilter, static_cast<uint32_t>(Platform::TextureFilter::Point));
    // Stage 0 must not stay bound to a texture that the last destructor may release.
    g_Direct3d.SetTextureCached(0, nullptr);
}

// The order of fields must match LoadState exactly. The particles themselves are not written, only
// their counts.
bool CEmitter::SaveState(Platform::BinaryWriter* out) const {
    if (!out)
        return false;
    out->I32(m_iEmitMode);
    out->I32(m_iShape);
    out->I32(m_iBlend);
    for (float f : {m_fX, m_fY, m_fAreaX, m_fAreaY, m_fVelX, m_fVelY, m_fSpreadX, m_fSpreadY, m_fAccX, m_fAccY})
        out->F32(f);
    out->F32(m_fStartSize);
    out->F32(m_fEndSize);
    out->I32(m_iStartColor);
    out->I32(m_iEndColor);
    out->I32(m_iLifetime);
    out->I32(m_iRate);
    out->U8(m_bOff ? 1 : 0);
    out->U8(m_bHold ? 1 : 0);
    out->I32(m_iCapacity);
    out->I32(m_iLive);
    out->I32(m_iEmitted);
    return !out->Failed();
}

// Writes straight into the members, so after a failure the emitter holds partly read settings,
// unlike LoadSettings.
bool CEmitter::LoadState(Platform::BinaryReader& in) {
    SetDefaults();
    m_iEmitMode = in.I32();
    m_iShape = in.I32();
    m_iBlend = in.I32();
    for (float* f :
         {&m_fX, &m_fY, &m_fAreaX, &m_fAreaY, &m_fVelX, &m_fVelY, &m_fSpreadX, &m_fSpreadY, &m_fAccX, &m_fAccY})
        *f = in.F32();
    m_fStartSize = in.F32();
    m_fEndSize = in.F32();
    m_iStartColor = in.I32();
    m_iEndColor = in.I32();
    m_iLifetime = in.I32();
    m_iRate = in.I32();
    m_bOff = in.U8() != 0;
    m_bHold = in.U8() != 0;
    int32_t capacity = in.I32();
    // The saved live and emitted counts are read only to move past them.
    in.I32();
    in.I32();
    if (in.Failed() || capacity < 0 || capacity > kMaxParticles) {
        // Marks the reader as failed for a bad capacity too, so later checks of the reader see it.
        in.Fail();
        return false;
    }
    // Modes other than 1 get room for one particle, whatever capacity was saved.
    SetParticleCount(m_iEmitMode == 1 ? capacity : 1);
    // No particle survives loading.
    m_iLive = 0;
    m_iEmitted = 0;
    // Time goes on from the saved tick, so g_iSavedTicks must be set before this runs.
    m_iLastTime = g_iSavedTicks * 50;
    return true;
}

// Reads everything into locals first, so a short record or bad count leaves the emitter untouched.
// The first value is skipped.
bool CEmitter::LoadSettings(Platform::BinaryReader& in) {
    in.I32();
    int32_t mode = in.I32();
    int32_t shape = in.I32();
    int32_t count = in.I32();
    int32_t lifetime = in.I32();
    int32_t rate = in.I32();
    int32_t startColor = in.I32();
    int32_t endColor = in.I32();
    float values[8];
    for (float& v : values)
        v = in.F32();
    int32_t blend = in.I32();
    float startSize = in.F32();
    float endSize = in.F32();
    if (in.Failed() || count < 0 || count > kMaxParticles)
        return false;
    m_iEmitMode = mode;
    m_iShape = shape;
    SetParticleCount(count);
    m_iLifetime = lifetime;
    m_iRate = rate;
    m_iStartColor = startColor;
    m_iEndColor = endColor;
    // The eight floats are pairs of x and y: area, velocity, spread, acceleration.
    m_fAreaX = values[0];
    m_fAreaY = values[1];
    m_fVelX = values[2];
    m_fVelY = values[3];
    m_fSpreadX = values[4];
    m_fSpreadY = values[5];
    m_fAccX = values[6];
    m_fAccY = values[7];
    m_iBlend = blend;
    m_fStartSize = startSize;
    m_fEndSize = endSize;
    return true;
}

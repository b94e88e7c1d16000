/*
 * Keeps the soot pictures as textures and draws them as stains. Load fills the table by number,
 * one screen publishes it through SetSootTextures, and DrawSootStain looks up the flame's index in
 * the published table. A gap in the table, a missing table or a missing device means that nothing
 * is drawn.
 */
#include "Units/Soot.h"

#include "Base/Block.h"
#include "Base/DayTime.h"
#include "Base/Log.h"
#include "Base/Picture.h"
#include "Platform/FileSystem.h"
#include "World/TypeFile.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Borrowed, not owned: it has to be replaced or set to null before the table it points to is
// destroyed.
const CSootTextures* s_pTable = nullptr;

std::string SootPath(const char* gamePath, int32_t i) {
    char path[1024];
    std::snprintf(path, sizeof path, "%s/data/smut/smut%i.tga", gamePath, static_cast<int>(i));
    return path;
}

// The high four bits of each channel, as the soot pictures need no more.
CTexture* MakeTexture(const char* path) {
    if (!g_Direct3d.m_pDevice)
        return nullptr;
    int w = 0, h = 0, bits = 0;
    std::unique_ptr<uint32_t[]> pixels = LoadTGA(path, &w, &h, &bits);
    // Only true-colour pictures with alpha make a stain; anything else is skipped.
    if (!pixels || w <= 0 || h <= 0 || bits != 32)
        return nullptr;
    CTexture* texture = g_Direct3d.CreateTexture(w, h, Platform::PixelFormat::A4R4G4B4);
    Platform::LockedRect locked;
    if (!texture || !texture->Lock(locked)) {
        if (texture)
            g_Direct3d.ReleaseTexture(texture);
        return nullptr;
    }
    for (int y = 0; y < h; ++y) {
        // Rows are found by the pitch in bytes, which may be larger than the width of the picture
        // times two.
        auto* row =
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.bits) + static_cast<ptrdiff_t>(y) * locked.pitch);
        for (int x = 0; x < w; ++x) {
            uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
            // Each term moves the top four bits of one channel into place, alpha first. For
            // example 0x80FF4020 gives 0x8000, 0x0F00, 0x0040 and 0x0002, together 0x8F42.
            row[x] =
                static_cast<uint16_t>((p >> 16 & 0xF000) | (p >> 12 & 0x0F00) | (p >> 8 & 0x00F0) | (p >> 4 & 0x000F));
        }
    }
    texture->Unlock();
    return texture;
}

} // namespace

CSootTextures::~CSootTextures() { Release(); }

int32_t CSootTextures::Load(const char* gamePath) {
    // Gives back the textures of an earlier Load, so the numbering starts again at 0.
    Release();
    int32_t count = 0;
    // Stops at the first gap: with pictures 0, 1 and 3 the count is 2 and picture 3 is not loaded.
    while (Platform::FileExists(SootPath(gamePath, count).c_str()))
        ++count;
    for (int32_t i = 0; i < count; ++i) {
        const std::string path = SootPath(gamePath, i);
        CTexture* texture = MakeTexture(path.c_str());
        if (!texture)
            ShowWarning(0, "Smuttexture load failed: %s", path.c_str());
        // A null is stored as well, since the position in the table must stay equal to the
        // picture's number.
        m_pSootTextures.push_back(texture);
    }
    return count;
}

void CSootTextures::Release() {
    for (CTexture* texture : m_pSootTextures)
        if (texture)
            g_Direct3d.ReleaseTexture(texture);
    m_pSootTextures.clear();
}

CTexture* CSootTextures::Get(int32_t index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return m_pSootTextures[static_cast<size_t>(index)];
}

void SetSootTextures(const CSootTextures* table) { s_pTable = table; }
const CSootTextures* GetSootTextures() { return s_pTable; }

void DrawSootStain(const CFlameRecord& flame, float x, float y, float viewX, float viewY, float zoom, float z) {
    Platform::GraphicsDevice* device = g_Direct3d.m_pDevice;
    // A negative index stands for a flame without a stain.
    CTexture* texture = s_pTable && flame.m_iSootIndex >= 0 ? s_pTable->Get(flame.m_iSootIndex) : nullptr;
    if (!device || !texture)
        return;
    const uint32_t color = GetDaylightColor();
    const float ox = static_cast<float>(static_cast<int>(g_iDrawOriginX)),
                oy = static_cast<float>(static_cast<int>(g_iDrawOriginY));
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    SScreenVertex v[4];
    for (int i = 0; i < 4; ++i) {
        const SPoint32& p = flame.m_SootQuad[i];
        // World to screen: with x 100, corner -10, view 50, zoom 2 and origin 8 this gives (100 -
        // 10 - 50) * 2 + 8 = 88.
        v[i] = {(x + static_cast<float>(p.x) - viewX) * zoom + ox,
                (y + static_cast<float>(p.y) - viewY) * zoom + oy,
                z,
                1.0f,
                color,
                uv[i][0],
                uv[i][1]};
    }
    device->SetVertexFormat(Platform::VertexFormat::Screen);
    g_Direct3d.SetTextureCached(0, texture);
    // The fan makes triangles 0-1-2 and 0-2-3, so the corners of m_SootQuad must run around the
    // quad in order.
    device->DrawPrimitiveUP(Platform::Primitive::TriangleFan, 2, v, sizeof(SScreenVertex));
}

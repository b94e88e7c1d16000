/*
 * Keeps one lightmap texture and a count of its users: the first AcquireLightmap loads it through
 * g_LightmapLoader, and the last ReleaseLightmap gives it back. Each acquire needs its own
 * release. The default loader reads a picture and packs its pixels into a 16-bit texture, or
 * returns null, in which case the users are counted all the same.
 */
#include "World/Environment/Lightmap.h"

#include "Base/Direct3d.h"
#include "Base/Log.h"
#include "Base/Picture.h"

SLightmapLoader g_LightmapLoader;

namespace {
CTexture* g_pLightmap = nullptr;
int32_t g_iLightmapUsers = 0;
void (*g_pfnLightmapRelease)(CTexture*) = nullptr;
} // namespace

void AcquireLightmap() {
    // The user is counted even when no loader is set, and later users do not try the load again
    // while the count is above 0.
    if (g_iLightmapUsers++ > 0 || !g_LightmapLoader.load)
        return;
    g_pLightmap = g_LightmapLoader.load(kLightmapFile);
    // The texture goes back through the loader that made it.
    g_pfnLightmapRelease = g_LightmapLoader.release;
}

void ReleaseLightmap() {
    if (g_iLightmapUsers <= 0)
        return;
    if (--g_iLightmapUsers > 0)
        return;
    if (g_pLightmap && g_pfnLightmapRelease)
        g_pfnLightmapRelease(g_pLightmap);
    g_pLightmap = nullptr;
    g_pfnLightmapRelease = nullptr;
}

CTexture* GetLightmapTexture() { return g_pLightmap; }
int32_t GetLightmapUsers() { return g_iLightmapUsers; }

CTexture* LoadLightmapTexture(const char* path) {
    // Without a device there is no light pass to draw with it.
    if (!g_Direct3d.m_pDevice)
        return nullptr;
    int width = 0, height = 0, bits = 0;
    std::unique_ptr<uint32_t[]> pixels = LoadTGA(path, &width, &height, &bits);
    CTexture* texture = pixels ? g_Direct3d.CreateTexture(width, height, Platform::PixelFormat::A4R4G4B4) : nullptr;
    if (!texture) {
        Log(0, "Error creating Texture %s\n", path);
        return nullptr;
    }
    Platform::LockedRect locked;
    if (!texture->Lock(locked)) {
        Log(0, "lightmap: Lock failed");
        g_Direct3d.ReleaseTexture(texture);
        return nullptr;
    }
    // Rows are stepped by the pitch, which counts bytes and can be more than width * 2.
    for (int y = 0; y < height; ++y) {
        auto* row =
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.bits) + static_cast<ptrdiff_t>(y) * locked.pitch);
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            // The pixel 0x80FF4020 becomes 0x8F42.
            row[x] =
                static_cast<uint16_t>((p >> 16 & 0xF000) | (p >> 12 & 0x0F00) | (p >> 8 & 0x00F0) | (p >> 4 & 0x000F));
        }
    }
    texture->Unlock();
    return texture;
}

void ReleaseLightmapTexture(CTexture* texture) {
    if (texture)
        g_Direct3d.ReleaseTexture(texture);
}

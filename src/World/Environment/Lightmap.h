#pragma once
#include <cstdint>

namespace Platform {
class Texture;
}
using CTexture = Platform::Texture;

constexpr const char* kLightmapFile = "misc/lightmap.tga";

// The lightmap of the world view's light pass is one texture shared by every world:
// made with the first world and released with the last, so that a world made or
// destroyed never pulls it from under the other one.
void AcquireLightmap();
void ReleaseLightmap();
CTexture* GetLightmapTexture();
int32_t GetLightmapUsers();

// The texture from the picture: every 32-bit pixel becomes A4R4G4B4 from the high
// nibble of each channel. Null (with its log line) when the picture or the texture
// cannot be made, and without a graphics device.
CTexture* LoadLightmapTexture(const char* path);
void ReleaseLightmapTexture(CTexture* texture);

// How the texture is made and released; tests put their own in.
struct SLightmapLoader {
    CTexture* (*load)(const char* path) = LoadLightmapTexture;
    void (*release)(CTexture* texture) = ReleaseLightmapTexture;
};
extern SLightmapLoader g_LightmapLoader;

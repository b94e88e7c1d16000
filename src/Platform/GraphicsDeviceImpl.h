#pragma once
// The OpenGL side of the graphics device, shared by its three files: GraphicsDevice.cpp
// (context, target, present, readback), GraphicsBatch.cpp (states and batches) and
// GraphicsTextures.cpp (textures and their atlases).
#include "Platform/GraphicsDevice.h"
#include "Platform/TextureAtlas.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>
#include <memory>
#include <vector>

namespace Platform {

struct UploadFormat {
    GLint internal;
    GLenum format;
    GLenum type;
    bool opaque; // the alpha channel reads as one
};
UploadFormat UploadFormatOf(PixelFormat f);

// Pixel centres of the game lie on integer coordinates, OpenGL's on halves. A shade
// less than half a pixel also settles edges that lie exactly on pixel centres the
// way the game's renderer does: left and top edges in, right and bottom edges out.
constexpr float kPixelOffset = 0.5f - 1.0f / 256.0f;

// Batches are written one after another into a pair of buffers; when one is full the
// next pair in turn is written from its start. The storage stays: a buffer given new
// storage is cleared by the software rasteriser first, page by fresh page, which cost
// more than the vertices written into it.
constexpr size_t kRingBytes = 4u << 20;
constexpr int kRings = 3;
// Atlas pages are square layers of one array texture, whatever the textures' formats
// (held as 8 bits a channel); textures up to kAtlasMaxSide on both sides go into them.
constexpr int kAtlasPageSize = 1024;
constexpr int kAtlasMaxSide = 256;
constexpr int kAtlasFirstLayers = 4;
constexpr int kAtlasMaxLayers = 256;
// Texture unit of the atlas array, bound once.
constexpr int kAtlasUnit = 2;

// A vertex as batches hold it: the game's vertex with both coordinate pairs, then a
// word of what may differ from draw to draw without ending a batch: the alpha test
// (function and reference) and, for stage 0 in the atlas, its layer.
constexpr uint32_t kBatchVertexSize = 40;
constexpr uint32_t kVertexWordAt = 36;
constexpr uint32_t kWordRefShift = 4;
constexpr uint32_t kWordLayerShift = 12;
constexpr uint32_t kWordAtlasBit = 1u << 24;

// What OpenGL must be set to for a draw: the device's states resolved. A field that has
// no effect on the draw is kAny, so states that differ only there draw the same batch.
constexpr int kAny = -1;
// A field of what OpenGL holds that is not known (after Present or a deleted texture).
constexpr int kUnknown = -2;
struct GlState {
    int scissor[4];
    int depthOn, depthFunc, depthMask;
    int blendOn, blendFunc[2];
    struct Stage {
        int texture, hasTexture, uvSet;
        int color[3], alpha[3]; // op, arg1, arg2
        int sampler[3];         // address u, address v, filter (mag linear * 2 + min linear)
        bool operator==(const Stage&) const = default;
    } stage[2];
    bool operator==(const GlState&) const = default;
};

// A page is given a layer of the array when a draw first reads it, so pictures loaded
// for screens not yet shown take no room in OpenGL.
struct AtlasPage {
    AtlasPacker packer{kAtlasPageSize};
    int layer = -1;
};

struct GraphicsDevice::Impl {
    SDL_GLContext context = nullptr;
    GLuint program = 0;
    GLuint present = 0;
    // A vertex array of the batch layout for each pair of vertex and index buffers.
    GLuint vao[kRings] = {};
    GLuint presentVao = 0;
    GLuint vbo[kRings] = {};
    GLuint ibo[kRings] = {};
    int ring = 0;
    GLuint samplers[3] = {0, 0, 0};
    GLuint fbo = 0;
    GLuint colorTex = 0;
    GLuint depthRb = 0;
    GLuint rampTex = 0;
    // Uniform locations.
    GLint uScale = -1, uOffset = -1, uUvSet0 = -1, uUvSet1 = -1, uHasTex0 = -1, uHasTex1 = -1;
    GLint uColor0 = -1, uAlpha0 = -1, uColor1 = -1, uAlpha1 = -1;
    GLint uRect = -1;
    // What OpenGL holds; all of it unknown after Present and on a new target.
    GlState applied;
    bool appliedValid = false;
    // Samplers' current settings.
    int samplerState[2][3] = {{kUnknown, kUnknown, kUnknown}, {kUnknown, kUnknown, kUnknown}};
    int swapInterval = -1;
    size_t vboUsed = 0, iboUsed = 0;

    // The current states resolved, and those the pending batch was collected with.
    GlState wanted;
    GlState batch;
    // The current states' vertex word (without the layer), and whether the pending
    // batch samples the atlas.
    uint32_t word = 0;
    bool batchAtlas = false;
    // How the current states remap stage 0's coordinates into an atlas page.
    struct Remap {
        bool on = false;
        int set = 0; // coordinate pair 0 or 1
        float su = 1, ou = 0, sv = 1, ov = 0;
        float slackU = 0, slackV = 0; // how far outside 0..1 a coordinate may lie
        uint32_t layer = 0;
    } remap;

    // The depth of the last clear of the whole target.
    float watchCleared = 0.0f;

    // The atlas: one array texture whose layers are the pages drawn from so far.
    GLuint atlas = 0;
    int atlasLayers = 0;
    int usedLayers = 0;
    std::vector<std::unique_ptr<AtlasPage>> pages;
    std::vector<uint8_t> scratch;

    void ForgetApplied();
    void ForgetBoundTextures() { applied.stage[0].texture = applied.stage[1].texture = kUnknown; }
    // Binds the atlas array on its unit.
    void BindAtlas();
    GLuint atlasBound = 0;
    // Binds a texture on unit 0 to fill it, as OpenGL then holds it.
    void BindForUpload(GLuint name);
    // A texture of one level in the format, filled from pixels (may be null); 0 on failure.
    GLuint MakeTexture(int width, int height, PixelFormat format, const void* pixels);
};

} // namespace Platform

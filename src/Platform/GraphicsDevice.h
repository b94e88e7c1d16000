#pragma once
#include "Platform/Window.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace Platform {

// The graphics device the game draws through: the render states, texture formats and
// drawing calls of the game's original renderer, carried out on OpenGL 3.3 core.
// - Vertices are pre-transformed: x, y in screen pixels with pixel centres on integer
//   coordinates and the origin top left, z in 0..1 (larger is nearer with the game's
//   depth test), rhw, an ARGB colour and one or two texture coordinate pairs.
// - The game draws into an offscreen target of the configured size; Present scales it
//   into the window keeping the aspect ratio and applies the gamma ramp.
// - Draw calls are collected into batches and issued when what OpenGL draws with
//   changes, so many small quads with the same texture cost one call; a state set and
//   set back, or one that has no effect on the draw, does not end a batch.
// - Small textures of any format share the atlas, one array texture whose layers are
//   its pages; their coordinates are remapped on the way in and the page travels with
//   the vertex, so switching between them does not end a batch either. Nor does the
//   alpha test, which travels with the vertex too. A texture drawn wrap- or
//   mirror-addressed, linearly filtered, from a second stage or with coordinates
//   outside itself moves to a texture of its own for good: those draws need the edges
//   of a texture of its own.

enum class Primitive : int32_t { PointList = 1, LineList, LineStrip, TriangleList, TriangleStrip, TriangleFan };

// XYZRHW | DIFFUSE | TEX1 (28 bytes) and XYZRHW | DIFFUSE | TEX2 (36 bytes).
enum class VertexFormat : int32_t { Screen = 1, Screen2 = 2 };
constexpr uint32_t kScreenVertexSize = 28;
constexpr uint32_t kScreen2VertexSize = 36;

enum class CompareFunc : uint32_t { Never = 1, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class BlendFactor : uint32_t {
    Zero = 1,
    One,
    SrcColor,
    InvSrcColor,
    SrcAlpha,
    InvSrcAlpha,
    DestAlpha,
    InvDestAlpha,
    DestColor,
    InvDestColor,
};
enum class TextureOp : uint32_t { Disable = 1, SelectArg1, SelectArg2, Modulate, Modulate2X, Add };
enum class TextureArg : uint32_t { Diffuse = 0, Current = 1, Texture = 2 };
enum class TextureAddress : uint32_t { Wrap = 1, Mirror = 2, Clamp = 3 };
enum class TextureFilter : uint32_t { Point = 1, Linear = 2 };

enum class RenderState : int32_t {
    ZEnable,
    ZWriteEnable,
    ZFunc, // CompareFunc
    AlphaTestEnable,
    AlphaFunc, // CompareFunc
    AlphaRef,  // 0..255
    AlphaBlendEnable,
    SrcBlend,       // BlendFactor
    DestBlend,      // BlendFactor
    CullMode,       // accepted; nothing is culled
    DitherEnable,   // accepted; no effect
    SpecularEnable, // accepted; no effect
    Count
};
enum class StageState : int32_t {
    ColorOp,   // TextureOp
    ColorArg1, // TextureArg
    ColorArg2,
    AlphaOp,
    AlphaArg1,
    AlphaArg2,
    AddressU, // TextureAddress
    AddressV,
    MagFilter, // TextureFilter
    MinFilter,
    TexCoordIndex,
    Count
};

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct LockedRect {
    void* bits = nullptr;
    int32_t pitch = 0;
};
struct Viewport {
    int32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

class GraphicsDevice;

// A texture of one level with a CPU copy: Lock hands out the copy, Unlock uploads the
// locked rectangle. A texture outlives its device (it is then empty) until released.
class Texture {
public:
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    PixelFormat Format() const { return m_format; }
    // Bytes of level 0.
    int64_t ByteSize() const { return static_cast<int64_t>(m_pitch) * m_height; }
    // The whole texture when rect is null. False when already locked or the
    // rectangle lies outside the texture.
    bool Lock(LockedRect& out, const Rect* rect = nullptr);
    void Unlock();
    bool IsLocked() const { return m_locked; }
    // Whether the pixels live in a shared atlas texture.
    bool InAtlas() const { return m_page >= 0; }

private:
    friend class GraphicsDevice;
    Texture() = default;
    GraphicsDevice* m_device = nullptr;
    uint32_t m_name = 0; // its own OpenGL texture, none while in an atlas
    // The atlas page and where texel (0, 0) lies in it; a border of one texel repeats
    // the edges around it.
    int m_page = -1;
    int m_atlasX = 0, m_atlasY = 0;
    int m_width = 0, m_height = 0, m_pitch = 0;
    PixelFormat m_format = PixelFormat::Unknown;
    std::vector<uint8_t> m_pixels;
    bool m_locked = false;
    // The pixels have not reached OpenGL yet: a new texture is filled by its first
    // unlock, or by its first draw when it is drawn before that.
    bool m_pending = true;
    Rect m_lockRect;
};

// Vertices in memory that draw calls read; locking hands out the memory.
class VertexBuffer {
public:
    uint32_t Size() const { return static_cast<uint32_t>(m_data.size()); }
    // size 0 means to the end. Discard is accepted: the memory is the CPU's own.
    bool Lock(uint32_t offset, uint32_t size, void** out, bool discard = false);
    void Unlock() { m_locked = false; }
    const uint8_t* Data() const { return m_data.data(); }

private:
    friend class GraphicsDevice;
    VertexBuffer() = default;
    std::vector<uint8_t> m_data;
    bool m_locked = false;
};

struct DeviceSettings {
    int width = 1024;
    int height = 768;
    PixelFormat backBufferFormat = PixelFormat::X8R8G8B8;
    DepthFormat depthFormat = DepthFormat::D16;
    bool vsync = false;
    bool fullScreen = false;
    // Small textures in shared atlases. On unless the environment sets
    // KV2_TEXTURE_ATLAS=0, so a test run can compare both ways.
    bool textureAtlas = TextureAtlasDefault();

    static bool TextureAtlasDefault();
};

enum class CooperativeLevel { Ok, Lost, NotReset };

class GraphicsDevice {
public:
    // The step at which making a device failed: the OpenGL context, its entry points, the
    // shaders and buffers, or the offscreen target the game draws into.
    enum class Failure { kNone, kContext, kFunctions, kSetup, kTarget };
    // Makes the OpenGL context on the window and the offscreen target; null on failure
    // (the reason in error, the step in failure, when given).
    static std::unique_ptr<GraphicsDevice> Create(Window& window, const DeviceSettings& settings,
                                                  std::string* error = nullptr, Failure* failure = nullptr);
    // Makes the next Create fail at that step, so tests reach every failure path.
    static void FailNextCreate(Failure step);
    ~GraphicsDevice();
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    // The device is never lost on this platform; tests force the answer of the next
    // calls until Reset.
    CooperativeLevel TestCooperativeLevel() const { return m_level; }
    void ForceCooperativeLevel(CooperativeLevel level) { m_level = level; }
    // New size, formats or swap interval; textures and buffers stay. Atlasing turned
    // off moves every texture out of the atlases.
    bool Reset(const DeviceSettings& settings);
    const DeviceSettings& Settings() const { return m_settings; }
    // Renderer, version and vendor strings for the report.
    std::string RendererInfo() const;

    void SetRenderState(RenderState state, uint32_t value);
    uint32_t GetRenderState(RenderState state) const;
    void SetTextureStageState(int stage, StageState state, uint32_t value);
    uint32_t GetTextureStageState(int stage, StageState state) const;
    void SetTexture(int stage, Texture* texture);
    Texture* GetTexture(int stage) const;
    void SetVertexFormat(VertexFormat format);
    VertexFormat GetVertexFormat() const { return m_state.format; }
    void SetViewport(const Viewport& viewport);
    const Viewport& GetViewport() const { return m_viewport; }

    Texture* CreateTexture(int width, int height, PixelFormat format);
    // Deletes the texture (a texture of a released device only frees its memory).
    static void ReleaseTexture(Texture* texture);
    VertexBuffer* CreateVertexBuffer(uint32_t bytes);
    static void ReleaseVertexBuffer(VertexBuffer* buffer);
    void SetStreamSource(VertexBuffer* buffer, uint32_t stride);

    void BeginScene();
    void EndScene();
    // Clears the viewport's rectangle.
    void Clear(bool target, bool depth, uint32_t argb, float z);
    void DrawPrimitive(Primitive type, uint32_t startVertex, uint32_t primitiveCount);
    void DrawPrimitiveUP(Primitive type, uint32_t primitiveCount, const void* vertices, uint32_t stride);
    void DrawIndexedPrimitiveUP(Primitive type, uint32_t minIndex, uint32_t vertexCount, uint32_t primitiveCount,
                                const uint16_t* indices, const void* vertices, uint32_t stride);
    // Issues what is collected (the frame's pixels are then complete).
    void Flush();
    // Vertices whose z lies below `below` are drawn at `depth` instead (below <= 0: none).
    // Depth written ahead of a pass then stands for depth written between its draws,
    // and the draws need not change the depth write state between them.
    void SetRaisedDepth(float below, float depth);

    // Shows the frame in the window.
    void Present();
    // Applied by Present; 256 entries per channel, 0..65535.
    void SetGammaRamp(const uint16_t* red, const uint16_t* green, const uint16_t* blue);

    // The back buffer's pixel in its packed format: 0xFFRRGGBB for 32 bits, R5G6B5 for 16.
    uint32_t ReadPixel(int x, int y);
    // The whole back buffer, top row first, in its packed format.
    bool ReadBackBuffer(std::vector<uint8_t>& pixels, int& pitch, PixelFormat& format);

    // Watches one pixel of the target without reading it back (x < 0: none): counts the
    // triangles' fragments there that pass the scissor, alpha and depth tests and write
    // colour, sampling the textures' own copies of their pixels.
    void WatchPixel(int x, int y);
    uint64_t WatchedPixelWrites() const { return m_watch.writes; }

    // Draw calls issued to OpenGL since the device was made (for benchmarks).
    uint64_t BatchCount() const { return m_batchCount; }
    // What the device asked of OpenGL since it was made (for benchmarks): draw calls,
    // texture binds, uploads of vertices, indices or pixels, synchronous read-backs, and
    // the vertices and triangles drawn (the software rasteriser's work on the caller's thread).
    struct Counters {
        uint64_t draws = 0, binds = 0, uploads = 0, readbacks = 0;
        uint64_t vertices = 0, triangles = 0;
    };
    Counters GetCounters() const {
        Counters c = m_counters;
        c.draws = m_batchCount;
        return c;
    }
    // Atlas pages in use so far.
    int AtlasPageCount() const;
    // The pages that were drawn from, each a layer of the array texture.
    int AtlasLayersInUse() const;

private:
    friend class Texture;
    GraphicsDevice() = default;
    struct Impl;
    enum class Class { None, Points, Lines, Triangles };
    struct State {
        uint32_t rs[static_cast<int>(RenderState::Count)] = {};
        uint32_t ss[2][static_cast<int>(StageState::Count)] = {};
        Texture* tex[2] = {nullptr, nullptr};
        VertexFormat format = VertexFormat::Screen;
    };
    bool MakeTarget();
    void FreeTarget();
    void Append(Primitive type, uint32_t primitiveCount, const uint8_t* vertices, uint32_t stride,
                const uint16_t* indices, uint32_t minIndex, uint32_t vertexCount);
    // Resolves the current states into what OpenGL must draw with; moves out of the
    // atlas a texture they would draw in a way the atlas cannot.
    void ResolveState();
    // Sets OpenGL to the pending batch's states, changing only what differs.
    void ApplyState();
    void ApplyScissor();
    bool BatchUses(uint32_t name) const;
    uint32_t GlName(const Texture& texture) const;
    bool MakeOwnTexture(Texture& texture);
    bool PlaceInAtlas(Texture& texture);
    // A new atlas array of that many layers, the textures of the pages drawn from so far
    // uploaded into it.
    bool GrowAtlas(int layers);
    // Gives the texture's page a layer of the array and fills it; false when the array
    // cannot grow.
    bool MakePageResident(Texture& texture);
    void UploadToAtlas(Texture& texture, const Rect& rect);
    // The upload itself, for a page's layer that no collected draw reads.
    void WriteToAtlas(Texture& texture, const Rect& rect);
    void MoveOutOfAtlas(Texture& texture);
    void FreeAtlasSpot(Texture& texture);
    void Upload(Texture& texture, const Rect& rect);
    // Uploads a texture whose pixels have not reached OpenGL yet.
    void UploadPending(Texture& texture);
    void Forget(Texture* texture);

    // The watched pixel's fragment tests for the triangles of the pending batch from
    // index firstIndex on (vertices of the given size).
    void WatchTriangles(size_t firstIndex, uint32_t size);
    struct Watch {
        bool on = false;
        int x = 0, y = 0;
        float depth = 0.0f;
        uint64_t writes = 0;
    } m_watch;

    std::unique_ptr<Impl> m_impl;
    Window* m_window = nullptr;
    DeviceSettings m_settings;
    CooperativeLevel m_level = CooperativeLevel::Ok;
    State m_state;
    Viewport m_viewport;
    VertexBuffer* m_stream = nullptr;
    uint32_t m_streamStride = 0;
    uint16_t m_gamma[3][256] = {};
    bool m_gammaDirty = true;
    // The states changed since they were last resolved.
    bool m_stateDirty = true;
    float m_raiseBelow = 0.0f, m_raiseTo = 0.0f;
    // The pending batch.
    Class m_class = Class::None;
    // Grown without being cleared first: every byte is written as a draw is collected.
    template <class T> struct Uncleared : std::allocator<T> {
        template <class U> struct rebind { using other = Uncleared<U>; };
        template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
        template <class U, class... A> void construct(U* p, A&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
        }
    };
    std::vector<uint8_t, Uncleared<uint8_t>> m_vertices;
    std::vector<uint32_t, Uncleared<uint32_t>> m_indices;
    uint32_t m_vertexCount = 0;
    uint64_t m_batchCount = 0;
    Counters m_counters;
    std::vector<Texture*> m_textures;
};

} // namespace Platform

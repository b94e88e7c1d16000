#pragma once
#include "Platform/GraphicsDevice.h"
#include "Platform/Window.h"

#include <cstdint>
#include <vector>

using CTexture = Platform::Texture;

// The vertex of all 2D and sprite drawing: x, y in screen pixels, z (larger is
// nearer), rhw 1.0, ARGB colour, u, v. 28 bytes.
struct SScreenVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(SScreenVertex) == Platform::kScreenVertexSize);

// The two-texture variant (36 bytes).
struct SScreenVertex2 {
    float x, y, z, rhw;
    uint32_t color;
    float u0, v0, u1, v1;
};
static_assert(sizeof(SScreenVertex2) == Platform::kScreen2VertexSize);

// One entry of the mode list.
struct SD3DMode {
    int32_t iWidth;
    int32_t iHeight;
    int32_t iRefresh;
    bool bFullScreen;
    int32_t iBits; // -1 for a format outside the known four
    Platform::PixelFormat Format;
    int32_t iDepthBits;
    int32_t iStencilBits;
    Platform::DepthFormat DepthFormat;
};

enum class ESwapEffect : int32_t { Discard = 1, Flip = 2, Copy = 3, CopyVSync = 4 };
enum class EPresentInterval : int32_t { Default = 0, One = 1, Immediate = -1 };

struct SPresentParams {
    int32_t iBackBufferWidth;
    int32_t iBackBufferHeight;
    Platform::PixelFormat BackBufferFormat;
    int32_t iBackBufferCount;
    int32_t iMultiSampleType;
    ESwapEffect SwapEffect;
    Platform::Window* pDeviceWindow;
    bool bWindowed;
    bool bEnableAutoDepthStencil;
    Platform::DepthFormat AutoDepthStencilFormat;
    uint32_t uFlags; // bit 0: lockable back buffer
    int32_t iRefreshRate;
    EPresentInterval PresentationInterval;
};

constexpr int kMaxModes = 65535;

// The one graphics device of the program.
class CDirect3d {
public:
    // Video subsystem started by Init.
    bool m_bDisplayUp = false;
    // Read directly by all drawing code.
    Platform::GraphicsDevice* m_pDevice = nullptr;
    // The main window; set by the application before CreateDevice. When none is set
    // the device makes a hidden window of its own.
    Platform::Window* m_pWindow = nullptr;
    int32_t m_iAdapter = 0;
    int32_t m_iModeCount = 0;
    std::vector<SD3DMode> m_pModes;
    int32_t m_iDesktopWidth = 0;
    int32_t m_iDesktopHeight = 0;
    int32_t m_iDesktopRefresh = 0;
    int32_t m_iDesktopBits = 0;
    Platform::PixelFormat m_iDesktopFormat = Platform::PixelFormat::Unknown;
    int32_t m_iDepthBits = 16;
    int32_t m_iStencilBits = 0;
    Platform::DepthFormat m_iDepthFormat = Platform::DepthFormat::D16;
    int32_t m_iGamma = 128;
    // BeginFrame clears the colour buffer too.
    bool m_bClearTarget = false;
    // Textures last set on stages 0 and 1: drawing sets a texture only when it differs.
    CTexture* m_pCurTexture0 = nullptr;
    CTexture* m_pCurTexture1 = nullptr;
    SPresentParams m_PresentParams = {};
    int32_t m_iPresentCount = 0;
    // The ramp SetGamma made last (the same for red, green and blue).
    uint16_t m_GammaRamp[256] = {};

    bool Init();
    bool CreateDevice();
    void BuildModeList();
    bool ChooseMode();
    void SetDefaultStates();
    bool Reset();
    void Release();
    bool BeginFrame();
    void PresentToEvenFrame();
    CTexture* CreateTexture(int width, int height, Platform::PixelFormat format);
    void ReleaseTexture(CTexture* texture);
    void SetGamma(int value);

    // Sets the texture of a stage when it differs from the one remembered.
    void SetTextureCached(int stage, CTexture* texture);

private:
    Platform::Window* m_pOwnWindow = nullptr;
};

extern CDirect3d g_Direct3d;

// Live textures and the sum of their level-0 sizes.
extern int32_t g_iTextureCount;
extern int64_t g_iTextureBytes;
// Eight vertices through which block frames are drawn.
extern Platform::VertexBuffer* g_pTileVertexBuffer;

// Sets no texture on stage 0 when one is set.
void ClearCurrentTexture();
// The exit routine's check: "Warning: %i textures not released!" when any is live.
void WarnUnreleasedTextures();
// Colour bits of a back-buffer format (32, 16, or -1).
int BitsOfFormat(Platform::PixelFormat format);

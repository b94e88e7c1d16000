/*
 * Owns the program's graphics device and the state that must stay in step with it: the mode list,
 * the presentation parameters, the remembered textures of two stages, the gamma ramp and the
 * texture counters. Init starts the display and fills the mode list, so it has to run before
 * CreateDevice, which picks an entry, builds the device and sets its default states. BeginFrame
 * opens a frame and, when the device reports that it needs a reset, goes through Reset, which
 * repeats the listing, the choice and the states. Release tears this down and empties the list,
 * which must be built again before another device can be made.
 */
#include "Base/Direct3d.h"

#include "Base/Config.h"
#include "Base/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

CDirect3d g_Direct3d;
int32_t g_iTextureCount = 0;
int64_t g_iTextureBytes = 0;
Platform::VertexBuffer* g_pTileVertexBuffer = nullptr;

namespace {

constexpr const char* kSource = "src/Base/Direct3d";
// The order matters: BuildModeList lists the formats in this order and ChooseMode keeps the
// earlier of two equal entries, so D16 wins wherever it is usable.
const Platform::DepthFormat kDepthFormats[] = {
    Platform::DepthFormat::D16,     Platform::DepthFormat::D15S1, Platform::DepthFormat::D24X8,
    Platform::DepthFormat::D24X4S4, Platform::DepthFormat::D24S8, Platform::DepthFormat::D32,
};

void AtExit() { WarnUnreleasedTextures(); }

} // namespace

int BitsOfFormat(Platform::PixelFormat format) {
    using F = Platform::PixelFormat;
    if (format == F::A8R8G8B8 || format == F::X8R8G8B8)
        return 32;
    // X1R5G5B5 has 15 colour bits but takes up 16, so it matches a configured depth of 16 just as
    // R5G6B5 does.
    if (format == F::X1R5G5B5 || format == F::R5G6B5)
        return 16;
    return -1;
}

void WarnUnreleasedTextures() {
    if (g_iTextureCount > 0)
        Log(1, "Warning: %i textures not released!", g_iTextureCount);
}

bool CDirect3d::Init() {
    // atexit runs a handler once per registration, so a second Init without this guard would print
    // the warning twice at exit.
    static bool s_exitRegistered = false;
    if (!s_exitRegistered) {
        std::atexit(AtExit);
        s_exitRegistered = true;
    }
    Log(1, "Loading \"D3D8.DLL\"!");
    if (!Platform::Display::Init()) {
        ReportError(kSource, 42, 1, "Direct3D8 isn't installed!");
        return false;
    }
    // Set before the adapter check: when that check fails, Init returns false but the flag still
    // tells that the display was started.
    m_bDisplayUp = true;
    Log(1, "Getting Direct3DCreate8 Function!");
    Log(1, "Creating Direct3D Interface!");
    Log(1, "Checking Adapters!");
    int adapters = Platform::Display::AdapterCount();
    if (adapters <= 0) {
        ReportError(kSource, 83, 1, "No HAL Device found!");
        return false;
    }
    m_iAdapter = 0;
    Log(1, "Using Driver: %s[%s]", Platform::Display::DriverName().c_str(), "OpenGL 3.3 core");
    Log(1, "Driver Version: %d.%d.%d.%d", 3, 3, 0, 0);
    Platform::DisplayMode desk = Platform::Display::DesktopMode(m_iAdapter);
    m_iDesktopWidth = desk.width;
    m_iDesktopHeight = desk.height;
    m_iDesktopRefresh = desk.refreshRate;
    m_iDesktopFormat = desk.format;
    m_iDesktopBits = BitsOfFormat(desk.format);
    // Starting values only. The depth format that ChooseMode picks goes into m_PresentParams, not
    // into these three members.
    m_iDepthFormat = Platform::DepthFormat::D16;
    m_iDepthBits = 16;
    m_iStencilBits = 0;
    Log(1, "Getting ModeList.");
    BuildModeList();
    Log(1, " Width   | Height   | Refreshrate | Fullscreen | ColorDepth | DepthBits | StencilBits");
    Log(1, "-----------------------------------------------------------------------------------------");
    for (const SD3DMode& m : m_pModes)
        Log(1, "%5d        %5d        %2d            %d           %2d          %2d         %2d", m.iWidth, m.iHeight,
            m.iRefresh, m.bFullScreen ? 1 : 0, m.iBits, m.iDepthBits, m.iStencilBits);
    return true;
}

// Crosses each display mode with each depth format, full screen before windowed, and keeps the
// usable combinations. Ten modes can give up to 10 * 6 * 2 = 120 entries. The result depends on
// the configured size, so a changed size needs a new list.
void CDirect3d::BuildModeList() {
    std::vector<Platform::DisplayMode> modes = Platform::Display::Modes(m_iAdapter);
    // The configured size is always offered, so windowed play works at any size.
    for (Platform::PixelFormat f : {Platform::PixelFormat::X8R8G8B8, Platform::PixelFormat::R5G6B5}) {
        bool found = false;
        for (const Platform::DisplayMode& m : modes)
            found |= m.width == g_Config.ScreenWidth && m.height == g_Config.ScreenHeight && m.format == f;
        // Refresh rate 0 lies outside the 1 to 75 range ChooseMode prefers, so an added entry is
        // taken only as its fallback.
        if (!found)
            modes.push_back({g_Config.ScreenWidth, g_Config.ScreenHeight, 0, f});
    }
    std::vector<SD3DMode> list;
    for (const Platform::DisplayMode& m : modes) {
        for (Platform::DepthFormat d : kDepthFormats) {
            for (bool windowed : {false, true}) {
                // Leaves the innermost loop only; the outer loops run on, but each further pass
                // stops here at once, so the list never grows past the cap.
                if (list.size() >= kMaxModes)
                    break;
                if (!Platform::Display::CanUseBackBuffer(m.format, windowed) ||
                    !Platform::Display::CanUseDepthFormat(d))
                    continue;
                int bits = BitsOfFormat(m.format);
                // The entry is reported but still listed. Its bit count of -1 keeps ChooseMode
                // from matching it to a colour depth of 16 or 32.
                if (bits < 0)
                    ReportError(kSource, windowed ? 375 : 354, 1, "Very strange. unknown backbuffer format.");
                list.push_back({m.width, m.height, m.refreshRate, !windowed, bits, m.format, Platform::DepthBitsOf(d),
                                Platform::StencilBitsOf(d), d});
            }
        }
    }
    m_pModes = std::move(list);
    m_iModeCount = static_cast<int32_t>(m_pModes.size());
}

// Takes the entry of the configured size, depth and screen mode with the highest refresh rate from
// 1 to 75, else the first match at any rate. Rates of 60, 75 and 85 give 75; with 85 and 100
// alone, whichever is listed first wins. When nothing matches, m_PresentParams keeps its old
// contents.
bool CDirect3d::ChooseMode() {
    int best = -1;
    int first = -1;
    int count = std::min<int>(m_iModeCount, static_cast<int>(m_pModes.size()));
    for (int i = 0; i < count; ++i) {
        const SD3DMode& m = m_pModes[i];
        if (m.iWidth != g_Config.ScreenWidth || m.iHeight != g_Config.ScreenHeight || m.iBits != g_Config.ColorDepth ||
            m.bFullScreen != g_Config.FullScreen)
            continue;
        if (first < 0)
            first = i;
        // The strict comparison keeps the earlier entry on equal rates, which is what makes the
        // order of the depth formats count.
        if (m.iRefresh >= 1 && m.iRefresh <= 75 && (best < 0 || m.iRefresh > m_pModes[best].iRefresh))
            best = i;
    }
    if (best < 0)
        best = first;
    if (best < 0) {
        ReportError(kSource, 235, 1, "Could not find mode %i %i # %i!", g_Config.ScreenWidth, g_Config.ScreenHeight,
                    g_Config.ColorDepth);
        return false;
    }
    const SD3DMode& m = m_pModes[best];
    // This wipes the device window too. The line below restores only m_pWindow, so CreateDevice
    // and Reset put in the device's own window afterwards where it is used.
    m_PresentParams = {};
    m_PresentParams.iBackBufferWidth = m.iWidth;
    m_PresentParams.iBackBufferHeight = m.iHeight;
    m_PresentParams.iBackBufferCount = 1;
    m_PresentParams.iMultiSampleType = 0;
    m_PresentParams.pDeviceWindow = m_pWindow;
    m_PresentParams.bEnableAutoDepthStencil = true;
    m_PresentParams.AutoDepthStencilFormat = m.DepthFormat;
    m_PresentParams.uFlags = 1;
    // The back buffer keeps the entry's format windowed too: the game draws into an
    // offscreen target, so the configured colour depth holds on any desktop.
    m_PresentParams.BackBufferFormat = m.Format;
    if (g_Config.FullScreen) {
        m_PresentParams.iRefreshRate = m.iRefresh;
        m_PresentParams.bWindowed = false;
        if (g_Config.VSync) {
            m_PresentParams.SwapEffect = ESwapEffect::CopyVSync;
            m_PresentParams.PresentationInterval = EPresentInterval::One;
        } else {
            m_PresentParams.SwapEffect = ESwapEffect::Discard;
            m_PresentParams.PresentationInterval = EPresentInterval::Immediate;
        }
    } else {
        // The entry's refresh rate is dropped in a window. The Default interval says nothing about
        // VSync, so SettingsOf looks at the configuration for this case.
        m_PresentParams.SwapEffect = ESwapEffect::Copy;
        m_PresentParams.bWindowed = true;
        m_PresentParams.iRefreshRate = 0;
        m_PresentParams.PresentationInterval = EPresentInterval::Default;
    }
    return true;
}

// Passes on size, formats, VSync and screen mode. The buffer count, multisample type, swap effect
// and refresh rate stay behind in the parameters.
static Platform::DeviceSettings SettingsOf(const SPresentParams& p) {
    Platform::DeviceSettings s;
    s.width = p.iBackBufferWidth;
    s.height = p.iBackBufferHeight;
    s.backBufferFormat = p.BackBufferFormat;
    s.depthFormat = p.AutoDepthStencilFormat;
    // Windowed presents follow the configured VSync as well.
    s.vsync = p.PresentationInterval == EPresentInterval::One || (p.bWindowed && g_Config.VSync);
    s.fullScreen = !p.bWindowed;
    return s;
}

// The mode is chosen first because a window made here takes its size from m_PresentParams. A false
// return can leave a window or device behind in the members; Release frees both.
bool CDirect3d::CreateDevice() {
    if (!ChooseMode())
        return false;
    Platform::Window* window = m_pWindow;
    if (!window) {
        m_pOwnWindow = new Platform::Window();
        if (!m_pOwnWindow->Create("Korvandel 2", m_PresentParams.iBackBufferWidth, m_PresentParams.iBackBufferHeight,
                                  false, false)) {
            delete m_pOwnWindow;
            m_pOwnWindow = nullptr;
            ReportError(kSource, 113, 1, "Failed to create D3D Device!");
            return false;
        }
        window = m_pOwnWindow;
    }
    m_PresentParams.pDeviceWindow = window;
    using Failure = Platform::GraphicsDevice::Failure;
    Failure failure = Failure::kNone;
    std::unique_ptr<Platform::GraphicsDevice> device =
        Platform::GraphicsDevice::Create(*window, SettingsOf(m_PresentParams), nullptr, &failure);
    if (!device) {
        // The OpenGL context stands for the interface, its entry points for the library's
        // function, the offscreen target for the back buffer.
        switch (failure) {
        case Failure::kContext:
            ReportError(kSource, 58, 1, "Failed to create Direct3D Interface!");
            break;
        case Failure::kFunctions:
            ReportError(kSource, 50, 1, "Failed getting Function \"Direct3DCreate8\"!");
            break;
        case Failure::kTarget:
            ReportError(kSource, 119, 1, "Failed to create Backbuffer!");
            break;
        default:
            ReportError(kSource, 113, 1, "Failed to create D3D Device!");
            break;
        }
        return false;
    }
    // From here the raw pointer owns the device, and Release deletes it.
    m_pDevice = device.release();
    // The new device has no texture set. A stale pointer here would make SetTextureCached skip a
    // texture the device has never been given.
    m_pCurTexture0 = m_pCurTexture1 = nullptr;
    SetDefaultStates();
    g_pTileVertexBuffer = m_pDevice->CreateVertexBuffer(8 * sizeof(SScreenVertex));
    if (!g_pTileVertexBuffer) {
        ReportError(kSource, 127, 1, "Failed to create tile vertex buffer!");
        return false;
    }
    m_iPresentCount = 0;
    // A gamma chosen before the device existed was only stored; this sends its ramp to the new
    // device.
    SetGamma(m_iGamma);
    return true;
}

// Runs after both creation and reset, and reads pDeviceWindow from m_PresentParams, so the callers
// fill that in first.
void CDirect3d::SetDefaultStates() {
    if (!m_pDevice)
        return;
    using namespace Platform;
    GraphicsDevice& d = *m_pDevice;
    if (Platform::Window* w = m_PresentParams.pDeviceWindow)
        w->SetCursorVisible(false);
    d.SetRenderState(RenderState::SpecularEnable, 0);
    d.SetRenderState(RenderState::CullMode, 1);
    d.SetRenderState(RenderState::DitherEnable, 1);
    d.SetRenderState(RenderState::ZEnable, 1);
    d.SetRenderState(RenderState::ZWriteEnable, 1);
    // Larger z is nearer, so a pixel passes when its z is at least the stored one. This goes with
    // the depth of 0.0 that BeginFrame clears to.
    d.SetRenderState(RenderState::ZFunc, uint32_t(CompareFunc::GreaterEqual));
    d.SetRenderState(RenderState::AlphaTestEnable, 1);
    // Together with Greater, a reference of 0 drops pixels whose alpha is exactly 0, so the
    // transparent parts of a sprite write no depth and hide nothing drawn behind them later.
    d.SetRenderState(RenderState::AlphaRef, 0);
    d.SetRenderState(RenderState::AlphaFunc, uint32_t(CompareFunc::Greater));
    d.SetRenderState(RenderState::AlphaBlendEnable, 1);
    d.SetRenderState(RenderState::SrcBlend, uint32_t(BlendFactor::SrcAlpha));
    d.SetRenderState(RenderState::DestBlend, uint32_t(BlendFactor::InvSrcAlpha));
    d.SetTextureStageState(0, StageState::AddressU, uint32_t(TextureAddress::Clamp));
    d.SetTextureStageState(0, StageState::AddressV, uint32_t(TextureAddress::Clamp));
    // Texture times vertex colour: white 0xFFFFFFFF leaves the texture as it is, and a vertex
    // alpha of 0x80 about halves its opacity.
    d.SetTextureStageState(0, StageState::ColorOp, uint32_t(TextureOp::Modulate));
    d.SetTextureStageState(0, StageState::ColorArg1, uint32_t(TextureArg::Texture));
    d.SetTextureStageState(0, StageState::ColorArg2, uint32_t(TextureArg::Diffuse));
    d.SetTextureStageState(0, StageState::AlphaOp, uint32_t(TextureOp::Modulate));
    d.SetTextureStageState(0, StageState::AlphaArg1, uint32_t(TextureArg::Texture));
    d.SetTextureStageState(0, StageState::AlphaArg2, uint32_t(TextureArg::Diffuse));
    d.SetVertexFormat(VertexFormat::Screen);
}

// Applies the current configuration to the living device. The parameters must be complete before
// SettingsOf reads them, and the default states are set again only once the device reset has
// succeeded.
bool CDirect3d::Reset() {
    if (!m_pDevice)
        return false;
    // The list offers the configured size, which a settings change may have changed.
    BuildModeList();
    if (!ChooseMode())
        return false;
    m_PresentParams.pDeviceWindow = m_pWindow ? m_pWindow : m_pOwnWindow;
    Platform::DeviceSettings settings = SettingsOf(m_PresentParams);
    // Atlasing belongs to the device layer, not to the settings a reset applies.
    settings.textureAtlas = m_pDevice->Settings().textureAtlas;
    if (!m_pDevice->Reset(settings))
        return false;
    SetDefaultStates();
    // Only the application's window is resized and shown; the device's own window stays hidden.
    if (m_pWindow) {
        m_pWindow->SetFullScreen(g_Config.FullScreen);
        m_pWindow->SetPosition(0, 0);
        m_pWindow->SetSize(g_Config.ScreenWidth, g_Config.ScreenHeight);
        m_pWindow->Show();
    }
    m_iPresentCount = 0;
    return true;
}

// The vertex buffer goes before the device it came from, and the device before the window it was
// created on. m_pWindow belongs to the application and is not deleted.
void CDirect3d::Release() {
    Platform::GraphicsDevice::ReleaseVertexBuffer(g_pTileVertexBuffer);
    g_pTileVertexBuffer = nullptr;
    m_pModes.clear();
    m_iModeCount = 0;
    delete m_pDevice;
    m_pDevice = nullptr;
    m_pCurTexture0 = m_pCurTexture1 = nullptr;
    delete m_pOwnWindow;
    m_pOwnWindow = nullptr;
    m_PresentParams.pDeviceWindow = nullptr;
}

// True means a scene is open, and the caller has to end and present it. On false nothing was begun
// and the frame is to be skipped. After a successful Reset the same call carries on with the
// frame.
bool CDirect3d::BeginFrame() {
    if (!m_pDevice)
        return false;
    switch (m_pDevice->TestCooperativeLevel()) {
    case Platform::CooperativeLevel::Lost:
        Log(1, "devicelost");
        return false;
    case Platform::CooperativeLevel::NotReset:
        Log(1, "devicenotreset");
        if (!Reset())
            return false;
        break;
    case Platform::CooperativeLevel::Ok:
        break;
    }
    m_pDevice->Clear(m_bClearTarget, true, 0, 0.0f);
    m_pDevice->BeginScene();
    return true;
}

// Presents one more frame, with nothing drawn in it, when the count is odd: 7 becomes 8, while 8
// is left alone. If BeginFrame fails, the count stays as it is.
void CDirect3d::PresentToEvenFrame() {
    if (!m_pDevice || (m_iPresentCount & 1) == 0)
        return;
    if (!BeginFrame())
        return;
    m_pDevice->EndScene();
    m_pDevice->Present();
    ++m_iPresentCount;
}

CTexture* CDirect3d::CreateTexture(int width, int height, Platform::PixelFormat format) {
    if (!m_pDevice)
        return nullptr;
    // Only a warning: a 257x16 texture is still created.
    if (width > 256 || height > 256)
        Log(1, "WARN: texture > 256x256 (%ix%i)!", width, height);
    CTexture* t = m_pDevice->CreateTexture(width, height, format);
    if (!t)
        return nullptr;
    // Counted after success only. ReleaseTexture subtracts the same ByteSize, so textures made
    // here must also be released there or the totals drift.
    g_iTextureBytes += t->ByteSize();
    ++g_iTextureCount;
    return t;
}

void CDirect3d::ReleaseTexture(CTexture* texture) {
    if (!texture) {
        Log(1, "NULL texture release");
        return;
    }
    // The size is read before the texture is given up at the end, since it must not be touched
    // after that.
    g_iTextureBytes -= texture->ByteSize();
    --g_iTextureCount;
    // A later texture may get the same address: forget this one as the current one.
    if (m_pCurTexture0 == texture)
        m_pCurTexture0 = nullptr;
    if (m_pCurTexture1 == texture)
        m_pCurTexture1 = nullptr;
    Platform::GraphicsDevice::ReleaseTexture(texture);
}

// Builds a power curve that maps half brightness to (value / 2 + 64) / 255. Value 128 gives an
// exponent of about 0.99, almost a straight line; value 1 gives about 1.99 and darkens, and 254
// gives about 0.42 and brightens.
void CDirect3d::SetGamma(int value) {
    if (value < 1)
        value = 1;
    if (value > 254)
        value = 254;
    double e = std::log(((value / 2) + 64) * 0.003921569) / std::log(0.5);
    // The factor is 1/255 rounded up, so entry 255 comes out slightly above 1; min and trunc hold
    // it at 65535, the most a uint16_t takes.
    for (int i = 0; i < 256; ++i)
        m_GammaRamp[i] = static_cast<uint16_t>(std::min(65535.0, std::trunc(std::pow(i * 0.003921569, e) * 65535.0)));
    if (m_pDevice)
        m_pDevice->SetGammaRamp(m_GammaRamp, m_GammaRamp, m_GammaRamp);
    m_iGamma = value;
}

void CDirect3d::SetTextureCached(int stage, CTexture* texture) {
    // Any stage other than 0 shares the second slot, so only stages 0 and 1 may be passed.
    CTexture*& cur = stage == 0 ? m_pCurTexture0 : m_pCurTexture1;
    if (!m_pDevice || cur == texture)
        return;
    m_pDevice->SetTexture(stage, texture);
    cur = texture;
}

void ClearCurrentTexture() {
    // Goes by the remembered texture, so one set directly on the device without updating
    // m_pCurTexture0 is not noticed here.
    if (g_Direct3d.m_pCurTexture0 && g_Direct3d.m_pDevice) {
        g_Direct3d.m_pDevice->SetTexture(0, nullptr);
        g_Direct3d.m_pCurTexture0 = nullptr;
    }
}

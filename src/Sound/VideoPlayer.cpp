/*
 * Runs a video in a loop of its own while the game stands still. The free functions at the end
 * look up the file, build a player whose constructor blacks out the screen, let it play, destroy
 * it and only then reset the graphics device. Within Play, each pass dispatches a window message,
 * polls the skip keys, asks the movie for a new picture and hands it to ShowPicture, which uploads
 * it into one reused texture and presents it. The sound and the disc track stopped before the loop
 * are started again after Release has dropped the movie and the texture.
 */
#include "Sound/VideoPlayer.h"

#include "Base/Config.h"
#include "Base/Direct3d.h"
#include "Base/ShellGlobals.h"
#include "Platform/Clock.h"
#include "Platform/FileSystem.h"
#include "Platform/Input.h"
#include "Platform/Messages.h"
#include "Platform/Movie.h"
#include "Platform/Stream.h"
#include "Sound/CDAudio.h"
#include "Sound/SoundManager.h"

#include <cstring>
#include <string>

namespace {
constexpr float kDefaultAspect = 1.77f;

bool SkipKeyHeld() {
    using namespace Platform;
    return IsKeyDown(VK_LBUTTON) || IsKeyDown(VK_ESCAPE) || IsKeyDown(VK_SPACE) || IsKeyDown(VK_RETURN);
}

// Opens the file only to prove that it can be read. A directory of that name is ruled out first.
bool CanRead(const std::string& path) {
    Platform::GzInput in;
    return !Platform::DirectoryExists(path) && in.Open(path);
}

// The video's file, or "" when neither place has it.
std::string FindVideo(const char* name) {
    std::string inGame = std::string(g_Config.GamePath) + "/Videos/" + name + ".avi";
    if (CanRead(inGame))
        return inGame;
    // The disc path ends with its own separator.
    std::string onDisc = std::string(g_Config.CDPath) + "Videos/" + name + ".avi";
    if (CanRead(onDisc))
        return onDisc;
    return std::string();
}

// Ends the scene that a successful BeginFrame opened, so it may be called only after one.
void PresentFrame() {
    g_Direct3d.m_pDevice->EndScene();
    g_Direct3d.m_pDevice->Present();
    ++g_Direct3d.m_iPresentCount;
}
} // namespace

// The height is cut to whole pixels: 1024 x 768 at 1.77 gives 578 rows and y = (768 - 578) / 2 =
// 95. An aspect of 0 or less fills the screen's height. A picture taller than the screen gets a
// negative y and loses as much above as below: 1600 x 900 at 1.0 gives y = -350.
SVideoRect GetVideoRect(int32_t screenWidth, int32_t screenHeight, float aspect) {
    SVideoRect r;
    r.width = screenWidth;
    r.height = aspect > 0.0f ? static_cast<int32_t>(screenWidth / aspect) : screenHeight;
    r.x = 0;
    r.y = (screenHeight - r.height) / 2;
    return r;
}

CVideoPlayer::CVideoPlayer() {
    // Two black frames, so both buffers of the swap chain are black.
    for (int i = 0; i < 2; ++i) {
        // Without a begun scene there is nothing for PresentFrame to end.
        if (!g_Direct3d.BeginFrame())
            break;
        g_Direct3d.m_pDevice->Clear(true, false, 0xFF000000u, 0.0f);
        PresentFrame();
    }
}

// Play calls Release itself, so this matters only when Play was left early, as by an exception.
CVideoPlayer::~CVideoPlayer() {
    if (m_bPlaying)
        Release();
}

void CVideoPlayer::ShowPicture(const Platform::VideoFrame& frame) {
    if (!g_Direct3d.m_pDevice || frame.width <= 0 || frame.height <= 0)
        return;
    // The texture is kept from picture to picture and replaced only when the size changes. It is
    // unbound before it is released, so the device does not go on using a texture that is gone.
    if (m_pTexture && (m_pTexture->Width() != frame.width || m_pTexture->Height() != frame.height)) {
        ClearCurrentTexture();
        g_Direct3d.ReleaseTexture(m_pTexture);
        m_pTexture = nullptr;
    }
    if (!m_pTexture)
        m_pTexture = g_Direct3d.CreateTexture(frame.width, frame.height, Platform::PixelFormat::A8R8G8B8);
    if (!m_pTexture)
        return;
    Platform::LockedRect locked;
    if (!m_pTexture->Lock(locked))
        return;
    // Copied row by row because a row of the texture may be longer than the picture's. The target
    // offset counts bytes (row * pitch), the source offset counts pixels of four bytes each.
    for (int row = 0; row < frame.height; ++row)
        std::memcpy(static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(row) * locked.pitch,
                    frame.pixels.data() + static_cast<size_t>(row) * frame.width, static_cast<size_t>(frame.width) * 4);
    m_pTexture->Unlock();

    if (!g_Direct3d.BeginFrame())
        return;
    Platform::GraphicsDevice& dev = *g_Direct3d.m_pDevice;
    // Blackens the bars above and below the picture, which the quad does not cover.
    dev.Clear(true, false, 0xFF000000u, 0.0f);
    g_Direct3d.SetTextureCached(0, m_pTexture);
    dev.SetVertexFormat(Platform::VertexFormat::Screen);
    dev.SetTextureStageState(0, Platform::StageState::MagFilter,
                             static_cast<uint32_t>(Platform::TextureFilter::Linear));
    dev.SetTextureStageState(0, Platform::StageState::MinFilter,
                             static_cast<uint32_t>(Platform::TextureFilter::Linear));
    // Pixel centres lie on integer coordinates: the picture's edges are half a pixel out.
    const float x0 = m_Rect.x - 0.5f, y0 = m_Rect.y - 0.5f;
    // For the rectangle 0, 95, 1024 x 578 the corners are -0.5, 94.5 and 1023.5, 672.5.
    const float x1 = x0 + m_Rect.width, y1 = y0 + m_Rect.height;
    const SScreenVertex quad[4] = {
        {x0, y0, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
        {x1, y0, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
        {x0, y1, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
        {x1, y1, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
    };
    dev.DrawPrimitiveUP(Platform::Primitive::TriangleStrip, 2, quad, sizeof(SScreenVertex));
    // The filters stay set on the device after this draw, so they go back to point filtering for
    // whatever is drawn next.
    dev.SetTextureStageState(0, Platform::StageState::MagFilter, static_cast<uint32_t>(Platform::TextureFilter::Point));
    dev.SetTextureStageState(0, Platform::StageState::MinFilter, static_cast<uint32_t>(Platform::TextureFilter::Point));
    PresentFrame();
    ++m_iFramesShown;
}

void CVideoPlayer::Play(const char* file, float aspect) {
    g_bVideoPlaying = true;
    // Read before Stop, so that the track to resume does not depend on what Stop leaves behind; -1
    // stands for no disc player.
    const int32_t track = g_pCDAudio ? g_pCDAudio->m_iCurrentTrack : -1;
    if (g_pCDAudio)
        g_pCDAudio->Stop();
    if (g_pSoundManager)
        g_pSoundManager->PausePlayingSamples();

    m_Rect = GetVideoRect(g_Config.ScreenWidth, g_Config.ScreenHeight, aspect);
    m_bPlaying = true;
    m_iFramesShown = 0;
    bool quit = false;
    int quitCode = 0;
    // Window messages are still dispatched while the video runs; the quit message ends it.
    auto dispatch = [&](bool all) {
        Platform::Message msg;
        while (!quit && Platform::PeekMessage(msg, true)) {
            // Peeking has removed the message from the queue, so its exit code is kept until Play
            // can post it again.
            if (msg.message == Platform::WM_QUIT) {
                quit = true;
                quitCode = static_cast<int>(msg.wParam);
            } else {
                Platform::DispatchMessage(msg);
            }
            if (!all)
                break;
        }
        return !quit;
    };

    m_pMovie = std::make_unique<Platform::Movie>();
    const std::string native = Platform::ResolvePath(file ? file : "");
    if (g_Direct3d.m_pWindow)
        g_Direct3d.m_pWindow->SetCursorVisible(false);
    // Without a picture there is nothing to show.
    if (!native.empty() && m_pMovie->Open(native) && m_pMovie->HasVideo()) {
        g_Direct3d.PresentToEvenFrame();
        m_pMovie->Start();
        // A key or button held when the video starts does not end it; only a new press does.
        bool skipLock = true;
        // One message per pass keeps a full queue from holding up the pictures. With Escape held
        // from the start, skipLock stays true and the video runs on; the first pass without a held
        // key clears it, and the next press breaks the loop.
        while (dispatch(false)) {
            if (!SkipKeyHeld())
                skipLock = false;
            else if (!skipLock)
                break;
            // When there is no picture to show, the last one presented simply stays on the screen.
            if (const Platform::VideoFrame* picture = m_pMovie->Update())
                ShowPicture(*picture);
            // Tested after the drawing, so a picture delivered by the final Update is still shown.
            if (m_pMovie->Finished())
                break;
            Platform::Clock::Sleep(1);
        }
        // The click that ended the video must not reach the game.
        while (!quit && Platform::IsKeyDown(Platform::VK_LBUTTON) && dispatch(true))
            Platform::Clock::Sleep(1);
    }
    // Reached as well when the file could not be opened, so the state set above is undone on
    // either path.
    Release();

    g_bVideoPlaying = false;
    // Neither track 1 nor the -1 of a missing player is started again.
    if (track > 1 && g_Config.CDVolume != 0 && g_pCDAudio)
        g_pCDAudio->PlayTrack(track, false);
    if (g_pSoundManager)
        g_pSoundManager->ResumePausedSamples();
    // Closing the window during a video still ends the program.
    if (quit)
        Platform::PostQuitMessage(quitCode);
}

// A second call finds the movie and the texture already null and does nothing more.
void CVideoPlayer::Release() {
    m_bPlaying = false;
    m_pMovie.reset();
    // The device's cached slots are emptied first if they name this texture; otherwise they would
    // point at a released one.
    if (m_pTexture) {
        if (g_Direct3d.m_pCurTexture0 == m_pTexture)
            ClearCurrentTexture();
        if (g_Direct3d.m_pCurTexture1 == m_pTexture)
            g_Direct3d.SetTextureCached(1, nullptr);
        g_Direct3d.ReleaseTexture(m_pTexture);
        m_pTexture = nullptr;
    }
}

namespace {
bool PlayVideoAndReset(const char* name, float aspect) {
    std::string path = FindVideo(name);
    if (path.empty())
        return false;
    {
        // The inner block destroys the player, and with it the video's texture, before the device
        // is reset.
        CVideoPlayer player;
        player.Play(path.c_str(), aspect);
    }
    return g_Direct3d.Reset();
}
} // namespace

void PlayVideoWithAspect(const char* name, float aspect) { PlayVideoAndReset(name, aspect); }

bool PlayVideo(const char* name) { return PlayVideoAndReset(name, kDefaultAspect); }

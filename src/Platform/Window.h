#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Pixel formats of display modes, back buffers and textures, as the game names them.
enum class PixelFormat : int32_t {
    Unknown = 0,
    A8R8G8B8,
    X8R8G8B8,
    A4R4G4B4,
    A1R5G5B5,
    X1R5G5B5,
    R5G6B5,
};
int BytesPerPixel(PixelFormat format);

// Depth-stencil formats, in the order the game tries them.
enum class DepthFormat : int32_t {
    Unknown = 0,
    D16,
    D15S1,
    D24X8,
    D24X4S4,
    D24S8,
    D32,
};
int DepthBitsOf(DepthFormat format);
int StencilBitsOf(DepthFormat format);

struct DisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0; // Hz, 0 when the display does not say
    PixelFormat format = PixelFormat::Unknown;
};

// The display adapter: the video subsystem with its displays and modes.
namespace Display {
// Starts the video subsystem; false (with the reason in LastError) when it cannot.
bool Init();
void Quit();
bool IsInitialised();
int AdapterCount();
// The video driver's name ("x11", "wayland", "offscreen", ...).
std::string DriverName();
DisplayMode DesktopMode(int adapter);
// The display's own modes, each offered in 32 and in 16 bits: the game renders into
// an offscreen target, so either depth works on any display.
std::vector<DisplayMode> Modes(int adapter);
// Whether a device with this back-buffer format can be made, full screen or windowed.
bool CanUseBackBuffer(PixelFormat format, bool windowed);
bool CanUseDepthFormat(DepthFormat format);
std::string LastError();
// What happens when the connection to the display is lost for good (its X server went
// away). The handler runs on the thread that noticed and must call neither SDL nor GL;
// then the process ends at once with the exit code, without exit handlers or static
// destructors, which would wait on the dead connection for ever. Kept across Init.
using LostHandler = void (*)();
void SetLostHandler(LostHandler handler, int exitCode);
// Runs the handler once and ends the process. Xlib calls it on every thread that meets
// the broken connection: a later caller on another thread waits for the first one's
// handler to finish (so what it logs and saves is complete) instead of ending first.
[[noreturn]] void EndForLostDisplay();
} // namespace Display

// The one window of the game, with an OpenGL 3.3 core context made on it by the
// graphics device. Sizes are in game pixels (the configured screen size); the
// drawable may be larger (full screen, high-density displays).
class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Title in the game's 8-bit text. Full screen is the desktop's full screen.
    bool Create(std::string_view title, int width, int height, bool fullScreen, bool visible = true);
    void Destroy();
    bool IsOpen() const { return m_window != nullptr; }

    void SetTitle(std::string_view title);
    void SetSize(int width, int height);
    void SetFullScreen(bool fullScreen);
    void SetPosition(int x, int y);
    void Show();
    void Hide();
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The size in real pixels that Present draws into.
    void DrawableSize(int& width, int& height) const;
    // The window id that the platform's events carry.
    uint32_t Id() const;

    // Where Present last put the game picture inside the drawable (pixels of the
    // drawable), so the message layer maps mouse positions back to game pixels.
    void SetContentRect(int x, int y, int width, int height, int gameWidth, int gameHeight);
    void WindowToGame(int windowX, int windowY, int& gameX, int& gameY) const;

    void SetCursorVisible(bool visible);
    // Keeps the mouse inside the window (full screen cursor clip).
    void SetMouseGrab(bool grab);

    // For the graphics device and the event layer inside the platform only.
    void* NativeHandle() const { return m_window; }

private:
    void* m_window = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_fullScreen = false;
    int m_contentX = 0, m_contentY = 0, m_contentW = 0, m_contentH = 0;
    int m_gameW = 0, m_gameH = 0;
};

} // namespace Platform

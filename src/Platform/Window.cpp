/*
 * Wraps SDL's video subsystem and one SDL window in the platform layer's own types, and maps mouse
 * positions back to game pixels. The Display functions share a flag that Init sets and Quit
 * clears; while it is off, the adapter and mode queries answer with empty or default values.
 * Window::Create starts the subsystem itself, makes the window and records a first content
 * rectangle, which WindowToGame later inverts. On X11, Init also hooks the loss of the server
 * connection, which leads to EndForLostDisplay and the end of the process.
 */
#include "Platform/Window.h"

#include "Platform/Text.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <thread>
#include <unistd.h>

namespace Platform {

// Unknown gives 0, so a row size worked out from it is 0 too; 640 pixels of R5G6B5 take 1280
// bytes.
int BytesPerPixel(PixelFormat format) {
    switch (format) {
    case PixelFormat::A8R8G8B8:
    case PixelFormat::X8R8G8B8:
        return 4;
    case PixelFormat::A4R4G4B4:
    case PixelFormat::A1R5G5B5:
    case PixelFormat::X1R5G5B5:
    case PixelFormat::R5G6B5:
        return 2;
    default:
        return 0;
    }
}

int DepthBitsOf(DepthFormat format) {
    switch (format) {
    case DepthFormat::D16:
        return 16;
    case DepthFormat::D15S1:
        return 15;
    case DepthFormat::D24X8:
    case DepthFormat::D24X4S4:
    case DepthFormat::D24S8:
        return 24;
    case DepthFormat::D32:
        return 32;
    default:
        return 0;
    }
}

// D24X8 has unused bits rather than stencil bits, so it falls to the default with D16 and D32.
int StencilBitsOf(DepthFormat format) {
    switch (format) {
    case DepthFormat::D15S1:
        return 1;
    case DepthFormat::D24X4S4:
        return 4;
    case DepthFormat::D24S8:
        return 8;
    default:
        return 0;
    }
}

namespace Display {

namespace {
// A plain bool without a lock: Init, Quit and the queries that read it belong on one thread.
bool g_videoUp = false;
// Written when Init fails and not cleared by a later success, so it only means something right
// after Init returned false.
std::string g_lastError;
LostHandler g_lostHandler = nullptr;
int g_lostExitCode = 1;

std::atomic<bool> g_ending{false};
// Starts as the id of no thread. A second caller that arrives before the first has stored its id
// therefore still sees a foreign id and waits.
std::atomic<std::thread::id> g_endingThread{};

// Xlib calls this once its connection is broken and would call exit afterwards.
int OnDisplayLost(void*) { EndForLostDisplay(); }

// The X library is SDL's, loaded by it at run time; without it there is no X display.
void CatchDisplayLoss() {
    // DriverName reads g_videoUp, so this has to run after Init has set the flag; earlier the name
    // would be empty and no handler would be installed.
    if (DriverName() != "x11")
        return;
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so the handler
    // goes into the copy SDL uses.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11)
        return;
    using IOErrorHandler = int (*)(void*);
    using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
    if (auto set = reinterpret_cast<SetIOErrorHandler>(dlsym(x11, "XSetIOErrorHandler")))
        set(OnDisplayLost);
    // Gives back only the reference taken by dlopen above; SDL's own keeps the library loaded.
    dlclose(x11);
}
} // namespace

void SetLostHandler(LostHandler handler, int exitCode) {
    g_lostHandler = handler;
    g_lostExitCode = exitCode;
}

void EndForLostDisplay() {
    // The exchange returns the old value, so exactly one caller sees false and runs the handler.
    if (!g_ending.exchange(true)) {
        // Stored before the handler runs: a loss met again inside it must be recognised as the
        // same thread, or it would wait for itself.
        g_endingThread = std::this_thread::get_id();
        if (g_lostHandler)
            g_lostHandler();
        _exit(g_lostExitCode);
    }
    // Another thread runs the handler and ends the process when it is done; a handler
    // that hangs still ends it after a while. The handler's own thread (a loss met
    // again from inside it) ends at once.
    if (g_endingThread.load() != std::this_thread::get_id())
        for (int i = 0; i < 1000; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The handler's own thread gets here at once, another thread after 1000 sleeps of 10 ms, about
    // ten seconds.
    _exit(g_lostExitCode);
}

// Calls are not counted: a repeated Init does nothing, and a single Quit undoes them all.
bool Init() {
    if (g_videoUp)
        return true;
    // No X input method: it swallows dead keys (the console key on a German layout is one) and
    // eats the key typed after them. Naming a server that does not exist makes Xlib open none.
    setenv("XMODIFIERS", "@im=kv2-no-input-method", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        g_lastError = SDL_GetError();
        return false;
    }
    g_videoUp = true;
    CatchDisplayLoss();
    return true;
}

void Quit() {
    if (!g_videoUp)
        return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_videoUp = false;
}

bool IsInitialised() { return g_videoUp; }

int AdapterCount() {
    if (!g_videoUp)
        return 0;
    // SDL reports an error as a negative number, which becomes "no adapters" here.
    int n = SDL_GetNumVideoDisplays();
    return n < 0 ? 0 : n;
}

std::string DriverName() {
    const char* name = g_videoUp ? SDL_GetCurrentVideoDriver() : nullptr;
    return name ? name : "";
}

static PixelFormat FromSdl(uint32_t format) {
    switch (format) {
    case SDL_PIXELFORMAT_ARGB8888:
        return PixelFormat::A8R8G8B8;
    case SDL_PIXELFORMAT_RGB565:
        return PixelFormat::R5G6B5;
    case SDL_PIXELFORMAT_RGB555:
        return PixelFormat::X1R5G5B5;
    // For example, SDL's RGB888 counts 24 bits and becomes X8R8G8B8, while BGR565 with 16 bits
    // becomes R5G6B5.
    default:
        // 24- and 32-bit formats of every channel order show as X8R8G8B8.
        return SDL_BITSPERPIXEL(format) >= 24 ? PixelFormat::X8R8G8B8 : PixelFormat::R5G6B5;
    }
}

// When the query fails, width and height stay 0 but the format is still X8R8G8B8, so failure shows
// in the size and not in the format.
DisplayMode DesktopMode(int adapter) {
    DisplayMode mode;
    SDL_DisplayMode m;
    if (g_videoUp && SDL_GetDesktopDisplayMode(adapter, &m) == 0) {
        mode.width = m.w;
        mode.height = m.h;
        mode.refreshRate = m.refresh_rate;
        mode.format = m.format ? FromSdl(m.format) : PixelFormat::X8R8G8B8;
    }
    if (mode.format == PixelFormat::Unknown)
        mode.format = PixelFormat::X8R8G8B8;
    return mode;
}

std::vector<DisplayMode> Modes(int adapter) {
    std::vector<DisplayMode> modes;
    if (!g_videoUp)
        return modes;
    // A negative count on error skips the loop and leaves the list empty.
    int n = SDL_GetNumDisplayModes(adapter);
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(adapter, i, &m) != 0 || m.w <= 0 || m.h <= 0)
            continue;
        for (PixelFormat f : {PixelFormat::X8R8G8B8, PixelFormat::R5G6B5}) {
            DisplayMode d{m.w, m.h, m.refresh_rate, f};
            // SDL may list one size several times with different pixel formats. The format is
            // replaced here, so 1920x1080 at 60 Hz listed twice would otherwise give four entries
            // instead of two.
            bool seen = std::any_of(modes.begin(), modes.end(), [&](const DisplayMode& o) {
                return o.width == d.width && o.height == d.height && o.refreshRate == d.refreshRate &&
                       o.format == d.format;
            });
            if (!seen)
                modes.push_back(d);
        }
    }
    return modes;
}

bool CanUseBackBuffer(PixelFormat format, bool) {
    return format == PixelFormat::X8R8G8B8 || format == PixelFormat::A8R8G8B8 || format == PixelFormat::R5G6B5 ||
           format == PixelFormat::X1R5G5B5;
}

bool CanUseDepthFormat(DepthFormat format) {
    // Depth without stencil bits that OpenGL renderbuffers offer.
    return format == DepthFormat::D16 || format == DepthFormat::D24X8 || format == DepthFormat::D24S8 ||
           format == DepthFormat::D32;
}

std::string LastError() { return g_lastError; }

} // namespace Display

Window::~Window() { Destroy(); }

bool Window::Create(std::string_view title, int width, int height, bool fullScreen, bool visible) {
    // The old window goes first, so a failed Create leaves the object closed.
    Destroy();
    if (!Display::Init())
        return false;
    // SDL applies these attributes to windows created afterwards, so they must come before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (fullScreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    std::string utf8 = Cp1252ToUtf8(title);
    SDL_Window* w =
        SDL_CreateWindow(utf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!w)
        return false;
    m_window = w;
    m_width = width;
    m_height = height;
    m_fullScreen = fullScreen;
    int dw = 0, dh = 0;
    DrawableSize(dw, dh);
    // Until Present reports its own rectangle, the whole drawable stands for the configured size.
    SetContentRect(0, 0, dw, dh, width, height);
    return true;
}

void Window::Destroy() {
    if (m_window)
        SDL_DestroyWindow(static_cast<SDL_Window*>(m_window));
    m_window = nullptr;
}

void Window::SetTitle(std::string_view title) {
    if (m_window)
        SDL_SetWindowTitle(static_cast<SDL_Window*>(m_window), Cp1252ToUtf8(title).c_str());
}

// In full screen the size is only remembered; SetFullScreen(false) applies it on the way back.
void Window::SetSize(int width, int height) {
    m_width = width;
    m_height = height;
    if (m_window && !m_fullScreen)
        SDL_SetWindowSize(static_cast<SDL_Window*>(m_window), width, height);
}

void Window::SetFullScreen(bool fullScreen) {
    m_fullScreen = fullScreen;
    if (!m_window)
        return;
    SDL_Window* w = static_cast<SDL_Window*>(m_window);
    SDL_SetWindowFullscreen(w, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!fullScreen)
        SDL_SetWindowSize(w, m_width, m_height);
}

void Window::SetPosition(int x, int y) {
    if (m_window && !m_fullScreen)
        SDL_SetWindowPosition(static_cast<SDL_Window*>(m_window), x, y);
}

void Window::Show() {
    if (m_window)
        SDL_ShowWindow(static_cast<SDL_Window*>(m_window));
}

void Window::Hide() {
    if (m_window)
        SDL_HideWindow(static_cast<SDL_Window*>(m_window));
}

// Falls back to the configured size without a window or when SDL reports nothing usable, so both
// outputs are always set.
void Window::DrawableSize(int& width, int& height) const {
    width = m_width;
    height = m_height;
    if (!m_window)
        return;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(m_window), &width, &height);
    if (width <= 0 || height <= 0) {
        width = m_width;
        height = m_height;
    }
}

uint32_t Window::Id() const { return m_window ? SDL_GetWindowID(static_cast<SDL_Window*>(m_window)) : 0; }

void Window::SetContentRect(int x, int y, int width, int height, int gameWidth, int gameHeight) {
    m_contentX = x;
    m_contentY = y;
    m_contentW = width;
    m_contentH = height;
    m_gameW = gameWidth;
    m_gameH = gameHeight;
}

void Window::WindowToGame(int windowX, int windowY, int& gameX, int& gameY) const {
    // Without a picture to map to, the position passes through unchanged and unclamped; this also
    // keeps the divisions below from dividing by zero.
    if (m_contentW <= 0 || m_contentH <= 0 || !m_window) {
        gameX = windowX;
        gameY = windowY;
        return;
    }
    // Events come in window points; the content rectangle is in drawable pixels.
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(m_window), &ww, &wh);
    DrawableSize(dw, dh);
    double px = ww > 0 ? windowX * static_cast<double>(dw) / ww : windowX;
    double py = wh > 0 ? windowY * static_cast<double>(dh) / wh : windowY;
    // Example: a 960-point window with a 1920-pixel drawable shows an 800-wide game 1440 pixels
    // wide at x 240. Point 480 becomes pixel 960, then (960 - 240) * 800 / 1440 = 400.
    int gx = static_cast<int>((px - m_contentX) * m_gameW / m_contentW);
    int gy = static_cast<int>((py - m_contentY) * m_gameH / m_contentH);
    // Positions on the bars beside the picture land on its nearest edge. The inner max keeps the
    // upper bound from falling below 0, which std::clamp requires.
    gameX = std::clamp(gx, 0, std::max(0, m_gameW - 1));
    gameY = std::clamp(gy, 0, std::max(0, m_gameH - 1));
}

void Window::SetCursorVisible(bool visible) {
    if (Display::IsInitialised())
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void Window::SetMouseGrab(bool grab) {
    if (m_window)
        SDL_SetWindowGrab(static_cast<SDL_Window*>(m_window), grab ? SDL_TRUE : SDL_FALSE);
}

} // namespace Platform

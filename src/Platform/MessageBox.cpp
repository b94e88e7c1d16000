/*
 * Delivers a message box to the first outlet that takes it: an installed sink, SDL's box, or
 * standard error. The sink gets the text unconverted, the others get UTF-8.
 */
#include "Platform/MessageBox.h"

#include "Platform/Text.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Platform {

namespace {
MessageBoxSink& Sink() {
    static MessageBoxSink sink;
    return sink;
}
} // namespace

void SetMessageBoxSink(MessageBoxSink sink) { Sink() = std::move(sink); }

// CI or an offscreen or dummy SDL driver decides first; otherwise a non-empty X11 or Wayland
// display is needed.
bool IsHeadless() {
    const char* ci = std::getenv("CI");
    if (ci && *ci)
        return true;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return true;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(display && *display) && !(wayland && *wayland);
}

void ShowMessageBox(std::string_view caption, std::string_view text) {
    if (Sink()) {
        Sink()(std::string(caption), std::string(text));
        return;
    }
    std::string c = Cp1252ToUtf8(caption);
    std::string t = Cp1252ToUtf8(text);
    // A box SDL fails to show also ends up on standard error.
    if (!IsHeadless() && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, c.c_str(), t.c_str(), nullptr) == 0)
        return;
    std::fprintf(stderr, "[%s] %s\n", c.c_str(), t.c_str());
    std::fflush(stderr);
}

} // namespace Platform

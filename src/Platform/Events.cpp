/*
 * Translates SDL events into Windows-style messages and keeps the cursor position and the key
 * table in step with them. AttachEvents installs Pump as the message queue's event pump; Pump
 * drains SDL and hands what it gets to Translate, which updates the key table before it posts, so
 * the flags packed into mouse messages already include the button concerned. Injected events enter
 * at Translate as well and so take the same path as real ones. The window, the last cursor
 * position and the console key's two flags are shared state that AttachEvents resets.
 */
#include "Platform/Events.h"

#include "Platform/Input.h"

#include "Platform/Messages.h"
#include "Platform/Process.h"
#include "Platform/Text.h"
#include "Platform/Window.h"

#include <SDL.h>
#include <cstdio>
#include <cstring>

namespace Platform {

namespace {
// Null while detached; window points then pass through ToGame unscaled.
Window* g_window = nullptr;
// The console key's own character is dropped only when it is the very next event: on a layout
// where that key is a dead key no text follows, and the next typed character must survive.
bool g_dropNextText = false;
// True between the console key's press and its release, which lets a release notice that its press
// was never seen.
bool g_consoleKeyDown = false;
// Last known position in game pixels. Wheel messages and GetCursorPosition read it.
int g_mouseX = 0, g_mouseY = 0;

void ToGame(int wx, int wy, int& gx, int& gy) {
    if (g_window)
        g_window->WindowToGame(wx, wy, gx, gy);
    else {
        gx = wx;
        gy = wy;
    }
}

// Built from the key table rather than from the event, so a caller must record a button with
// SetKeyDown first. Left button and Shift held together give 0x0005.
uintptr_t MouseKeyFlags() {
    uintptr_t f = 0;
    if (IsKeyDown(1))
        f |= 0x0001;
    if (IsKeyDown(2))
        f |= 0x0002;
    if (IsKeyDown(16))
        f |= 0x0004;
    if (IsKeyDown(17))
        f |= 0x0008;
    if (IsKeyDown(4))
        f |= 0x0010;
    return f;
}

void PostMouse(uint32_t message, int wx, int wy) {
    // Stores the converted position before posting, so the message and GetCursorPosition report
    // the same point.
    ToGame(wx, wy, g_mouseX, g_mouseY);
    PostMessage(message, MouseKeyFlags(), MakeLParam(g_mouseX, g_mouseY));
}

void PostConsoleKeyDown(intptr_t lparam) {
    SetKeyDown(220, true);
    g_consoleKeyDown = true;
    PostMessage(WM_KEYDOWN, 220, lparam);
}

void Translate(const SDL_Event& e) {
    // An event of another type between the key press and its text cancels the drop, so text typed
    // later is kept.
    if (e.type != SDL_TEXTINPUT)
        g_dropNextText = false;
    switch (e.type) {
    case SDL_QUIT:
        PostMessage(WM_CLOSE);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE)
            PostMessage(WM_CLOSE);
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            PostMessage(WM_ACTIVATEAPP, 1);
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            PostMessage(WM_ACTIVATEAPP, 0);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int vk = VirtualKeyFor(e.key.keysym.scancode, e.key.keysym.sym);
        if (vk == 0)
            break;
        bool down = e.type == SDL_KEYDOWN;
        // Bit 30 of lparam: the key was down before (auto-repeat).
        intptr_t lparam = 1 | (e.key.repeat ? (1 << 30) : 0);
        if (vk == 220) {
            if (down)
                PostConsoleKeyDown(lparam);
            else {
                // An input method that swallowed the dead key's press still lets its release through.
                if (!g_consoleKeyDown)
                    PostConsoleKeyDown(1);
                g_consoleKeyDown = false;
                SetKeyDown(220, false);
                PostMessage(WM_KEYUP, 220, lparam);
            }
            g_dropNextText = down; // the console key types nothing
            break;
        }
        SetKeyDown(vk, down);
        PostMessage(down ? WM_KEYDOWN : WM_KEYUP, static_cast<uintptr_t>(vk), lparam);
        if (down) {
            // Keys that produce a character without text input.
            if (vk == 13 || vk == 8 || vk == 27 || vk == 9)
                PostMessage(WM_CHAR, static_cast<uintptr_t>(vk), 1);
        }
        break;
    }
    case SDL_TEXTINPUT: {
        if (g_dropNextText) {
            g_dropNextText = false;
            break;
        }
        // One text event can hold several characters; after conversion a byte is a character, and
        // each is posted as its own message.
        std::string game = Utf8ToCp1252(e.text.text);
        for (unsigned char c : game)
            PostMessage(WM_CHAR, c, 1);
        break;
    }
    case SDL_MOUSEMOTION:
        PostMouse(WM_MOUSEMOVE, e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        int vk = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2 : 4;
        // Recorded before PostMouse reads the flags: a press reports its own button as held, a
        // release does not.
        SetKeyDown(vk, down);
        uint32_t base = vk == 1 ? WM_LBUTTONDOWN : vk == 2 ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
        // Relies on the Windows numbering, where a button's up message is one above its down
        // message and the double click two above: WM_LBUTTONDOWN is 0x201, the others 0x202 and
        // 0x203. Just the second click in a row counts as double; a third posts a plain down
        // again.
        uint32_t msg = down ? (e.button.clicks == 2 ? base + 2 : base) : base + 1;
        PostMouse(msg, e.button.x, e.button.y);
        break;
    }
    case SDL_MOUSEWHEEL: {
        // One notch of y = -1 gives -120, whose 16-bit form 0xFF88 goes into the high half of the
        // parameter, above the key flags.
        int delta = e.wheel.y * 120;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            delta = -delta;
        if (delta != 0)
            PostMessage(WM_MOUSEWHEEL, (static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16) | MouseKeyFlags(),
                        MakeLParam(g_mouseX, g_mouseY));
        break;
    }
    default:
        break;
    }
}

void Pump(bool wait) {
    // A quit signal becomes one quit message; once that is posted, pumping goes on as usual.
    if (QuitSignalReceived() && !QuitPosted()) {
        PostQuitMessage(0);
        return;
    }
    SDL_Event e;
    bool got = false;
    // The wait is cut off after 100 ms, so the caller gets control back and a quit signal is
    // noticed on the next run even when no events arrive. The first event is taken here, and the
    // loop below drains the rest.
    if (wait && SDL_WaitEventTimeout(&e, 100)) {
        Translate(e);
        got = true;
    }
    while (SDL_PollEvent(&e)) {
        Translate(e);
        got = true;
    }
    (void)got;
}
} // namespace

int VirtualKeyFor(int scancode, int keycode) {
    // Tested by position before the layout's character is looked at, which is what makes this key
    // 220 on every layout.
    if (scancode == SDL_SCANCODE_GRAVE)
        return 220;
    // Letters and digits go by the layout's character, so on a French keyboard the key that types
    // "a" gives 'A' wherever it sits.
    if (keycode >= 'a' && keycode <= 'z')
        return keycode - 'a' + 'A';
    if (keycode >= '0' && keycode <= '9')
        return keycode;
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return 112 + (scancode - SDL_SCANCODE_F1);
    // SDL numbers keypad 1 to 9 in sequence with 0 after 9, so keypad 5 gives 101 here while 0
    // needs its own case below.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return 97 + (scancode - SDL_SCANCODE_KP_1);
    switch (scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return 13;
    case SDL_SCANCODE_ESCAPE:
        return 27;
    case SDL_SCANCODE_BACKSPACE:
        return 8;
    case SDL_SCANCODE_TAB:
        return 9;
    case SDL_SCANCODE_SPACE:
        return 32;
    case SDL_SCANCODE_PAGEUP:
        return 33;
    case SDL_SCANCODE_PAGEDOWN:
        return 34;
    case SDL_SCANCODE_END:
        return 35;
    case SDL_SCANCODE_HOME:
        return 36;
    case SDL_SCANCODE_LEFT:
        return 37;
    case SDL_SCANCODE_UP:
        return 38;
    case SDL_SCANCODE_RIGHT:
        return 39;
    case SDL_SCANCODE_DOWN:
        return 40;
    case SDL_SCANCODE_INSERT:
        return 45;
    case SDL_SCANCODE_DELETE:
        return 46;
    case SDL_SCANCODE_PAUSE:
        return 19;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
        return 16;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
        return 17;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
        return 18;
    case SDL_SCANCODE_KP_0:
        return 96;
    case SDL_SCANCODE_KP_MULTIPLY:
        return 106;
    case SDL_SCANCODE_KP_PLUS:
        return 107;
    case SDL_SCANCODE_KP_MINUS:
        return 109;
    case SDL_SCANCODE_KP_PERIOD:
        return 110;
    case SDL_SCANCODE_KP_DIVIDE:
        return 111;
    case SDL_SCANCODE_MINUS:
        return 189;
    case SDL_SCANCODE_EQUALS:
        return 187;
    case SDL_SCANCODE_COMMA:
        return 188;
    case SDL_SCANCODE_PERIOD:
        return 190;
    case SDL_SCANCODE_SLASH:
        return 191;
    case SDL_SCANCODE_SEMICOLON:
        return 186;
    case SDL_SCANCODE_LEFTBRACKET:
        return 219;
    case SDL_SCANCODE_RIGHTBRACKET:
        return 221;
    case SDL_SCANCODE_APOSTROPHE:
        return 222;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSBACKSLASH:
        return 226;
    default:
        return 0;
    }
}

namespace {
// Until the pointer moves over the window no event says where it is. Where it is already over
// the window it is taken from there; elsewhere it stands in the middle of the screen, at no
// edge: a corner would scroll the view by itself and cancel the arrow keys.
void PlaceStartPointer(Window* window) {
    if (!window) {
        g_mouseX = g_mouseY = 0;
        return;
    }
    auto* native = static_cast<SDL_Window*>(window->NativeHandle());
    // SDL's mouse state is relative to the window that has the mouse, so it is used just when that
    // is this window. It is in window points and still needs ToGame.
    if (native && SDL_GetMouseFocus() == native) {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        ToGame(x, y, g_mouseX, g_mouseY);
        return;
    }
    g_mouseX = window->Width() / 2;
    g_mouseY = window->Height() / 2;
}
} // namespace

void AttachEvents(Window* window) {
    // Set before PlaceStartPointer, which converts the pointer position through g_window.
    g_window = window;
    g_dropNextText = false;
    g_consoleKeyDown = false;
    PlaceStartPointer(window);
    ResetKeyStates();
    SDL_StartTextInput();
    SetEventPump(Pump);
    // The shown window is the active one, as on the desktop it came from.
    PostMessage(WM_ACTIVATEAPP, 1);
}

void DetachEvents() {
    SetEventPump(nullptr);
    g_window = nullptr;
}

void GetCursorPosition(int& x, int& y) {
    x = g_mouseX;
    y = g_mouseY;
}

} // namespace Platform

namespace Platform {

void InjectKey(bool down, int scancode, int keycode, bool repeat) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    e.key.keysym.sym = keycode;
    e.key.repeat = repeat ? 1 : 0;
    Translate(e);
}

void InjectText(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Text longer than the event's fixed buffer is cut off, so a long string has to be injected in
    // pieces. The text is also subject to the drop after a console key press.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    Translate(e);
}

void InjectMouseButton(int button, bool down, int clicks, int x, int y) {
    // The button uses SDL's numbering; a clicks value of 2 on a press posts a double click in
    // place of a down message.
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = static_cast<Uint8>(button);
    e.button.clicks = static_cast<Uint8>(clicks);
    e.button.x = x;
    e.button.y = y;
    Translate(e);
}

void InjectMouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    Translate(e);
}

} // namespace Platform

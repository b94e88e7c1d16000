#pragma once
#include <cstdint>
#include <functional>

namespace Platform {

// Windows-style messages: the screens and widgets route them by these numbers.
struct Message {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
// The disc-audio player's end-of-track notification: wParam MCI_NOTIFY_SUCCESSFUL
// when the track played to its end, lParam the player's device id.
constexpr uint32_t MM_MCINOTIFY = 0x03B9;
constexpr uintptr_t MCI_NOTIFY_SUCCESSFUL = 0x0001;
constexpr uint32_t WM_USER = 0x0400;

// x and y packed as 16-bit halves, as the game unpacks them.
constexpr intptr_t MakeLParam(int x, int y) {
    return static_cast<intptr_t>(
        static_cast<uint32_t>((static_cast<uint32_t>(y) & 0xFFFF) << 16 | (static_cast<uint32_t>(x) & 0xFFFF)));
}
constexpr int LParamX(intptr_t l) { return static_cast<int16_t>(static_cast<uint32_t>(l) & 0xFFFF); }
constexpr int LParamY(intptr_t l) { return static_cast<int16_t>((static_cast<uint32_t>(l) >> 16) & 0xFFFF); }

// The message queue of the one thread. The window layer feeds it with the events
// it translates; Peek first gives the pump a chance to do so. PostMessage may also
// be called from the platform's own service threads (end of a music track).
void PostMessage(const Message& msg);
void PostMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
bool PeekMessage(Message& out, bool remove = true);
// Blocks until a message arrives (or the pump wakes).
void WaitMessage();
void PostQuitMessage(int exitCode);
bool QuitPosted();
int QuitExitCode();
// Empties the queue and forgets a posted quit (tests, restart).
void ResetMessageQueue();

// The window layer's translator of platform events into messages.
void SetEventPump(std::function<void(bool wait)> pump);

// Hands a message to the window procedure that the shell installed (nothing
// happens before one is installed). Loops of their own, such as the video
// player's, dispatch through it.
void DispatchMessage(const Message& msg);
void SetMessageDispatcher(std::function<void(const Message&)> dispatcher);

} // namespace Platform

#pragma once
#include <cstdint>
#include <functional>

namespace Platform {

class Window;

// Turns the window's events into the game's messages: Windows virtual-key codes,
// WM_CHAR in the game's 8-bit text, mouse positions in game pixels packed as 16-bit
// halves, double clicks as down/up/double-click/up, activation and close. Installs
// itself as the message queue's event pump.
void AttachEvents(Window* window);
void DetachEvents();

// The cursor position in game pixels.
void GetCursorPosition(int& x, int& y);

// The virtual-key code of a platform key (scancode and keycode), 0 when it has none.
// The key left of "1" is 220 on every layout.
int VirtualKeyFor(int scancode, int keycode);

} // namespace Platform

namespace Platform {
// Feeds synthetic platform events through the same translation (scripted input and
// tests). Scancodes are the USB keyboard usage ids; keycodes are the layout's characters.
void InjectKey(bool down, int scancode, int keycode, bool repeat = false);
void InjectText(const char* utf8);
// button 1 left, 2 middle, 3 right; x and y in window points.
void InjectMouseButton(int button, bool down, int clicks, int x, int y);
void InjectMouseMotion(int x, int y);
} // namespace Platform

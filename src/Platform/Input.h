#pragma once

namespace Platform {

// Windows virtual-key codes the game compares (mouse buttons count as keys).
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;

// The asynchronous state of keys and mouse buttons: held or not, as the event
// translation last saw it. Codes outside 0..255 are never held.
bool IsKeyDown(int virtualKey);
// Set by the event translation (and by tests).
void SetKeyDown(int virtualKey, bool down);
void ResetKeyStates();

} // namespace Platform

/*
 * Keeps one shared table of 256 held flags, all false at first; writes to codes outside 0..255 are
 * dropped, so those codes read as not held.
 */
#include "Platform/Input.h"

#include <array>

namespace Platform {

namespace {
std::array<bool, 256>& Keys() {
    static std::array<bool, 256> keys{};
    return keys;
}
} // namespace

bool IsKeyDown(int virtualKey) { return virtualKey >= 0 && virtualKey < 256 && Keys()[virtualKey]; }

void SetKeyDown(int virtualKey, bool down) {
    if (virtualKey >= 0 && virtualKey < 256)
        Keys()[virtualKey] = down;
}

void ResetKeyStates() { Keys().fill(false); }

} // namespace Platform

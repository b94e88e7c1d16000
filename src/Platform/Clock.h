#pragma once
#include <cstdint>

namespace Platform {

// The one clock of the program: a 32-bit wrapping millisecond tick count and a
// high-resolution counter. Tests switch it to manual mode and drive it by hand.
class Clock {
public:
    static uint32_t GetTickCount();
    static int64_t GetPerformanceCounter();
    static int64_t GetPerformanceFrequency();

    // Manual mode: time stands still until Advance is called.
    static void SetManual(bool manual, uint32_t startTicks = 0);
    static bool IsManual();
    static void Advance(uint32_t milliseconds);
    static void SetTicks(uint32_t ticks);

    // Blocks for the given time (in manual mode it only advances the clock).
    static void Sleep(uint32_t milliseconds);
};

} // namespace Platform

/*
 * Serves time in microseconds from a single source, either the steady clock or a hand-driven
 * counter, so the tick count and the performance counter agree in both modes.
 */
#include "Platform/Clock.h"

#include <chrono>
#include <thread>

namespace Platform {

namespace {
bool g_manual = false;
uint64_t g_manualMicros = 0;

uint64_t RealMicros() {
    using namespace std::chrono;
    // The first reading fixes the origin, so real time starts near zero.
    static const steady_clock::time_point start = steady_clock::now();
    return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now() - start).count());
}

uint64_t NowMicros() { return g_manual ? g_manualMicros : RealMicros(); }
} // namespace

// The cast keeps the low 32 bits: ticks wrap to 0 after 4294967295 ms, about 49.7 days.
uint32_t Clock::GetTickCount() { return static_cast<uint32_t>(NowMicros() / 1000u); }

int64_t Clock::GetPerformanceCounter() { return static_cast<int64_t>(NowMicros()); }

int64_t Clock::GetPerformanceFrequency() { return 1000000; }

void Clock::SetManual(bool manual, uint32_t startTicks) {
    g_manual = manual;
    g_manualMicros = static_cast<uint64_t>(startTicks) * 1000u;
}

bool Clock::IsManual() { return g_manual; }

void Clock::Advance(uint32_t milliseconds) { g_manualMicros += static_cast<uint64_t>(milliseconds) * 1000u; }

void Clock::SetTicks(uint32_t ticks) { g_manualMicros = static_cast<uint64_t>(ticks) * 1000u; }

void Clock::Sleep(uint32_t milliseconds) {
    if (g_manual) {
        Advance(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace Platform

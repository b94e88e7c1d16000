#pragma once
#include <cstdint>

constexpr int32_t kTicksPerGameMinute = 1200;
constexpr int32_t kDefaultTimeScale = 60;

// The world's time of day in game minutes; it advances by ticks of 50 ms.
struct SDayClock {
    int32_t iHour = 12;
    int32_t iMinute = 0;
    // Game minutes since midnight at time scale 60.
    int32_t iMinuteCounter = 720;
    // Ticks into the current minute, 0..1199.
    int32_t iTickCounter = 0;

    // One tick; the clock counts only while it runs. A larger time scale makes the
    // day pass more slowly; a scale below 1 counts as the default.
    void Advance(bool clockRuns, int32_t timeScale);
    // Hour and minute from the counters.
    void UpdateTimeOfDay(bool clockRuns, int32_t timeScale);
};

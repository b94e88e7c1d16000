/*
 * Turns 50 ms ticks into minutes and works out the hour and minute of a 24-hour day afresh from
 * the two counters on every tick.
 */
#include "World/Environment/DayClock.h"

void SDayClock::Advance(bool clockRuns, int32_t timeScale) {
    if (clockRuns) {
        ++iTickCounter;
        while (iTickCounter >= kTicksPerGameMinute) {
            iTickCounter -= kTicksPerGameMinute;
            ++iMinuteCounter;
        }
    }
    UpdateTimeOfDay(clockRuns, timeScale);
}

void SDayClock::UpdateTimeOfDay(bool clockRuns, int32_t timeScale) {
    int64_t minutes;
    if (clockRuns) {
        if (timeScale < 1)
            timeScale = kDefaultTimeScale;
        // (counter + ticks / 1200) / scale * 60, truncated; in integers so that a whole
        // minute never comes out one short.
        int64_t ticks = static_cast<int64_t>(iMinuteCounter) * kTicksPerGameMinute + iTickCounter;
        // At scale 120, 720 minutes and 600 ticks give 864600 * 60 / 144000 = 360, which is 06:00.
        minutes = ticks * 60 / (static_cast<int64_t>(kTicksPerGameMinute) * timeScale);
    } else {
        // A stopped clock shows the bare counter, without scale or ticks.
        minutes = iMinuteCounter;
    }
    minutes %= 24 * 60;
    if (minutes < 0)
        minutes += 24 * 60;
    int64_t minute = minutes % 60;
    int64_t hour = minutes / 60;
    iMinute = static_cast<int32_t>(minute);
    iHour = static_cast<int32_t>(hour);
}

#pragma once
#include <cstdint>

// The time of day of the game screen's world, turned into what drawing needs.

struct SDaylightKey {
    int32_t iMinute;
    uint32_t uColor; // ARGB
};
extern const SDaylightKey g_DaylightKeys[10];

// The source of the clock: -1 while there is no game screen, otherwise the minute of
// the day of its world (0..1439; 720 when it has no world). The game screen sets it.
using DayClockSource = int (*)();
void SetDayClockSource(DayClockSource source);

int32_t GetDayPhase();
bool NextWindowLightState(bool lit);
bool NextLampState(bool current);
uint32_t GetNightShade();
uint32_t GetDaylightColor();

/*
 * Turns the minute delivered by the installed clock source into a day phase, light states and
 * colours. The functions ask the clock anew on each call and have a fixed answer for when there is
 * none.
 */
#include "Base/DayTime.h"

#include "Platform/Random.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

// Minutes must ascend, because GetDaylightColor searches neighbouring pairs; the last key blends
// over midnight into the first.
const SDaylightKey g_DaylightKeys[10] = {
    {300, 0xFF213038u},  {420, 0xFF8285B4u},  {540, 0xFFF0F0D6u},  {720, 0xFFFFFFFFu},  {960, 0xFFFFFFFFu},
    {1020, 0xFFF9F9D2u}, {1140, 0xFFCEC298u}, {1200, 0xFFAEA77Eu}, {1320, 0xFF202835u}, {1380, 0xFF1D2028u},
};

namespace {
DayClockSource g_source = nullptr;

// -1 without a game screen.
int Minutes() { return g_source ? g_source() : -1; }
} // namespace

void SetDayClockSource(DayClockSource source) { g_source = source; }

int32_t GetDayPhase() {
    int m = Minutes();
    if (m < 0)
        return 2;
    // Phase 6 is what remains, 22:00 to 4:59, so it spans midnight. Without a clock the phase is
    // 2, as at noon.
    int h = (m % 1440) / 60;
    if (h >= 5 && h < 10)
        return 0;
    if (h < 12 && h >= 10)
        return 1;
    if (h >= 12 && h < 16)
        return 2;
    if (h >= 16 && h < 18)
        return 3;
    if (h >= 18 && h < 20)
        return 4;
    if (h >= 20 && h < 22)
        return 5;
    return 6;
}

bool NextWindowLightState(bool lit) {
    int p = GetDayPhase();
    int r = Platform::Rand();
    if (p == 1 || p == 2 || p == 3)
        return false;
    struct Odds {
        int goDark, lightUp;
    };
    // Thresholds for the random number: in phase 5 a 30 turns a lit window dark but leaves a dark
    // one dark.
    const Odds odds = p == 0 ? Odds{10, 4} : p == 4 ? Odds{10, 10} : p == 5 ? Odds{50, 4} : Odds{100, 2};
    if (lit && r < odds.goDark)
        return false;
    if (!lit && r < odds.lightUp)
        return true;
    return lit;
}

bool NextLampState(bool) {
    int p = GetDayPhase();
    return !(p == 1 || p == 2 || p == 3);
}

uint32_t GetNightShade() {
    int m = Minutes();
    if (m < 0)
        return 0xFF000000u;
    float x = static_cast<float>(m) * 0.00069444446f * 6.283f;
    // Midnight gives a negative value, raised to 20; noon gives about 382, cut to 255.
    int v = static_cast<int>(255.0f * ((0.5f - std::cos(x)) - 0.5f * std::sin(x)));
    if (v < 20)
        v = 20;
    if (v > 255)
        v = 255;
    return static_cast<uint32_t>(v) << 24;
}

uint32_t GetDaylightColor() {
    int m = Minutes();
    if (m < 0)
        return 0xFFFFFFFFu;
    m %= 1440;
    if (m >= 720 && m < 960)
        return 0xFFFFFFFFu;
    int k = 9;
    for (int i = 0; i < 9; ++i)
        if (g_DaylightKeys[i].iMinute <= m && m < g_DaylightKeys[i + 1].iMinute) {
            k = i;
            break;
        }
    const SDaylightKey& a = g_DaylightKeys[k];
    const SDaylightKey& b = g_DaylightKeys[(k + 1) % 10];
    int start = a.iMinute, end = b.iMinute;
    // Times past midnight move up a day: minute 0 becomes 1440 between 1380 and 1740, so f is
    // 60/360.
    if (m < start)
        m += 1440;
    if (end < start)
        end += 1440;
    float f = static_cast<float>(m - start) / static_cast<float>(std::abs(end - start));
    uint32_t out = 0xFF000000u;
    for (int shift : {16, 8, 0}) {
        int ca = (a.uColor >> shift) & 0xFF, cb = (b.uColor >> shift) & 0xFF;
        int c = static_cast<int>(ca * (1.0f - f) + cb * f);
        if (c > 255)
            c = 255;
        out |= static_cast<uint32_t>(c) << shift;
    }
    return out;
}

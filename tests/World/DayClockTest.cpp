/*
 * Advances a fresh clock tick by tick from a chosen minute counter and compares the hour, the
 * minute and both counters at the end. Each case starts its own clock, so no case depends on an
 * earlier one.
 */
#include "World/Environment/DayClock.h"

#include <gtest/gtest.h>

namespace {
SDayClock RunClock(int ticks, bool runs, int scale, int startMinutes = 720) {
    SDayClock clock;
    clock.iMinuteCounter = startMinutes;
    for (int i = 0; i < ticks; ++i)
        clock.Advance(runs, scale);
    return clock;
}
} // namespace

TEST(DayClock, TimeOfDayByTicksAndScale) {
    struct Case {
        int ticks;
        bool runs;
        int scale;
        int start;
        int hour, minute, counter, tick;
    };
    // 1200 running ticks make one step of the minute counter, and the time shown is that counter
    // times 60 over the scale: 721 at scale 120 gives 360 minutes, so 6:00. The counter itself
    // runs on past a day, 1439 becoming 1440 at 0:00.
    const Case cases[] = {
        {1, true, 60, 720, 12, 0, 720, 1},     {1199, true, 60, 720, 12, 0, 720, 1199},
        {1200, true, 60, 720, 12, 1, 721, 0}, // the wrap tick shows 12:01, not 12:02
        {1201, true, 60, 720, 12, 1, 721, 1},  {2400, true, 60, 720, 12, 2, 722, 0},
        {1200, true, 120, 720, 6, 0, 721, 0},                                       // a larger scale slows the day
        {1200, true, 30, 720, 0, 2, 721, 0},                                        // 1442 minutes wrap past midnight
        {1200, false, 60, 720, 12, 0, 720, 0}, {1200, true, 0, 720, 12, 1, 721, 0}, // no division by a zero scale
        {1200, true, -5, 720, 12, 1, 721, 0},  {1200, true, 60, 1439, 0, 0, 1440, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ticks << " ticks, scale " << c.scale << ", from " << c.start);
        SDayClock clock = RunClock(c.ticks, c.runs, c.scale, c.start);
        EXPECT_EQ(clock.iHour, c.hour);
        EXPECT_EQ(clock.iMinute, c.minute);
        EXPECT_EQ(clock.iMinuteCounter, c.counter);
        EXPECT_EQ(clock.iTickCounter, c.tick);
    }
}

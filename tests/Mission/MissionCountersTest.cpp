/*
 * Checks that the decrement methods of the mission counters stop at zero and leave the other
 * counters alone. A table pairs a method with the field it should change, and one loop runs the
 * same three calls on a fresh object for each pair. Seeing the object as a plain array of numbers
 * lets the loop notice a change in a field that the table does not name.
 */
#include "Mission/MissionCounters.h"

#include <gtest/gtest.h>

TEST(MissionCounters, EveryDecrementStopsAtZeroAndTouchesOnlyItsCounter) {
    using Dec = void (CMissionCounters::*)(int32_t);
    struct Row {
        Dec op;
        int32_t CMissionCounters::*counter;
    };
    // A new decrement method is tested only once it has a row here.
    const Row rows[] = {
        {&CMissionCounters::DecBurningObjects, &CMissionCounters::BurningObjects},
        {&CMissionCounters::DecCurrentInjuredCivils, &CMissionCounters::CurrentInjuredCivils},
        {&CMissionCounters::DecCurrentInjuredRole3, &CMissionCounters::CurrentInjuredRole3},
        {&CMissionCounters::DecCurrentInjuredTaskforce, &CMissionCounters::CurrentInjuredTaskforce},
        {&CMissionCounters::DecCurrentInjuredGangsters, &CMissionCounters::CurrentInjuredGangsters},
        {&CMissionCounters::DecCurrentRadioActiveContaminatedCivils,
         &CMissionCounters::CurrentRadioActiveContaminatedCivils},
        {&CMissionCounters::DecCurrentRadioActiveContaminatedTaskforce,
         &CMissionCounters::CurrentRadioActiveContaminatedTaskforce},
        {&CMissionCounters::DecCurrentChemicalContaminatedCivils, &CMissionCounters::CurrentChemicalContaminatedCivils},
        {&CMissionCounters::DecCurrentChemicalContaminatedTaskforce,
         &CMissionCounters::CurrentChemicalChemicalContaminatedTaskforce},
        {&CMissionCounters::DecCurrentBiologicalContaminatedCivils,
         &CMissionCounters::CurrentBiologicalContaminatedCivils},
        {&CMissionCounters::DecCurrentBiologicalContaminatedTaskforce,
         &CMissionCounters::CurrentBiologicalContaminatedTaskforce},
        {&CMissionCounters::DecCurrentDeadCivils, &CMissionCounters::CurrentDeadCivils},
        {&CMissionCounters::DecCurrentDeadGangsters, &CMissionCounters::CurrentDeadGangsters},
        {&CMissionCounters::DecCurrentDeadTaskforce, &CMissionCounters::CurrentDeadTaskforce},
    };
    // The array view holds only while the class consists of int32_t fields. The assertion stops
    // the build when its size changes, so the number has to be adjusted along with a new counter.
    constexpr int kCounters = sizeof(CMissionCounters) / sizeof(int32_t);
    static_assert(kCounters == 33);
    for (const Row& row : rows) {
        CMissionCounters m;
        int32_t* all = reinterpret_cast<int32_t*>(&m);
        for (int i = 0; i < kCounters; ++i)
            all[i] = 5;
        (m.*row.op)(2);
        EXPECT_EQ(m.*row.counter, 3);
        (m.*row.op)(7);
        EXPECT_EQ(m.*row.counter, 0);
        (m.*row.op)(1);
        EXPECT_EQ(m.*row.counter, 0);
        // The tested counter goes from 5 to 3, then to 0 instead of -4, and stays at 0. Every
        // other field must still hold its 5, so exactly one differs.
        int changed = 0;
        for (int i = 0; i < kCounters; ++i)
            changed += all[i] != 5;
        EXPECT_EQ(changed, 1);
    }
}

/*
 * Checks how deleting a person changes the mission's counters, depending on role, contamination,
 * medical state and whether the person was killed. Changes() sets the counters to 5, applies
 * CountDeletedPerson and returns those that moved, so 6 stands for one more and 4 for one less.
 * The table test compares that list with the expected one, and the last test covers counters that
 * are already at zero.
 */
#include "World/Environment/Statistics.h"
#include "Mission/MissionCounters.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Counter = int32_t CMissionCounters::*;

// Treats the struct as a row of int32_t, which holds as long as CMissionCounters has no members of
// another kind. A counter added later is then filled without a change here.
CMissionCounters AllAt(int32_t v) {
    CMissionCounters m;
    int32_t* all = reinterpret_cast<int32_t*>(&m);
    for (size_t i = 0; i < sizeof(m) / sizeof(int32_t); ++i)
        all[i] = v;
    return m;
}

// The counters that differ from 5 after the deletion, with their new values.
std::vector<std::pair<Counter, int32_t>> Changes(int32_t role, int32_t contamination, int32_t medical, bool killed) {
    // The result follows the order of this list and is compared as a vector. A row in the table
    // below that expects two changes must name them in this order, for example the dead before the
    // injured.
    const Counter every[] = {
        &CMissionCounters::DeadCivils,
        &CMissionCounters::DeadRole3,
        &CMissionCounters::DeadTaskforce,
        &CMissionCounters::DeadGangsters,
        &CMissionCounters::CurrentInjuredCivils,
        &CMissionCounters::CurrentInjuredRole3,
        &CMissionCounters::CurrentInjuredTaskforce,
        &CMissionCounters::CurrentInjuredGangsters,
        &CMissionCounters::CurrentRadioActiveContaminatedCivils,
        &CMissionCounters::CurrentRadioActiveContaminatedTaskforce,
        &CMissionCounters::CurrentChemicalContaminatedCivils,
        &CMissionCounters::CurrentChemicalChemicalContaminatedTaskforce,
        &CMissionCounters::CurrentBiologicalContaminatedCivils,
        &CMissionCounters::CurrentBiologicalContaminatedTaskforce,
        &CMissionCounters::CurrentDeadCivils,
        &CMissionCounters::CurrentDeadGangsters,
        &CMissionCounters::CurrentDeadTaskforce,
    };
    // Starting from 5 leaves room in both directions; from 0 a decrement would be lost, since the
    // counters stop there.
    CMissionCounters m = AllAt(5);
    CountDeletedPerson(m, role, contamination, medical, killed);
    std::vector<std::pair<Counter, int32_t>> out;
    for (Counter c : every)
        if (m.*c != 5)
            out.emplace_back(c, m.*c);
    CMissionCounters total = AllAt(5);
    int differing = 0;
    const int32_t* a = reinterpret_cast<const int32_t*>(&m);
    const int32_t* b = reinterpret_cast<const int32_t*>(&total);
    for (size_t i = 0; i < sizeof(m) / sizeof(int32_t); ++i)
        differing += a[i] != b[i];
    // Compares the whole struct word by word with an untouched one. If more words differ than the
    // list has found, the call has changed a counter that the list does not name.
    EXPECT_EQ(static_cast<size_t>(differing), out.size()) << "a counter outside the list changed";
    return out;
}

} // namespace

TEST(DeletedPersonCounters, ByRoleAndState) {
    using M = CMissionCounters;
    struct Case {
        int32_t role, contamination, medical;
        bool killed;
        std::vector<std::pair<Counter, int32_t>> want;
    };
    // Role 3 has its own counters for dead and injured but shares the civil ones for bodies and
    // contamination: {3, 3, 2} lowers CurrentInjuredRole3 and CurrentChemicalContaminatedCivils.
    // Role 4 shares the civil contamination too, and role 6 is not counted. The killed flag
    // matters for a clean person in state 0; with state 5 or an injury the row gives the same kind
    // of change as without it.
    const Case cases[] = {
        // Healthy and clean: nothing, unless killed on the spot.
        {0, 0, 0, false, {}},
        {0, 0, 0, true, {{&M::DeadCivils, 6}}},
        {3, 0, 0, true, {{&M::DeadRole3, 6}}},
        {4, 0, 0, true, {{&M::DeadGangsters, 6}}},
        {5, 0, 0, true, {{&M::DeadTaskforce, 6}}},
        {6, 0, 0, true, {}},
        // A body in the world.
        {0, 0, 5, true, {{&M::CurrentDeadCivils, 4}}},
        {3, 0, 5, false, {{&M::CurrentDeadCivils, 4}}},
        {4, 0, 5, false, {{&M::CurrentDeadGangsters, 4}}},
        {5, 0, 5, false, {{&M::CurrentDeadTaskforce, 4}}},
        {6, 0, 5, false, {}},
        // Injured.
        {2, 0, 1, false, {{&M::CurrentInjuredCivils, 4}}},
        {3, 0, 4, true, {{&M::CurrentInjuredRole3, 4}}},
        {4, 0, 2, false, {{&M::CurrentInjuredGangsters, 4}}},
        {5, 0, 3, false, {{&M::CurrentInjuredTaskforce, 4}}},
        {6, 0, 3, false, {}},
        // A negative state of a clean person counts as dead and leaves the injured.
        {0, 0, -1, false, {{&M::DeadCivils, 6}, {&M::CurrentInjuredCivils, 4}}},
        {3, 0, -1, false, {{&M::DeadRole3, 6}, {&M::CurrentInjuredRole3, 4}}},
        {5, 0, -2, false, {{&M::DeadTaskforce, 6}, {&M::CurrentInjuredTaskforce, 4}}},
        {5, 2, -2, false, {{&M::CurrentInjuredTaskforce, 4}, {&M::CurrentBiologicalContaminatedTaskforce, 4}}},
        // Contamination and the medical state both apply.
        {0, 1, 0, false, {{&M::CurrentRadioActiveContaminatedCivils, 4}}},
        {5, 1, 0, false, {{&M::CurrentRadioActiveContaminatedTaskforce, 4}}},
        {4, 2, 0, false, {{&M::CurrentBiologicalContaminatedCivils, 4}}},
        {5, 3, 0, false, {{&M::CurrentChemicalChemicalContaminatedTaskforce, 4}}},
        {3, 3, 2, false, {{&M::CurrentInjuredRole3, 4}, {&M::CurrentChemicalContaminatedCivils, 4}}},
        {6, 1, 5, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "role " << c.role << " contamination " << c.contamination << " state "
                                        << c.medical << " killed " << c.killed);
        EXPECT_EQ(Changes(c.role, c.contamination, c.medical, c.killed), c.want);
    }
}

TEST(DeletedPersonCounters, DecrementsStopAtZero) {
    CMissionCounters m;
    // Both counters this call would lower are at 0 in a new struct and must stay there instead of
    // going to -1.
    CountDeletedPerson(m, 5, 1, 5, false);
    EXPECT_EQ(m.CurrentDeadTaskforce, 0);
    EXPECT_EQ(m.CurrentRadioActiveContaminatedTaskforce, 0);
}

/*
 * Lowers the mission's running counters. Each method hands its own field and the amount to
 * DecCounter, which writes the result back through the reference, so the clamping to the range 0
 * to INT32_MAX sits in one place. Taking away more than was counted leaves 0 instead of a negative
 * number.
 */
#include "Mission/MissionCounters.h"

void DecCounter(int32_t& counter, int32_t n) {
    // Widened before the subtraction because a negative n can pass the 32-bit range: 2147483647 -
    // (-1) is 2147483648 here, and the next line cuts it back to INT32_MAX.
    int64_t v = static_cast<int64_t>(counter) - n;
    // A counter of 2 lowered by 5 gives v = -3 and stores 0.
    counter = v < 0 ? 0 : static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v);
}

void CMissionCounters::DecBurningObjects(int32_t n) { DecCounter(BurningObjects, n); }
void CMissionCounters::DecCurrentInjuredCivils(int32_t n) { DecCounter(CurrentInjuredCivils, n); }
void CMissionCounters::DecCurrentInjuredRole3(int32_t n) { DecCounter(CurrentInjuredRole3, n); }
void CMissionCounters::DecCurrentInjuredTaskforce(int32_t n) { DecCounter(CurrentInjuredTaskforce, n); }
void CMissionCounters::DecCurrentInjuredGangsters(int32_t n) { DecCounter(CurrentInjuredGangsters, n); }
void CMissionCounters::DecCurrentRadioActiveContaminatedCivils(int32_t n) {
    DecCounter(CurrentRadioActiveContaminatedCivils, n);
}
void CMissionCounters::DecCurrentRadioActiveContaminatedTaskforce(int32_t n) {
    DecCounter(CurrentRadioActiveContaminatedTaskforce, n);
}
void CMissionCounters::DecCurrentChemicalContaminatedCivils(int32_t n) {
    DecCounter(CurrentChemicalContaminatedCivils, n);
}
void CMissionCounters::DecCurrentChemicalContaminatedTaskforce(int32_t n) {
    DecCounter(CurrentChemicalChemicalContaminatedTaskforce, n);
}
void CMissionCounters::DecCurrentBiologicalContaminatedCivils(int32_t n) {
    DecCounter(CurrentBiologicalContaminatedCivils, n);
}
void CMissionCounters::DecCurrentBiologicalContaminatedTaskforce(int32_t n) {
    DecCounter(CurrentBiologicalContaminatedTaskforce, n);
}
void CMissionCounters::DecCurrentDeadCivils(int32_t n) { DecCounter(CurrentDeadCivils, n); }
void CMissionCounters::DecCurrentDeadGangsters(int32_t n) { DecCounter(CurrentDeadGangsters, n); }
void CMissionCounters::DecCurrentDeadTaskforce(int32_t n) { DecCounter(CurrentDeadTaskforce, n); }

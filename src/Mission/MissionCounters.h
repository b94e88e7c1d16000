#pragma once
#include <cstdint>

// The statistics counters of a mission, in the order the mission keeps them. The
// world and the units lower the "current" ones when a person or a fire leaves the
// game; a lowered counter stops at 0.
struct CMissionCounters {
    int32_t DeadCivils = 0;
    int32_t DeadRole3 = 0;
    int32_t DeadTaskforce = 0;
    int32_t DeadGangsters = 0;
    int32_t InjuredCivils = 0;
    int32_t InjuredRole3 = 0;
    int32_t InjuredTaskforce = 0;
    int32_t InjuredGangsters = 0;
    int32_t DestroyedCivilCars = 0;
    int32_t DestroyedApplicationVehicles = 0;
    int32_t BurnedHouses = 0;
    int32_t BurningHouses = 0;
    int32_t BurnedObjects = 0;
    int32_t BurningObjects = 0;
    int32_t CurrentInjuredCivils = 0;
    int32_t CurrentInjuredRole3 = 0;
    int32_t CurrentInjuredTaskforce = 0;
    int32_t CurrentInjuredGangsters = 0;
    int32_t RadioactiveContaminatedCivils = 0;
    int32_t RadioactiveContaminatedTaskforce = 0;
    int32_t CurrentRadioActiveContaminatedCivils = 0;
    int32_t CurrentRadioActiveContaminatedTaskforce = 0;
    int32_t ChemicalContaminatedCivils = 0;
    int32_t ChemicalContaminatedTaskforce = 0;
    int32_t CurrentChemicalContaminatedCivils = 0;
    int32_t CurrentChemicalChemicalContaminatedTaskforce = 0;
    int32_t BiologicalContaminatedCivils = 0;
    int32_t BiologicalContaminatedTaskforce = 0;
    int32_t CurrentBiologicalContaminatedCivils = 0;
    int32_t CurrentBiologicalContaminatedTaskforce = 0;
    int32_t CurrentDeadCivils = 0;
    int32_t CurrentDeadGangsters = 0;
    int32_t CurrentDeadTaskforce = 0;

    void DecBurningObjects(int32_t n);
    void DecCurrentInjuredCivils(int32_t n);
    void DecCurrentInjuredRole3(int32_t n);
    void DecCurrentInjuredTaskforce(int32_t n);
    void DecCurrentInjuredGangsters(int32_t n);
    void DecCurrentRadioActiveContaminatedCivils(int32_t n);
    void DecCurrentRadioActiveContaminatedTaskforce(int32_t n);
    void DecCurrentChemicalContaminatedCivils(int32_t n);
    void DecCurrentChemicalContaminatedTaskforce(int32_t n);
    void DecCurrentBiologicalContaminatedCivils(int32_t n);
    void DecCurrentBiologicalContaminatedTaskforce(int32_t n);
    void DecCurrentDeadCivils(int32_t n);
    void DecCurrentDeadGangsters(int32_t n);
    void DecCurrentDeadTaskforce(int32_t n);
};

// Subtracts n from a counter and stops at 0.
void DecCounter(int32_t& counter, int32_t n);

#pragma once
#include <cstdint>

struct CMissionCounters;

// Roles of persons as the counters tell them apart.
constexpr int32_t kRoleFavouredVictim = 3;
constexpr int32_t kRoleGangster = 4;
constexpr int32_t kRoleTaskforce = 5;
constexpr int32_t kRoleUncounted = 6;

constexpr int32_t kMedicalDead = 5;

// The counter changes when a person of the game world is deleted: its contamination
// leaves the current contamination counters, its body or injury the current dead or
// injured counters, and a person killed on the spot counts as dead.
void CountDeletedPerson(CMissionCounters& counters, int32_t role, int32_t contamination, int32_t medicalState,
                        bool killed);

/*
 * Adjusts the mission counters when a person is deleted from the world. CountDeletedPerson first
 * takes the person out of the contamination counts, then follows at most one branch by medical
 * state, and the helpers pick the counter by role. No state is kept here: the changes go straight
 * into the counters passed in, so a second call for the same person would count it again.
 */
#include "World/Environment/Statistics.h"

#include "Mission/MissionCounters.h"

namespace {

void CountDead(CMissionCounters& m, int32_t role) {
    switch (role) {
    case kRoleFavouredVictim:
        ++m.DeadRole3;
        break;
    case kRoleGangster:
        ++m.DeadGangsters;
        break;
    case kRoleTaskforce:
        ++m.DeadTaskforce;
        break;
    case kRoleUncounted:
        break;
    default:
        ++m.DeadCivils;
        break;
    }
}

void LeaveCurrentInjured(CMissionCounters& m, int32_t role) {
    switch (role) {
    case kRoleFavouredVictim:
        m.DecCurrentInjuredRole3(1);
        break;
    case kRoleGangster:
        m.DecCurrentInjuredGangsters(1);
        break;
    case kRoleTaskforce:
        m.DecCurrentInjuredTaskforce(1);
        break;
    case kRoleUncounted:
        break;
    default:
        m.DecCurrentInjuredCivils(1);
        break;
    }
}

// Favoured victims have no case here, so their bodies leave the civilian count, while CountDead
// and LeaveCurrentInjured use a counter of their own.
void LeaveCurrentDead(CMissionCounters& m, int32_t role) {
    switch (role) {
    case kRoleGangster:
        m.DecCurrentDeadGangsters(1);
        break;
    case kRoleTaskforce:
        m.DecCurrentDeadTaskforce(1);
        break;
    case kRoleUncounted:
        break;
    default:
        m.DecCurrentDeadCivils(1);
        break;
    }
}

// Animals and birds are never counted, in contamination either.
void LeaveCurrentContaminated(CMissionCounters& m, int32_t role, int32_t contamination) {
    if (role == kRoleUncounted)
        return;
    // Contamination is split only into task force and the rest, so gangsters and favoured victims
    // leave the civilian counts.
    bool taskforce = role == kRoleTaskforce;
    switch (contamination) {
    case 1:
        taskforce ? m.DecCurrentRadioActiveContaminatedTaskforce(1) : m.DecCurrentRadioActiveContaminatedCivils(1);
        break;
    case 2:
        taskforce ? m.DecCurrentBiologicalContaminatedTaskforce(1) : m.DecCurrentBiologicalContaminatedCivils(1);
        break;
    case 3:
        taskforce ? m.DecCurrentChemicalContaminatedTaskforce(1) : m.DecCurrentChemicalContaminatedCivils(1);
        break;
    default:
        break;
    }
}

} // namespace

void CountDeletedPerson(CMissionCounters& m, int32_t role, int32_t contamination, int32_t medicalState, bool killed) {
    LeaveCurrentContaminated(m, role, contamination);
    bool contaminated = contamination != 0;
    if (medicalState == kMedicalDead) {
        LeaveCurrentDead(m, role);
    } else if (medicalState < 0 && !contaminated) {
        // State -1 without contamination adds a death and ends an injury; state -1 with
        // contamination 2 takes the next branch and only ends the injury.
        CountDead(m, role);
        LeaveCurrentInjured(m, role);
    } else if (medicalState != 0) {
        LeaveCurrentInjured(m, role);
    } else if (killed) {
        CountDead(m, role);
    }
}

// Mission 23's savegame block (the base block, the signal lights, the guard lists with their
// counts, the containers, the crane's handles, motion and state, the train, the wagon spots
// and the flags) read into the mission on an empty game world; then ticks and the
// mission's questions and hooks on whatever it read.
#include "fuzz/FuzzSupport.h"

#include "Mission/Mission23.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMission23 mission;
    if (!kv2fuzz::LoadMissionBlock(mission, "mission23", data, size))
        return 0;
    for (int i = 0; i < 3; ++i)
        mission.Update();
    mission.IsFailed();
    mission.IsAccomplished();
    mission.GetFailureText();
    mission.GetScore();
    for (const SObjectHandle* h : {&mission.m_hSignalSwitch, &mission.m_hCraneSwitch, &mission.m_hRadioGuard})
        mission.OnObjectUsed(nullptr, h->slot);
    mission.StartUnloading();
    mission.RushSatelliteContainer();
    mission.ReplaceSignalGuard();
    mission.Update();
    return 0;
}

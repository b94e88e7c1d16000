// Mission 12's savegame block (the base block, the pipe and its water, the master switches,
// the control centers, the reactor blocks, the countdowns, the path timer and the hint
// flags) read into the mission on an empty game world; then ticks and the mission's
// questions and hooks on whatever it read.
#include "fuzz/FuzzSupport.h"

#include "Mission/Mission12.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMission12 mission;
    if (!kv2fuzz::LoadMissionBlock(mission, "mission12", data, size))
        return 0;
    for (int i = 0; i < 3; ++i) {
        mission.Update();
        mission.IsFailed();
        ++mission.m_iTicks;
    }
    mission.IsAccomplished();
    mission.GetFailureText();
    mission.GetScore();
    for (const SObjectHandle* h : {&mission.m_hPipeSwitch, &mission.m_hMasterSwitchA, &mission.m_hMasterSwitchB})
        mission.OnObjectUsed(nullptr, h->slot);
    mission.Update();
    return 0;
}

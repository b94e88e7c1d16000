// Mission 1's savegame block (the base block, its handles, countdown and flags, the
// trailer with the train state) read into the mission on an empty game world; then a
// tick and the mission's questions on whatever it read.
#include "fuzz/FuzzSupport.h"

#include "Mission/Mission01.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMission01 mission;
    if (!kv2fuzz::LoadMissionBlock(mission, "mission01", data, size))
        return 0;
    mission.Update();
    mission.IsFailed();
    mission.IsAccomplished();
    mission.GetFailureText();
    mission.GetScore();
    mission.CanOpenLandrover();
    mission.OnBreakOpen(nullptr, mission.m_hLandrover.slot);
    mission.OnObjectUsed(nullptr, mission.m_hSwitch.slot);
    return 0;
}

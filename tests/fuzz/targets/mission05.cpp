// Mission 5's savegame block (the base block, the switch's index, the worker and "Bumm"
// as id then index, the countdown and the flags) read into the mission on an empty game
// world; then ticks and the mission's questions on whatever it read.
#include "fuzz/FuzzSupport.h"

#include "Mission/Mission05.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMission05 mission;
    if (!kv2fuzz::LoadMissionBlock(mission, "mission05", data, size))
        return 0;
    mission.Update();
    mission.IsFailed();
    mission.IsAccomplished();
    mission.GetFailureText();
    mission.GetScore();
    mission.OnObjectUsed(nullptr, mission.m_hSwitch);
    mission.OnObjectUsed(nullptr, mission.m_hBumm.slot);
    mission.m_iIgnitionCountdown = 1;
    mission.m_bOilSupplyOff = 0;
    mission.Update();
    return 0;
}

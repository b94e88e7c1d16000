// Mission 4's savegame block (the base block, the fog strengths, the wrecks, the switch
// and signs, the three jams, herbert, the speeding car, the pipe and the hint flags) read
// into the mission on an empty game world; then a tick and the mission's questions.
#include "fuzz/FuzzSupport.h"

#include "Mission/Mission04.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMission04 mission;
    if (!kv2fuzz::LoadMissionBlock(mission, "mission04", data, size))
        return 0;
    mission.Update();
    mission.IsFailed();
    mission.IsAccomplished();
    mission.GetFailureText();
    mission.GetScore();
    mission.OnObjectUsed(nullptr, mission.m_hSpeedSwitch.slot);
    for (int32_t i = 0; i < mission.m_iWreckCount; ++i)
        mission.OnMoverBlocked(mission.m_hAmokCar.slot, mission.m_hWrecks[i].slot, 0);
    mission.OnMoverBlocked(mission.m_hHerbert.slot, mission.m_hAmokCar.slot, 0);
    return 0;
}

// Mission 16's savegame block (the base block, the prisoner, the gas flag, the switch, the
// countdown, the house's place, the explosion and the flags; "escapepoint" found again)
// read into the mission on an empty game world; then ticks and the mission's questions.
#include "fuzz/FuzzSupport.h"

#include "Mission/Mission16.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMission16 mission;
    if (!kv2fuzz::LoadMissionBlock(mission, "mission16", data, size))
        return 0;
    mission.Update();
    mission.IsFailed();
    mission.IsAccomplished();
    mission.GetFailureText();
    mission.GetScore();
    mission.OnObjectUsed(nullptr, mission.m_hSwitch.slot);
    mission.m_iExplosionCountdown = 1;
    mission.m_bGasOff = 0;
    mission.m_bExploded = 0;
    mission.Update();
    mission.IsFailed();
    return 0;
}

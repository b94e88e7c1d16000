// Mission 25's savegame block (the base block, the bare indices of its persons, houses, cars,
// objects and scenery, the hostage table, the timers and the course's flags) read into the
// mission on an empty game world; then ticks and the mission's questions on whatever it read.
#include "fuzz/FuzzSupport.h"

#include "Mission/Mission25.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMission25 mission;
    if (!kv2fuzz::LoadMissionBlock(mission, "mission25", data, size))
        return 0;
    mission.Update();
    mission.IsFailed();
    mission.IsAccomplished();
    mission.GetFailureText();
    mission.GetScore();
    mission.OnAction86(mission.m_pTerrorist3.slot);
    mission.OnAction93(mission.m_pAmbassador.slot, mission.m_pLimo.slot, 0);
    mission.OnAction41(mission.m_pPlane.slot, mission.m_pChief.slot);
    mission.OnBreakOpen(nullptr, mission.m_pWreck.slot);
    mission.OnPathPointReached(mission.m_pTerrorist1.slot);
    mission.Reprisal();
    mission.m_iHostageTimer = 1;
    mission.m_bHostageTimerOn = 1;
    mission.Update();
    return 0;
}

// Mission 17's savegame block (the base block, the inmates with their count, the bushmen,
// the hole prisoners, the thief's place among the inmates, the vehicle, the gates' states
// and time, the hunt and the hints, and the trailer with "blau") read into the mission on
// an empty game world; then a tick, the mission's questions and its hooks on what it read.
#include "fuzz/FuzzSupport.h"

#include "Mission/Mission17.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMission17 mission;
    if (!kv2fuzz::LoadMissionBlock(mission, "mission17", data, size))
        return 0;
    mission.Update();
    mission.IsFailed();
    mission.IsAccomplished();
    mission.GetFailureText();
    mission.GetScore();
    for (int32_t i = 0; i < mission.m_iInmateCount; ++i) {
        mission.OnPathPointReached(mission.m_Inmates[i].m_hPerson.slot);
        mission.OnAction127(mission.m_Inmates[i].m_hPerson.slot);
        mission.OnAction128(mission.m_Inmates[i].m_hPerson.slot);
    }
    mission.OnObjectUsed(nullptr, mission.m_hSmallGate.slot);
    mission.OnObjectUsed(nullptr, mission.m_hMainGateLeft.slot);
    mission.Update();
    return 0;
}

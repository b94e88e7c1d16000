// Mission 10's savegame block (the base block, the bare indices of the scenery, the
// tarpaulin, the parliament and the gas sources, the president, the terrorists and the
// lorries as index and id, the flags, and the trailer of the opening and hint flags) read
// into the mission on an empty game world; then a tick and the mission's questions and
// hooks on whatever it read.
#include "fuzz/FuzzSupport.h"

#include "Mission/Mission10.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMission10 mission;
    if (!kv2fuzz::LoadMissionBlock(mission, "mission10", data, size))
        return 0;
    mission.Update();
    mission.IsFailed();
    mission.IsAccomplished();
    mission.GetFailureText();
    mission.GetScore();
    mission.CanSwitchGas1();
    mission.CanSwitchGas2();
    mission.OnObjectUsed(nullptr, mission.m_pLorry[0]);
    mission.OnObjectUsed(nullptr, mission.m_pLorry[1]);
    mission.OnAction41(mission.m_pParliament, mission.m_pPresident);
    for (CBaseObject** terrorist : mission.m_pTerrorist)
        mission.OnPathPointReached(terrorist);
    mission.CanApplySkill(nullptr, nullptr, mission.m_pLorry[1]);
    mission.StartAttack();
    mission.Update();
    return 0;
}

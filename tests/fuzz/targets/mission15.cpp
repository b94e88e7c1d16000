// Mission 15's savegame block (the base block, the flood flag, the gates before the flood,
// the barrel counters and table, the water outlines before the flood, the defence flag and
// the sealed count) read into the mission on an empty game world; then a tick and the
// mission's questions and hooks on whatever it read.
#include "fuzz/FuzzSupport.h"

#include "Mission/Mission15.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMission15 mission;
    if (!kv2fuzz::LoadMissionBlock(mission, "mission15", data, size))
        return 0;
    mission.Update();
    mission.IsFailed();
    mission.IsAccomplished();
    mission.GetFailureText();
    mission.GetScore();
    mission.IsDefenceBroken();
    for (int32_t i = 0; i < CMission15::kGates; ++i)
        mission.OnAction109(nullptr, mission.m_pGateSwitch[i]);
    for (const SObjectHandle& barrel : mission.m_Barrels)
        mission.OnAction18(barrel.slot, nullptr);
    return 0;
}

// Mission 3's savegame block (the base block, the impact flag and side, the crater's or the
// zones' references, the patients, the fire hint and the trailer with the dust voice flag)
// read into the mission on an empty game world; then ticks, the dust, the impact and the
// mission's questions.
#include "fuzz/FuzzSupport.h"

#include "Mission/Mission03.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMission03 mission;
    if (!kv2fuzz::LoadMissionBlock(mission, "mission03", data, size))
        return 0;
    mission.Update();
    mission.UpdateDust(110);
    mission.IsFailed();
    mission.IsAccomplished();
    mission.GetFailureText();
    mission.GetScore();
    mission.OnObjectUsed(nullptr, mission.m_pBrunhild);
    mission.OnAction141(nullptr, nullptr);
    mission.m_bImpacted = 0;
    mission.m_iTicks = CMission03::kImpactTick;
    mission.Update();
    mission.IsFailed();
    return 0;
}

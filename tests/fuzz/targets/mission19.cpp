// Mission 19's savegame block (the base block, the stage and timer, the stones, the church,
// the crevice objects, the fires, the trucks, the bridge, the "egon" table and the hints;
// the wait points and the bridge's outline found again) read into the mission on an empty
// game world; then ticks, the eruption and the mission's questions.
#include "fuzz/FuzzSupport.h"

#include "Mission/Mission19.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMission19 mission;
    if (!kv2fuzz::LoadMissionBlock(mission, "mission19", data, size))
        return 0;
    mission.Update();
    mission.IsFailed();
    mission.IsAccomplished();
    mission.GetFailureText();
    mission.GetScore();
    mission.OnAction18(nullptr, nullptr);
    mission.m_iStage = 0;
    mission.m_iEruptionTimer = 1;
    mission.Update();
    mission.Update();
    mission.IsFailed();
    mission.GetFailureText();
    return 0;
}

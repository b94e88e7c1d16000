// Mission 21's savegame block (the base block, the cages, apes, logs, doctor and trees as
// indices, the cage and ape state, the logs' drift, the river stage, the examination and
// the serum, and the trailer) read into the mission on an empty game world; then ticks and
// the mission's questions and hooks on whatever it read.
#include "fuzz/FuzzSupport.h"

#include "Mission/Mission21.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMission21 mission;
    if (!kv2fuzz::LoadMissionBlock(mission, "mission21", data, size))
        return 0;
    for (int i = 0; i < 3; ++i)
        mission.Update();
    mission.IsFailed();
    mission.IsAccomplished();
    mission.GetFailureText();
    mission.GetScore();
    mission.ChooseTree();
    for (CBaseObject** part : {mission.m_hCage1Front, mission.m_hCage2Back, mission.m_hCage3Front}) {
        mission.OnAction99(nullptr, part);
        mission.OnAction100(nullptr, part);
        mission.OnAction101(nullptr, part);
    }
    for (const SObjectHandle& monkey : mission.m_hMonkey)
        mission.OnWaitDone(monkey.slot);
    mission.OnWaitDone(mission.m_hDoctor.slot);
    mission.OnAction103(nullptr, nullptr);
    return 0;
}

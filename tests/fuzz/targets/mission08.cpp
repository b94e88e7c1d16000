// Mission 8's savegame block (the base block, the sailor, container and shark lists with
// their counts, the single slots, the drowning routes and the counters) read into the
// mission on an empty game world; then ticks and the mission's questions on whatever it
// read.
#include "fuzz/FuzzSupport.h"

#include "Mission/Mission08.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMission08 mission;
    if (!kv2fuzz::LoadMissionBlock(mission, "mission08", data, size))
        return 0;
    mission.Update();
    mission.m_iTicks = CMission08::kFirstJumpTick;
    mission.Update();
    mission.IsFailed();
    mission.IsAccomplished();
    mission.GetFailureText();
    mission.GetScore();
    mission.OnWaitDone(nullptr);
    return 0;
}

// Mission 7's savegame block (the base block, the bridges' parts, the blackmailer, his
// timers and state, the cover, the onlookers, the accident's pieces and the flags; the
// scenery, wait points and paths found again by name) read into the mission on an empty
// game world; then ticks and the mission's questions.
#include "fuzz/FuzzSupport.h"

#include "Mission/Mission07.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMission07 mission;
    if (!kv2fuzz::LoadMissionBlock(mission, "mission07", data, size))
        return 0;
    mission.Update();
    mission.IsFailed();
    mission.IsAccomplished();
    mission.GetFailureText();
    mission.GetScore();
    mission.FindBridgeAt(mission.m_hBlackmailer.slot);
    mission.FindNearestFreeBridge(100, 100);
    mission.OnAction130();
    mission.DropCover();
    return 0;
}

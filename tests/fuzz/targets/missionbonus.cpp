// The bonus mission's savegame block (the base block, the escape flag, the alien count and
// the three hint flags) read into the mission on an empty game world; then a tick and the
// mission's questions on whatever it read.
#include "fuzz/FuzzSupport.h"

#include "Mission/MissionBonus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMissionBonus mission;
    if (!kv2fuzz::LoadMissionBlock(mission, "missionbonus", data, size))
        return 0;
    mission.Update();
    mission.IsFailed();
    mission.IsAccomplished();
    mission.GetFailureText();
    mission.GetScore();
    mission.OnPathPointReached(nullptr);
    mission.OnAction66(nullptr, nullptr);
    mission.OnAction68(nullptr, nullptr);
    mission.OnShoot(nullptr, nullptr);
    return 0;
}

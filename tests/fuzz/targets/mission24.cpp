// Mission 24's savegame block (the base block, the three kidnapper lists with their
// counts, the escape vehicle, the hostage's house, the hostage and the cave guard, the
// states, timers and end code) read into the mission on an empty game world; then a tick
// and the mission's questions and hooks on whatever it read.
#include "fuzz/FuzzSupport.h"

#include "Mission/Mission24.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMission24 mission;
    if (!kv2fuzz::LoadMissionBlock(mission, "mission24", data, size))
        return 0;
    mission.Update();
    mission.IsFailed();
    mission.IsAccomplished();
    mission.GetFailureText();
    mission.GetScore();
    for (int32_t i = 0; i < CMission24::kMaxKidnappers; ++i) {
        mission.OnArrest(nullptr, mission.m_aCaveGangsters[i].slot);
        mission.OnTalk(nullptr, mission.m_aHouseGangsters[i].slot);
    }
    mission.OnTimeOut();
    mission.Update();
    return 0;
}

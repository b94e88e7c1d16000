// Mission 13's savegame block (the base block, the inside's pieces, the tank, the president,
// the gangster and inside-object lists, the wall and the truck; the rooms and places found
// again) read into the mission on an empty game world; then ticks and the mission's questions.
#include "fuzz/FuzzSupport.h"

#include "Mission/Mission13.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMission13 mission;
    if (!kv2fuzz::LoadMissionBlock(mission, "mission13", data, size))
        return 0;
    mission.Update();
    mission.IsFailed();
    mission.IsAccomplished();
    mission.GetFailureText();
    mission.GetScore();
    mission.OnAction18(mission.m_hTruck.slot, nullptr);
    mission.SetParliamentView(true);
    mission.Update();
    return 0;
}

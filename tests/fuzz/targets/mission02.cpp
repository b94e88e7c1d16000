// Mission 2's savegame block (the base block, the seven persons, the house, the yachts and
// the explosion, the talk and yacht states, the countdowns, the child indexes, the flags and
// the trailer of the threat and the reunion) read into the mission on a game world that
// has only the path "the_path_0"; then ticks and the mission's questions on whatever it read.
#include "fuzz/FuzzSupport.h"

#include "Mission/Mission02.h"
#include "World/Environment/Environment.h"
#include "World/Path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool pathMade = [] {
        CMission02 first;
        kv2fuzz::LoadMissionBlock(first, "mission02", nullptr, 0);
        auto* path = new CPath;
        path->SetName("the_path_0");
        path->m_Points = {{10, 10}, {20, 20}, {30, 30}};
        GetCurrentWorld()->m_Paths.push_back(path);
        return true;
    }();
    (void)pathMade;
    CMission02 mission;
    if (!kv2fuzz::LoadMissionBlock(mission, "mission02", data, size))
        return 0;
    for (int i = 0; i < 3; ++i)
        mission.Update();
    mission.ShowYachtChildren(true);
    mission.OnTalk(nullptr, mission.m_hSoldier.slot);
    mission.OnAction48(nullptr, mission.m_hWoman1.slot, 0);
    mission.OnSpeak(nullptr, 0, 0, "Legen Sie bitte sofort an!", 0, 0);
    mission.IsFailed();
    mission.IsAccomplished();
    mission.GetFailureText();
    mission.GetScore();
    return 0;
}

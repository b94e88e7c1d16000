// Mission 18's savegame block (the base block, the bank, the hostage list and the two robber
// lists with their counts and tunnel entries, the escape vehicle, the timers, the tunnel's
// two ends, the result, the state and the hint flags) read into the mission on a game world
// that has only the three wait points; then ticks in every state and the mission's
// questions on whatever it read.
#include "fuzz/FuzzSupport.h"

#include "Mission/Mission18.h"
#include "World/Environment/Environment.h"
#include "World/WaitPoint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool pointsMade = [] {
        CMission18 first;
        kv2fuzz::LoadMissionBlock(first, "mission18", nullptr, 0);
        for (const char* name : {"escapecar_wp", "bankentrance", "escapepoint"}) {
            auto* point = new CWaitPoint;
            point->SetName(name);
            point->m_fRadius = 50;
            point->m_fRadiusSquared = 2500;
            GetCurrentWorld()->m_WaitPoints.push_back(point);
        }
        return true;
    }();
    (void)pointsMade;
    CMission18 mission;
    if (!kv2fuzz::LoadMissionBlock(mission, "mission18", data, size))
        return 0;
    const int32_t state = mission.m_iState;
    for (int32_t s : {state, 3, 4, 5}) {
        mission.m_iState = s;
        mission.Update();
    }
    mission.OnTalk(nullptr, mission.m_hBank.slot);
    mission.OnTimeOut();
    mission.OnAction115(nullptr, nullptr);
    mission.EnterTunnel(nullptr, nullptr);
    mission.SpareBool54();
    mission.IsFailed();
    mission.IsAccomplished();
    mission.GetFailureText();
    mission.GetScore();
    return 0;
}

// Mission 22's savegame block (the base block, the missiles with their armed bytes, the
// bare indices of the consulate, the switches and the shaft cover, the reactor's state
// and the trailer of the flags) read into the mission on an empty game world; then a tick
// and the mission's questions on whatever it read.
#include "fuzz/FuzzSupport.h"

#include "Mission/Mission22.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMission22 mission;
    if (!kv2fuzz::LoadMissionBlock(mission, "mission22", data, size))
        return 0;
    mission.Update();
    mission.IsFailed();
    mission.IsAccomplished();
    mission.GetFailureText();
    mission.GetScore();
    mission.OnObjectUsed(nullptr, mission.m_hTorpedoSwitch.slot);
    mission.OnObjectUsed(nullptr, mission.m_hReactorSwitch.slot);
    for (const SObjectHandle& missile : mission.m_Missiles)
        mission.OnObjectUsed(nullptr, missile.slot);
    mission.OnAction41(mission.m_hConsulate.slot, nullptr);
    mission.CanApplySkill(nullptr, nullptr, mission.m_hConsulate.slot);
    return 0;
}

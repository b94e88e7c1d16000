// Mission 14's savegame block (the base block, the passenger, wagon, head-car and
// prisoner tables, the handles, the gate and the flags) read into the mission on an
// empty game world; then a tick and the mission's questions on whatever it read.
#include "fuzz/FuzzSupport.h"

#include "Mission/Mission14.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMission14 mission;
    if (!kv2fuzz::LoadMissionBlock(mission, "mission14", data, size))
        return 0;
    mission.Update();
    mission.IsFailed();
    mission.IsAccomplished();
    mission.GetFailureText();
    mission.GetScore();
    for (int32_t i = 0; i < CMission14::kMaxWagons; ++i) {
        mission.CanOpenWagon(mission.m_Wagons[i].hDoorA.slot);
        mission.OnBreakOpen(nullptr, mission.m_Wagons[i].hDoorB.slot);
    }
    mission.OnBreakOpen(nullptr, mission.m_hBusLeft.slot);
    mission.OnBreakOpen(nullptr, mission.m_hJailBus.slot);
    mission.OnObjectUsed(nullptr, mission.m_hGate.slot);
    mission.OnCraneLifted(nullptr, mission.m_hCraneWagon.slot);
    return 0;
}

// Mission 11's savegame block (the base block, the wagons with their window indexes, the
// debris, the hole and its trapped persons, the wires, the switches, the bridge and the
// flags) read into the mission on an empty game world; then a tick and the mission's
// questions on whatever it read.
#include "fuzz/FuzzSupport.h"

#include "Mission/Mission11.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMission11 mission;
    if (!kv2fuzz::LoadMissionBlock(mission, "mission11", data, size))
        return 0;
    mission.Update();
    mission.IsFailed();
    mission.IsAccomplished();
    mission.GetFailureText();
    for (int32_t i = 0; i < CMission11::kMaxWagons; ++i) {
        mission.CanSendDog(mission.m_aWagons[i].hWagon.slot, nullptr);
        mission.SendDog(nullptr, mission.m_aWagons[i].hWagon.slot);
    }
    mission.CanPullWagon(mission.m_hDebris.slot, nullptr);
    mission.OnAction139(mission.m_hDebris.slot);
    mission.OnBreakOpen(nullptr, mission.m_hHoleCap.slot);
    mission.OnObjectUsed(nullptr, mission.m_hWaterSwitch.slot);
    mission.OnObjectUsed(nullptr, mission.m_hSparkleSwitch.slot);
    mission.FetchTrappedPerson(nullptr);
    return 0;
}

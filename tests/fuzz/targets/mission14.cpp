// Mission 14's savegame block (the base block, the passenger, wagon, head-car and
// prisoner tables, the handles, the gate and the flags) read into the mission on an
// empty game world; then a tick and the mission's questions on whatever it read.
#include "fuzz/FuzzSupport.h"

#include "Mission/Mission14.h"
#include "Platform/Stream.h"
#include "World/Environment/Environment.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsNothing);
    kv2fuzz::BeginInput();
    static CEnvironment* world = [] {
        auto* w = new CEnvironment;
        SetCurrentWorld(w);
        SetGameWorld(w);
        return w;
    }();
    (void)world;
    Platform::MemorySource source(data, size);
    Platform::BinaryReader in(source);
    CMission14 mission;
    const bool loaded = mission.Load(in);
    if (std::getenv("KV2_FUZZ_VERBOSE"))
        std::fprintf(stderr, "mission14 block %s\n", loaded ? "loaded" : "refused");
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

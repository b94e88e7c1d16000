// Mission 1's savegame block (the base block, its handles, countdown and flags, the
// trailer with the train state) read into the mission on an empty game world; then a
// tick and the mission's questions on whatever it read.
#include "fuzz/FuzzSupport.h"

#include "Mission/Mission01.h"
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
    CMission01 mission;
    const bool loaded = mission.Load(in);
    if (std::getenv("KV2_FUZZ_VERBOSE"))
        std::fprintf(stderr, "mission01 block %s\n", loaded ? "loaded" : "refused");
    mission.Update();
    mission.IsFailed();
    mission.IsAccomplished();
    mission.GetFailureText();
    mission.GetScore();
    mission.CanOpenLandrover();
    mission.OnBreakOpen(nullptr, mission.m_hLandrover.slot);
    mission.OnObjectUsed(nullptr, mission.m_hSwitch.slot);
    return 0;
}

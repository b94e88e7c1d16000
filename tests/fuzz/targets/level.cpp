// Level files: the full load, the static parts and the reload over the loaded world,
// then a few ticks of what was read.
#include "fuzz/FuzzSupport.h"

#include "World/Environment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsSampleTypes);
    // The sample's types stay loaded: loading them again for every input took most of its time.
    kv2fuzz::BeginInput(false);
    static CEnvironment* world = [] {
        auto* w = new CEnvironment;
        InitDirectionTable();
        SetCurrentWorld(w);
        SetGameWorld(w);
        // A level named by a fuzz input never ends the run.
        w->m_iLevelErrorSeverity = 0;
        return w;
    }();
    kv2fuzz::WriteInput("level/input.klf", data, size);
    world->LoadLevel("level/input.klf", -1);
    for (int tick = 0; tick < 3; ++tick)
        world->Update();
    world->ReloadLevelKeepUnits("level/input.klf", 3);
    world->Clear(true);
    world->LoadLevelStatics("level/input.klf");
    world->Clear(true);
    return 0;
}

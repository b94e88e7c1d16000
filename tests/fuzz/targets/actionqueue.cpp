// The action queue of a savegame's unit record, loaded and run for a few ticks.
#include "fuzz/FuzzSupport.h"

#include "Platform/Stream.h"
#include "World/WorldFixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsNothing);
    kv2fuzz::BeginInput();
    // Units of every kind for saved owners and targets to name.
    static kv2test::WorldScope* world = [] {
        auto* w = new kv2test::WorldScope;
        for (int32_t kind = kKindObject; kind <= kKindCar; ++kind)
            w->Add(kind, 20.0f * kind, 30, 3, 3);
        return w;
    }();
    (void)world;
    kv2test::TestUnit unit(kKindPerson, 3, 3);
    Platform::BinaryReader in = Platform::BinaryReader::FromMemory(data, size);
    if (!unit.LoadActions(in))
        return 0;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    unit.SaveActions(out);
    return 0;
}

// Moved-object records of a savegame (the base record and the moved object's part).
#include "fuzz/FuzzSupport.h"

#include "Platform/Stream.h"
#include "World/WorldFixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsNothing);
    kv2fuzz::BeginInput();
    // The initializer runs on the first input only, so this one world and its car serve every
    // later input of the process.
    static kv2test::WorldScope* world = [] {
        auto* w = new kv2test::WorldScope;
        w->Add(kKindCar, 10, 10);
        return w;
    }();
    (void)world;
    kv2test::TestUnit unit(kKindPerson, 2, 2);
    Platform::BinaryReader in = Platform::BinaryReader::FromMemory(data, size);
    // A refused record ends the run here, so SaveState only sees a unit whose LoadState returned
    // true.
    if (!unit.LoadState(in))
        return 0;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    unit.SaveState(out);
    return 0;
}

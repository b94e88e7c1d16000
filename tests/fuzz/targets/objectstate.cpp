// Object records of a savegame: the base object's state, the named type loaded from
// the sample set, and the record written again (one unit takes record after record).
#include "fuzz/FuzzSupport.h"

#include "Platform/Stream.h"
#include "World/WorldFixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsSampleTypes);
    kv2fuzz::BeginInput();
    // A world with a car for the link index to name.
    static kv2test::WorldScope* world = [] {
        auto* w = new kv2test::WorldScope;
        w->Add(kKindCar, 10, 10);
        return w;
    }();
    (void)world;
    if (size < 1)
        return 0;
    kv2test::TestUnit unit(1 + data[0] % 4, 2, 2);
    Platform::BinaryReader in = Platform::BinaryReader::FromMemory(data + 1, size - 1);
    for (int record = 0; record < 4 && in.Ok(); ++record) {
        if (!unit.CBaseObject::LoadState(in))
            break;
        Platform::MemorySink sink;
        Platform::BinaryWriter out(sink);
        unit.CBaseObject::SaveState(out);
    }
    return 0;
}

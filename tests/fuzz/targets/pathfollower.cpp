// Path-follower records of a savegame: waypoints, trail, route and drive list.
#include "fuzz/FuzzSupport.h"

#include "Movement/MoverFixture.h"
#include "Platform/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsNothing);
    kv2fuzz::BeginInput();
    // World and type are made on the first input and kept, while the mover is new each time, so no
    // path carries over.
    static kv2test::MoverWorld* world = new kv2test::MoverWorld;
    static kv2test::MoverType* type = new kv2test::MoverType("Fuzz", 6, 3, 2.0f, 4);
    (void)world;
    kv2test::TestMover mover(kKindPerson, type);
    Platform::BinaryReader in = Platform::BinaryReader::FromMemory(data, size);
    if (!mover.LoadState(in))
        return 0;
    // The written bytes are not compared with the input; saving just has to run through on the
    // loaded state.
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    mover.SaveState(out);
    return 0;
}

// The type lists at the head of a level file, flagging the types a level uses.
#include "fuzz/FuzzSupport.h"

#include "World/TypeHolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsTypes);
    kv2fuzz::BeginInput();
    kv2fuzz::WriteInput("Levels/input.lvl", data, size);
    g_pTypeHolder->LoadLevelTypes("Levels/input.lvl", true, 3);
    return 0;
}

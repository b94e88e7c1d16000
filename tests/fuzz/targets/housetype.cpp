// House type files, loaded through the type holder as a level loads them.
#include "fuzz/FuzzSupport.h"

#include "World/TypeHolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsSampleTypes);
    kv2fuzz::BeginInput();
    kv2fuzz::WriteInput("Houses/Fuzz.kht", data, size);
    g_pTypeHolder->LoadHouseType("Fuzz", kOnDemand);
    return 0;
}

// The preload list ("data/preload.dat"), naming the types of the sample set.
#include "fuzz/FuzzSupport.h"

#include "World/TypeHolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsTypes | kv2fuzz::kNeedsSampleTypes);
    kv2fuzz::BeginInput();
    kv2fuzz::WriteInput("data/preload.dat", data, size);
    g_pTypeHolder->PreInitTypes();
    g_pTypeHolder->ResetUsedFlags();
    g_pTypeHolder->PurgeUnneededTypes();
    return 0;
}

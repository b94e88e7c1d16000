// Object type files, loaded through the type holder as a level loads them.
#include "fuzz/FuzzSupport.h"

#include "World/TypeHolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsSampleTypes);
    kv2fuzz::BeginInput();
    // A category of plain objects and one of particles: the two read different records.
    kv2fuzz::WriteInput("Objects/Trees/Fuzz.kot", data, size);
    g_pTypeHolder->LoadObjectType("Fuzz", "Trees", kOnDemand);
    kv2fuzz::WriteInput("Objects/Particle FX/Fuzz.kot", data, size);
    g_pTypeHolder->LoadObjectType("Fuzz", "Particle FX", kOnDemand);
    return 0;
}

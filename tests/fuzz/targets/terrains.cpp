// The terrain table ("Data\terrain.dat") read into a stuff holder.
#include "fuzz/FuzzSupport.h"

#include "World/StuffHolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsNothing);
    kv2fuzz::BeginInput();
    kv2fuzz::WriteInput("Data/terrain.dat", data, size);
    CStuffHolder stuff;
    stuff.LoadTerrains();
    return 0;
}

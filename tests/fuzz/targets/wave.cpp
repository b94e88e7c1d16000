// Wave files as the sound manager's cache reads them.
#include "fuzz/FuzzSupport.h"

#include "Sound/WaveCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsNothing);
    kv2fuzz::BeginInput();
    const std::string path = kv2fuzz::WriteInput("Audio/input.wav", data, size);
    CWaveCache cache;
    if (SWaveEntry* e = cache.FindOrLoad(path.c_str()))
        cache.Release(e);
    return 0;
}

// A block graphic named without extension: its ".kbl" file first, and when that does not
// load, the ".pcx" picture of the same name. The first byte picks which of the two files
// the rest of the input is (the other is missing).
#include "fuzz/FuzzSupport.h"

#include "Base/Block.h"
#include "Platform/FileSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsDevice);
    kv2fuzz::BeginInput();
    if (size < 1)
        return 0;
    const bool asPcx = data[0] & 1;
    Platform::RemoveFile("Data/fallback.kbl");
    Platform::RemoveFile("Data/fallback.pcx");
    // A damaged block file in front of the picture, or the block file alone.
    kv2fuzz::WriteInput("Data/fallback.kbl", data + 1, asPcx ? (size - 1) / 4 : size - 1);
    if (asPcx)
        kv2fuzz::WriteInput("Data/fallback.pcx", data + 1, size - 1);
    CBlock block("Data/fallback");
    return 0;
}

// The gzip stream layer and the checked reader over it: every string form and
// value width on a file that may be plain, compressed or damaged.
#include "fuzz/FuzzSupport.h"

#include "Platform/Stream.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsNothing);
    kv2fuzz::BeginInput();
    const std::string path = kv2fuzz::WriteInput("Data/input.bin", data, size);
    std::unique_ptr<Platform::BinaryReader> in = Platform::BinaryReader::OpenFile(path);
    if (!in)
        return 0;
    std::string s;
    uint8_t bytes[64];
    // The first byte picks the reads, so every form meets every position.
    for (int step = 0; in->Ok() && step < 4096; ++step) {
        switch (in->U8() % 8) {
        case 0:
            in->I32();
            break;
        case 1:
            in->String(s, 1024, true);
            break;
        case 2:
            in->String(s, 1024, false);
            break;
        case 3:
            in->CountedString(s, 1024);
            break;
        case 4:
            in->FixedString(s, 21);
            break;
        case 5:
            in->Bytes(bytes, in->U8() % sizeof bytes);
            break;
        case 6:
            in->Skip(in->U16());
            break;
        default:
            in->F64();
            break;
        }
    }
    return 0;
}

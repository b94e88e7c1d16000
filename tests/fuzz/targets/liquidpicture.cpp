// The liquid areas' 32-bit TGA reader (the pictures of "misc/liquid<k><a|b>.tga").
#include "fuzz/FuzzSupport.h"

#include "Units/LiquidArea.h"

#include <vector>

// Feeds the input to the TGA loader as a file and traps when an accepted picture's pixel count
// differs from its header's width times height.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsNothing);
    kv2fuzz::BeginInput();
    const std::string path = kv2fuzz::WriteInput("misc/liquid1a.tga", data, size);
    uint8_t header[18];
    std::vector<uint32_t> pixels;
    if (LoadTGA32(path, header, pixels)) {
        // Both sizes are little-endian: bytes 0x40, 0x01 give 64 | 1 << 8 = 320.
        const size_t w = header[12] | header[13] << 8, h = header[14] | header[15] << 8;
        if (pixels.size() != w * h)
            __builtin_trap();
    }
    return 0;
}

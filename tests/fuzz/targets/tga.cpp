// TGA pictures, read alone and as a block frame (textures on the offscreen device).
#include "fuzz/FuzzSupport.h"

#include "Base/Block.h"
#include "Base/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsDevice);
    kv2fuzz::BeginInput();
    const std::string path = kv2fuzz::WriteInput("Data/input.tga", data, size);
    int w = 0, h = 0, bits = 0;
    LoadTGA(path.c_str(), &w, &h, &bits);
    CBlock block(1);
    block.LoadFrameFromFile(0, path.c_str(), nullptr, nullptr);
    return 0;
}

// Block graphics files, loaded and drawn at every frame (offscreen device).
#include "fuzz/FuzzSupport.h"

#include "Base/Block.h"
#include "Base/Direct3d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsDevice);
    kv2fuzz::BeginInput();
    const std::string path = kv2fuzz::WriteInput("Data/input.kbl", data, size);
    CBlock block(1);
    if (!block.LoadBlockFile(path.c_str()))
        return 0;
    // Offsets and tile positions are file values: drawing adds them up.
    if (g_Direct3d.BeginFrame())
        for (int i = 0; i < block.GetFrameCount() && i < 16; ++i) {
            block.Draw(i, 100, 100, 0.5f, 1.0f);
            block.DrawZoomed(i, -100, 50, 0.5f, 2.0f);
            block.DrawStretched(i, 0, 0, 64, 48, 0.5f, 1.0f);
        }
    return 0;
}

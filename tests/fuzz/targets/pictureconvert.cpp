// A TGA picture turned into what the game makes of it after loading: the lightmap's
// 16-bit texture and a button's alpha mask.
#include "fuzz/FuzzSupport.h"

#include "Ui/UIAlphaMask.h"
#include "World/Environment/Lightmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsDevice);
    kv2fuzz::BeginInput();
    const std::string path = kv2fuzz::WriteInput("misc/input.tga", data, size);
    if (CTexture* texture = LoadLightmapTexture(path.c_str()))
        ReleaseLightmapTexture(texture);
    CUIAlphaMask mask;
    if (mask.Load(path.c_str()))
        for (int y = -1; y < 70; y += 7)
            for (int x = -1; x < 70; x += 7)
                mask.Test(x, y);
    return 0;
}

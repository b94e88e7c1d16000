// The metrics font (".ifd" with its ".tga" texture), loaded and printed with every code.
#include "fuzz/FuzzSupport.h"

#include "Base/Direct3d.h"
#include "Base/Font.h"
#include "writers/Pictures.h"

#include <vector>

// Loads the input as font metrics beside a fixed texture and, once accepted, prints every non-zero
// byte value inside a frame.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsDevice);
    kv2fuzz::BeginInput();
    // The static initializer runs once per process, so the white 32 by 16 texture is written on
    // the first input only.
    static const bool texture = [] {
        std::vector<uint32_t> pixels(32 * 16, 0xFFFFFFFFu);
        std::string tga = kv2w::TgaBytes(32, 16, pixels.data());
        kv2fuzz::WriteInput("Misc/input.tga", reinterpret_cast<const uint8_t*>(tga.data()), tga.size());
        return true;
    }();
    (void)texture;
    const std::string path = kv2fuzz::WriteInput("Misc/input.ifd", data, size);
    CFont font;
    if (!font.Load(path.c_str()))
        return 0;
    // 255 codes, a line feed and the terminator need 257 bytes; '%' can stay because the text is
    // an argument, not the format.
    char text[257];
    for (int c = 1; c < 256; ++c)
        text[c - 1] = static_cast<char>(c);
    text[255] = '\n';
    text[256] = 0;
    if (g_Direct3d.BeginFrame()) {
        font.Print(0, 0, "%s", text);
        font.Print(600, 400, "%s%s", text, text);
    }
    return 0;
}

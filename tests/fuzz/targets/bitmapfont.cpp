// Bitmap fonts: a glyph strip in a TGA picture, loaded, measured and printed.
#include "fuzz/FuzzSupport.h"

#include "Base/BitmapFont.h"
#include "Base/Direct3d.h"

// Writes the input out as a picture and loads it as a font; a rejected picture ends the run, an
// accepted one is measured first and printed only if a frame begins.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsDevice);
    kv2fuzz::BeginInput();
    const std::string path = kv2fuzz::WriteInput("Data/Fonts/input.tga", data, size);
    CBitmapFont font;
    if (!font.Load(path.c_str()))
        return 0;
    char text[256];
    // Code c lands at index c - 1, so 1 to 255 fill text[0] to text[254]; zero is left out because
    // it would end the string.
    for (int c = 1; c < 256; ++c)
        text[c - 1] = static_cast<char>(c == '%' ? ' ' : c);
    text[255] = 0;
    STextSize s;
    font.GetTextSize(&s, "%s", text);
    font.GetLineSize(&s, "%s", text);
    if (g_Direct3d.BeginFrame()) {
        font.Print(0, 0, "%s", text);
        font.PrintInBox(10, 10, 120, 12, "%s", text);
        font.PrintLine(5, 5, "%s", text);
    }
    return 0;
}

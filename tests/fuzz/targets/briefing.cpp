// A mission's briefing text ("data/briefing/<n>.txt", plain or gzip) read as the
// briefing page reads it, then laid out in words and lines.
#include "fuzz/FuzzSupport.h"

#include "Screens/MissionControl/TextLayout.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv2fuzz::Setup(kv2fuzz::kNeedsNothing);
    kv2fuzz::BeginInput();
    const std::string path = kv2fuzz::WriteInput("data/briefing/1.txt", data, size);
    std::string text;
    if (!ReadWholeFile(path, text))
        return 0;
    // A measure that varies with the bytes, so that lines break in many places.
    auto width = [](const std::string& word) {
        int w = 4;
        for (unsigned char c : word)
            w += 3 + c % 9;
        return w;
    };
    LayOutWords(text, 14, width);
    LayOutWords(text, 0, width, 1);
    return 0;
}

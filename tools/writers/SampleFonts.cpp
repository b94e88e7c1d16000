// The console font and the ten bitmap fonts with their "_86" forms, rendered from DejaVu Sans.
#include "writers/Fonts.h"
#include "writers/Pictures.h"
#include "writers/Sample.h"
#include "writers/SampleParts.h"

namespace kv2w {

bool WriteFonts(std::string* error) {
    const std::string font = DefaultFontFile();
    Picture texture;
    int32_t metrics[256][4] = {};
    if (!RenderMetricsFont(font, 12, texture, metrics, error))
        return false;
    if (!WriteGameFile("Misc/font2.ifd", IfdBytes(metrics)) ||
        !WriteGameFile("Misc/font2.tga", TgaBytes(texture.width, texture.height, texture.pixels.data()))) {
        if (error)
            *error = "cannot write Misc/font2";
        return false;
    }
    // Pixel sizes for the 1024 x 768 screens and the smaller ones for 800 x 600.
    const struct {
        const char* name;
        int size;
        int size86;
    } fonts[] = {{"time", 14, 12},  {"brief", 14, 12}, {"misc1", 13, 11}, {"money", 16, 13}, {"money2", 14, 12},
                 {"misc2", 20, 16}, {"misc3", 12, 10}, {"menu1", 24, 20}, {"menu2", 26, 21}, {"menu3", 26, 21}};
    for (const auto& f : fonts) {
        for (int variant = 0; variant < 2; ++variant) {
            Picture strip;
            if (!RenderGlyphStrip(font, variant ? f.size86 : f.size, strip, error))
                return false;
            // The menu's disabled entries: the size of the enabled ones, in grey. The top
            // row keeps its glyph separators.
            if (std::string(f.name) == "menu2")
                for (size_t i = static_cast<size_t>(strip.width); i < strip.pixels.size(); ++i)
                    strip.pixels[i] = (strip.pixels[i] & 0xFF000000u) | ((strip.pixels[i] >> 1) & 0x007F7F7Fu);
            std::string path = std::string("Data/Fonts/") + f.name + (variant ? "_86" : "") + ".tga";
            if (!WriteGameFile(path, TgaBytes(strip.width, strip.height, strip.pixels.data()))) {
                if (error)
                    *error = "cannot write " + path;
                return false;
            }
        }
    }
    return true;
}

} // namespace kv2w

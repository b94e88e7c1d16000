// The pictures of the main menu's options, load and save panels.
#include "writers/Pictures.h"
#include "writers/Sample.h"
#include "writers/SampleParts.h"

#include <string>
#include <vector>

namespace kv2w {

namespace {

// A plate with a lighter rim; opaque, so buttons are hit everywhere on it.
bool Plate(const std::string& path, int w, int h, uint32_t fill, uint32_t rim) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, fill);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2)
                px[static_cast<size_t>(y) * w + x] = rim;
    return WriteGameFile(path, TgaBytes(w, h, px.data()));
}

// A page of the options panel with its slider tracks (x 311 to 748 on screen, the
// page drawn at 280, 120).
bool OptionsPage(const std::string& path, std::initializer_list<int> trackYs) {
    const int w = 490, h = 440;
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0xE0182838u);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x < 3 || y < 3 || x >= w - 3 || y >= h - 3 ||
                (y >= 19 && y < 64 && (x == 25 || x == 110 || x == 195 || x == 281)))
                px[static_cast<size_t>(y) * w + x] = 0xFF8090A0u;
    for (int ty : trackYs)
        for (int x = 311 - 280; x < 748 - 280; ++x)
            for (int y = ty - 120 + 7; y < ty - 120 + 11; ++y)
                px[static_cast<size_t>(y) * w + x] = 0xFF506070u;
    return WriteGameFile(path, TgaBytes(w, h, px.data()));
}

} // namespace

bool WriteMenuPanelPictures(std::string* error) {
    auto fail = [error](const char* what) {
        if (error)
            *error = std::string("cannot write ") + what;
        return false;
    };
    if (!OptionsPage("data/options/back0.tga", {247, 354}) || !OptionsPage("data/options/back1.tga", {308, 416}) ||
        !OptionsPage("data/options/back2.tga", {262, 371}))
        return fail("data/options/back");
    if (!Plate("data/options/thumb.tga", 18, 18, 0xFFC0C8D0u, 0xFFFFFFFFu) ||
        !Plate("data/options/btn0.tga", 16, 16, 0xFF203040u, 0xFF8090A0u) ||
        !Plate("data/options/btn0_checked.tga", 16, 16, 0xFFE0C040u, 0xFF8090A0u))
        return fail("data/options knobs and boxes");
    if (!Plate("data/options/restart.tga", 500, 260, 0xF0202830u, 0xFF8090A0u) ||
        !Plate("data/options/restarty.tga", 90, 30, 0xFF207030u, 0xFFA0E0A0u) ||
        !Plate("data/options/restartn.tga", 90, 30, 0xFF702020u, 0xFFE0A0A0u))
        return fail("data/options/restart");
    if (!Plate("data/load0.tga", 600, 590, 0xE0182030u, 0xFF8090A0u))
        return fail("data/load0");
    const struct {
        const char* name;
        uint32_t fill;
    } buttons[] = {{"load", 0xFF206040u}, {"video", 0xFF204060u}, {"restart", 0xFF604020u}};
    for (const auto& b : buttons) {
        const std::string base = std::string("data/loadsave/") + b.name;
        if (!Plate(base + ".tga", 100, 26, b.fill, 0xFF8090A0u) ||
            !Plate(base + "_high.tga", 100, 26, b.fill | 0x00303030u, 0xFFFFFFFFu) ||
            !Plate(base + "_pressed.tga", 100, 26, b.fill & 0xFF7F7F7Fu, 0xFFFFFFFFu))
            return fail(base.c_str());
    }
    return true;
}

} // namespace kv2w

// The pictures of the main menu's options, load and save panels.
#include "writers/Canvas.h"
#include "writers/SampleParts.h"

#include <string>
#include <vector>

namespace kv2w {

namespace {

// A plate with a lighter rim; opaque, so buttons are hit everywhere on it.
bool Plate(const std::string& path, int w, int h, uint32_t fill, uint32_t rim) {
    return Canvas(w, h, fill).Rim(rim, 2).Save(path);
}

// A page of the options panel with its slider tracks (x 311 to 748 on screen, the
// page drawn at 280, 120).
bool OptionsPage(const std::string& path, std::initializer_list<int> trackYs) {
    Canvas page(490, 440, 0xE0182838u);
    page.Rim(0xFF8090A0u, 3);
    // The three tabs' dividers.
    for (int x : {25, 110, 195, 281})
        page.Fill(x, 19, x + 1, 64, 0xFF8090A0u);
    for (int ty : trackYs)
        page.Fill(311 - 280, ty - 120 + 7, 748 - 280, ty - 120 + 11, 0xFF506070u);
    return page.Save(path);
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
    // Its yes and no buttons are the menu's quit question's.
    if (!Plate("data/options/restart.tga", 500, 260, 0xF0202830u, 0xFF8090A0u))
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

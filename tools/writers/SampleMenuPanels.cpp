// The pictures of the main menu's options, load and save panels.
#include "writers/Canvas.h"
#include "writers/Fonts.h"
#include "writers/SampleParts.h"

#include <string>
#include <vector>

namespace kv2w {

namespace {

// A plate with a lighter rim; opaque, so buttons are hit everywhere on it.
bool Plate(const std::string& path, int w, int h, uint32_t fill, uint32_t rim) {
    return Canvas(w, h, fill).Rim(rim, 2).Save(path);
}

// A caption of the options panel, placed by its screen point (the page drawn at 280, 120).
struct SCaption {
    int x, y;
    const char* text;
    bool fromLeft;
};

// A page of the options panel with its tabs, captions and slider tracks (x 311 to 748 on
// screen); the tab of the page is lit.
bool OptionsPage(const std::string& path, int page, std::initializer_list<int> trackYs,
                 std::initializer_list<SCaption> captions) {
    constexpr int kLeft = 280, kTop = 120;
    Canvas back(490, 440, 0xE0182838u);
    back.Rim(0xFF8090A0u, 3);
    const int tabs[4] = {25, 110, 196, 281};
    const char* const names[3] = {"Spiel", "Grafik", "Sound"};
    back.Fill(tabs[page - 1] + 1, 19, tabs[page], 64, 0xFF305070u);
    for (int x : tabs)
        back.Fill(x, 19, x + 1, 64, 0xFF8090A0u);
    back.Fill(tabs[0], 63, tabs[3] + 1, 64, 0xFF8090A0u);
    bool ok = true;
    for (int t = 0; t < 3; ++t)
        ok =
            DrawLabel(back, (tabs[t] + tabs[t + 1]) / 2, 41, names[t], 16, t == page - 1 ? 0xFFFFFFFFu : 0xFFA0B0C0u) &&
            ok;
    for (int ty : trackYs)
        back.Fill(311 - kLeft, ty - kTop + 7, 748 - kLeft, ty - kTop + 11, 0xFF506070u);
    for (const SCaption& c : captions)
        ok = DrawLabel(back, c.x - kLeft, c.y - kTop, c.text, 14, 0xFFE0E8F0u, c.fromLeft) && ok;
    return ok && back.Save(path);
}

} // namespace

bool WriteMenuPanelPictures(std::string* error) {
    auto fail = [error](const char* what) {
        if (error)
            *error = std::string("cannot write ") + what;
        return false;
    };
    // Captions above the tracks, beside the check boxes (16 wide, from their corner).
    if (!OptionsPage("data/options/back0.tga", 1, {247, 354},
                     {{529, 236, "Spielgeschwindigkeit", false},
                      {529, 343, "Scrollgeschwindigkeit", false},
                      {300, 430, "Schwierigkeit", true},
                      {320, 451, "Stufe 2", true},
                      {413, 451, "Stufe 1", true},
                      {300, 497, "Durchsicht", true},
                      {320, 518, "Aus", true},
                      {391, 518, "Maus", true},
                      {513, 518, "Immer", true}}) ||
        !OptionsPage("data/options/back1.tga", 2, {308, 416},
                     {{300, 227, "Auflösung", true},
                      {525, 227, "800 x 600", true},
                      {645, 227, "1024 x 768", true},
                      {529, 297, "Detailstufe", false},
                      {529, 405, "Helligkeit", false}}) ||
        !OptionsPage("data/options/back2.tga", 3, {262, 371},
                     {{529, 251, "Musik", false}, {529, 360, "Effekte", false}}))
        return fail("data/options/back");
    if (!Plate("data/options/thumb.tga", 18, 18, 0xFFC0C8D0u, 0xFFFFFFFFu) ||
        !Plate("data/options/btn0.tga", 16, 16, 0xFF203040u, 0xFF8090A0u) ||
        !Plate("data/options/btn0_checked.tga", 16, 16, 0xFFE0C040u, 0xFF8090A0u))
        return fail("data/options knobs and boxes");
    // Its yes and no buttons are the menu's quit question's.
    Canvas restart(500, 260, 0xF0202830u);
    restart.Rim(0xFF8090A0u, 2);
    if (!DrawLabel(restart, 250, 80, "Die Detailstufe gilt erst nach einem Neustart.", 18, 0xFFFFFFFFu) ||
        !DrawLabel(restart, 250, 130, "Jetzt neu starten?", 22, 0xFFFFFFFFu) ||
        !restart.Save("data/options/restart.tga"))
        return fail("data/options/restart");
    if (!Plate("data/load0.tga", 600, 590, 0xE0182030u, 0xFF8090A0u))
        return fail("data/load0");
    const struct {
        const char* name;
        uint32_t fill;
        const char* label;
    } buttons[] = {
        {"load", 0xFF206040u, "Laden"}, {"video", 0xFF204060u, "Video"}, {"restart", 0xFF604020u, "Neustart"}};
    const struct {
        const char* suffix;
        uint32_t and_, or_, rim;
    } states[] = {{"", 0xFFFFFFFFu, 0, 0xFF8090A0u},
                  {"_high", 0xFFFFFFFFu, 0x00303030u, 0xFFFFFFFFu},
                  {"_pressed", 0xFF7F7F7Fu, 0, 0xFFFFFFFFu}};
    for (const auto& b : buttons)
        for (const auto& st : states) {
            const std::string path = std::string("data/loadsave/") + b.name + st.suffix + ".tga";
            Canvas button(100, 26, (b.fill & st.and_) | st.or_);
            button.Rim(st.rim, 2);
            if (!DrawLabel(button, 50, 13, b.label, 15, 0xFFFFFFFFu) || !button.Save(path))
                return fail(path.c_str());
        }
    return true;
}

} // namespace kv2w

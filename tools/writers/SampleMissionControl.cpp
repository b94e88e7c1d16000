// Mission control's pictures under "data/MC" and the map pictures of the sample levels.
#include "writers/Canvas.h"
#include "writers/Fonts.h"
#include "writers/Pictures.h"
#include "writers/Sample.h"
#include "writers/SampleParts.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kv2w {

namespace {

using Plate = Canvas;

// Gives the night version of a colour: red and green are halved, blue keeps three quarters, and
// alpha stays as it is. 0xFF606060 becomes 0xFF303048. By day the colour is returned unchanged.
uint32_t Dim(uint32_t c, bool night) {
    if (!night)
        return c;
    uint32_t r = (c >> 16 & 0xFF) / 2, g = (c >> 8 & 0xFF) / 2, b = (c & 0xFF) * 3 / 4;
    return (c & 0xFF000000u) | r << 16 | g << 8 | b;
}

// The room: a dark desk with the live-view window left open, so the world shows through.
bool Background(bool small, bool night) {
    // The two sizes have their own layouts rather than one scaled from the other: the first base
    // button starts at x 28 in the large picture and at 7 in the small one, where scaling would
    // give 21. A change has to be made in both sets of numbers.
    const int w = small ? 800 : 1024, h = small ? 600 : 768;
    Plate p(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.px[static_cast<size_t>(y) * w + x] =
                Dim(0xFF000000u | (30 + 40 * y / h) << 16 | (35 + 30 * x / w) << 8 | (50 + 60 * y / h), night);
    const int lx = small ? 191 : 300, ly = small ? 62 : 149;
    // Paints a dark block four pixels larger on each side than the 414 by 307 window, then clears
    // the window inside it. In the reverse order the block would cover the opening.
    p.Fill(lx - 4, ly - 4, lx + 418, ly + 311, 0xFF101010u);
    p.Fill(lx, ly, lx + 414, ly + 307, 0x00000000u);
    // The three base-area buttons and the title over the overview map, with their keys.
    bool ok = true;
    const int bases[3][4] = {{28, 568, 119, 631}, {141, 568, 233, 632}, {254, 568, 348, 632}};
    const int bases86[3][4] = {{7, 429, 98, 492}, {122, 430, 214, 494}, {234, 431, 328, 495}};
    for (int i = 0; i < 3; ++i) {
        const int* b = small ? bases86[i] : bases[i];
        p.Fill(b[0] + 2, b[1] + 2, b[2] - 1, b[3] - 1, Dim(0xFF3A4A5Au, night));
        p.Frame(b[0] + 2, b[1] + 2, b[2] - 1, b[3] - 1, 0xFFA0A0A0u, 2);
        const int cx = (b[0] + b[2]) / 2, cy = (b[1] + b[3]) / 2;
        char key[8];
        std::snprintf(key, sizeof key, "F%d", i + 1);
        ok = DrawLabel(p, cx, cy - 9, "Basis", small ? 13 : 15, 0xFFFFFFFFu) && ok;
        ok = DrawLabel(p, cx, cy + 10, key, small ? 11 : 13, 0xFFC0C8D0u) && ok;
    }
    ok = DrawLabel(p, small ? 91 : 175, small ? 80 : 166, "Übersicht (F4)", small ? 12 : 14, 0xFFFFFFFFu) && ok;
    ok = DrawLabel(p, lx + 207, ly + 326, "Zum Einsatzort: Leertaste oder F5", small ? 12 : 14, 0xFFE0E0E0u) && ok;
    // Yields back0.tga and back1.tga for day and night, with "_86" added before the extension for
    // the small size.
    char name[64];
    std::snprintf(name, sizeof name, "data/MC/back%d%s.tga", night ? 1 : 0, small ? "_86" : "");
    return p.Save(name) && ok;
}

} // namespace

bool WriteMissionControlPictures(std::string* error) {
    bool ok = true;
    for (int night = 0; night < 2; ++night) {
        const bool n = night == 1;
        ok = Background(true, n) && Background(false, n) && ok;
        const char* tv[4] = {"a", "b", "c", "d"};
        const int frames[4] = {3, 4, 3, 4};
        for (int a = 0; a < 4; ++a)
            for (int f = 0; f < frames[a]; ++f) {
                char name[64];
                std::snprintf(name, sizeof name, "data/MC/tvscreen_%s_%02d%s.tga", tv[a], f + 1, n ? "_n" : "");
                // Each frame adds a step to the three colour channels at once. At f = 3 the sum is
                // 0xFF68D090; at f = 4 green would reach 0x100 and carry into red, so a fifth
                // frame needs a smaller step. The bright bar moves ten pixels a frame and ends at
                // x 44 of 55.
                Plate p(55, 42, Dim(0xFF204060u + static_cast<uint32_t>(f) * 0x00183010u, n));
                p.Fill(6 + f * 10, 10, 14 + f * 10, 30, 0xFFE0E0E0u);
                ok = p.Rim(0xFF808080u).Save(name) && ok;
            }
        for (int i = 1; i <= 6; ++i) {
            char name[64];
            // The night suffix for buttons is a bare "n", as in button1n.tga, while the screens,
            // states and labels use "_n".
            std::snprintf(name, sizeof name, "data/MC/button%d%s.tga", i, n ? "n" : "");
            // The number tints the button towards red, up to 0xFFC09090 for the sixth, still
            // without a carry between the channels.
            ok = Plate(30, 30, Dim(0xFF606060u + static_cast<uint32_t>(i) * 0x00100808u, n))
                     .Rim(0xFFC0C0C0u)
                     .Save(name) &&
                 ok;
        }
        // The state of the room: ready, barred, the transmission before a video, loading.
        const char* status[4] = {"touch_green", "touch_red", "operation", "activation"};
        const char* statusText[4] = {"Bereit", "Gesperrt", "Übertragung", "Einsatz wird geladen"};
        const uint32_t statusColor[4] = {0xFF20A040u, 0xFFC02020u, 0xFFD08020u, 0xFF2060D0u};
        for (int i = 0; i < 4; ++i) {
            Plate p(120, 14, Dim(statusColor[i], n));
            p.Rim(0xFFFFFFFFu);
            ok = DrawLabel(p, 60, 7, statusText[i], 10, 0xFFFFFFFFu) && ok;
            ok = p.Save(std::string("data/MC/") + status[i] + (n ? "_n" : "") + ".tga") && ok;
        }
        // The page labels beside the buttons; "help" is the awards' and "hints" the tips'.
        const char* labels[7] = {"briefing", "database", "help", "hints", "mission", "video", "operation"};
        const char* labelText[7] = {"Briefing", "Datenbank", "Orden", "Tipps", "Einsatz", "Video", "Einsatz"};
        for (int i = 0; i < 7; ++i)
            for (int on = 0; on < 2; ++on) {
                Plate p(100, 24, Dim(on ? 0xFF30C060u : 0xFF304030u, n));
                ok = DrawLabel(p, 50, 12, labelText[i], 15, on ? 0xFFFFFFFFu : 0xFFC0C8C0u) && ok;
                // "operation" is also the name of a state picture above. The "_on" or "_off" in
                // the name keeps the label from overwriting it: operation.tga is the state,
                // operation_on.tga the label.
                std::string name =
                    std::string("data/MC/") + labels[i] + (on ? "_on" : "_off") + (n ? "_n" : "") + ".tga";
                ok = p.Rim(0xFFA0A0A0u).Save(name) && ok;
            }
    }
    // The map pictures of the sample's levels: a green field with the two streets.
    for (const char* level : {"level/sample_map.tga", "level/mission01_map.tga"}) {
        // Drawn outside the day and night loop, as the maps have a single version. The streets
        // cross where x is 70 to 80 and y is 50 to 60.
        Plate map(150, 110, 0xFF2E6B2Eu);
        map.Fill(0, 50, 150, 60, 0xFF606060u);
        map.Fill(70, 0, 80, 110, 0xFF606060u);
        ok = map.Rim(0xFF000000u).Save(level) && ok;
    }
    // One message covers any failure above; the pointer may be null when the return value is
    // enough.
    if (!ok && error)
        *error = "cannot write the mission control pictures";
    return ok;
}

} // namespace kv2w

// Mission control's pictures under "data/MC" and the map pictures of the sample levels.
#include "writers/Canvas.h"
#include "writers/Pictures.h"
#include "writers/Sample.h"
#include "writers/SampleParts.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kv2w {

namespace {

using Plate = Canvas;

uint32_t Dim(uint32_t c, bool night) {
    if (!night)
        return c;
    uint32_t r = (c >> 16 & 0xFF) / 2, g = (c >> 8 & 0xFF) / 2, b = (c & 0xFF) * 3 / 4;
    return (c & 0xFF000000u) | r << 16 | g << 8 | b;
}

// The room: a dark desk with the live-view window left open, so the world shows through.
bool Background(bool small, bool night) {
    const int w = small ? 800 : 1024, h = small ? 600 : 768;
    Plate p(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.px[static_cast<size_t>(y) * w + x] =
                Dim(0xFF000000u | (30 + 40 * y / h) << 16 | (35 + 30 * x / w) << 8 | (50 + 60 * y / h), night);
    const int lx = small ? 191 : 300, ly = small ? 62 : 149;
    p.Fill(lx - 4, ly - 4, lx + 418, ly + 311, 0xFF101010u);
    p.Fill(lx, ly, lx + 414, ly + 307, 0x00000000u);
    char name[64];
    std::snprintf(name, sizeof name, "data/MC/back%d%s.tga", night ? 1 : 0, small ? "_86" : "");
    return p.Save(name);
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
                Plate p(55, 42, Dim(0xFF204060u + static_cast<uint32_t>(f) * 0x00183010u, n));
                p.Fill(6 + f * 10, 10, 14 + f * 10, 30, 0xFFE0E0E0u);
                ok = p.Rim(0xFF808080u).Save(name) && ok;
            }
        for (int i = 1; i <= 6; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "data/MC/button%d%s.tga", i, n ? "n" : "");
            ok = Plate(30, 30, Dim(0xFF606060u + static_cast<uint32_t>(i) * 0x00100808u, n))
                     .Rim(0xFFC0C0C0u)
                     .Save(name) &&
                 ok;
        }
        const char* status[4] = {"touch_green", "touch_red", "operation", "activation"};
        const uint32_t statusColor[4] = {0xFF20A040u, 0xFFC02020u, 0xFFD08020u, 0xFF2060D0u};
        for (int i = 0; i < 4; ++i)
            ok = Plate(120, 14, Dim(statusColor[i], n))
                     .Rim(0xFFFFFFFFu)
                     .Save(std::string("data/MC/") + status[i] + (n ? "_n" : "") + ".tga") &&
                 ok;
        const char* labels[7] = {"briefing", "database", "help", "hints", "mission", "video", "operation"};
        for (int i = 0; i < 7; ++i)
            for (int on = 0; on < 2; ++on) {
                Plate p(100, 24, Dim(on ? 0xFF30C060u : 0xFF304030u, n));
                p.Fill(8, 10, 8 + 10 * (i + 1), 14, on ? 0xFFFFFFFFu : 0xFF909090u);
                std::string name =
                    std::string("data/MC/") + labels[i] + (on ? "_on" : "_off") + (n ? "_n" : "") + ".tga";
                ok = p.Rim(0xFFA0A0A0u).Save(name) && ok;
            }
    }
    // The map pictures of the sample's levels: a green field with the two streets.
    for (const char* level : {"level/sample_map.tga", "level/mission01_map.tga"}) {
        Plate map(150, 110, 0xFF2E6B2Eu);
        map.Fill(0, 50, 150, 60, 0xFF606060u);
        map.Fill(70, 0, 80, 110, 0xFF606060u);
        ok = map.Rim(0xFF000000u).Save(level) && ok;
    }
    if (!ok && error)
        *error = "cannot write the mission control pictures";
    return ok;
}

} // namespace kv2w

// The pictures the start-up reads: cursors, command symbols, minis, status icons and
// the loading screen's background.
#include "Cursors/Cursors.h"
#include "writers/Pictures.h"
#include "writers/Sample.h"
#include "writers/SampleParts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace kv2w {

namespace {

constexpr uint32_t kClear = 0x00000000u;

struct Canvas {
    int w, h;
    std::vector<uint32_t> px;
    Canvas(int width, int height, uint32_t fill = kClear)
        : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
    void Set(int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h)
            px[static_cast<size_t>(y) * w + x] = c;
    }
    void Fill(int x0, int y0, int x1, int y1, uint32_t c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Set(x, y, c);
    }
    bool Save(const std::string& gamePath) const { return WriteGameFile(gamePath, TgaBytes(w, h, px.data())); }
};

// An arrow whose tip lies on the hot spot and that points away from it towards the
// middle of the 32 x 32 picture, white with a black rim.
Canvas Arrow(int hotX, int hotY, uint32_t tint) {
    Canvas c(32, 32);
    double dx = 16 - hotX, dy = 16 - hotY;
    double len = std::sqrt(dx * dx + dy * dy);
    if (len < 1) {
        dx = 1;
        dy = 1;
        len = std::sqrt(2.0);
    }
    dx /= len;
    dy /= len;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            double rx = x - hotX, ry = y - hotY;
            double along = rx * dx + ry * dy;              // distance from the tip along the arrow
            double across = std::fabs(-rx * dy + ry * dx); // distance from its axis
            if (along < 0 || along > 20)
                continue;
            double half = along * 0.45;
            if (across <= half)
                c.Set(x, y, across >= half - 1.2 || along > 18.8 ? 0xFF000000u : tint);
        }
    }
    c.Set(hotX, hotY, 0xFF000000u);
    return c;
}

// A square icon: a coloured plate with a bright mark that tells the symbols apart.
Canvas Icon(int size, int index, bool highlighted) {
    uint32_t r = 60 + (index * 37) % 150, g = 60 + (index * 71) % 150, b = 60 + (index * 113) % 150;
    if (highlighted) {
        r = std::min(255u, r + 80);
        g = std::min(255u, g + 80);
        b = std::min(255u, b + 80);
    }
    Canvas c(size, size, 0xFF000000u | r << 16 | g << 8 | b);
    c.Fill(0, 0, size, 2, 0xFFFFFFFFu);
    c.Fill(0, size - 2, size, size, 0xFF202020u);
    // The index as a row of dots, so every symbol looks different.
    for (int bit = 0; bit < 6; ++bit)
        if (index & (1 << bit))
            c.Fill(4 + bit * 4, size / 2 - 2, 7 + bit * 4, size / 2 + 2, 0xFFFFFFFFu);
    // Index 0 has no dots: a bright ring in the middle, so a row drawn with it does not
    // look like a gap in the skill menu.
    if (index == 0) {
        const int m = size / 2;
        c.Fill(m - 7, m - 7, m + 7, m + 7, 0xFFFFFFFFu);
        c.Fill(m - 4, m - 4, m + 4, m + 4, 0xFF000000u | r << 16 | g << 8 | b);
    }
    return c;
}

Canvas Background(int w, int h) {
    Canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t r = 20 + 60 * y / h, g = 10 + 20 * x / w, b = 40 + 80 * y / h;
            c.px[static_cast<size_t>(y) * w + x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    return c;
}

bool Fail(std::string* error, const std::string& what) {
    if (error)
        *error = "cannot write " + what;
    return false;
}

} // namespace

bool WriteShellPictures(std::string* error) {
    for (int i = 0; i < kCursorCount; ++i) {
        const SCursor& cur = g_aCursors[i];
        uint32_t tint = (i % 2) ? 0xFFFFE060u : 0xFFFFFFFFu;
        if (!Arrow(cur.sHotX, cur.sHotY, tint).Save(cur.szPath))
            return Fail(error, cur.szPath);
    }
    for (int i = 0; i < kSymbolCount; ++i) {
        for (int frame = 0; frame < 2; ++frame) {
            char path[256];
            std::snprintf(path, sizeof path, "Data/Symbols/symbol_%s_%d.tga", g_aSymbols[i].pszName, frame);
            if (!Icon(34, i, frame == 1).Save(path))
                return Fail(error, path);
        }
    }
    const char* minis[] = {"data/minis/empty.tga", "data/minis/civilman1.tga", "data/minis/policeman1.tga",
                           "data/minis/firefighter1.tga", "data/minis/doctor1.tga"};
    for (int i = 0; i < 5; ++i)
        if (!Icon(32, 10 + i, false).Save(minis[i]))
            return Fail(error, minis[i]);
    const char* icons[] = {"data/cont_chem0.tga", "data/cont_bio0.tga", "data/cont_radio0.tga",
                           "data/cont_banana0.tga"};
    for (int i = 0; i < 4; ++i)
        if (!Icon(16, 40 + i, true).Save(icons[i]))
            return Fail(error, icons[i]);
    if (!Background(1024, 768).Save("data/loading0.tga") || !Background(800, 600).Save("data/loading0_86.tga"))
        return Fail(error, "data/loading0");
    return true;
}

} // namespace kv2w

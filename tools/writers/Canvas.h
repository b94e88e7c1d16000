#pragma once
#include "writers/Pictures.h"
#include "writers/Sample.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv2w {

// A picture the sample writers draw: ARGB pixels, top row first; drawing is clipped.
struct Canvas {
    int w, h;
    std::vector<uint32_t> px;
    Canvas(int width, int height, uint32_t fill = 0)
        : w(width), h(height), px(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}
    Canvas& Fill(int x0, int y0, int x1, int y1, uint32_t c) {
        for (int y = y0 < 0 ? 0 : y0; y < y1 && y < h; ++y)
            for (int x = x0 < 0 ? 0 : x0; x < x1 && x < w; ++x)
                px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = c;
        return *this;
    }
    // An outline of the given thickness inside the rectangle.
    Canvas& Frame(int x0, int y0, int x1, int y1, uint32_t c, int thickness = 1) {
        Fill(x0, y0, x1, y0 + thickness, c);
        Fill(x0, y1 - thickness, x1, y1, c);
        Fill(x0, y0, x0 + thickness, y1, c);
        return Fill(x1 - thickness, y0, x1, y1, c);
    }
    // A rim round the whole picture, so it stands apart from what lies behind it.
    Canvas& Rim(uint32_t c, int thickness = 1) { return Frame(0, 0, w, h, c, thickness); }
    std::string Tga() const { return TgaBytes(w, h, px.data()); }
    bool Save(const std::string& gamePath) const { return WriteGameFile(gamePath, Tga()); }
};

} // namespace kv2w

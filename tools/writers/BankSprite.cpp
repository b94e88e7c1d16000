/*
 * Cuts frames of 16-bit pixels into runs of visible pixels and writes such frames as little-endian
 * bytes. BankFrameFromPixels makes a frame whose runs BankSpriteBytes can then write, with the
 * pixels following each run's four numbers.
 */
#include "writers/BankSprite.h"

namespace kv2w {

namespace {
void Put32(std::string& s, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}
} // namespace

std::string BankSpriteBytes(int32_t version, bool withVersion, const std::vector<BankFrame>& frames) {
    std::string s;
    if (withVersion)
        Put32(s, version);
    Put32(s, static_cast<int32_t>(frames.size()));
    for (const BankFrame& f : frames) {
        if (version >= 2)
            Put32(s, f.version);
        // Below sprite version 2 a frame counts as version 1 whatever its own field says, so its
        // runs are written without pixels.
        int32_t frameVersion = version >= 2 ? f.version : 1;
        for (int32_t v : {f.xOffset, f.yOffset, f.width, f.height, f.extraWidth, f.extraHeight, f.value})
            Put32(s, v);
        Put32(s, static_cast<int32_t>(f.runs.size()));
        for (const BankRun& r : f.runs) {
            for (int32_t v : {r.x, r.y, r.w, r.rows})
                Put32(s, v);
            if (frameVersion < 3 || r.w <= 0 || r.rows <= 0)
                continue;
            size_t n = static_cast<size_t>(r.w) * static_cast<size_t>(r.rows);
            for (size_t i = 0; i < n; ++i) {
                // Missing pixels become zero and surplus ones are dropped, so the length always
                // fits the run: w 4 and rows 2 give 16 bytes.
                uint16_t p = i < r.pixels.size() ? r.pixels[i] : 0;
                s.push_back(static_cast<char>(p & 0xFF));
                s.push_back(static_cast<char>(p >> 8));
            }
        }
    }
    return s;
}

BankFrame BankFrameFromPixels(int width, int height, const uint16_t* pixels) {
    BankFrame f;
    f.width = width;
    f.height = height;
    for (int y = 0; y < height; ++y) {
        const uint16_t* row = pixels + static_cast<size_t>(y) * width;
        for (int x = 0; x < width;) {
            // The top four bits are alpha, and only zero alpha splits runs. Alphas 0, 0, F, 8, 0,
            // F give one run at x 2 of width 2 and another at x 5 of width 1.
            if ((row[x] >> 12) == 0) {
                ++x;
                continue;
            }
            BankRun r;
            r.x = x;
            r.y = y;
            r.rows = 1;
            while (x < width && (row[x] >> 12) != 0)
                r.pixels.push_back(row[x++]);
            r.w = static_cast<int32_t>(r.pixels.size());
            f.runs.push_back(std::move(r));
        }
    }
    return f;
}

} // namespace kv2w

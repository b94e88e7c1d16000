/*
 * Draws the overview map's pictures and icons, and puts the same layout numbers into a level's
 * settings. Both jobs start from a default-built SampleOverviewLayout, so the routes and boxes on
 * the picture agree with those the level stores. Region works in 1024-wide coordinates and scales
 * them to the size asked for. WriteOverviewPictures paints the whole set first and then saves it
 * in order, up to the first failure.
 */
#include "writers/SampleOverview.h"

#include "writers/Canvas.h"
#include "writers/SampleParts.h"

#include <algorithm>
#include <cmath>

namespace kv2w {

namespace {

constexpr uint32_t kField = 0xFF3C6E32u;
constexpr uint32_t kForest = 0xFF2A5224u;
constexpr uint32_t kWater = 0xFF2A5AA8u;
constexpr uint32_t kRoad = 0xFF8C8C84u;
constexpr uint32_t kTown = 0xFFB4A07Cu;
constexpr uint32_t kRim = 0xFF101010u;

// A thick line of squares from point to point.
void Stroke(Canvas& c, SPoint16 a, SPoint16 b, int half, uint32_t color) {
    // About one square per pixel of distance, so the line has no gaps. The minimum of 1 keeps the
    // division below valid when both points coincide.
    const int steps = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y)));
    for (int i = 0; i <= steps; ++i) {
        const int x = a.x + (b.x - a.x) * i / steps, y = a.y + (b.y - a.y) * i / steps;
        c.Fill(x - half, y - half, x + half + 1, y + half + 1, color);
    }
}

void StrokeRoute(Canvas& c, const Ring& route, int half, uint32_t color) {
    for (size_t i = 1; i < route.size(); ++i)
        Stroke(c, route[i - 1], route[i], half, color);
}

// The region at the size of the picture (1024 wide, or the 800-wide variant).
Canvas Region(int w, int h) {
    const SampleOverviewLayout l;
    // The width alone sets the scale, so h has to keep the 4:3 shape: 175 / 1024 gives 0.1709, and
    // 768 times that is 131.
    const double k = w / 1024.0;
    auto at = [k](int v) { return static_cast<int>(v * k); };
    Canvas c(w, h, kField);
    c.Fill(at(620), at(20), at(1000), at(140), kForest);
    c.Fill(at(40), at(60), at(300), at(300), kForest);
    auto scaled = [&](const Ring& r) {
        Ring out;
        for (SPoint16 p : r)
            out.push_back({static_cast<int16_t>(at(p.x)), static_cast<int16_t>(at(p.y))});
        return out;
    };
    // Water goes first, then the road, then the town boxes that cover the route ends. The minimums
    // keep lines visible on the small map, where at(9) is 1 and at(4) is 0.
    StrokeRoute(c, scaled(l.routes[2]), std::max(3, at(9)), kWater);
    StrokeRoute(c, scaled(l.routes[3]), std::max(2, at(4)), kRoad);
    c.Fill(at(l.areaX - l.areaW / 2), at(l.areaY - l.areaH / 2), at(l.areaX + l.areaW / 2), at(l.areaY + l.areaH / 2),
           kTown);
    c.Fill(at(l.baseX - 30), at(l.baseY - 20), at(l.baseX + 30), at(l.baseY + 20), kTown);
    return c.Rim(kRim, 2);
}

// The base icon: a red house with a white cross; the area icon: a yellow warning frame.
Canvas BaseIcon() {
    Canvas c(24, 24, 0);
    c.Fill(2, 8, 22, 24, 0xFFC02020u).Fill(10, 11, 14, 22, 0xFFFFFFFFu).Fill(6, 15, 18, 18, 0xFFFFFFFFu);
    // The roof widens by one pixel on each side per row: x 10 to 14 in row 0, 3 to 21 in row 7.
    for (int y = 0; y < 8; ++y)
        c.Fill(12 - y - 2, y, 12 + y + 2, y + 1, 0xFF902020u);
    return c;
}

Canvas AreaIcon() {
    Canvas c(32, 32, 0);
    c.Frame(0, 0, 32, 32, 0xFFFFD800u, 3).Fill(14, 6, 18, 20, 0xFFFFD800u).Fill(14, 23, 18, 27, 0xFFFFD800u);
    return c;
}

} // namespace

void SetSampleOverview(LevelSettings& settings) {
    const SampleOverviewLayout l;
    settings.overview = {l.baseX, l.baseY, l.areaX, l.areaY, l.areaW, l.areaH};
    settings.polygons = l.routes;
}

bool WriteOverviewPictures(std::string* error) {
    const struct {
        const char* path;
        Canvas picture;
    } pictures[] = {
        {"data/overview0.tga", Region(1024, 768)},
        {"data/overview0_86.tga", Region(800, 600)},
        // Mission control's small map: the big one at 0.1708984375.
        {"data/overview1.tga", Region(175, 131)},
        {"data/ovitem0.tga", BaseIcon()},
        {"data/ovitem1.tga", AreaIcon()},
    };
    // Files saved before a failure stay on disk; the message names the one that failed.
    for (const auto& p : pictures) {
        if (!p.picture.Save(p.path)) {
            if (error)
                *error = std::string("cannot write ") + p.path;
            return false;
        }
    }
    return true;
}

} // namespace kv2w

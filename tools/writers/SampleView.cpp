// The sample's pictures of the world view: the rain streak, the see-through masks and
// the light glow.
#include "writers/Pictures.h"
#include "writers/SampleParts.h"
#include "writers/WriterFile.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv2w {

namespace {

// A white disc whose alpha is full inside and falls off over the outer quarter.
std::string Disc(int size, double inner) {
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = (x + 0.5) / size * 2 - 1, dy = (y + 0.5) / size * 2 - 1;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double a = std::clamp((1.0 - r) / (1.0 - inner), 0.0, 1.0);
            pixels[static_cast<size_t>(y) * size + x] = static_cast<uint32_t>(a * 255) << 24 | 0xFFFFFFu;
        }
    return TgaBytes(size, size, pixels.data());
}

// A streak brightest down its middle and fading towards its top.
std::string RainStreak(int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double across = 1.0 - std::abs((x + 0.5) / width * 2 - 1);
            const double along = (y + 0.5) / height;
            pixels[static_cast<size_t>(y) * width + x] =
                static_cast<uint32_t>(std::clamp(across * along, 0.0, 1.0) * 255) << 24 | 0xFFFFFFu;
        }
    return TgaBytes(width, height, pixels.data());
}

} // namespace

bool WriteViewPictures(std::string* error) {
    auto save = [](const std::string& path, const std::string& tga) {
        return SaveBytes(path, std::vector<uint8_t>(tga.begin(), tga.end()));
    };
    bool ok = save("misc/rainmap.tga", RainStreak(16, 64));
    ok = save("misc/lightmap.tga", Disc(64, 0.0)) && ok;
    const int sizes[] = {64, 128, 192, 256};
    for (int i = 0; i < 4; ++i)
        ok = save("misc/mask" + std::to_string(i + 1) + ".tga", Disc(sizes[i], 0.75)) && ok;
    if (!ok && error)
        *error = "cannot write the view pictures";
    return ok;
}

} // namespace kv2w

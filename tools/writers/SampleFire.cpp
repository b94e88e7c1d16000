// The sample's pictures of fire effects: the shared particle dot and the soot stains.
#include "writers/Pictures.h"
#include "writers/Sample.h"
#include "writers/SampleParts.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv2w {

namespace {

// A round spot whose alpha falls off from the centre; white so that the particle
// colours tint it.
std::string Dot(int size, uint32_t rgb, double hardness) {
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double dx = (x + 0.5) / size * 2 - 1, dy = (y + 0.5) / size * 2 - 1;
            double r = std::sqrt(dx * dx + dy * dy);
            double a = std::clamp((1.0 - r) * hardness, 0.0, 1.0);
            pixels[static_cast<size_t>(y) * size + x] = static_cast<uint32_t>(a * 255) << 24 | rgb;
        }
    }
    return TgaBytes(size, size, pixels.data());
}

} // namespace

bool WriteFirePictures(std::string* error) {
    // Below the sample folder (the current game directory), not the process's own.
    bool ok = WriteGameFile("misc/particle.tga", Dot(32, 0xFFFFFF, 1.5));
    for (int i = 0; i < 2; ++i)
        ok = WriteGameFile("data/smut/smut" + std::to_string(i) + ".tga", Dot(64, 0x101010, 1.0 + i)) && ok;
    if (!ok && error)
        *error = "cannot write the fire pictures";
    return ok;
}

} // namespace kv2w

#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kv2w {

// A small AVI file made with FFmpeg's own encoders: MPEG-4 pictures and, when
// sound is given, 16-bit mono PCM.
struct AviMovie {
    int width = 64;  // even
    int height = 48; // even
    int framesPerSecond = 10;
    // One ARGB picture (width x height, top row first) per frame.
    std::vector<std::vector<uint32_t>> frames;
    std::vector<int16_t> sound;
    int soundRate = 22050;
};

// A picture of four coloured quarters: top left, top right, bottom left, bottom right.
std::vector<uint32_t> QuarterPicture(int width, int height, uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft,
                                     uint32_t bottomRight);

// Writes the movie to a native path; false with the reason in error when FFmpeg refuses.
bool WriteAviFile(const std::string& nativePath, const AviMovie& movie, std::string* error = nullptr);

} // namespace kv2w

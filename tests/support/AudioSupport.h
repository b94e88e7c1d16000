#pragma once
#include <cstdint>
#include <vector>

namespace kv2test {

constexpr int kLoopbackRate = 22050;

// Mixes the next frames of the loopback device (stereo interleaved).
std::vector<int16_t> RenderAudio(int frames);
inline std::vector<int16_t> RenderAudioMs(int milliseconds) { return RenderAudio(kLoopbackRate * milliseconds / 1000); }

struct Levels {
    double left = 0.0;
    double right = 0.0;
    double Max() const { return left > right ? left : right; }
};
// Root mean square of each channel, full scale 1.0.
Levels RmsLevels(const std::vector<int16_t>& stereo);
// Frequency of the left channel by its upward zero crossings.
double ToneFrequency(const std::vector<int16_t>& stereo, int rate = kLoopbackRate);

} // namespace kv2test

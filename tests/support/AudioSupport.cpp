/*
 * Fetches mixed sound from the platform and reduces it to loudness and pitch, so that tests can
 * compare numbers. The buffers are interleaved, two samples a frame with the left one first.
 */
#include "support/AudioSupport.h"

#include "Platform/Audio.h"

#include <cmath>

namespace kv2test {

// A failed render gives an empty vector, for which both measures below return 0.
std::vector<int16_t> RenderAudio(int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    if (!Platform::AudioRender(out.data(), frames))
        out.clear();
    return out;
}

Levels RmsLevels(const std::vector<int16_t>& stereo) {
    double sum[2] = {0.0, 0.0};
    const size_t frames = stereo.size() / 2;
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c) {
            double v = stereo[i * 2 + c] / 32768.0;
            sum[c] += v * v;
        }
    Levels l;
    if (frames) {
        l.left = std::sqrt(sum[0] / frames);
        l.right = std::sqrt(sum[1] / frames);
    }
    return l;
}

double ToneFrequency(const std::vector<int16_t>& stereo, int rate) {
    const size_t frames = stereo.size() / 2;
    int crossings = 0;
    // Only a step from negative to zero or above counts, once per period: 20 crossings in 1000
    // frames at 22050 give 441 Hz.
    for (size_t i = 1; i < frames; ++i)
        if (stereo[(i - 1) * 2] < 0 && stereo[i * 2] >= 0)
            ++crossings;
    return frames ? crossings * static_cast<double>(rate) / frames : 0.0;
}

} // namespace kv2test

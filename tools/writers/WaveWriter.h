#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kv2w {

// The plain 44-byte header of a PCM wave file. Every field can be set to make
// malformed fixtures; zeros in blockAlign and byteRate are computed, and a
// negative dataSize writes the real size of the data.
struct WaveHeader {
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t samplesPerSec = 22050;
    uint32_t byteRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 16;
    int64_t dataSize = -1;
};

// A sine tone as 16-bit samples (interleaved when channels is 2).
std::vector<int16_t> ToneSamples(double frequency, int milliseconds, int samplesPerSec = 22050, double amplitude = 0.5,
                                 int channels = 1);
std::vector<uint8_t> SampleBytes(const std::vector<int16_t>& samples);

// Header and data; the data follows the header exactly as given.
std::vector<uint8_t> WaveFileBytes(const WaveHeader& header, const std::vector<uint8_t>& data);
// A 16-bit mono wave at 22050 Hz holding a tone.
std::vector<uint8_t> ToneWaveBytes(double frequency, int milliseconds, double amplitude = 0.5);

// Writes the bytes to a game path (created as spelled when missing).
bool WriteGameFile(const std::string& gamePath, const std::vector<uint8_t>& bytes);

} // namespace kv2w

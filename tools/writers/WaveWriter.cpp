/*
 * Builds PCM wave files in memory and saves byte vectors to game paths. A tone passes through
 * three steps: samples, then their bytes, then a RIFF header put in front. The steps share no
 * state, so a caller can supply its own header or data.
 */
#include "writers/WaveWriter.h"

#include "Platform/FileSystem.h"
#include "Platform/Stream.h"

#include <cmath>

namespace kv2w {

std::vector<int16_t> ToneSamples(double frequency, int milliseconds, int samplesPerSec, double amplitude,
                                 int channels) {
    // The product is taken in 64 bits because a long tone would overflow int. The division drops a
    // partial frame: 10 ms at 22050 Hz gives 220 frames, not 220.5.
    const int frames = static_cast<int>(static_cast<int64_t>(samplesPerSec) * milliseconds / 1000);
    std::vector<int16_t> out;
    out.reserve(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        double v = amplitude * std::sin(2.0 * M_PI * frequency * i / samplesPerSec);
        for (int c = 0; c < channels; ++c)
            out.push_back(static_cast<int16_t>(std::lround(v * 32767.0)));
    }
    return out;
}

std::vector<uint8_t> SampleBytes(const std::vector<int16_t>& samples) {
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    for (int16_t s : samples)
        out.I16(s);
    return sink.Data();
}

std::vector<uint8_t> WaveFileBytes(const WaveHeader& h, const std::vector<uint8_t>& data) {
    // With the default header this is 1 * 16 / 8 = 2 bytes per frame, so the byte rate becomes
    // 22050 * 2 = 44100.
    const uint16_t blockAlign = h.blockAlign ? h.blockAlign : static_cast<uint16_t>(h.channels * h.bitsPerSample / 8);
    const uint32_t byteRate = h.byteRate ? h.byteRate : h.samplesPerSec * blockAlign;
    const uint32_t dataSize = h.dataSize < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(h.dataSize);
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    out.Bytes("RIFF", 4);
    // 36 is the 44-byte header without the RIFF tag and this size field. The sum uses the declared
    // dataSize, which may differ from the number of bytes written below.
    out.U32(36 + dataSize);
    out.Bytes("WAVE", 4);
    out.Bytes("fmt ", 4);
    out.U32(16);
    out.U16(h.formatTag);
    out.U16(h.channels);
    out.U32(h.samplesPerSec);
    out.U32(byteRate);
    out.U16(blockAlign);
    out.U16(h.bitsPerSample);
    out.Bytes("data", 4);
    out.U32(dataSize);
    out.Bytes(data.data(), data.size());
    return sink.Data();
}

std::vector<uint8_t> ToneWaveBytes(double frequency, int milliseconds, double amplitude) {
    return WaveFileBytes(WaveHeader(), SampleBytes(ToneSamples(frequency, milliseconds, 22050, amplitude)));
}

bool WriteGameFile(const std::string& gamePath, const std::vector<uint8_t>& bytes) {
    size_t slash = gamePath.find_last_of("/\\");
    if (slash != std::string::npos && slash > 0)
        Platform::MakeDirectories(gamePath.substr(0, slash));
    std::unique_ptr<Platform::BinaryWriter> out = Platform::BinaryWriter::CreateFile(gamePath, false, false);
    if (!out)
        return false;
    out->Bytes(bytes.data(), bytes.size());
    return out->Close();
}

} // namespace kv2w

#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform {
class SoundBuffer;
}

constexpr int kWaveHeaderSize = 44;

// One distinct wave file: its 44-byte header as read, its sound data and the
// device buffer that every sample playing it shares.
struct SWaveEntry {
    uint8_t header[kWaveHeaderSize] = {};
    std::string name;
    std::vector<uint8_t> data;
    int32_t refCount = 0;
    // Holds of the sound table's templates, kept apart from the count of copies, so a
    // template's wave stays while the template does whoever else lets it go.
    int32_t templateHolds = 0;
    int32_t hash = 0;
    SWaveEntry* next = nullptr;
    SWaveEntry* prev = nullptr;
    std::shared_ptr<Platform::SoundBuffer> buffer;

    uint16_t FormatTag() const;
    uint16_t Channels() const;
    uint32_t SamplesPerSec() const;
    uint16_t BlockAlign() const;
    uint16_t BitsPerSample() const;
    uint32_t DataSize() const;
};

// h = h * 31 + c over the name's bytes taken as signed, in 32 bits.
int32_t WaveNameHash(const char* name);

// The wave files read so far, shared by name with reference counts.
class CWaveCache {
public:
    CWaveCache() = default;
    ~CWaveCache();
    CWaveCache(const CWaveCache&) = delete;
    CWaveCache& operator=(const CWaveCache&) = delete;

    // The entry of that name with its count raised by one, read from the file when
    // it is new; none when the file is missing, short or no plain PCM wave.
    SWaveEntry* FindOrLoad(const char* file);
    // Lowers the count; the entry is freed when it was 1 or less and no template holds it.
    void Release(SWaveEntry* entry);
    // Turns one count into a template's hold.
    void HoldForTemplate(SWaveEntry* entry);
    // Ends a template's hold; the entry is freed when nothing else counts it.
    void ReleaseTemplate(SWaveEntry* entry);
    void Clear();
    SWaveEntry* First() const { return m_pFirst; }
    int Count() const;

private:
    void Free(SWaveEntry* entry);
    SWaveEntry* m_pFirst = nullptr;
    SWaveEntry* m_pLast = nullptr;
};

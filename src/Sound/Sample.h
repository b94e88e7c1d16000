#pragma once
#include <cstdint>
#include <memory>

namespace Platform {
class SoundVoice;
}
struct SWaveEntry;
class CSample;

// What a sample follows on the map: world objects derive from it.
class CSoundOwner {
public:
    virtual ~CSoundOwner() = default;
    virtual void GetSoundPosition(float& x, float& y) const = 0;
    // The sample is about to be freed: a pointer the owner keeps to it must go.
    virtual void ForgetSound(const CSample*) {}
};

// Load flags.
constexpr int32_t SAMPLE_FREE_WHEN_SHARED = 0x01; // free when finished while others share its wave
constexpr int32_t SAMPLE_FREE = 0x02;             // free when finished
constexpr int32_t SAMPLE_PRELOAD = 0x04;
constexpr int32_t SAMPLE_KEEP = 0x08; // overrides SAMPLE_FREE_WHEN_SHARED
constexpr int32_t SAMPLE_AMBIENCE = 0x10;
constexpr int32_t SAMPLE_NO_3D = 0x20;
// Play flags.
constexpr int32_t PLAY_LOOP = 0x02;
constexpr int32_t PLAY_AT_LISTENER = 0x04;

// Level 0..1 to hundredths of a decibel: 5000 x ln(1 + (e - 1) x level) - 5000, truncated.
int32_t SoundLevelToVolume(double level);

// One sound: cached as a template, or playing.
class CSample {
public:
    explicit CSample(int32_t loadFlags = SAMPLE_FREE_WHEN_SHARED, CSoundOwner* owner = nullptr);
    virtual ~CSample();
    CSample(const CSample&) = delete;
    CSample& operator=(const CSample&) = delete;

    bool Load(const char* file);
    bool LoadShared(CSample* source);
    bool Play(int32_t playFlags);
    // Stops, rewinds and clears playing.
    void Stop();
    void SetVolume(float volume);
    void SetPosition(float x, float y, float z);

    bool HasBuffer() const;
    bool IsInPlayingList() const { return m_pNextPlaying != nullptr; }
    // The volume last given to the device (hundredths of a decibel).
    int32_t GetAppliedVolume() const { return m_iAppliedVolume; }

    CSoundOwner* m_pOwner;
    SWaveEntry* m_pWave = nullptr;
    CSample* m_pNext = nullptr;
    CSample* m_pPrev = nullptr;
    CSample* m_pNextPlaying = nullptr;
    CSample* m_pPrevPlaying = nullptr;
    std::unique_ptr<Platform::SoundVoice> m_pBuffer;
    bool m_b3D = false;
    int32_t m_iLoadFlags;
    int32_t m_iPlayFlags = 1;
    float m_afLastPosition[3] = {-1.0e30f, -1.0e30f, -1.0e30f};
    float m_fVolume = 1.0f;
    float m_fZoneFactor = 1.0f;
    int32_t m_iSoundIndex = -1;
    int32_t m_iVariant = 0;
    int32_t m_iZone = 0;
    int32_t m_iSampleRate = 0;
    bool m_bPlaying = false;
    bool m_bPaused = false;

private:
    bool BindBuffer(SWaveEntry* wave);
    int32_t m_iAppliedVolume = 0;
};

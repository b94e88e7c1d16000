#pragma once
#include "Sound/Sample.h"
#include "Sound/WaveCache.h"

#include <cstdint>
#include <string>

constexpr int kSoundTableSize = 108;
// Cache slots per sound; variants 0 to 2 are used.
constexpr int kSoundSlotVariants = 4;
constexpr int kSoundVariantCount = 3;

struct SSoundTableRow {
    const char* pattern; // "%i" stands for the variant (the unit's voice set)
    int32_t loadFlags;
    int32_t playFlags;
};
extern const SSoundTableRow g_aSoundTable[kSoundTableSize];
// The file of a table row's pattern for a variant (the voice set replaces "%i").
std::string FormatPattern(const char* pattern, int variant);

// The one sound manager: the wave cache, every sample, the playing list, the
// numbered sound table with its templates, the listener and the master volume.
class CSoundManager {
public:
    CSoundManager();
    virtual ~CSoundManager();
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    bool Init(int bitsPerSample, int channels, int samplesPerSecond);
    void Preload();
    CSample* LoadSample(const char* file, int32_t zone, CSoundOwner* owner, int32_t loadFlags);
    CSample* PlaySound(int32_t index, int32_t zone, int32_t variant, CSoundOwner* owner);
    void DeleteSample(CSample*& sample);
    void Update();
    void SetListener(float x, float y, float z);
    void SetMasterVolume(int32_t volume);
    void StopAll();
    void StopOwnerSamples(const CSoundOwner* owner);
    void StopLoopingSamples();
    // The video player holds every playing sample and lets them go on afterwards.
    void PausePlayingSamples();
    void ResumePausedSamples();

    bool HasDevice() const { return m_bDevice; }
    CWaveCache& Waves() { return m_Waves; }
    const float* GetListener() const { return m_afListener; }
    // Playing-list membership (the list is a ring through the sentinel).
    void AppendPlaying(CSample* sample);
    void UnlinkPlaying(CSample* sample);
    bool IsInSampleList(const CSample* sample) const;
    int CountSamples() const;
    int CountPlaying() const;
    CSample*& CacheSlot(int32_t index, int32_t variant) { return m_apCache[index + variant * kSoundTableSize]; }

    CSample* m_pFirstSample = nullptr;
    CSample* m_pPlaying;
    bool m_bDevice = false;
    // The primary output's volume in hundredths of a decibel.
    int32_t m_iPrimaryVolume = 0;
    float m_afListener[3] = {0.0f, 0.0f, 0.0f};
    CSample* m_apCache[kSoundSlotVariants * kSoundTableSize] = {};
    int32_t m_iMasterVolume = 255;
    CWaveCache m_Waves;

private:
    void AppendSample(CSample* sample);
    void UnlinkSample(CSample* sample);
};

extern CSoundManager* g_pSoundManager;

// 1.0 when the zone is 0 or the current screen, 0.8 for the game screen's sounds
// on mission control, otherwise 0.0.
float ZoneFactor(int32_t zone);

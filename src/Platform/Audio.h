#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Platform {

// Sound output on OpenAL Soft. Volumes are in hundredths of a decibel (0 is full
// level, -10000 silence) and positions in the game's left-handed sound axes
// (x right, y up, z ahead), as the sound manager computes them.
constexpr int32_t kVolumeMax = 0;
constexpr int32_t kVolumeSilent = -10000;

// Opens the default output device (ALSOFT_DRIVERS picks the backend). True when a
// device is already open. False when there is none: the game then runs silent.
bool AudioOpen(int frequency);
// A device that mixes only when asked to (tests render what was played): stereo,
// 16 bits, at the given rate.
bool AudioOpenLoopback(int frequency);
void AudioClose();
bool AudioIsOpen();
// Mixes the next frames of the loopback device into out (stereo interleaved).
bool AudioRender(int16_t* out, int frames);

// The listener: its position, and the rolloff and distance factors of every
// positional voice.
void AudioSetListenerPosition(float x, float y, float z);
void AudioSetRolloffFactor(float factor);
void AudioSetDistanceFactor(float metresPerUnit);
// The volume of all sound effects (voices), but not of streams (music, video).
void AudioSetEffectsVolume(int32_t volume);

// Gain (linear) of a volume in hundredths of a decibel.
float VolumeToGain(int32_t volume);

struct PcmFormat {
    int channels = 1;         // 1 or 2
    int samplesPerSecond = 0; // > 0
    int bitsPerSample = 16;   // 8 or 16
};

// PCM data on the device, shared by every voice that plays it.
class SoundBuffer {
public:
    enum class Error { None, Create, Upload };
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;
    // Null when the device refuses (why tells which step failed).
    static std::shared_ptr<SoundBuffer> Create(const PcmFormat& format, const void* data, size_t size,
                                               Error* why = nullptr);
    uint32_t Id() const { return m_id; }

private:
    friend class SoundVoice;
    SoundBuffer() = default;
    uint32_t m_id = 0;
    uint32_t m_generation = 0;
};

// One playing sound: a buffer, its own volume, position and play state. A device
// source is held only while it plays or is paused.
class SoundVoice {
public:
    SoundVoice() = default;
    ~SoundVoice();
    SoundVoice(const SoundVoice&) = delete;
    SoundVoice& operator=(const SoundVoice&) = delete;

    // Positional voices fade between the distances and fall silent beyond the maximum;
    // the others play as they are, relative to the listener.
    void Bind(std::shared_ptr<SoundBuffer> buffer, bool positional, float minDistance, float maxDistance);
    void Unbind();
    bool IsBound() const { return m_buffer != nullptr; }
    bool IsPositional() const { return m_positional; }

    bool SetVolume(int32_t volume);
    void SetPosition(float x, float y, float z);
    // From the start.
    bool Play(bool loop);
    // Stops and rewinds.
    void Stop();
    // Holds the position; Resume goes on from there (false when it was not paused).
    void Pause();
    bool Resume(bool loop);
    bool IsPlaying() const;

    // Applies the listener's state again (listener moves, effects volume).
    void Refresh();

private:
    bool AcquireSource();
    void ReleaseSource();
    void ApplyGain();

    std::shared_ptr<SoundBuffer> m_buffer;
    uint32_t m_source = 0;
    uint32_t m_generation = 0;
    bool m_positional = false;
    float m_minDistance = 1.0f;
    float m_maxDistance = 1.0e9f;
    float m_position[3] = {0.0f, 0.0f, 0.0f};
    int32_t m_volume = kVolumeMax;
};

// A stream of 16-bit PCM fed in pieces (music, a video's sound). Not positional,
// not affected by the effects volume.
class AudioStream {
public:
    AudioStream() = default;
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    bool Open(int channels, int samplesPerSecond);
    void Close();
    bool IsOpen() const { return m_source != 0; }
    // Queues interleaved samples (frames x channels).
    bool Queue(const int16_t* samples, size_t frames);
    // Frees the pieces already played; answers the number still queued.
    int Pending();
    // Starts, or starts again after running dry while pieces are queued.
    void Play();
    void Stop();
    bool IsPlaying() const;
    void SetGain(float gain);
    int Channels() const { return m_channels; }
    int SampleRate() const { return m_rate; }

private:
    uint32_t m_source = 0;
    uint32_t m_generation = 0;
    int m_channels = 0;
    int m_rate = 0;
    float m_gain = 1.0f;
};

} // namespace Platform

/*
 * Plays sounds and streams through OpenAL on one shared device and context, opened for output or
 * as a loopback that renders into memory. Sound data goes into a shared buffer; a voice bound to
 * it takes a source when played and gives it back when stopped, while a stream keeps its source
 * and feeds it queued blocks. Listener, rolloff and effects volume live in shared state, and a
 * change is passed on to the voices that hold a source. Opening or closing a device changes a
 * generation number, by which buffers, voices and streams tell whether their OpenAL names still
 * count.
 */
#include "Platform/Audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace Platform {

namespace {

// The one device's state. It holds plain pointers to voices, so a voice has to leave the list
// before it is destroyed.
struct AudioState {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // Set for a loopback device only; null makes AudioRender refuse.
    LPALCRENDERSAMPLESSOFT render = nullptr;
    // Kept in the game's own axes, with z not negated, so it can be compared directly with voice
    // positions.
    float listener[3] = {0.0f, 0.0f, 0.0f};
    float rolloff = 1.0f;
    float effectsGain = 1.0f;
    // Voices holding a source, so listener changes reach them.
    std::vector<SoundVoice*> voices;
};

AudioState& State() {
    static AudioState s;
    return s;
}

// Changes with every device, so names of an old device are never freed on a new one.
std::atomic<uint32_t> g_generation{0};

// Generation 0 marks an object that never got a name. A name made under generation 1 is dead once
// closing moves the counter to 2, and stays dead when the next device brings it to 3.
bool Alive(uint32_t generation) { return generation != 0 && generation == g_generation.load() && State().context; }

// Takes over the device: on failure it is closed here, so callers must not close it again.
bool MakeContext(ALCdevice* device, const ALCint* attributes) {
    AudioState& s = State();
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(device);
        return false;
    }
    s.device = device;
    s.context = context;
    // The game's distance model: full level inside the minimum distance, then
    // inversely with distance, clamped at the maximum.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // Listener, rolloff and effects gain start afresh with each context, so values set before
    // opening have to be set again.
    s.listener[0] = s.listener[1] = s.listener[2] = 0.0f;
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    s.rolloff = 1.0f;
    s.effectsGain = 1.0f;
    g_generation.fetch_add(1);
    // After a wrap-around the counter skips 0, which Alive reads as "no name".
    if (g_generation.load() == 0)
        g_generation.fetch_add(1);
    return true;
}

float DistanceToListener(const float* p) {
    const float* l = State().listener;
    float dx = p[0] - l[0], dy = p[1] - l[1], dz = p[2] - l[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Tells only mono from the rest and 8 bits from the rest; SoundBuffer::Create rejects other
// layouts before calling it.
ALenum FormatOf(const PcmFormat& f) {
    if (f.channels == 1)
        return f.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return f.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

} // namespace

bool AudioOpen(int frequency) {
    // An open context, loopback included, is kept as it is and the requested frequency is ignored.
    if (State().context)
        return true;
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device)
        return false;
    const ALCint attributes[] = {ALC_FREQUENCY, frequency, 0};
    return MakeContext(device, attributes);
}

// Closes the current device first, so a failure below leaves no audio open.
bool AudioOpenLoopback(int frequency) {
    AudioClose();
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return false;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    // Both entry points are needed before the device is opened, so nothing has to be undone here.
    if (!open || !render)
        return false;
    ALCdevice* device = open(nullptr);
    if (!device)
        return false;
    // Fixes the output to 16-bit stereo, the layout AudioRender's callers must make room for.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_SHORT_SOFT,
                                 ALC_FREQUENCY,
                                 frequency,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 0};
    if (!MakeContext(device, attributes))
        return false;
    State().render = render;
    return true;
}

void AudioClose() {
    AudioState& s = State();
    if (!s.context)
        return;
    // From here on Alive fails for names made so far, so their owners just drop them instead of
    // deleting them later.
    g_generation.fetch_add(1);
    s.voices.clear();
    // The context is released as current before it is destroyed, and destroyed before its device
    // is closed.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(s.context);
    alcCloseDevice(s.device);
    s.context = nullptr;
    s.device = nullptr;
    s.render = nullptr;
}

bool AudioIsOpen() { return State().context != nullptr; }

// Needs a loopback device and room for two samples per frame: 512 frames fill 1024 int16 values.
bool AudioRender(int16_t* out, int frames) {
    AudioState& s = State();
    if (!s.render || frames <= 0)
        return false;
    s.render(s.device, out, frames);
    return true;
}

void AudioSetListenerPosition(float x, float y, float z) {
    AudioState& s = State();
    if (!s.context)
        return;
    s.listener[0] = x;
    s.listener[1] = y;
    s.listener[2] = z;
    // OpenAL is right-handed: "ahead" is its negative z.
    alListener3f(AL_POSITION, x, y, -z);
    // A move can carry a voice across its maximum distance, where ApplyGain switches it off or on,
    // so gains are worked out again.
    for (SoundVoice* v : s.voices)
        v->Refresh();
}

void AudioSetRolloffFactor(float factor) {
    AudioState& s = State();
    s.rolloff = factor;
    for (SoundVoice* v : s.voices)
        v->Refresh();
}

void AudioSetDistanceFactor(float metresPerUnit) {
    AudioState& s = State();
    // Only the air absorption and Doppler effects use it; neither is set here.
    if (s.context && alcIsExtensionPresent(s.device, "ALC_EXT_EFX"))
        alListenerf(AL_METERS_PER_UNIT, metresPerUnit);
}

void AudioSetEffectsVolume(int32_t volume) {
    AudioState& s = State();
    s.effectsGain = VolumeToGain(volume);
    for (SoundVoice* v : s.voices)
        v->Refresh();
}

// Volumes are hundredths of a decibel below full level: -2000 is -20 dB and gives 10^-1 = 0.1.
// Values from 0 up give 1, and those at or below kVolumeSilent give exact silence.
float VolumeToGain(int32_t volume) {
    if (volume <= kVolumeSilent)
        return 0.0f;
    if (volume >= 0)
        return 1.0f;
    return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

// --- SoundBuffer

SoundBuffer::~SoundBuffer() {
    if (m_id && Alive(m_generation)) {
        ALuint id = m_id;
        alDeleteBuffers(1, &id);
    }
}

std::shared_ptr<SoundBuffer> SoundBuffer::Create(const PcmFormat& format, const void* data, size_t size, Error* why) {
    auto fail = [why](Error e) {
        if (why)
            *why = e;
        return std::shared_ptr<SoundBuffer>();
    };
    // The size limit keeps the later cast to the signed ALsizei from overflowing.
    if (!State().context || size == 0 || size > 0x7FFFFFFF || format.samplesPerSecond <= 0 ||
        (format.channels != 1 && format.channels != 2) || (format.bitsPerSample != 8 && format.bitsPerSample != 16))
        return fail(Error::Create);
    // OpenAL holds an error until it is read, so an old one is cleared before the calls being
    // checked.
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR || id == 0)
        return fail(Error::Create);
    // From here the object owns the name, so the failure returns below free it through the
    // destructor.
    std::shared_ptr<SoundBuffer> buffer(new SoundBuffer());
    buffer->m_id = id;
    buffer->m_generation = g_generation.load();
    size_t frame = static_cast<size_t>(format.channels * format.bitsPerSample / 8);
    // Drops a trailing partial frame: 16-bit stereo has 4-byte frames, so 1003 bytes become 1000.
    // Fewer than 4 bytes leave nothing and count as an upload error.
    size_t whole = size - size % frame;
    if (whole == 0)
        return fail(Error::Upload);
    alBufferData(id, FormatOf(format), data, static_cast<ALsizei>(whole), format.samplesPerSecond);
    if (alGetError() != AL_NO_ERROR)
        return fail(Error::Upload);
    if (why)
        *why = Error::None;
    return buffer;
}

// --- SoundVoice

SoundVoice::~SoundVoice() { Unbind(); }

// Only stores the settings; they reach OpenAL when the next Play acquires a source. Volume and
// position carry over from the previous binding.
void SoundVoice::Bind(std::shared_ptr<SoundBuffer> buffer, bool positional, float minDistance, float maxDistance) {
    Unbind();
    m_buffer = std::move(buffer);
    m_positional = positional;
    m_minDistance = minDistance;
    m_maxDistance = maxDistance;
}

void SoundVoice::Unbind() {
    // The source goes first, since OpenAL refuses to delete a buffer that is still attached to
    // one.
    ReleaseSource();
    m_buffer.reset();
}

// Reuses a live source or makes one and applies the stored settings. Fails without a buffer or
// when the buffer belongs to an earlier device.
bool SoundVoice::AcquireSource() {
    if (m_source && Alive(m_generation))
        return true;
    // A name left from an earlier device is forgotten, not deleted, as the same number may now
    // belong to something else.
    m_source = 0;
    if (!m_buffer || !Alive(m_buffer->m_generation))
        return false;
    alGetError();
    ALuint id = 0;
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR || id == 0)
        return false;
    m_source = id;
    m_generation = g_generation.load();
    alSourcei(id, AL_BUFFER, static_cast<ALint>(m_buffer->Id()));
    if (m_positional) {
        alSourcei(id, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcef(id, AL_REFERENCE_DISTANCE, m_minDistance);
        alSourcef(id, AL_MAX_DISTANCE, m_maxDistance);
    } else {
        // Pinned to the listener with no rolloff, so distance has no effect on the level.
        alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(id, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(id, AL_ROLLOFF_FACTOR, 0.0f);
    }
    State().voices.push_back(this);
    Refresh();
    // One check covers the whole setup, because the first error is held until read. ReleaseSource
    // also takes the voice off the list again.
    if (alGetError() != AL_NO_ERROR) {
        ReleaseSource();
        return false;
    }
    return true;
}

void SoundVoice::ReleaseSource() {
    auto& voices = State().voices;
    // Done even when the device is gone, so no pointer to this voice stays behind.
    voices.erase(std::remove(voices.begin(), voices.end(), this), voices.end());
    if (m_source && Alive(m_generation)) {
        ALuint id = m_source;
        alSourceStop(id);
        alSourcei(id, AL_BUFFER, 0);
        alDeleteSources(1, &id);
    }
    m_source = 0;
}

void SoundVoice::ApplyGain() {
    if (!m_source)
        return;
    // The voice's own volume and the shared effects level multiply: -2000 with an effects gain of
    // 0.5 gives 0.1 * 0.5 = 0.05.
    float gain = VolumeToGain(m_volume) * State().effectsGain;
    // Silent beyond the maximum distance, not held at its level.
    if (m_positional && DistanceToListener(m_position) > m_maxDistance)
        gain = 0.0f;
    alSourcef(m_source, AL_GAIN, gain);
}

void SoundVoice::Refresh() {
    if (!m_source)
        return;
    if (m_positional) {
        // Negates z as the listener position does, so both lie in the same space.
        alSource3f(m_source, AL_POSITION, m_position[0], m_position[1], -m_position[2]);
        alSourcef(m_source, AL_ROLLOFF_FACTOR, State().rolloff);
    }
    ApplyGain();
}

bool SoundVoice::SetVolume(int32_t volume) {
    // The value is stored even without a source, which counts as success; AcquireSource applies it
    // later.
    m_volume = std::clamp(volume, kVolumeSilent, kVolumeMax);
    if (!m_source)
        return true;
    alGetError();
    ApplyGain();
    return alGetError() == AL_NO_ERROR;
}

void SoundVoice::SetPosition(float x, float y, float z) {
    m_position[0] = x;
    m_position[1] = y;
    m_position[2] = z;
    Refresh();
}

// Starts from the beginning even if the voice is playing or paused.
bool SoundVoice::Play(bool loop) {
    if (!AcquireSource())
        return false;
    alGetError();
    alSourceStop(m_source);
    alSourceRewind(m_source);
    alSourcei(m_source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(m_source);
    return alGetError() == AL_NO_ERROR;
}

// Gives the source back, so Resume fails afterwards and the next Play acquires a new one. Pause
// keeps it.
void SoundVoice::Stop() { ReleaseSource(); }

void SoundVoice::Pause() {
    if (m_source && Alive(m_generation))
        alSourcePause(m_source);
}

bool SoundVoice::Resume(bool loop) {
    if (!m_source || !Alive(m_generation))
        return false;
    ALint state = 0;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    // A sound that had finished before the pause stays finished.
    if (state != AL_PAUSED)
        return false;
    alSourcei(m_source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(m_source);
    return true;
}

bool SoundVoice::IsPlaying() const {
    if (!m_source || !Alive(m_generation))
        return false;
    ALint state = 0;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    // A paused voice counts as not playing.
    return state == AL_PLAYING;
}

// --- AudioStream

AudioStream::~AudioStream() { Close(); }

bool AudioStream::Open(int channels, int samplesPerSecond) {
    Close();
    if (!State().context || (channels != 1 && channels != 2) || samplesPerSecond <= 0)
        return false;
    alGetError();
    ALuint id = 0;
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR || id == 0)
        return false;
    m_source = id;
    m_generation = g_generation.load();
    m_channels = channels;
    m_rate = samplesPerSecond;
    // Fixed at the listener without rolloff, so only m_gain sets the level; a gain set before
    // opening is applied here.
    alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(id, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(id, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcef(id, AL_GAIN, m_gain);
    return true;
}

void AudioStream::Close() {
    if (m_source && Alive(m_generation)) {
        ALuint id = m_source;
        alSourceStop(id);
        // Stopping a playing source marks its queued blocks as processed, which lets Pending take
        // them off and delete them.
        Pending();
        alSourcei(id, AL_BUFFER, 0);
        alDeleteSources(1, &id);
    }
    m_source = 0;
}

// Copies the samples into a new buffer, so the caller may reuse its memory at once. The name is
// kept nowhere but in the source's queue, from which Pending later gets it back. Playback is not
// started here.
bool AudioStream::Queue(const int16_t* samples, size_t frames) {
    if (!m_source || !Alive(m_generation) || frames == 0)
        return false;
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR)
        return false;
    alBufferData(buffer, m_channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples,
                 static_cast<ALsizei>(frames * static_cast<size_t>(m_channels) * sizeof(int16_t)), m_rate);
    alSourceQueueBuffers(m_source, 1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return false;
    }
    return true;
}

// Frees the blocks already played and returns how many remain, the one in play included. With 5
// queued and 2 processed it deletes 2 and returns 3. While streaming it has to be called
// regularly, or played blocks pile up.
int AudioStream::Pending() {
    if (!m_source || !Alive(m_generation))
        return 0;
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        alDeleteBuffers(1, &buffer);
    }
    ALint queued = 0;
    alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
    return queued;
}

void AudioStream::Play() {
    if (!m_source || !Alive(m_generation))
        return;
    ALint state = 0;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    // Playing a source that already plays would restart it from the start of its queue.
    if (state != AL_PLAYING)
        alSourcePlay(m_source);
}

// Unlike a voice, a stream keeps its source, so new blocks can be queued without opening it again.
void AudioStream::Stop() {
    if (!m_source || !Alive(m_generation))
        return;
    alSourceStop(m_source);
    Pending();
}

bool AudioStream::IsPlaying() const {
    if (!m_source || !Alive(m_generation))
        return false;
    ALint state = 0;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void AudioStream::SetGain(float gain) {
    // Negative gains become 0; there is no upper limit here. The value is kept for a later Open.
    m_gain = std::max(0.0f, gain);
    if (m_source && Alive(m_generation))
        alSourcef(m_source, AL_GAIN, m_gain);
}

} // namespace Platform

/*
 * Gives a cached wave a voice of its own and passes volume and position on to the audio device.
 * Load fetches the wave from the manager's cache, while LoadShared borrows the wave of a loaded
 * sample; both end in BindBuffer. Play needs one of them to have succeeded and enters the sample
 * in the manager's playing list. From there CSoundManager::Update refreshes its volume and
 * position and clears it away when it has finished.
 */
#include "Sound/Sample.h"

#include "Base/ConsoleOut.h"
#include "Base/Log.h"
#include "Platform/Audio.h"
#include "Sound/SoundManager.h"

#include <cmath>

namespace {
constexpr float kMinDistance = 300.0f;
constexpr float kMaxDistance = 1200.0f;
constexpr float kSoundHeight = 100.0f;
constexpr float kPositionEpsilon = 0.1f;

bool DeviceReady() { return g_pSoundManager && g_pSoundManager->HasDevice(); }
} // namespace

int32_t SoundLevelToVolume(double level) {
    // Written as a negated test so that NaN also becomes 0. Level 0 gives -5000, 0.5 gives -1899
    // and 1 gives 0.
    if (!(level > 0.0))
        level = 0.0;
    return static_cast<int32_t>(5000.0 * std::log(1.0 + (M_E - 1.0) * level) - 5000.0);
}

CSample::CSample(int32_t loadFlags, CSoundOwner* owner) : m_pOwner(owner), m_iLoadFlags(loadFlags) {}

// The hold on the wave is not given back here; CSoundManager::DeleteSample does that before it
// deletes the sample.
CSample::~CSample() = default;

bool CSample::HasBuffer() const { return m_pBuffer && m_pBuffer->IsBound(); }

bool CSample::BindBuffer(SWaveEntry* wave) {
    // The device buffer belongs to the wave, so it is made for the first sample only and later
    // ones bind their voices to the same data.
    if (!wave->buffer) {
        Platform::PcmFormat format;
        format.channels = wave->Channels();
        format.samplesPerSecond = static_cast<int>(wave->SamplesPerSec());
        format.bitsPerSample = wave->BitsPerSample();
        Platform::SoundBuffer::Error why = Platform::SoundBuffer::Error::None;
        wave->buffer = Platform::SoundBuffer::Create(format, wave->data.data(), wave->data.size(), &why);
        if (!wave->buffer) {
            ReportFailure("%s", why == Platform::SoundBuffer::Error::Upload
                                    ? "CSample::Load() : Unlock() failed."
                                    : "CSample::Load() : Sound buffer creation failed.");
            return false;
        }
    }
    m_b3D = (m_iLoadFlags & SAMPLE_NO_3D) == 0;
    m_pBuffer = std::make_unique<Platform::SoundVoice>();
    m_pBuffer->Bind(wave->buffer, m_b3D, kMinDistance, kMaxDistance);
    m_iSampleRate = static_cast<int32_t>(wave->SamplesPerSec());
    return true;
}

bool CSample::Load(const char* file) {
    if (m_bPlaying)
        Stop();
    if (!DeviceReady()) {
        ConsolePrint("CSample::Load() : Global DSound object not ready.");
        return false;
    }
    CWaveCache& waves = g_pSoundManager->Waves();
    // The new wave is fetched before the old one is released, so loading the same file again can't
    // drop its last hold in between. If this fails, the sample keeps its old wave and voice.
    SWaveEntry* wave = waves.FindOrLoad(file);
    if (!wave)
        return false;
    m_pBuffer.reset();
    // A sample loaded again lets go of its old wave.
    waves.Release(m_pWave);
    m_pWave = nullptr;
    if (!BindBuffer(wave)) {
        waves.Release(wave);
        return false;
    }
    m_pWave = wave;
    return true;
}

// Takes no hold on the wave: the caller has to raise refCount, as PlaySound does.
bool CSample::LoadShared(CSample* source) {
    if (m_bPlaying)
        Stop();
    if (!DeviceReady()) {
        ConsolePrint("CSample::Load() : Global DSound object not ready.");
        return false;
    }
    if (!source || !source->m_pWave || !source->m_pWave->buffer)
        return false;
    m_pBuffer.reset();
    if (!BindBuffer(source->m_pWave))
        return false;
    m_pWave = source->m_pWave;
    // The cone keeps its full circle, so its outside volume has nothing to do.
    if (m_b3D && m_pOwner) {
        // Placed before Play, so the sound starts where its owner is.
        float x = 0.0f, y = 0.0f;
        m_pOwner->GetSoundPosition(x, y);
        SetPosition(x, y, kSoundHeight);
    }
    return true;
}

bool CSample::Play(int32_t playFlags) {
    if (!HasBuffer() || !g_pSoundManager)
        return false;
    m_iPlayFlags = playFlags;
    // Played again while still listed: it moves to the end, never listed twice.
    g_pSoundManager->UnlinkPlaying(this);
    m_pBuffer->Stop();
    // Must precede SetVolume, which multiplies by this factor.
    m_fZoneFactor = ZoneFactor(m_iZone);
    SetVolume(1.0f);
    // Listed before the device starts it. If the start fails, the next Update finds it not playing
    // and unlinks or frees it.
    g_pSoundManager->AppendPlaying(this);
    if (!m_pOwner || (playFlags & PLAY_AT_LISTENER)) {
        const float* l = g_pSoundManager->GetListener();
        SetPosition(l[0], l[1], kSoundHeight);
    }
    if (m_pBuffer->Play((playFlags & PLAY_LOOP) != 0)) {
        m_bPlaying = true;
        return true;
    }
    ConsolePrint("CSample::Play() : failed");
    return false;
}

// The sample stays in the playing list until Update or DeleteSample takes it out, so loops over
// that list may call this.
void CSample::Stop() {
    if (m_pBuffer)
        m_pBuffer->Stop();
    m_bPlaying = false;
}

void CSample::SetVolume(float volume) {
    // Kept without the zone factor, so Update can pass it in again and again without the factor
    // building up.
    m_fVolume = volume;
    const float level = volume * m_fZoneFactor;
    // Volume 1 with zone factor 0.8 gives -675; a level of 0.01 or less skips the curve and is
    // silent.
    m_iAppliedVolume = level > 0.01f ? SoundLevelToVolume(level) : Platform::kVolumeSilent;
    if (m_pBuffer && !m_pBuffer->SetVolume(m_iAppliedVolume))
        Log(1, "setvolume failed");
}

void CSample::SetPosition(float x, float y, float z) {
    // Compared with the last position accepted, not the last one asked for, so slow movement still
    // gets through: of two steps of 0.06 the second is sent. The start value of -1e30 lets the
    // first call pass.
    if (std::fabs(x - m_afLastPosition[0]) < kPositionEpsilon &&
        std::fabs(y - m_afLastPosition[1]) < kPositionEpsilon && std::fabs(z - m_afLastPosition[2]) < kPositionEpsilon)
        return;
    m_afLastPosition[0] = x;
    m_afLastPosition[1] = y;
    m_afLastPosition[2] = z;
    // Map x stays x, the height is up, and the map's y (downwards) runs towards the listener.
    if (m_pBuffer && m_b3D)
        m_pBuffer->SetPosition(x, z, -y);
}

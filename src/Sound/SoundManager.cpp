/*
 * Owns the samples, plays numbered sounds from a table and clears finished ones away in Update.
 * Init comes first, because samples refuse to load without a device. PlaySound fills a cache slot
 * with a template on first use and then plays a new copy that shares the template's wave. Samples
 * are kept in a null-terminated list, and those started are also in a ring that begins and ends at
 * the sentinel m_pPlaying. The wave's reference count decides whether a finished copy is freed and
 * whether its template goes with it.
 */
#include "Sound/SoundManager.h"

#include "Base/Config.h"
#include "Base/ConsoleOut.h"
#include "Base/Log.h"
#include "Base/ShellGlobals.h"
#include "Platform/Audio.h"

#include <algorithm>
#include <cstdio>
#include <string>

CSoundManager* g_pSoundManager = nullptr;

namespace {
constexpr int kGameScreen = 3;
constexpr int kMissionControlScreen = 4;
constexpr float kSoundHeight = 100.0f;

// The row's pattern with "%i" replaced by the variant.
} // namespace

// Replaces only the first "%i": "voice%i.wav" with variant 2 becomes "voice2.wav". A pattern
// without one is the same file for each variant.
std::string FormatPattern(const char* pattern, int variant) {
    const std::string text = pattern;
    const size_t at = text.find("%i");
    if (at == std::string::npos)
        return text;
    return text.substr(0, at) + std::to_string(variant) + text.substr(at + 2);
}

float ZoneFactor(int32_t zone) {
    if (zone == 0 || zone == g_iCurrentLocationId)
        return 1.0f;
    // This works one way only: mission control's own sounds get 0 on the game screen.
    if (g_iCurrentLocationId == kMissionControlScreen && zone == kGameScreen)
        return 0.8f;
    return 0.0f;
}

// An empty ring is the sentinel linked to itself, so linking and unlinking need no null checks and
// a listed sample has a non-null m_pNextPlaying.
CSoundManager::CSoundManager() : m_pPlaying(new CSample(SAMPLE_FREE_WHEN_SHARED)) {
    m_pPlaying->m_pNextPlaying = m_pPlaying;
    m_pPlaying->m_pPrevPlaying = m_pPlaying;
}

// Templates are in the sample list too, so the loop frees them and the cache slots are only set to
// null. Samples go before the waves their voices are bound to, and the device closes last.
CSoundManager::~CSoundManager() {
    StopAll();
    while (m_pFirstSample) {
        CSample* next = m_pFirstSample->m_pNext;
        delete m_pFirstSample;
        m_pFirstSample = next;
    }
    std::fill(std::begin(m_apCache), std::end(m_apCache), nullptr);
    delete m_pPlaying;
    m_Waves.Clear();
    if (m_bDevice)
        Platform::AudioClose();
}

bool CSoundManager::Init(int bitsPerSample, int channels, int samplesPerSecond) {
    if (!Platform::AudioOpen(samplesPerSecond)) {
        ConsolePrint("DirectSoundCreate8() failed.");
        Log(0, "No sound device found: the game runs without sound.");
        return false;
    }
    // The device is already open at this point, so a refused format has to close it again. Bits
    // and channels are only checked; the rate alone is used to open the device.
    if ((bitsPerSample != 8 && bitsPerSample != 16) || (channels != 1 && channels != 2) || samplesPerSecond < 4000 ||
        samplesPerSecond > 192000) {
        ConsolePrint("CSoundManager: SetFormat() on primary sound buffer failed.");
        Platform::AudioClose();
        return false;
    }
    // Set only after both checks, as HasDevice is what lets samples load.
    m_bDevice = true;
    Platform::AudioSetListenerPosition(0.0f, 0.0f, -100.0f);
    Platform::AudioSetRolloffFactor(1.0f);
    Platform::AudioSetDistanceFactor(0.05f);
    Platform::AudioSetEffectsVolume(m_iPrimaryVolume);
    return true;
}

// Loads variant 0 of the marked rows. The cache slots stay empty, but the samples remain in the
// list and hold their waves, so the first PlaySound finds the wave in the cache.
void CSoundManager::Preload() {
    for (const SSoundTableRow& row : g_aSoundTable)
        if (row.loadFlags & SAMPLE_PRELOAD)
            LoadSample(FormatPattern(row.pattern, 0).c_str(), 0, nullptr, row.loadFlags);
}

// The sample belongs to the manager, which adds it to its list but does not play it; a caller
// frees it through DeleteSample.
CSample* CSoundManager::LoadSample(const char* file, int32_t zone, CSoundOwner* owner, int32_t loadFlags) {
    std::string path = std::string(g_Config.GamePath) + "/" + file;
    auto* sample = new CSample(loadFlags, owner);
    if (!sample->Load(path.c_str())) {
        delete sample;
        return nullptr;
    }
    AppendSample(sample);
    sample->m_iZone = zone;
    return sample;
}

// The returned copy can be freed by a later Update. An owner hears of it through ForgetSound;
// without an owner there is no notice. A copy that failed to start is returned as well.
CSample* CSoundManager::PlaySound(int32_t index, int32_t zone, int32_t variant, CSoundOwner* owner) {
    if (index < 0 || index >= kSoundTableSize) {
        Log(1, "%i: unknown sound", index);
        return nullptr;
    }
    if (variant < 0 || variant >= kSoundVariantCount)
        variant = 0;
    const SSoundTableRow& row = g_aSoundTable[index];
    // A reference, so the assignment below fills the cache itself: index 5 with variant 2 is entry
    // 5 + 2 x 108 = 221.
    CSample*& slot = CacheSlot(index, variant);
    bool loadedNow = false;
    if (!slot) {
        std::string file = FormatPattern(row.pattern, variant);
        slot = LoadSample(file.c_str(), zone, owner, row.loadFlags);
        if (!slot) {
            ReportFailure("CSoundManager: Could not load %s", file.c_str());
            return nullptr;
        }
        loadedNow = true;
    }
    // The slot's sample is a template; every play is a copy sharing its wave.
    auto* sample = new CSample(slot->m_iLoadFlags, owner);
    if (!sample->LoadShared(slot)) {
        delete sample;
        return nullptr;
    }
    // The copy's own hold, which LoadShared did not take; DeleteSample gives it back.
    ++sample->m_pWave->refCount;
    AppendSample(sample);
    // Has to be set before Play, which works out the zone factor from it.
    sample->m_iZone = zone;
    sample->m_iVariant = variant;
    sample->m_iSoundIndex = index;
    // The count is the number of copies (and other holders such as a preloaded sample); the
    // template's own hold is kept apart, so no other holder can free the wave under it.
    if (loadedNow)
        m_Waves.HoldForTemplate(sample->m_pWave);
    sample->Play(row.playFlags);
    return sample;
}

void CSoundManager::DeleteSample(CSample*& sample) {
    // The pointer is looked up by address before anything is read through it, and one that is not
    // in the list is ignored.
    if (!sample || !IsInSampleList(sample))
        return;
    // Read before Release, after which the wave may be gone. The number still includes this
    // sample's own hold.
    const int32_t count = sample->m_pWave ? sample->m_pWave->refCount : 0;
    m_Waves.Release(sample->m_pWave);
    sample->m_pWave = nullptr;
    // A count of 1 means this was the last holder, so the template goes too and the next PlaySound
    // loads the file again. With two copies, deleting the first (count 2) leaves the template in
    // place.
    if (sample->m_iSoundIndex >= 0 && sample->m_iSoundIndex < kSoundTableSize && count <= 1) {
        CSample*& slot = CacheSlot(sample->m_iSoundIndex, std::clamp(sample->m_iVariant, 0, kSoundVariantCount - 1));
        if (slot && slot != sample) {
            // The template's hold is a separate one and needs its own release.
            m_Waves.ReleaseTemplate(slot->m_pWave);
            UnlinkPlaying(slot);
            UnlinkSample(slot);
            delete slot;
        }
        slot = nullptr;
    }
    sample->Stop();
    // Told while the sample still exists, so the owner can compare the pointer with the one it
    // keeps.
    if (sample->m_pOwner)
        sample->m_pOwner->ForgetSound(sample);
    UnlinkPlaying(sample);
    UnlinkSample(sample);
    delete sample;
    sample = nullptr;
}

void CSoundManager::Update() {
    for (CSample* s = m_pPlaying->m_pNextPlaying; s != m_pPlaying;) {
        // Saved first, because the sample may be unlinked or deleted below.
        CSample* next = s->m_pNextPlaying;
        if (s->HasBuffer() && s->m_bPlaying)
            s->m_bPlaying = s->m_pBuffer->IsPlaying();
        if (s->m_bPlaying) {
            if (!s->m_bPaused) {
                // Worked out anew on each pass, so a change of screen silences or restores sounds
                // that are already playing.
                s->m_fZoneFactor = ZoneFactor(s->m_iZone);
                s->SetVolume(s->m_fVolume);
                // Sounds of other screens are not moved: a game sound heard on mission control
                // stays at its last position.
                if (s->m_iZone == 0 || s->m_iZone == g_iCurrentLocationId) {
                    if (s->m_iPlayFlags & PLAY_AT_LISTENER) {
                        s->SetPosition(m_afListener[0], m_afListener[1], kSoundHeight);
                    } else if (s->m_pOwner) {
                        float x = 0.0f, y = 0.0f;
                        s->m_pOwner->GetSoundPosition(x, y);
                        s->SetPosition(x, y, kSoundHeight);
                    }
                }
            }
        } else {
            s->Stop();
            const int32_t f = s->m_iLoadFlags;
            const bool shared = s->m_pWave && s->m_pWave->refCount > 1;
            // Of two finished copies the first is freed at count 2, while the second, at count 1,
            // is only unlinked and keeps wave and template cached. SAMPLE_FREE frees the last one
            // as well, and SAMPLE_KEEP does not prevent that.
            if ((f & SAMPLE_FREE) || (!(f & SAMPLE_KEEP) && (f & SAMPLE_FREE_WHEN_SHARED) && shared))
                DeleteSample(s);
            else
                UnlinkPlaying(s);
        }
        s = next;
    }
}

void CSoundManager::SetListener(float x, float y, float z) {
    m_afListener[0] = x;
    m_afListener[1] = y;
    m_afListener[2] = z;
    // The same change of axes as in CSample::SetPosition; the stored listener stays in map
    // coordinates.
    if (m_bDevice)
        Platform::AudioSetListenerPosition(x, z, -y);
}

void CSoundManager::SetMasterVolume(int32_t volume) {
    m_iMasterVolume = std::clamp(volume, 0, 255);
    // 255 gives 0 and 128 gives -1890. The value is kept without a device too, and Init applies
    // it.
    m_iPrimaryVolume = SoundLevelToVolume(m_iMasterVolume / 255.0);
    if (m_bDevice)
        Platform::AudioSetEffectsVolume(m_iPrimaryVolume);
}

void CSoundManager::StopAll() {
    // The primary output keeps running: the other players share it.
    for (CSample* s = m_pFirstSample; s; s = s->m_pNext)
        s->Stop();
}

void CSoundManager::StopOwnerSamples(const CSoundOwner* owner) {
    // The owner is going: its samples must not ask it anything any more.
    for (CSample* s = m_pFirstSample; s; s = s->m_pNext)
        if (s->m_pOwner == owner) {
            s->Stop();
            // With the owner cleared, a later DeleteSample calls no ForgetSound on it. Templates
            // that were loaded for this owner are covered too.
            s->m_pOwner = nullptr;
        }
}

void CSoundManager::StopLoopingSamples() {
    // Loops that belong to an owner or are marked as ambience go on. Stop leaves the ring as it
    // is, so the walk can continue; the next Update clears the stopped ones away.
    for (CSample* s = m_pPlaying->m_pNextPlaying; s != m_pPlaying; s = s->m_pNextPlaying)
        if (s->m_bPlaying && !s->m_pOwner && (s->m_iPlayFlags & PLAY_LOOP) && !(s->m_iLoadFlags & SAMPLE_AMBIENCE))
            s->Stop();
}

void CSoundManager::PausePlayingSamples() {
    for (CSample* s = m_pPlaying->m_pNextPlaying; s != m_pPlaying; s = s->m_pNextPlaying) {
        if (!s->HasBuffer())
            continue;
        // While this is set, Update leaves the sample's volume and position alone.
        s->m_bPaused = true;
        s->m_pBuffer->Pause();
    }
}

void CSoundManager::ResumePausedSamples() {
    for (CSample* s = m_pPlaying->m_pNextPlaying; s != m_pPlaying; s = s->m_pNextPlaying) {
        // Samples started during the pause don't have the flag and are left as they are.
        if (!s->m_bPaused)
            continue;
        if (s->m_pBuffer)
            s->m_pBuffer->Resume((s->m_iPlayFlags & PLAY_LOOP) != 0);
        s->m_bPaused = false;
    }
}

void CSoundManager::AppendPlaying(CSample* sample) {
    if (sample->IsInPlayingList())
        return;
    // Inserting just before the sentinel puts the sample at the end of the ring.
    CSample* last = m_pPlaying->m_pPrevPlaying;
    sample->m_pPrevPlaying = last;
    sample->m_pNextPlaying = m_pPlaying;
    last->m_pNextPlaying = sample;
    m_pPlaying->m_pPrevPlaying = sample;
}

void CSoundManager::UnlinkPlaying(CSample* sample) {
    // The sentinel's own link is never null, so it needs a test of its own to stay in the ring.
    if (!sample->IsInPlayingList() || sample == m_pPlaying)
        return;
    sample->m_pPrevPlaying->m_pNextPlaying = sample->m_pNextPlaying;
    sample->m_pNextPlaying->m_pPrevPlaying = sample->m_pPrevPlaying;
    // Null links are what mark the sample as not listed.
    sample->m_pNextPlaying = sample->m_pPrevPlaying = nullptr;
}

void CSoundManager::AppendSample(CSample* sample) {
    sample->m_pNext = nullptr;
    sample->m_pPrev = nullptr;
    if (!m_pFirstSample) {
        m_pFirstSample = sample;
        return;
    }
    CSample* last = m_pFirstSample;
    // No tail pointer is kept, so adding a sample takes longer the more there are.
    while (last->m_pNext)
        last = last->m_pNext;
    last->m_pNext = sample;
    sample->m_pPrev = last;
}

void CSoundManager::UnlinkSample(CSample* sample) {
    if (sample->m_pPrev)
        sample->m_pPrev->m_pNext = sample->m_pNext;
    else if (m_pFirstSample == sample)
        m_pFirstSample = sample->m_pNext;
    if (sample->m_pNext)
        sample->m_pNext->m_pPrev = sample->m_pPrev;
    sample->m_pNext = sample->m_pPrev = nullptr;
}

bool CSoundManager::IsInSampleList(const CSample* sample) const {
    for (const CSample* s = m_pFirstSample; s; s = s->m_pNext)
        if (s == sample)
            return true;
    return false;
}

// Counts templates and preloaded samples along with the copies.
int CSoundManager::CountSamples() const {
    int n = 0;
    for (const CSample* s = m_pFirstSample; s; s = s->m_pNext)
        ++n;
    return n;
}

int CSoundManager::CountPlaying() const {
    int n = 0;
    for (const CSample* s = m_pPlaying->m_pNextPlaying; s != m_pPlaying; s = s->m_pNextPlaying)
        ++n;
    return n;
}

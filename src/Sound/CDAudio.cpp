/*
 * Plays numbered tracks from files in one folder, one at a time, and starts a track again when it
 * ends. Open has to succeed before PlayTrack does anything: it creates the player and draws a new
 * device id, which goes along with each play request. When a track ends, NotifyProc compares the
 * id in the message with that of the open instance and replays the current track. Close undoes
 * Open but keeps the folder and the volume.
 */
#include "Sound/CDAudio.h"

#include "Base/Config.h"
#include "Base/ConsoleOut.h"
#include "Base/Log.h"
#include "Platform/FileSystem.h"
#include "Platform/MusicPlayer.h"

#include <cstdio>

CCDAudio* g_pCDAudio = nullptr;

namespace {
// The player whose notify window is open.
CCDAudio* g_pNotifyTarget = nullptr;
// Counts up across instances and reopenings, so a late message from a closed device does not match
// the open one.
uint32_t g_lastDeviceId = 0;

bool EndsWithSeparator(const std::string& s) { return !s.empty() && (s.back() == '/' || s.back() == '\\'); }
} // namespace

// Constructor and destructor are defined here because unique_ptr needs the complete MusicPlayer
// type, which the header only declares.
CCDAudio::CCDAudio() = default;

CCDAudio::~CCDAudio() { Close(); }

// The order of the extensions is the priority: folder "music" and track 3 try "music/Track03.wav"
// first and "music/Track03.mp3" last.
std::string CCDAudio::FindTrackFile(const std::string& folder, int32_t track) {
    static const char* const kExtensions[] = {"wav", "ogg", "flac", "mp3"};
    const std::string base = EndsWithSeparator(folder) || folder.empty() ? folder : folder + "/";
    for (const char* ext : kExtensions) {
        char name[64];
        std::snprintf(name, sizeof name, "Track%02d.%s", track, ext);
        const std::string gamePath = base + name;
        if (Platform::FileExists(gamePath) && !Platform::DirectoryExists(gamePath))
            return Platform::ResolvePath(gamePath);
    }
    return std::string();
}

bool CCDAudio::Open(const char* discPath) {
    Close();
    m_bNotifyWindow = true;
    g_pNotifyTarget = this;
    m_sFolder = discPath ? discPath : "";
    if (m_sFolder.empty() || !Platform::DirectoryExists(m_sFolder)) {
        Log(1, "CDAudio init failed.");
        m_bNotifyWindow = false;
        g_pNotifyTarget = nullptr;
        return false;
    }
    m_pPlayer = std::make_unique<Platform::MusicPlayer>();
    // A volume set before Open is applied here: 255 gives 65280 / 65535, about 0.996.
    m_pPlayer->SetVolume(m_iVolume * 256 / 65535.0f);
    m_iDevice = ++g_lastDeviceId;
    return true;
}

bool CCDAudio::PlayTrack(int32_t track, bool replay) {
    // Without replay the current track is refused, so repeated requests don't restart the music.
    // False therefore doesn't always mean an error.
    if (g_Config.CDVolume == 0 || track <= 1 || !m_bNotifyWindow || m_iDevice == 0 ||
        (!replay && track == m_iCurrentTrack))
        return false;
    // Set before the player answers, so a track that fails also counts as current and is not tried
    // again without replay.
    m_iCurrentTrack = track;
    // Each track is a file of its own, so "to the end of the disc" is the same request.
    Platform::MusicPlayer::Error error = m_pPlayer->Play(FindTrackFile(m_sFolder, track), m_iDevice);
    if (error == Platform::MusicPlayer::kOk)
        return true;
    ConsolePrint("CCDAudio::PlayTrack() failed: error %d", static_cast<int>(error) & 0xFFFF);
    Log(1, "CCDAudio::PlayTrack() failed: error %d", static_cast<int>(error) & 0xFFFF);
    return false;
}

void CCDAudio::Stop() {
    if (m_iCurrentTrack == -1)
        return;
    if (m_iDevice && m_pPlayer)
        m_pPlayer->Stop();
    m_iCurrentTrack = -1;
}

void CCDAudio::SetVolume(int32_t volume) {
    if (m_pPlayer)
        m_pPlayer->SetVolume(volume * 256 / 65535.0f);
    m_iVolume = volume;
}

void CCDAudio::Close() {
    // Stop needs the player and the device id, so it runs before both are cleared.
    Stop();
    m_pPlayer.reset();
    m_iDevice = 0;
    m_bNotifyWindow = false;
    // Another instance may have opened since and taken over the messages; its registration stays.
    if (g_pNotifyTarget == this)
        g_pNotifyTarget = nullptr;
}

bool CCDAudio::NotifyProc(const Platform::Message& msg) {
    CCDAudio* self = g_pNotifyTarget;
    if (msg.message != Platform::MM_MCINOTIFY || !self)
        return false;
    if (msg.wParam != Platform::MCI_NOTIFY_SUCCESSFUL || self->m_iDevice == 0 ||
        msg.lParam != static_cast<intptr_t>(self->m_iDevice))
        return false;
    if (self->m_iCurrentTrack != -1) {
        int32_t track = self->m_iCurrentTrack;
        self->m_pPlayer->Stop();
        // Cleared first, so if PlayTrack refuses, for instance because CDVolume is now 0, no track
        // is left marked as current.
        self->m_iCurrentTrack = -1;
        self->PlayTrack(track, true);
    }
    return true;
}

#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace Platform {

// Music tracks from files, decoded and streamed on a thread of their own. When a
// track has played to its end, MM_MCINOTIFY (wParam MCI_NOTIFY_SUCCESSFUL, lParam
// the notify id) is posted to the message queue, so the end is handled on the main
// thread.
class MusicPlayer {
public:
    enum Error : int { kOk = 0, kNoDevice = 1, kCannotOpen = 2, kNoFile = 3 };

    MusicPlayer();
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Starts the file (native path; empty for a file that does not exist) from its
    // beginning, stopping what played before.
    Error Play(const std::string& nativePath, intptr_t notifyId);
    void Stop();
    // True from Play until the track has ended or was stopped.
    bool IsPlaying() const;
    // True once the track has queued as far ahead as it goes: a second of sound, or all
    // of a shorter track. Until then the sound may run dry if the thread is held up.
    bool IsBuffered() const;
    void SetVolume(float gain);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace Platform

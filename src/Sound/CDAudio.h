#pragma once
#include "Platform/Messages.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Platform {
class MusicPlayer;
}

// The music of the game disc: the disc path is a folder, track N is the first of
// "TrackNN.wav", ".ogg", ".flac", ".mp3" found there. A track that ends starts
// again, so each mission's music loops.
class CCDAudio {
public:
    CCDAudio();
    ~CCDAudio();
    CCDAudio(const CCDAudio&) = delete;
    CCDAudio& operator=(const CCDAudio&) = delete;

    // Opens the player on the folder of the tracks.
    bool Open(const char* discPath);
    bool PlayTrack(int32_t track, bool replay);
    void Stop();
    void SetVolume(int32_t volume);
    void Close();

    // The notify window's procedure: the shell's window procedure hands it every
    // MM_MCINOTIFY message. True when the message was the player's.
    static bool NotifyProc(const Platform::Message& msg);
    // The file of a track in the folder, native; empty when there is none.
    static std::string FindTrackFile(const std::string& folder, int32_t track);

    // The device id, 0 while no device is open.
    uint32_t m_iDevice = 0;
    int32_t m_iCurrentTrack = -1;
    int32_t m_iVolume = 255;
    bool m_bNotifyWindow = false;
    std::string m_sFolder;
    std::unique_ptr<Platform::MusicPlayer> m_pPlayer;
};

extern CCDAudio* g_pCDAudio;

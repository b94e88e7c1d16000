#pragma once
#include "Platform/Audio.h"
#include "Platform/MediaDecoder.h"

#include <cstdint>
#include <deque>
#include <string>

namespace Platform {

// A video file played against the clock: its pictures are handed out when their
// time has come, its sound is streamed to the audio device (when there is one).
class Movie {
public:
    Movie() = default;
    ~Movie();
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;

    bool Open(const std::string& nativePath);
    void Close();
    bool HasVideo() const { return m_decoder.HasVideo(); }
    bool HasAudio() const { return m_decoder.HasAudio(); }
    int Width() const { return m_decoder.Width(); }
    int Height() const { return m_decoder.Height(); }

    // Starts the clock and the sound.
    void Start();
    // Decodes up to the present moment. Answers the picture to show when a new one
    // is due (late pictures are skipped), otherwise null.
    const VideoFrame* Update();
    // Every picture has been shown and the sound has had its time.
    bool Finished() const;
    // Milliseconds since Start.
    int64_t ElapsedMs() const;

private:
    bool ReadAhead(int64_t nowMs);

    MediaDecoder m_decoder;
    AudioStream m_sound;
    // Pictures decoded ahead of their time (the sound is read ahead of the clock).
    std::deque<VideoFrame> m_next;
    VideoFrame m_shown;
    bool m_end = false;
    bool m_started = false;
    int64_t m_startUs = 0;
    int64_t m_soundFrames = 0;
    int64_t m_endMs = 0;
    int64_t m_durationMs = 0;
};

} // namespace Platform

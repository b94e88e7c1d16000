/*
 * Plays a video file against a clock. Open prepares decoder and sound and clears the started
 * state, so Start must follow it; repeated calls of Update then decode ahead and pick the due
 * picture. ReadAhead pulls from the decoder until a picture is waiting and the sound is far enough
 * ahead, whichever kind comes next in the file.
 */
#include "Platform/Movie.h"

#include "Platform/Clock.h"

#include <algorithm>

namespace Platform {

namespace {
// How far the sound is decoded ahead of the clock when no picture is waiting.
constexpr int64_t kSoundAheadMs = 300;
} // namespace

Movie::~Movie() { Close(); }

bool Movie::Open(const std::string& nativePath) {
    Close();
    if (!m_decoder.Open(nativePath, true, true))
        return false;
    if (m_decoder.HasAudio())
        m_sound.Open(m_decoder.Channels(), m_decoder.SampleRate());
    m_durationMs = m_decoder.DurationMs();
    return true;
}

void Movie::Close() {
    m_sound.Close();
    m_decoder.Close();
    m_next.clear();
    m_end = m_started = false;
    m_soundFrames = 0;
    m_endMs = 0;
    m_durationMs = 0;
    m_shown = VideoFrame();
}

void Movie::Start() {
    m_startUs = Clock::GetPerformanceCounter() * 1000000 / Clock::GetPerformanceFrequency();
    m_started = true;
}

int64_t Movie::ElapsedMs() const {
    if (!m_started)
        return 0;
    int64_t nowUs = Clock::GetPerformanceCounter() * 1000000 / Clock::GetPerformanceFrequency();
    return (nowUs - m_startUs) / 1000;
}

bool Movie::ReadAhead(int64_t nowMs) {
    std::vector<int16_t> sound;
    VideoFrame picture;
    while (!m_end) {
        bool wantPicture = m_decoder.HasVideo() && m_next.empty();
        // Length of the sound decoded so far: 22050 frames at 44100 Hz are 500 ms. At nowMs 250
        // that is below 550, so more is wanted.
        int64_t soundMs = m_decoder.HasAudio() ? m_soundFrames * 1000 / m_decoder.SampleRate() : 0;
        bool wantSound = m_decoder.HasAudio() && soundMs < nowMs + kSoundAheadMs;
        if (!wantPicture && !wantSound)
            break;
        sound.clear();
        MediaDecoder::Result r = m_decoder.Next(picture, sound);
        if (r == MediaDecoder::Result::End) {
            m_end = true;
        } else if (r == MediaDecoder::Result::Video) {
            // Time stamps that run away beyond the file's own length would hold the last
            // picture back, and the end with it, for ever.
            if (m_durationMs > 0)
                picture.timeMs = std::min(picture.timeMs, m_durationMs);
            m_endMs = std::max(m_endMs, picture.timeMs + m_decoder.FrameDurationMs());
            m_next.push_back(std::move(picture));
        } else {
            int64_t frames = static_cast<int64_t>(sound.size()) / m_decoder.Channels();
            if (m_sound.IsOpen())
                m_sound.Queue(sound.data(), static_cast<size_t>(frames));
            // Counted even without an open device, so decoding still advances and the end time
            // holds.
            m_soundFrames += frames;
            m_endMs = std::max(m_endMs, m_soundFrames * 1000 / m_decoder.SampleRate());
        }
    }
    if (m_sound.IsOpen() && m_sound.Pending() > 0)
        m_sound.Play();
    return !m_next.empty();
}

const VideoFrame* Movie::Update() {
    if (!m_started)
        return nullptr;
    int64_t now = ElapsedMs();
    bool changed = false;
    // With pictures at 0, 40 and 80 ms and now at 90, each replaces the one before and only the
    // last is returned.
    while (ReadAhead(now) && m_next.front().timeMs <= now) {
        m_shown = std::move(m_next.front());
        m_next.pop_front();
        changed = true;
    }
    return changed ? &m_shown : nullptr;
}

bool Movie::Finished() const {
    // A stated length caps the end one frame beyond it: with 1000 ms and 40 ms frames, sound
    // lasting 1500 ms still finishes at 1040.
    int64_t endMs = m_durationMs > 0 ? std::min(m_endMs, m_durationMs + m_decoder.FrameDurationMs()) : m_endMs;
    return m_end && m_next.empty() && ElapsedMs() >= endMs;
}

} // namespace Platform

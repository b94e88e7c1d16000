#include "Platform/MusicPlayer.h"

#include "Platform/Audio.h"
#include "Platform/MediaDecoder.h"
#include "Platform/Messages.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Platform {

namespace {
// A quarter of a second per piece, four pieces ahead.
constexpr int kPiecesAhead = 4;
constexpr int kPieceDivisor = 4;
} // namespace

struct MusicPlayer::Impl {
    MediaDecoder decoder;
    AudioStream stream;
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    bool stopRequested = false;
    std::atomic<bool> running{false};
    float gain = 1.0f;
    intptr_t notifyId = 0;
    bool playedAny = false;

    // Decodes about one piece of sound; false at the end of the file.
    bool QueuePiece() {
        std::vector<int16_t> sound;
        VideoFrame unused;
        const size_t want = static_cast<size_t>(decoder.SampleRate() / kPieceDivisor * decoder.Channels());
        bool more = true;
        while (sound.size() < want) {
            if (decoder.Next(unused, sound) == MediaDecoder::Result::End) {
                more = false;
                break;
            }
        }
        if (!sound.empty() && stream.Queue(sound.data(), sound.size() / static_cast<size_t>(decoder.Channels())))
            playedAny = true;
        return more;
    }

    void Run() {
        bool more = true;
        std::unique_lock<std::mutex> guard(lock);
        while (!stopRequested) {
            int pending = stream.Pending();
            while (more && pending < kPiecesAhead) {
                more = QueuePiece();
                pending = stream.Pending();
            }
            if (pending > 0) {
                // Also starts again after running dry.
                stream.Play();
            } else if (!more) {
                running = false;
                // A track that gave no sound at all is not reported as played, so
                // its restart cannot spin.
                if (playedAny)
                    PostMessage(MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, notifyId);
                return;
            }
            wake.wait_for(guard, std::chrono::milliseconds(20));
        }
    }

    void Stop() {
        {
            std::lock_guard<std::mutex> guard(lock);
            stopRequested = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
        stream.Close();
        decoder.Close();
        running = false;
        stopRequested = false;
    }
};

MusicPlayer::MusicPlayer() : m(std::make_unique<Impl>()) {}

MusicPlayer::~MusicPlayer() { m->Stop(); }

MusicPlayer::Error MusicPlayer::Play(const std::string& nativePath, intptr_t notifyId) {
    m->Stop();
    if (nativePath.empty())
        return kNoFile;
    if (!AudioIsOpen())
        return kNoDevice;
    if (!m->decoder.Open(nativePath, false, true))
        return kCannotOpen;
    if (!m->stream.Open(m->decoder.Channels(), m->decoder.SampleRate())) {
        m->decoder.Close();
        return kNoDevice;
    }
    m->stream.SetGain(m->gain);
    m->notifyId = notifyId;
    m->playedAny = false;
    m->running = true;
    m->thread = std::thread([this] { m->Run(); });
    return kOk;
}

void MusicPlayer::Stop() { m->Stop(); }

bool MusicPlayer::IsPlaying() const { return m->running; }

void MusicPlayer::SetVolume(float gain) {
    std::lock_guard<std::mutex> guard(m->lock);
    m->gain = gain;
    m->stream.SetGain(gain);
}

} // namespace Platform

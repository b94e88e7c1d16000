#include "Platform/MusicPlayer.h"

#include "Platform/Audio.h"
#include "Platform/MediaDecoder.h"
#include "Platform/Messages.h"

#include <algorithm>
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
// Decoder steps in a row that may give no sound before the track counts as ended.
constexpr int kFruitlessSteps = 64;
} // namespace

struct MusicPlayer::Impl {
    MediaDecoder decoder;
    AudioStream stream;
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    bool stopRequested = false;
    std::atomic<bool> running{false};
    std::atomic<bool> buffered{false};
    float gain = 1.0f;
    intptr_t notifyId = 0;
    bool playedAny = false;

    // Decodes about one piece of sound; false at the end of the file, and when the decoder
    // makes no progress, so the loop below cannot spin while it holds the lock.
    bool QueuePiece() {
        std::vector<int16_t> sound;
        VideoFrame unused;
        // At least one frame: a track of 1 to 3 Hz would otherwise ask for pieces of nothing.
        const size_t channels = static_cast<size_t>(decoder.Channels());
        const size_t want = std::max<size_t>(static_cast<size_t>(decoder.SampleRate() / kPieceDivisor), 1) * channels;
        bool more = true;
        int fruitless = 0;
        while (sound.size() < want) {
            size_t before = sound.size();
            if (decoder.Next(unused, sound) == MediaDecoder::Result::End) {
                more = false;
                break;
            }
            fruitless = sound.size() == before ? fruitless + 1 : 0;
            if (fruitless >= kFruitlessSteps) {
                more = false;
                break;
            }
        }
        size_t frames = sound.size() / channels;
        if (frames > 0 && stream.Queue(sound.data(), frames))
            playedAny = true;
        return more && frames > 0;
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
            buffered = true;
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
        buffered = false;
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

bool MusicPlayer::IsBuffered() const { return m->buffered; }

void MusicPlayer::SetVolume(float gain) {
    std::lock_guard<std::mutex> guard(m->lock);
    m->gain = gain;
    m->stream.SetGain(gain);
}

} // namespace Platform

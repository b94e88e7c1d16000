#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

// One decoded picture: ARGB pixels (0xAARRGGBB, alpha 0xFF), top row first.
struct VideoFrame {
    int width = 0;
    int height = 0;
    int64_t timeMs = 0;
    std::vector<uint32_t> pixels;
};

// Reads a media file (AVI, WAV, OGG, FLAC, MP3, ...) with FFmpeg's libraries and
// hands out its pictures and its sound (16-bit interleaved, mono or stereo) in
// file order. The file is untrusted: a broken file ends early, never crashes.
class MediaDecoder {
public:
    MediaDecoder();
    ~MediaDecoder();
    MediaDecoder(const MediaDecoder&) = delete;
    MediaDecoder& operator=(const MediaDecoder&) = delete;

    // Opens a native path and the streams asked for that the file has; false when
    // the file cannot be read or has none of them.
    bool Open(const std::string& nativePath, bool wantVideo, bool wantAudio);
    void Close();

    bool HasVideo() const;
    bool HasAudio() const;
    int Width() const;
    int Height() const;
    int Channels() const;
    int SampleRate() const;
    // Time of a picture at the frame rate, for pictures without a time stamp.
    int64_t FrameDurationMs() const;
    // The length the file states for itself, in milliseconds; 0 when it states none.
    int64_t DurationMs() const;

    enum class Result { Video, Audio, End };
    // The next picture, or the next piece of sound appended to sound.
    Result Next(VideoFrame& frame, std::vector<int16_t>& sound);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace Platform

/*
 * Writes small movies and sound files, decodes them again and compares pictures, samples and times
 * with what went in. A decoder is opened once and then asked for the next piece until it reports
 * the end; a piece is either a picture or some sound. Damaged files go through the same loop and
 * only have to come to an end. The player on top of the decoder is driven by a manual clock, so
 * its test needs no real waiting.
 */
#include "Platform/MediaDecoder.h"
#include "support/TestSupport.h"
#include "writers/AviWriter.h"
#include "writers/WaveWriter.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// Compares red, green and blue with some slack, as decoded colours need not be exact. The top byte
// is ignored, which lets callers leave it out of the expected value.
void ExpectColourNear(uint32_t actual, uint32_t expected, int tolerance = 16) {
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(Channel(actual, shift), Channel(expected, shift), tolerance)
            << std::hex << actual << " vs " << expected;
}

TEST(MediaDecoder, DecodesPicturesAndSoundOfAnAvi) {
    kv2test::TempDir dir;
    kv2w::AviMovie m;
    // The colours run top left, top right, bottom left, bottom right. The later frames turn one
    // more quarter black each, so that the pictures differ.
    m.frames.push_back(kv2w::QuarterPicture(64, 48, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu));
    m.frames.push_back(kv2w::QuarterPicture(64, 48, 0xFF000000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu));
    m.frames.push_back(kv2w::QuarterPicture(64, 48, 0xFF000000u, 0xFF000000u, 0xFF0000FFu, 0xFFFFFFFFu));
    m.sound = kv2w::ToneSamples(440, 300);
    std::string error;
    ASSERT_TRUE(kv2w::WriteAviFile(dir.File("m.avi"), m, &error)) << error;

    MediaDecoder d;
    ASSERT_TRUE(d.Open(dir.File("m.avi"), true, true));
    EXPECT_TRUE(d.HasVideo());
    EXPECT_TRUE(d.HasAudio());
    EXPECT_EQ(d.Width(), 64);
    EXPECT_EQ(d.Height(), 48);
    EXPECT_EQ(d.Channels(), 1);
    EXPECT_EQ(d.SampleRate(), 22050);
    EXPECT_EQ(d.FrameDurationMs(), 100);

    std::vector<VideoFrame> pictures;
    std::vector<int16_t> sound;
    VideoFrame f;
    // The sound vector is not cleared between calls: each sound piece is added to the end, and the
    // total is compared with the input after the loop. The picture is copied out because f is used
    // again for the next one.
    for (MediaDecoder::Result r; (r = d.Next(f, sound)) != MediaDecoder::Result::End;)
        if (r == MediaDecoder::Result::Video)
            pictures.push_back(f);
    ASSERT_EQ(pictures.size(), 3u);
    for (size_t i = 0; i < pictures.size(); ++i)
        EXPECT_EQ(pictures[i].timeMs, static_cast<int64_t>(i) * 100);
    const VideoFrame& first = pictures[0];
    ASSERT_EQ(first.pixels.size(), 64u * 48u);
    // Pixels lie row by row, so 10 * 64 + 50 is x 50, y 10. The four points are well inside the 32
    // by 24 quarters, away from the blurred edges.
    ExpectColourNear(first.pixels[10 * 64 + 10], 0xFF0000u);
    ExpectColourNear(first.pixels[10 * 64 + 50], 0x00FF00u);
    ExpectColourNear(first.pixels[40 * 64 + 10], 0x0000FFu);
    ExpectColourNear(first.pixels[40 * 64 + 50], 0xFFFFFFu);
    EXPECT_EQ(first.pixels[0] >> 24, 0xFFu);
    ExpectColourNear(pictures[1].pixels[10 * 64 + 10], 0x000000u);
    EXPECT_EQ(sound.size(), m.sound.size());
}

TEST(MediaDecoder, WaveFileGivesItsSamples) {
    kv2test::TempDir dir;
    std::vector<uint8_t> bytes = kv2w::ToneWaveBytes(300, 250);
    dir.Write("t.wav", std::string(bytes.begin(), bytes.end()));
    MediaDecoder d;
    ASSERT_TRUE(d.Open(dir.File("t.wav"), false, true));
    EXPECT_FALSE(d.HasVideo());
    std::vector<int16_t> sound;
    VideoFrame f;
    while (d.Next(f, sound) != MediaDecoder::Result::End) {
    }
    // Here the samples must be equal one by one, not merely in number.
    EXPECT_EQ(sound, kv2w::ToneSamples(300, 250));
}

TEST(MediaDecoder, BrokenFilesEndWithoutHarm) {
    kv2test::TempDir dir;
    kv2w::AviMovie m;
    for (int i = 0; i < 5; ++i)
        m.frames.push_back(kv2w::QuarterPicture(64, 48, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu));
    m.sound = kv2w::ToneSamples(440, 500);
    ASSERT_TRUE(kv2w::WriteAviFile(dir.File("good.avi"), m));
    std::string good = kv2test::ReadFile(dir.File("good.avi"));
    dir.Write("empty.avi", "");
    dir.Write("noise.avi", std::string(4000, '\x5A'));
    dir.Write("half.avi", good.substr(0, good.size() / 2));
    std::string damaged = good;
    // The first 600 bytes stay whole; after them every seventh byte gets half of its bits flipped.
    for (size_t i = 600; i < damaged.size(); i += 7)
        damaged[i] = static_cast<char>(damaged[i] ^ 0x55);
    dir.Write("damaged.avi", damaged);

    EXPECT_FALSE(MediaDecoder().Open(dir.File("missing.avi"), true, true));
    EXPECT_FALSE(MediaDecoder().Open(dir.File("empty.avi"), true, true));
    for (const char* name : {"noise.avi", "half.avi", "damaged.avi"}) {
        MediaDecoder d;
        // Refusing the file is as good an answer as decoding it.
        if (!d.Open(dir.File(name), true, true))
            continue;
        std::vector<int16_t> sound;
        VideoFrame f;
        int pieces = 0;
        // The limit turns a decoder that never reports the end into a failed test instead of a
        // hanging one.
        while (d.Next(f, sound) != MediaDecoder::Result::End && pieces < 10000)
            ++pieces;
        EXPECT_LT(pieces, 10000) << name;
    }
}

} // namespace

#include "Platform/Clock.h"
#include "Platform/Movie.h"

TEST(Movie, TimeStampsBeyondTheFilesLengthEndWithIt) {
    kv2test::TempDir dir;
    kv2w::AviMovie m;
    for (int i = 0; i < 3; ++i)
        m.frames.push_back(kv2w::QuarterPicture(64, 48, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu));
    std::string error;
    ASSERT_TRUE(kv2w::WriteAviFile(dir.File("m.avi"), m, &error)) << error;
    // The picture stream says it is one frame long: the time stamps of the other two run
    // beyond the 100 ms the file states for itself.
    std::string bytes = kv2test::ReadFile(dir.File("m.avi"));
    // An AVI file has one "strh" chunk per stream. Its data begins 8 bytes on, after tag and size,
    // with the stream type, so the loop passes over the headers until it meets the one for
    // pictures.
    size_t strh = bytes.find("strh");
    while (strh != std::string::npos && bytes.compare(strh + 8, 4, "vids") != 0)
        strh = bytes.find("strh", strh + 4);
    ASSERT_NE(strh, std::string::npos);
    const uint32_t length = 1;
    // The length field lies 32 bytes into the header data and is stored low byte first.
    for (int b = 0; b < 4; ++b)
        bytes[strh + 8 + 32 + static_cast<size_t>(b)] = static_cast<char>((length >> (8 * b)) & 0xFF);
    dir.Write("m.avi", bytes);

    // The clock has to be in manual mode before the movie starts, since elapsed time is measured
    // on it.
    Clock::SetManual(true, 1000);
    Movie movie;
    ASSERT_TRUE(movie.Open(dir.File("m.avi")));
    movie.Start();
    int shown = 0;
    // At most 2000 ms pass on the manual clock. A movie that waits for the late time stamps
    // forever fails the check below and does not hang; the right end is at 100 + 100 = 200 ms.
    for (int ms = 0; ms < 2000 && !movie.Finished(); ms += 10) {
        if (movie.Update())
            ++shown;
        Clock::Advance(10);
    }
    EXPECT_TRUE(movie.Finished());
    // The stated length and the last picture's frame time.
    EXPECT_EQ(movie.ElapsedMs(), 200);
    EXPECT_GE(shown, 1);
    // The clock is shared by the whole process, and left in manual mode it would stand still for
    // later tests.
    Clock::SetManual(false);
}

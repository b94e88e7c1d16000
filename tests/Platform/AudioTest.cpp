/*
 * Plays tones through a loopback device and judges the result by measuring the rendered samples.
 * The fixture opens the device before each of its tests and closes it afterwards, and playback
 * time is counted in the milliseconds a test renders. Most checks first render a short stretch and
 * drop it, so that a change of volume, position or state has settled before the level is taken.
 */
#include "Platform/Audio.h"
#include "support/AudioSupport.h"
#include "writers/WaveWriter.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(AudioOpenLoopback(kv2test::kLoopbackRate)); }
    void TearDown() override { AudioClose(); }

    // Create takes the length in bytes, hence two for each 16-bit sample.
    std::shared_ptr<SoundBuffer> Tone(double frequency, int ms) {
        std::vector<int16_t> s = kv2w::ToneSamples(frequency, ms, kv2test::kLoopbackRate, 0.5);
        PcmFormat f;
        f.samplesPerSecond = kv2test::kLoopbackRate;
        return SoundBuffer::Create(f, s.data(), s.size() * 2);
    }
    // Level of a voice at a position after a short settling time.
    kv2test::Levels LevelAt(float x, float y, float z, bool positional = true) {
        // The first 50 ms are rendered and thrown away. With the 200 ms measured after them only a
        // quarter of the one-second tone is used, so its end cannot fall into the measurement.
        SoundVoice v;
        v.Bind(Tone(440, 1000), positional, 300.0f, 1200.0f);
        v.SetPosition(x, y, z);
        EXPECT_TRUE(v.Play(true));
        kv2test::RenderAudioMs(50);
        return kv2test::RmsLevels(kv2test::RenderAudioMs(200));
    }
};

TEST(AudioGain, HundredthsOfADecibel) {
    // The gain is 10^(volume / 2000): -600 gives 10^-0.3 = 0.501 and -5000 gives 10^-2.5 =
    // 0.00316. From -10000 down it counts as silence, and values above 0 do not amplify.
    const struct {
        int32_t volume;
        float gain;
    } cases[] = {{0, 1.0f},      {-2000, 0.1f},  {-600, 0.501f}, {-5000, 0.00316f},
                 {-10000, 0.0f}, {-20000, 0.0f}, {500, 1.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(VolumeToGain(c.volume), c.gain, 0.001f) << c.volume;
}

TEST_F(AudioTest, ToneIsHeardAtItsFrequencyAndVolume) {
    SoundVoice v;
    v.Bind(Tone(440, 1000), false, 1.0f, 1.0f);
    ASSERT_TRUE(v.Play(false));
    EXPECT_TRUE(v.IsPlaying());
    std::vector<int16_t> out = kv2test::RenderAudioMs(200);
    EXPECT_NEAR(kv2test::ToneFrequency(out), 440.0, 10.0);
    kv2test::Levels full = kv2test::RmsLevels(out);
    EXPECT_GT(full.left, 0.1);
    EXPECT_NEAR(full.left, full.right, 0.01);

    ASSERT_TRUE(v.SetVolume(-2000));
    kv2test::RenderAudioMs(50);
    kv2test::Levels quiet = kv2test::RmsLevels(kv2test::RenderAudioMs(200));
    // -2000 means a tenth of the amplitude. The ratio is compared, so the tone's own loudness does
    // not matter.
    EXPECT_NEAR(quiet.left / full.left, 0.1, 0.02);

    // It ends by itself after its length.
    kv2test::RenderAudioMs(900);
    // 200 + 50 + 200 + 900 = 1350 ms have been rendered by now, more than the 1000 ms of the tone.
    EXPECT_FALSE(v.IsPlaying());
}

TEST_F(AudioTest, PositionPansFadesAndFallsSilentBeyondTheMaximum) {
    AudioSetListenerPosition(0.0f, 0.0f, 0.0f);
    kv2test::Levels right = LevelAt(300.0f, 0.0f, 0.0f);
    kv2test::Levels left = LevelAt(-300.0f, 0.0f, 0.0f);
    EXPECT_GT(right.right, right.left * 2);
    EXPECT_GT(left.left, left.right * 2);
    // Inverse distance from the minimum distance on: twice as far, half as loud.
    kv2test::Levels near = LevelAt(0.0f, 0.0f, 300.0f);
    kv2test::Levels far = LevelAt(0.0f, 0.0f, 600.0f);
    EXPECT_NEAR(far.Max() / near.Max(), 0.5, 0.05);
    // Inverse distance alone would still leave 300 / 1250 = 0.24 here, so the silence comes from
    // the maximum of 1200.
    EXPECT_LT(LevelAt(0.0f, 0.0f, 1250.0f).Max(), 1e-4);
    // The listener moving away silences a voice that stays.
    SoundVoice v;
    v.Bind(Tone(440, 1000), true, 300.0f, 1200.0f);
    v.SetPosition(0.0f, 0.0f, 1000.0f);
    ASSERT_TRUE(v.Play(true));
    kv2test::RenderAudioMs(50);
    EXPECT_GT(kv2test::RmsLevels(kv2test::RenderAudioMs(100)).Max(), 0.01);
    // The distance grows from 1000 to 1500 and so passes the maximum of 1200.
    AudioSetListenerPosition(0.0f, 0.0f, -500.0f);
    kv2test::RenderAudioMs(50);
    EXPECT_LT(kv2test::RmsLevels(kv2test::RenderAudioMs(100)).Max(), 1e-4);
}

TEST_F(AudioTest, EffectsVolumeLeavesStreamsAlone) {
    AudioSetEffectsVolume(kVolumeSilent);
    EXPECT_LT(LevelAt(0, 0, 0, false).Max(), 1e-4);

    AudioStream stream;
    ASSERT_TRUE(stream.Open(1, kv2test::kLoopbackRate));
    std::vector<int16_t> s = kv2w::ToneSamples(440, 100, kv2test::kLoopbackRate, 0.5);
    ASSERT_TRUE(stream.Queue(s.data(), s.size()));
    ASSERT_TRUE(stream.Queue(s.data(), s.size()));
    stream.Play();
    // Each block lasts 100 ms. After 150 ms the first is used up and the second half played; after
    // 250 ms none is left and the stream stops.
    EXPECT_EQ(stream.Pending(), 2);
    EXPECT_GT(kv2test::RmsLevels(kv2test::RenderAudioMs(150)).Max(), 0.1);
    EXPECT_EQ(stream.Pending(), 1);
    kv2test::RenderAudioMs(100);
    EXPECT_EQ(stream.Pending(), 0);
    EXPECT_FALSE(stream.IsPlaying());
}

TEST_F(AudioTest, PausedVoiceGoesOnWhereItStopped) {
    SoundVoice v;
    v.Bind(Tone(440, 300), false, 1.0f, 1.0f);
    ASSERT_TRUE(v.Play(false));
    kv2test::RenderAudioMs(200);
    v.Pause();
    kv2test::RenderAudioMs(50);
    EXPECT_LT(kv2test::RmsLevels(kv2test::RenderAudioMs(500)).Max(), 1e-4);
    ASSERT_TRUE(v.Resume(false));
    // The pause must not use up any of the 300 ms: 200 + 80 = 280 still plays, 280 + 60 = 340 is
    // past the end.
    kv2test::RenderAudioMs(80);
    EXPECT_TRUE(v.IsPlaying());
    kv2test::RenderAudioMs(60);
    EXPECT_FALSE(v.IsPlaying());
    // A voice that had finished is not started again.
    v.Pause();
    EXPECT_FALSE(v.Resume(false));
}

} // namespace

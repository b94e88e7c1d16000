/*
 * Plays a sound through OpenAL's wave writer and measures the file it leaves. The one test runs in
 * two processes: the parent prepares a folder and an environment and starts its own program again,
 * and the child, recognised by an environment variable, plays the sound and closes the device. The
 * child's exit status tells the parent whether its checks held. Then the parent walks the chunks
 * of the recording and compares format, length, pitch and level.
 */
#include "SoundFixture.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

constexpr const char* kChildVariable = "KV2_RECORD_DIR";

// Builds the number from the highest byte down: 22 56 00 00 (hex) gives 0x5622 = 22050. The cast
// keeps bytes from 0x80 up from being sign-extended. The caller must make sure that four bytes are
// there.
uint32_t Le32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(s[at + i]);
    return v;
}

// The child: plays one table sound through the default device, which the
// environment made OpenAL's wave writer, and closes the device so the file is complete.
void PlayIntoTheRecorder(const char* folder) {
    std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", folder);
    g_iCurrentLocationId = 3;
    g_pSoundManager = new CSoundManager();
    ASSERT_TRUE(g_pSoundManager->Init(16, 1, 22050));
    ASSERT_NE(g_pSoundManager->PlaySound(9, 3, 0, nullptr), nullptr);
    for (int i = 0; i < 500 && g_pSoundManager->CountSamples() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        g_pSoundManager->Update();
    }
    EXPECT_EQ(g_pSoundManager->CountSamples(), 0);
    // Some silence after it, written before the device closes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    delete g_pSoundManager;
    g_pSoundManager = nullptr;
}

// OpenAL's wave writer records what the game plays: the program runs itself
// again with that backend and the recording is measured.
TEST(RecordingBackend, TableSoundReachesTheWaveFile) {
    // The variable is set for the child alone. Without this early return the child would start a
    // child of its own, and so on.
    if (const char* folder = std::getenv(kChildVariable)) {
        PlayIntoTheRecorder(folder);
        return;
    }
    kv2test::TempDir dir;
    auto tone = kv2w::ToneWaveBytes(440, 300);
    dir.Write("audio/axt.wav", std::string(tone.begin(), tone.end()));
    dir.Write("alsoft.conf",
              "[general]\nsample-type = int16\nchannels = stereo\n[wave]\nfile = " + dir.File("out.wav") + "\n");

    std::vector<std::string> env;
    // ALSOFT_ settings of the calling shell are dropped so that they cannot compete with the ones
    // added below.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ALSOFT_", 7) != 0)
            env.emplace_back(*e);
    env.push_back("ALSOFT_DRIVERS=wave");
    env.push_back("ALSOFT_CONF=" + dir.File("alsoft.conf"));
    env.push_back(std::string(kChildVariable) + "=" + dir.Path());
    // Holds pointers into the strings of env, so env must not change from here until the spawn.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=RecordingBackend.TableSoundReachesTheWaveFile";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit status means something only after a normal exit; a child killed by a signal stops
    // the test here.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    std::string wav = kv2test::ReadFile(dir.File("out.wav"));
    ASSERT_GT(wav.size(), 44u);
    ASSERT_EQ(wav.substr(0, 4), "RIFF");
    size_t at = 12;
    uint32_t rate = 0, channels = 0, bits = 0;
    std::string data;
    while (at + 8 <= wav.size()) {
        std::string id = wav.substr(at, 4);
        uint32_t size = Le32(wav, at + 4);
        if (id == "fmt ") {
            // Offsets count from the chunk's start: 8 bytes of id and size, 2 of format tag, then
            // channels at 10, rate at 12 and bits at 22. The low byte is enough for the values 2
            // and 16.
            channels = static_cast<uint8_t>(wav[at + 10]);
            rate = Le32(wav, at + 12);
            bits = static_cast<uint8_t>(wav[at + 22]);
        } else if (id == "data") {
            data = wav.substr(at + 8, std::min<size_t>(size, wav.size() - at - 8));
        }
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    ASSERT_EQ(channels, 2u);
    ASSERT_EQ(bits, 16u);
    EXPECT_EQ(rate, 22050u);
    std::vector<int16_t> samples(data.size() / 2);
    std::memcpy(samples.data(), data.data(), samples.size() * 2);
    // The recording holds the tone, about as long as the wave, at its pitch.
    size_t first = samples.size(), last = 0;
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::abs(samples[i]) > 300) {
            first = std::min(first, i);
            last = i;
        }
    ASSERT_LT(first, last);
    // Widens the range to whole stereo frames: first 7 becomes 6, last 10 becomes 11, and the end
    // is 12, so six values make three frames. An odd start would swap left and right.
    std::vector<int16_t> sound(samples.begin() + static_cast<long>(first & ~size_t{1}),
                               samples.begin() + static_cast<long>(last | 1) + 1);
    const double ms = sound.size() / 2 * 1000.0 / rate;
    EXPECT_NEAR(ms, 300.0, 30.0);
    EXPECT_NEAR(kv2test::ToneFrequency(sound, static_cast<int>(rate)), 440.0, 10.0);
    kv2test::Levels l = kv2test::RmsLevels(sound);
    EXPECT_GT(l.Max(), 0.1);
    RecordProperty("recorded_ms", static_cast<int>(ms));
    std::printf("recorded %.0f ms at %.1f Hz, rms %.3f / %.3f\n", ms, kv2test::ToneFrequency(sound, rate), l.left,
                l.right);
}

} // namespace

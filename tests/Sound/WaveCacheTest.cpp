/*
 * Checks how wave files are hashed by name, shared, counted and refused, using files the tests
 * write themselves. The first tests drive the cache directly: one name gives one counted entry,
 * two names of the same hash stay apart, and a header the loader rejects yields null and leaves no
 * entry behind. The last two go through the sound manager's PlaySound instead, so they show what a
 * failed load prints on the console and what it may leave loaded.
 */
#include "Sound/WaveCache.h"

#include "SoundFixture.h"

namespace {

// Each step is the hash so far times 31 plus the next char, so "ab" gives 97 * 31 + 98 = 3105. The
// char is signed: 0xE4 is 228 - 256 = -28.
TEST(WaveNameHash, ThirtyOneTimesOverSignedBytes) {
    const struct {
        const char* name;
        int32_t hash;
    } cases[] = {
        {"", 0},
        {"a", 97},
        {"ab", 97 * 31 + 98},
        {"\xE4", -28}, // a byte above 127 counts as negative
        {"audio/axt.wav", static_cast<int32_t>(0x79C9FB62u)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WaveNameHash(c.name), c.hash) << c.name;
    // The classic pair of one hash.
    EXPECT_EQ(WaveNameHash("x/Aa.wav"), WaveNameHash("x/BB.wav"));
}

class WaveCacheTest : public ::testing::Test {
protected:
    // The range constructor keeps zero bytes, so binary data reaches the file whole. The path
    // returned is also the name the cache looks entries up by.
    std::string Put(const std::string& name, const std::vector<uint8_t>& bytes) {
        dir.Write(name, std::string(bytes.begin(), bytes.end()));
        return dir.File(name);
    }
    kv2test::TempDir dir;
    CWaveCache cache;
};

TEST_F(WaveCacheTest, SharesByNameAndCountsReferences) {
    std::string a = Put("a.wav", kv2w::ToneWaveBytes(440, 100));
    SWaveEntry* e = cache.FindOrLoad(a.c_str());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->refCount, 1);
    EXPECT_EQ(e->Channels(), 1);
    EXPECT_EQ(e->SamplesPerSec(), 22050u);
    EXPECT_EQ(e->BitsPerSample(), 16);
    // 100 ms at 22050 samples per second is 2205 samples of two bytes.
    EXPECT_EQ(e->data.size(), 2205u * 2u);
    EXPECT_EQ(cache.FindOrLoad(a.c_str()), e);
    EXPECT_EQ(e->refCount, 2);
    // The first release only lowers the count from 2 to 1. The second removes the entry, so e must
    // not be read after it.
    cache.Release(e);
    EXPECT_EQ(cache.Count(), 1);
    cache.Release(e);
    EXPECT_EQ(cache.Count(), 0);
}

TEST_F(WaveCacheTest, NamesOfOneHashAreTwoFiles) {
    std::string aa = Put("Aa.wav", kv2w::ToneWaveBytes(440, 100));
    std::string bb = Put("BB.wav", kv2w::ToneWaveBytes(880, 200));
    // 'A' * 31 + 'a' = 65 * 31 + 97 = 2112 and 'B' * 31 + 'B' = 66 * 31 + 66 = 2112. The rest of
    // both paths is equal, so the whole hashes collide.
    ASSERT_EQ(WaveNameHash(aa.c_str()), WaveNameHash(bb.c_str()));
    SWaveEntry* first = cache.FindOrLoad(aa.c_str());
    SWaveEntry* second = cache.FindOrLoad(bb.c_str());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->data.size(), 4410u * 2u);
    EXPECT_EQ(first->refCount, 1);
}

TEST_F(WaveCacheTest, RefusesFilesThatAreNoPlainPcmWave) {
    const std::vector<uint8_t> data = kv2w::SampleBytes(kv2w::ToneSamples(440, 50));
    // Changes one field of a default header, so a refusal can be traced to that field.
    auto header = [](auto change) {
        kv2w::WaveHeader h;
        change(h);
        return h;
    };
    std::vector<uint8_t> full = kv2w::WaveFileBytes(kv2w::WaveHeader(), data);
    // The first case is one byte short of the 44-byte header of a plain PCM wave. In the 4 GiB
    // case a 32-bit sum of header and data size would wrap: 0xFFFFFFF0 + 44 is 28, which would
    // seem to fit the file.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"43 bytes", std::vector<uint8_t>(full.begin(), full.begin() + 43)},
        {"size beyond the data", kv2w::WaveFileBytes(header([&](auto& h) { h.dataSize = data.size() + 2; }), data)},
        {"size of 4 GiB", kv2w::WaveFileBytes(header([](auto& h) { h.dataSize = 0xFFFFFFF0u; }), data)},
        {"float samples", kv2w::WaveFileBytes(header([](auto& h) { h.formatTag = 3; }), data)},
        {"no channels", kv2w::WaveFileBytes(header([](auto& h) { h.channels = 0; }), data)},
        {"six channels", kv2w::WaveFileBytes(header([](auto& h) { h.channels = 6; }), data)},
        {"wrong block alignment", kv2w::WaveFileBytes(header([](auto& h) { h.blockAlign = 4; }), data)},
        {"24 bits", kv2w::WaveFileBytes(header([](auto& h) { h.bitsPerSample = 24; }), data)},
        {"no rate", kv2w::WaveFileBytes(header([](auto& h) { h.samplesPerSec = 0; }), data)},
    };
    for (const auto& c : cases) {
        // All cases reuse one name. That works only because a refused file leaves no entry;
        // otherwise the next case would be answered from the cache.
        std::string path = Put("bad.wav", c.bytes);
        EXPECT_EQ(cache.FindOrLoad(path.c_str()), nullptr) << c.what;
        EXPECT_EQ(cache.Count(), 0) << c.what;
    }
    EXPECT_EQ(cache.FindOrLoad(dir.File("missing.wav").c_str()), nullptr);
    // A shorter size than the file plays what it says.
    std::string shorter = Put("short.wav", kv2w::WaveFileBytes(header([](auto& h) { h.dataSize = 100; }), data));
    SWaveEntry* e = cache.FindOrLoad(shorter.c_str());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->data.size(), 100u);
}

class WaveLoadTest : public SoundFixture {};

TEST_F(WaveLoadTest, BadWaveIsReportedByThePlayer) {
    kv2w::WaveHeader h;
    h.formatTag = 3;
    WriteBytes("audio/axt.wav", kv2w::WaveFileBytes(h, kv2w::SampleBytes(kv2w::ToneSamples(440, 50))));
    kv2test::ConsoleCapture console;
    EXPECT_EQ(Mgr().PlaySound(9, 3, 0, nullptr), nullptr);
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_EQ(console.lines[0], "CSoundManager: Could not load audio/axt.wav");
    EXPECT_EQ(Mgr().CountSamples(), 0);
}

TEST_F(WaveLoadTest, EmptyDataGivesNoBuffer) {
    WriteBytes("audio/axt.wav", kv2w::WaveFileBytes(kv2w::WaveHeader(), {}));
    kv2test::ConsoleCapture console;
    EXPECT_EQ(Mgr().PlaySound(9, 3, 0, nullptr), nullptr);
    ASSERT_EQ(console.lines.size(), 2u);
    EXPECT_EQ(console.lines[0], "CSample::Load() : Sound buffer creation failed.");
    // Here the wave itself loads and the buffer fails afterwards, so the reference already taken
    // has to be given back for the count to be 0.
    EXPECT_EQ(Mgr().Waves().Count(), 0);
}

} // namespace

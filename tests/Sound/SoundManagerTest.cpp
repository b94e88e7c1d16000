/*
 * Checks how the sound manager loads, shares, mixes and frees samples. PlaySound keeps a template
 * for a sound in a cache slot and returns a copy, and template and copies use one wave entry whose
 * count covers the copies and separately loaded samples but not the template. Changes of screen
 * and owner position, and the end of a sample, take effect in Update, so the tests alternate
 * between mixing time and updating. Most tests use the loopback device of SoundFixture; the two
 * plain ones cover a manager without a device and one that runs in real time.
 */
#include "Sound/SoundManager.h"

#include "Platform/Clock.h"
#include "SoundFixture.h"

#include <chrono>
#include <thread>

namespace {

class SoundManagerTest : public SoundFixture {};

struct SharedCase {
    int index;
    const char* file;
    // Copies that remain after both have ended: 1 keeps a copy and the template cached, 0 means
    // that template, copies and wave are gone.
    int copiesLeft;
};
class SharedWaveTest : public SoundFixture, public ::testing::WithParamInterface<SharedCase> {};

TEST_P(SharedWaveTest, SameSoundTwiceSharesOneWaveAndLeavesOneOrNoCopy) {
    const SharedCase& c = GetParam();
    WriteTone(c.file);
    CSample* a = Mgr().PlaySound(c.index, 3, 0, nullptr);
    CSample* b = Mgr().PlaySound(c.index, 3, 0, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->m_pWave, b->m_pWave);
    // Three samples use the wave by now, yet the count is 2, because the template is not counted.
    EXPECT_EQ(a->m_pWave->refCount, 2);
    EXPECT_EQ(Mgr().Waves().Count(), 1);
    EXPECT_EQ(Mgr().CountSamples(), 3); // the template and two copies
    // The tone lasts 100 ms, so both copies still run after 50 ms and have ended after 200 more.
    Run(50);
    EXPECT_EQ(Mgr().CountPlaying(), 2);
    Run(200);
    EXPECT_EQ(Mgr().CountPlaying(), 0);
    // With one copy left the template is there as well, so 1 + 1 = 2 samples; with none left the
    // template goes too, and the total is 0.
    EXPECT_EQ(Mgr().CountSamples(), c.copiesLeft ? 1 + c.copiesLeft : 0);
    EXPECT_EQ(Mgr().Waves().Count(), c.copiesLeft ? 1 : 0);
    EXPECT_EQ(Mgr().CacheSlot(c.index, 0) != nullptr, c.copiesLeft > 0);
    if (c.copiesLeft) {
        EXPECT_EQ(Mgr().Waves().First()->refCount, 1);
    }
    // Played again it still works: from the cache, or from the file once more.
    ASSERT_NE(Mgr().PlaySound(c.index, 3, 0, nullptr), nullptr);
    // Measure first mixes 50 ms to settle, so the 50 ms it measures are the second half of the 100
    // ms tone.
    EXPECT_GT(Measure(50).Max(), 0.1);
}

INSTANTIATE_TEST_SUITE_P(LoadFlags, SharedWaveTest,
                         ::testing::Values(SharedCase{1, "audio/Car_Explosion.wav", 1},
                                           SharedCase{3, "audio/msaege1.wav", 0}),
                         [](const auto& info) {
                             return info.param.copiesLeft ? "FreeWhenShared" : "FreeWhenFinished";
                         });

// A sound of zone 0 is heard in full on the screens tried here, and one of another zone in full on
// its own screen. Zone 3 also carries over to screen 4 at 0.8, but zone 4 does not carry back to
// screen 3.
TEST_F(SoundManagerTest, ZoneDecidesTheVolume) {
    WriteTone("audio/axt.wav", 440, 2000);
    const struct {
        int zone;
        int screen;
        float factor;
        int32_t volume;
    } cases[] = {{3, 3, 1.0f, 0},
                 {3, 4, 0.8f, -675},
                 {3, 1, 0.0f, Platform::kVolumeSilent},
                 {0, 1, 1.0f, 0},
                 {0, 4, 1.0f, 0},
                 {5, 4, 0.0f, Platform::kVolumeSilent},
                 {4, 4, 1.0f, 0},
                 {4, 3, 0.0f, Platform::kVolumeSilent}};
    // The first row sets the reference, so it has to be one at full volume.
    double full = 0.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "zone " << c.zone << " on screen " << c.screen);
        g_iCurrentLocationId = 3;
        CSample* s = Mgr().PlaySound(9, c.zone, 0, nullptr);
        ASSERT_NE(s, nullptr);
        // The sample was started on screen 3 and the screen changes under it, so Update has to
        // work out the factor anew.
        g_iCurrentLocationId = c.screen;
        Mgr().Update();
        EXPECT_FLOAT_EQ(s->m_fZoneFactor, c.factor);
        EXPECT_EQ(s->GetAppliedVolume(), c.volume);
        double level = Measure(200).Max();
        if (full == 0.0)
            full = level;
        // The level heard is compared with the gain of the volume, not with the zone factor: the
        // volume curve lies between the two.
        EXPECT_NEAR(level / full, Platform::VolumeToGain(c.volume), 0.02);
        // Removed so that the next row measures one sound and not a sum.
        Mgr().DeleteSample(s);
    }
}

TEST_F(SoundManagerTest, VolumeCurve) {
    WriteTone("audio/axt.wav");
    // Zone 0 gives a factor of 1, so the volume depends on the level alone. A level of 0.8 gives
    // -675, the same as a zone factor of 0.8 at full level.
    CSample* s = Mgr().PlaySound(9, 0, 0, nullptr);
    ASSERT_NE(s, nullptr);
    const struct {
        float level;
        int32_t volume;
    } cases[] = {{0.005f, -10000}, {0.01f, -10000}, {0.5f, -1899}, {0.8f, -675}, {1.0f, 0}};
    for (const auto& c : cases) {
        s->SetVolume(c.level);
        EXPECT_EQ(s->GetAppliedVolume(), c.volume) << c.level;
    }
}

TEST_F(SoundManagerTest, MasterVolume) {
    WriteTone("audio/axt.wav", 440, 2000);
    // One tone serves the five rows: each mixes 50 + 100 ms, 750 ms in total, well within its 2000
    // ms.
    ASSERT_NE(Mgr().PlaySound(9, 0, 0, nullptr), nullptr);
    // The setting is held to 0 to 255: -4 acts as 0 and 300 as 255. The floor is -5000 here, not
    // the -10000 of a single sample.
    const struct {
        int master;
        int32_t volume;
    } cases[] = {{255, 0}, {128, -1890}, {0, -5000}, {-4, -5000}, {300, 0}};
    double full = 0.0;
    for (const auto& c : cases) {
        Mgr().SetMasterVolume(c.master);
        EXPECT_EQ(Mgr().m_iPrimaryVolume, c.volume) << c.master;
        double level = Measure(100).Max();
        if (full == 0.0)
            full = level;
        EXPECT_NEAR(level / full, Platform::VolumeToGain(c.volume), 0.01) << c.master;
    }
}

TEST_F(SoundManagerTest, IndexAndVariantOutOfRange) {
    WriteTone("audio/voice/0/auf dem weg!.wav");
    WriteTone("audio/voice/2/auf dem weg!_2.wav");
    kv2test::ConsoleCapture console;
    // An index outside the table gives null without a console line, as the check for an empty
    // console further down shows.
    EXPECT_EQ(Mgr().PlaySound(-1, 3, 0, nullptr), nullptr);
    EXPECT_EQ(Mgr().PlaySound(108, 3, 0, nullptr), nullptr);
    // Variant 5 does not exist for this row and falls back to 0, so the file in folder 0 is loaded
    // and slot 0 is filled.
    CSample* s = Mgr().PlaySound(10, 3, 5, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_iVariant, 0);
    EXPECT_NE(Mgr().CacheSlot(10, 0), nullptr);
    CSample* t = Mgr().PlaySound(11, 3, 2, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_iVariant, 2);
    EXPECT_EQ(t->m_iSoundIndex, 11);
    EXPECT_TRUE(console.lines.empty());
    // Variant 1 is within range, so there is no fallback to 0; its file is not there, and that is
    // reported.
    EXPECT_EQ(Mgr().PlaySound(10, 3, 1, nullptr), nullptr);
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_EQ(console.lines[0], "CSoundManager: Could not load audio/voice/1/auf dem weg!.wav");
}

TEST_F(SoundManagerTest, GermanFileNamesResolveOnDisk) {
    // On disk the names are UTF-8; the table holds the game's 8-bit text.
    const struct {
        int index;
        const char* utf8;
    } cases[] = {{0, "audio/autot\xC3\xBCr1.wav"},
                 {68, "audio/atmo/fu\xC3\x9Fg\xC3\xA4ngerzone.wav"},
                 {106, "audio/B\xC3\xA4r1.wav"}};
    for (const auto& c : cases) {
        auto bytes = kv2w::ToneWaveBytes(440, 100);
        // Written through dir and not WriteTone, so the name reaches the disk as UTF-8. For row 0
        // the ü is C3 BC on disk but the single byte FC in the game's text, and the load has to
        // convert it.
        dir.Write(c.utf8, std::string(bytes.begin(), bytes.end()));
        EXPECT_NE(Mgr().PlaySound(c.index, 3, 0, nullptr), nullptr) << c.utf8;
    }
}

TEST_F(SoundManagerTest, PlayingAgainDoesNotLinkTwice) {
    WriteTone("audio/mission.wav");
    CSample* s = Mgr().LoadSample("audio/mission.wav", 0, nullptr, 0);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->Play(1));
    // Playing a sample that already runs must leave one entry among the playing ones; a second
    // link would make the count 2.
    ASSERT_TRUE(s->Play(1));
    EXPECT_EQ(Mgr().CountPlaying(), 1);
    Run(300);
    EXPECT_EQ(Mgr().CountPlaying(), 0);
    EXPECT_EQ(Mgr().CountSamples(), 1); // load flags 0: kept, stopped
    ASSERT_TRUE(s->Play(1));
    EXPECT_EQ(Mgr().CountPlaying(), 1);
}

TEST_F(SoundManagerTest, PreloadLoadsTheMarkedRowsOnce) {
    WriteTone("audio/autot\xFCr1.wav");
    WriteTone("audio/ecg_beep.wav");
    WriteTone("audio/voice/0/bin unterwegs!_2.wav");
    WriteTone("audio/axt.wav"); // not preloaded
    Mgr().Preload();
    EXPECT_EQ(Mgr().CountSamples(), 3);
    EXPECT_EQ(Mgr().Waves().Count(), 3);
    // Row 71 is ecg_beep, which is already loaded. Playing it adds samples but finds the wave by
    // its name, so the number of waves stays 3.
    ASSERT_NE(Mgr().PlaySound(71, 0, 0, nullptr), nullptr);
    EXPECT_EQ(Mgr().Waves().Count(), 3);
}

TEST_F(SoundManagerTest, ATemplateKeepsItsWaveWhenThePreloadedSampleGoes) {
    WriteTone("audio/ecg_beep.wav");
    Mgr().Preload();
    // Just one file exists for Preload to find, so the first sample in the list is the preloaded
    // one.
    CSample* preloaded = Mgr().m_pFirstSample;
    ASSERT_NE(preloaded, nullptr);
    CSample* copy = Mgr().PlaySound(71, 0, 0, nullptr);
    ASSERT_NE(copy, nullptr);
    SWaveEntry* wave = copy->m_pWave;
    EXPECT_EQ(wave->name, std::string(g_Config.GamePath) + "/audio/ecg_beep.wav");
    EXPECT_EQ(wave->refCount, 2); // the preloaded sample and the copy
    Mgr().DeleteSample(copy);
    // The count goes from 2 to 1 with the copy and to 0 with this sample. A count of 0 must not
    // free the wave here, because the cached template still points to it.
    Mgr().DeleteSample(preloaded);
    // The template is still cached and still has its wave.
    CSample* slot = Mgr().CacheSlot(71, 0);
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(Mgr().Waves().Count(), 1);
    EXPECT_EQ(slot->m_pWave, Mgr().Waves().First());
    CSample* again = Mgr().PlaySound(71, 0, 0, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_pWave, slot->m_pWave);
    // Counted up from 0: the new copy is the one counted user, the template again not included.
    EXPECT_EQ(again->m_pWave->refCount, 1);
    // The last copy takes the template and the wave with it.
    Mgr().DeleteSample(again);
    EXPECT_EQ(Mgr().CacheSlot(71, 0), nullptr);
    EXPECT_EQ(Mgr().Waves().Count(), 0);
    EXPECT_EQ(Mgr().CountSamples(), 0);
}

TEST_F(SoundManagerTest, StopRules) {
    WriteTone("audio/atmo/rain1.wav", 440, 1000);
    WriteTone("audio/atmo/brandung1.wav", 440, 1000);
    WriteTone("audio/helicopter.wav", 440, 1000);
    TestOwner owner;
    CSample* rain = Mgr().PlaySound(42, 3, 0, nullptr);
    CSample* surf = Mgr().PlaySound(45, 3, 0, nullptr);
    CSample* heli = Mgr().PlaySound(2, 3, 0, &owner);
    ASSERT_TRUE(rain && surf && heli);
    // Takes the rain but leaves the surf and the helicopter running, so the two calls after it
    // still have something to stop.
    Mgr().StopLoopingSamples();
    EXPECT_FALSE(rain->m_bPlaying);
    EXPECT_TRUE(surf->m_bPlaying);
    EXPECT_TRUE(heli->m_bPlaying);
    // Goes by owner: the helicopter was started with this one, the surf with none.
    Mgr().StopOwnerSamples(&owner);
    EXPECT_FALSE(heli->m_bPlaying);
    EXPECT_TRUE(surf->m_bPlaying);
    Mgr().StopAll();
    EXPECT_FALSE(surf->m_bPlaying);
    EXPECT_LT(Measure(100).Max(), 1e-4);
    // Stopped samples are still samples until the update sees them.
    EXPECT_EQ(Mgr().CountPlaying(), 3);
    Mgr().Update();
    EXPECT_EQ(Mgr().CountPlaying(), 0);
}

TEST_F(SoundManagerTest, SamplesFollowTheirOwnersAroundTheListener) {
    WriteTone("audio/helicopter.wav", 440, 1000);
    Mgr().SetListener(1000.0f, 500.0f, 100.0f);
    TestOwner owner;
    owner.x = 1400.0f;
    owner.y = 500.0f;
    CSample* s = Mgr().PlaySound(2, 3, 0, &owner);
    ASSERT_NE(s, nullptr);
    // Run ends with an Update, which reads the owner's position; Measure does not update. So after
    // each move Run has to come before Measure.
    Run(50);
    kv2test::Levels right = Measure(100);
    EXPECT_GT(right.right, 2 * right.left);
    owner.x = 600.0f;
    Run(50);
    kv2test::Levels left = Measure(100);
    EXPECT_GT(left.left, 2 * left.right);
    // 1400 and 600 are both 400 pixels from the listener at 1000, so the two sides must mirror
    // each other.
    EXPECT_NEAR(left.left, right.right, 0.01);
    // Beyond 1200 pixels it is silent, not just quiet.
    owner.y = 500.0f + 1300.0f;
    // The owner is now 400 pixels across and 1300 down from the listener, about 1360 away and so
    // past the limit of 1200.
    Run(50);
    EXPECT_LT(Measure(100).Max(), 1e-4);
}

TEST_F(SoundManagerTest, DeleteSampleChecksItsPointer) {
    WriteTone("audio/mission.wav");
    CSample* none = nullptr;
    Mgr().DeleteSample(none);
    // Lives on the stack and is unknown to the manager. Deleting it would be fatal, so
    // DeleteSample must look the pointer up first and leave it unchanged when it is not found.
    CSample stranger;
    CSample* foreign = &stranger;
    Mgr().DeleteSample(foreign);
    EXPECT_EQ(foreign, &stranger);
    CSample* s = Mgr().LoadSample("audio/mission.wav", 0, nullptr, 0);
    ASSERT_NE(s, nullptr);
    Mgr().DeleteSample(s);
    // DeleteSample takes the pointer by reference and clears it, so the caller is not left with a
    // dangling one.
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(Mgr().CountSamples(), 0);
    EXPECT_EQ(Mgr().Waves().Count(), 0);
}

TEST(SoundWithoutDevice, NothingLoadsAndTheGameGoesOn) {
    kv2test::TempDir dir;
    std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", dir.Path().c_str());
    auto bytes = kv2w::ToneWaveBytes(440, 100);
    dir.Write("audio/axt.wav", std::string(bytes.begin(), bytes.end()));
    // Init is not called, so there is no device behind this manager.
    CSoundManager mgr;
    g_pSoundManager = &mgr;
    kv2test::ConsoleCapture console;
    EXPECT_EQ(mgr.LoadSample("audio/axt.wav", 0, nullptr, 0), nullptr);
    EXPECT_EQ(mgr.PlaySound(9, 0, 0, nullptr), nullptr);
    mgr.Update();
    // The manager is a local object, so the global pointer must be cleared before the function
    // ends.
    g_pSoundManager = nullptr;
    ASSERT_EQ(console.lines.size(), 3u);
    EXPECT_EQ(console.lines[0], "CSample::Load() : Global DSound object not ready.");
    EXPECT_EQ(console.lines[2], "CSoundManager: Could not load audio/axt.wav");
}

// The null device of the tests mixes in real time: a sample ends by itself.
TEST(SoundOnTheNullDevice, SampleEndsAfterItsLength) {
    kv2test::TempDir dir;
    std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", dir.Path().c_str());
    auto bytes = kv2w::ToneWaveBytes(440, 100);
    dir.Write("audio/axt.wav", std::string(bytes.begin(), bytes.end()));
    g_pSoundManager = new CSoundManager();
    if (!g_pSoundManager->Init(16, 1, 22050)) {
        // Freed before the skip, so that later tests do not find a manager left over in the global
        // pointer.
        delete g_pSoundManager;
        g_pSoundManager = nullptr;
        KV2_SKIP_WITHOUT_DEVICE("audio device");
    }
    // Taken before the sound starts, so the elapsed time cannot come out shorter than the playing
    // time.
    auto start = std::chrono::steady_clock::now();
    ASSERT_NE(g_pSoundManager->PlaySound(9, 0, 0, nullptr), nullptr);
    // The limit of 3 seconds keeps a sample that does not end from hanging the test; the count
    // checked after the loop then fails.
    while (g_pSoundManager->CountSamples() > 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        g_pSoundManager->Update();
    }
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(g_pSoundManager->CountSamples(), 0);
    // The null device mixes ahead by up to a few periods, so a 100 ms sample may be
    // reported done some 20 to 40 ms early; it must not end at once.
    EXPECT_GE(elapsed.count(), 50);
    delete g_pSoundManager;
    g_pSoundManager = nullptr;
}

} // namespace

namespace {

// An owner that keeps its sample, as a car keeps its siren.
struct KeepingOwner : CSoundOwner {
    CSample* kept = nullptr;
    void GetSoundPosition(float& x, float& y) const override { x = y = 0.0f; }
    void ForgetSound(const CSample* sample) override {
        // The sample named may be one that this owner no longer keeps, so the pointer is cleared
        // only when it matches.
        if (kept == sample)
            kept = nullptr;
    }
};

TEST_F(SoundManagerTest, AFreedSampleIsForgottenByItsOwnerAndAGoneOwnerIsNotAsked) {
    WriteTone("audio/msaege1.wav");
    KeepingOwner owner;
    owner.kept = Mgr().PlaySound(3, 3, 0, &owner);
    ASSERT_NE(owner.kept, nullptr);
    // The tone lasts 100 ms and this sound is freed when it has finished, so the Update in Run
    // frees it and calls ForgetSound.
    Run(200);
    EXPECT_EQ(Mgr().CountSamples(), 0);
    EXPECT_EQ(owner.kept, nullptr) << "the owner would hold a freed sample";

    auto going = std::make_unique<KeepingOwner>();
    CSample* s = Mgr().PlaySound(3, 3, 0, going.get());
    ASSERT_NE(s, nullptr);
    // Stops the sample and also clears its owner. This has to happen before the owner is
    // destroyed, because the sample itself is freed later, in Update.
    Mgr().StopOwnerSamples(going.get());
    EXPECT_EQ(s->m_pOwner, nullptr);
    going.reset();
    // Freeing the stopped sample asks no owner (the sanitizer build would see the freed one).
    Mgr().Update();
    EXPECT_EQ(Mgr().CountSamples(), 0);
}

} // namespace

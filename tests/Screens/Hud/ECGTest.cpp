/*
 * Checks the HUD's heart monitor: reading ecg.cfg, stepping through the frames of a phase,
 * drawing, and the beep and steady tone that go with it. Most tests write a configuration, load
 * it, make the monitor visible and then advance the global game clock in ticks of 50 ms. Phases
 * count from 0, so loading starts in the third one, and the flat trace is the fifth, index 4. The
 * sound tests add a sound manager on a loopback device and look at what is playing.
 */
#include "Screens/Hud/ECG.h"
#include "Platform/Audio.h"
#include "Platform/FileSystem.h"
#include "Sound/SoundManager.h"
#include "Units/Person/Person.h"
#include "World/Environment/Environment.h"
#include "support/AudioSupport.h"
#include "writers/WaveWriter.h"

#include "HudFixture.h"

namespace {

using hudtest::HudFixture;

class HeartMonitor : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        if (Stopped())
            return;
        // The clock starts well above 0, so the first tick of a visible monitor already steps. It
        // is a global, which is why TearDown puts it back to 0.
        g_dwGameTime = 100000;
    }
    void TearDown() override {
        g_dwGameTime = 0;
        HudFixture::TearDown();
    }
    // One tick of game speed 1: the clock advances by 50 ms and the monitor animates.
    void Tick(CECG& ecg, bool first = true) {
        // The clock has to move before Animate, which takes the time from this global. With first
        // false the tick counts as a repetition at a higher game speed.
        g_dwGameTime += 50;
        ecg.Animate(first);
    }
    void WritePhases(const std::vector<kv2w::EcgPhase>& phases) {
        std::string error;
        ASSERT_TRUE(kv2w::WriteEcgFiles(phases, &error)) << error;
    }
};

// The first line gives the number of phases, and one line per phase follows, beginning with its
// frame count. At least three phases are needed, since the monitor starts in the third.
TEST_F(HeartMonitor, RefusesAFileThatCannotDriveIt) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"two phases", "2\n4 1\n4 1\n"},
        {"a phase without frames", "3\n4 1\n0 1\n4 1\n"},
        {"a negative frame count", "3\n4 1\n-4 1\n4 1\n"},
        {"a negative phase count", "-3\n"},
        {"a phase line missing", "4\n4 1\n4 1\n4 1\n"},
        {"no number", "phases\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("data/ecg/ecg.cfg", c.text);
        CECG ecg;
        // Emptied for each case, so that LastBox cannot return the message of the case before.
        boxes.boxes.clear();
        EXPECT_FALSE(ecg.Load());
        EXPECT_NE(LastBox().find("Error opening ECG Config"), std::string::npos) << LastBox();
        // A refused file leaves no phases behind. Animate and Draw are called below to show that
        // they cope with that state.
        EXPECT_EQ(ecg.GetPhaseCount(), 0);
        ecg.SetVisible(true);
        ecg.Animate(true); // nothing to step through, and no crash
        ecg.Draw(10, 10);
    }
    // A missing file gives the same message as a malformed one.
    Platform::RemoveFile(std::string(g_Config.GamePath) + "/data/ecg/ecg.cfg");
    CECG ecg;
    EXPECT_FALSE(ecg.Load());
    EXPECT_NE(LastBox().find("Error opening ECG Config"), std::string::npos);
}

TEST_F(HeartMonitor, LoadsInPhaseTwoInvisibleAndReportsMissingPictures) {
    WritePhases({{2, 1}, {2, 1}, {3, 1}, {2, 1}, {2, 0}});
    // The file names count phases from 1, so ph3 belongs to phase 2, the one the monitor starts
    // in. Its loss is reported, but Load still succeeds.
    Platform::RemoveFile(std::string(g_Config.GamePath) + "/data/ecg/ph3_01.tga");
    CECG ecg;
    ASSERT_TRUE(ecg.Load());
    EXPECT_EQ(ecg.GetPhaseCount(), 5);
    EXPECT_EQ(ecg.GetPhase(), 2);
    EXPECT_EQ(ecg.GetQueuedPhase(), -1);
    EXPECT_EQ(ecg.GetFrame(), 0);
    EXPECT_FALSE(ecg.IsVisible());
    EXPECT_NE(LastBox().find("Error loading ECG Graphic \"data/ecg/ph3_01\""), std::string::npos) << LastBox();
    // The missing frame draws nothing, and the trace goes on past it.
    ecg.SetVisible(true);
    for (int i = 0; i < 4; ++i)
        Tick(ecg);
    EXPECT_EQ(ecg.GetFrame(), 2);
}

TEST_F(HeartMonitor, SeventyMillisecondFramesStepEverySecondTick) {
    WritePhases({{4, 1}, {4, 1}, {4, 1}});
    CECG ecg;
    ASSERT_TRUE(ecg.Load());
    Tick(ecg);
    Tick(ecg);
    EXPECT_EQ(ecg.GetFrame(), 0) << "an invisible monitor stands still";
    ecg.SetVisible(true);
    std::vector<int> frames;
    for (int i = 0; i < 8; ++i) {
        Tick(ecg);
        frames.push_back(ecg.GetFrame());
    }
    // After a step 50 ms is too short for the next one and 100 ms is enough, so each frame lasts
    // two ticks. The fourth frame wraps to 0.
    EXPECT_EQ(frames, (std::vector<int>{1, 1, 2, 2, 3, 3, 0, 0}));
    // The later repetitions of a tick at a higher game speed do not step.
    for (int i = 0; i < 6; ++i)
        Tick(ecg, false);
    // The clock has moved on by 300 ms here, enough for several steps. Only the first flag holds
    // the trace back.
    EXPECT_EQ(ecg.GetFrame(), 0);
}

TEST_F(HeartMonitor, DrawsTheCurrentFrameUnderTheOverlay) {
    WritePhases({{2, 1}, {2, 1}, {2, 1}});
    CECG ecg;
    ASSERT_TRUE(ecg.Load());
    ecg.Draw(100, 100);
    EXPECT_EQ(kv2test::PixelAt(100 + 5, 100 + 29), 0x000000u) << "invisible";
    ecg.SetVisible(true);
    ASSERT_TRUE(kv2test::BeginTestFrame());
    ecg.Draw(100, 100);
    // The writer's colour function counts phases from 1 and frames from 0, so (3, 0) is the first
    // frame of phase 2.
    EXPECT_EQ(kv2test::PixelAt(100 + 50, 100 + 29), kv2w::EcgFrameColor(3, 0) & 0xFFFFFFu);
    EXPECT_EQ(kv2test::PixelAt(100 + 40, 100 + 45), 0x204020u) << "the overlay's grid";
}

// A dead patient queues the flat trace, which stays.
TEST_F(HeartMonitor, ADeadPatientGoesFlatOnlyWithAFifthPhase) {
    CPerson dead(0);
    dead.m_iKind = kKindPerson;
    dead.m_iMedicalState = 5;
    // FollowPatient takes the address of a pointer to the patient, so the tests need this variable
    // besides the person.
    CBaseObject* slot = &dead;
    for (int phases : {4, 5}) {
        SCOPED_TRACE(phases);
        std::vector<kv2w::EcgPhase> file(static_cast<size_t>(phases), {2, 1});
        WritePhases(file);
        CECG ecg;
        ASSERT_TRUE(ecg.Load());
        ecg.SetVisible(true);
        ecg.FollowPatient(&slot);
        // A cycle of two frames takes four ticks, so ten ticks cover two whole cycles, time enough
        // for a queued phase to begin.
        for (int i = 0; i < 10; ++i)
            Tick(ecg);
        // With four phases there is no index 4, and the monitor stays in phase 2.
        EXPECT_EQ(ecg.GetPhase(), phases == 5 ? 4 : 2);
        // Following the same dead patient again queues nothing, neither when the trace is already
        // flat nor when there is no flat phase.
        ecg.FollowPatient(&slot);
        EXPECT_EQ(ecg.GetQueuedPhase(), -1);
    }
}

class HeartMonitorSound : public HeartMonitor {
protected:
    void SetUp() override {
        HeartMonitor::SetUp();
        if (Stopped())
            return;
        // The device has to be open before the sound manager is initialised, and the global
        // pointer is set only once Init has succeeded.
        ASSERT_TRUE(Platform::AudioOpenLoopback(kv2test::kLoopbackRate));
        sound = std::make_unique<CSoundManager>();
        ASSERT_TRUE(sound->Init(16, 1, 22050));
        g_pSoundManager = sound.get();
        const std::vector<uint8_t> tone = kv2w::ToneWaveBytes(440.0, 20);
        for (const char* wave : {"audio/ecg_beep.wav", "audio/ecg_loop.wav"})
            dir.Write(wave, std::string(tone.begin(), tone.end()));
        WritePhases({{2, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 0}});
        dead.m_iKind = kKindPerson;
        dead.m_iMedicalState = 5;
    }
    void TearDown() override {
        // The monitor goes first because it may still hold a tone of the sound manager. The global
        // pointer is cleared before the manager is destroyed, and the device closes last.
        ecg.reset();
        g_pSoundManager = nullptr;
        sound.reset();
        Platform::AudioClose();
        HeartMonitor::TearDown();
    }
    // Runs ticks until the monitor is in the flat phase.
    void GoFlat() {
        CBaseObject* slot = &dead;
        ecg->FollowPatient(&slot);
        // Eight ticks are two cycles of two frames. The limit keeps the loop from running on if
        // the phase never changes, and the ASSERT then reports it.
        for (int i = 0; i < 8 && ecg->GetPhase() != 4; ++i)
            Tick(*ecg);
        ASSERT_EQ(ecg->GetPhase(), 4);
    }
    std::unique_ptr<CSoundManager> sound;
    std::unique_ptr<CECG> ecg = std::make_unique<CECG>();
    CPerson dead{0};
};

TEST_F(HeartMonitorSound, BeepsAtTheEndOfEveryCycleOnTheGameScreen) {
    ASSERT_TRUE(ecg->Load());
    ecg->SetVisible(true);
    // Two frames of two ticks each make a cycle of four ticks, so the first three are silent and
    // the fourth starts the beep.
    for (int i = 0; i < 3; ++i)
        Tick(*ecg);
    EXPECT_EQ(sound->CountPlaying(), 0);
    Tick(*ecg); // the end of a cycle of two frames
    EXPECT_EQ(sound->CountPlaying(), 1);
    EXPECT_EQ(ecg->GetTone(), nullptr) << "a beating phase has no tone";
}

TEST_F(HeartMonitorSound, TheFlatToneStopsWhenTheMonitorIsHidden) {
    ASSERT_TRUE(ecg->Load());
    ecg->SetVisible(true);
    GoFlat();
    // The pointer is fetched before hiding, because GetTone gives null afterwards and the sample
    // itself must be seen to have stopped.
    CSample* tone = ecg->GetTone();
    ASSERT_NE(tone, nullptr);
    EXPECT_TRUE(tone->m_bPlaying);
    ecg->SetVisible(false);
    EXPECT_EQ(ecg->GetTone(), nullptr);
    EXPECT_FALSE(tone->m_bPlaying);
}

TEST_F(HeartMonitorSound, NoBeepNorToneWhileMissionControlIsCurrent) {
    // Replaces the id 3 the fixture has set. The trace still goes flat below, so only the sound
    // depends on the screen.
    g_iCurrentLocationId = 4;
    ASSERT_TRUE(ecg->Load());
    ecg->SetVisible(true);
    GoFlat();
    for (int i = 0; i < 8; ++i)
        Tick(*ecg);
    EXPECT_EQ(ecg->GetTone(), nullptr);
    // No sample was even created, which is stricter than none playing.
    EXPECT_EQ(sound->CountSamples(), 0);
}

} // namespace

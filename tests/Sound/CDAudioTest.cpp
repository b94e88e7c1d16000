/*
 * Checks the CD music player against a folder of wave files in place of a disc. The player's own
 * thread queues sound in real time, while the loopback device mixes just when a test asks for it.
 * The end of a track arrives as a posted MM_MCINOTIFY message, and Pump carries it to
 * CCDAudio::NotifyProc, which starts the track again. A playback test therefore opens the folder,
 * starts a track, waits in LetItStart and then measures what Play returns.
 */
#include "Sound/CDAudio.h"

#include "Platform/FileSystem.h"
#include "Platform/Messages.h"
#include "Platform/MusicPlayer.h"
#include "SoundFixture.h"

#include <chrono>
#include <thread>

namespace {

class CDAudioTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        g_Config.CDVolume = 170;
        cd = Platform::Utf8ToCp1252(dir.File("cd"));
        Platform::MakeDirectories(cd);
        Platform::ResetMessageQueue();
        Platform::SetMessageDispatcher([this](const Platform::Message& m) {
            // Counted before NotifyProc judges it, so notices that the player ignores are in the
            // count too.
            if (m.message == Platform::MM_MCINOTIFY)
                ++notifications;
            CCDAudio::NotifyProc(m);
        });
        g_pCDAudio = new CCDAudio();
    }
    void TearDown() override {
        delete g_pCDAudio;
        g_pCDAudio = nullptr;
        // The dispatcher holds this fixture's address, so it has to go before the fixture does.
        Platform::SetMessageDispatcher(nullptr);
        Platform::ResetMessageQueue();
        // One test leaves a hook here that dereferences g_pCDAudio, which is null from now on.
        g_ConfigHooks.setCdVolume = nullptr;
        g_Config.CDVolume = 170;
        SoundFixture::TearDown();
    }
    void WriteTrack(const std::string& name, int milliseconds, double frequency = 440.0) {
        ASSERT_TRUE(kv2w::WriteGameFile(cd + "/" + name, kv2w::ToneWaveBytes(frequency, milliseconds)));
    }
    void Pump() {
        Platform::Message m;
        while (Platform::PeekMessage(m, true))
            Platform::DispatchMessage(m);
    }
    // Mixes in small pieces while the player's thread keeps up in real time.
    kv2test::Levels Play(int milliseconds) {
        std::vector<int16_t> all;
        // Each round mixes 10 ms, so lengths round up: Play(25) would mix 30 ms. The sleep gives
        // the player's thread time to refill, and pumping before mixing lets a track that has
        // ended restart within the same call.
        for (int t = 0; t < milliseconds; t += 10) {
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            Pump();
            std::vector<int16_t> piece = kv2test::RenderAudioMs(10);
            all.insert(all.end(), piece.begin(), piece.end());
        }
        return kv2test::RmsLevels(all);
    }
    // Waits until the player's thread has queued all it queues ahead (the mixer does not
    // move on before the first piece), so a slow thread cannot leave a gap in what the
    // test plays next.
    void LetItStart() {
        auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Pump();
            if (CD().m_pPlayer && CD().m_pPlayer->IsBuffered())
                break;
        }
        // These 20 ms are taken from the track, which counts when a test adds up how much has been
        // played.
        Play(20);
    }
    CCDAudio& CD() { return *g_pCDAudio; }

    std::string cd;
    int notifications = 0;
};

TEST_F(CDAudioTest, PlayTrackRefusals) {
    WriteTrack("Track02.wav", 1000);
    EXPECT_FALSE(CD().PlayTrack(2, false)); // not open
    ASSERT_TRUE(CD().Open(cd.c_str()));
    EXPECT_NE(CD().m_iDevice, 0u);
    for (int track : {1, 0, -3})
        EXPECT_FALSE(CD().PlayTrack(track, true)) << track;
    g_Config.CDVolume = 0;
    EXPECT_FALSE(CD().PlayTrack(2, true));
    g_Config.CDVolume = 170;
    // The second argument decides about a track that is already current: false refuses it, true
    // starts it again.
    EXPECT_TRUE(CD().PlayTrack(2, false));
    EXPECT_EQ(CD().m_iCurrentTrack, 2);
    EXPECT_FALSE(CD().PlayTrack(2, false));
    EXPECT_TRUE(CD().PlayTrack(2, true));

    kv2test::ConsoleCapture console;
    EXPECT_FALSE(CD().PlayTrack(5, false));
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_EQ(console.lines[0], "CCDAudio::PlayTrack() failed: error 3");

    CD().Close();
    EXPECT_EQ(CD().m_iDevice, 0u);
    EXPECT_FALSE(CD().PlayTrack(3, true));
    EXPECT_FALSE(CD().Open(Platform::Utf8ToCp1252(dir.File("no disc")).c_str()));
    EXPECT_FALSE(CD().PlayTrack(2, true));
}

TEST_F(CDAudioTest, CdVolumeZeroStartsNoTrackWhateverTheMixerSays) {
    WriteTrack("Track02.wav", 1000);
    ASSERT_TRUE(CD().Open(cd.c_str()));
    g_Config.CDVolume = 0;
    // Routes the cdvolume command to the player, which takes 200 while the setting stays 0.
    // PlayTrack goes by the setting, so no track starts although the player's volume is up.
    g_ConfigHooks.setCdVolume = [](int v) { g_pCDAudio->SetVolume(v); };
    CmdSet("cdvolume 200");
    EXPECT_EQ(CD().m_iVolume, 200);
    EXPECT_EQ(g_Config.CDVolume, 0);
    EXPECT_FALSE(CD().PlayTrack(2, false));
    EXPECT_EQ(CD().m_iCurrentTrack, -1);
}

TEST_F(CDAudioTest, TrackFileIsTheFirstExtensionFoundIgnoringCase) {
    // Tracks 3 and 4 have two candidates each: flac wins over mp3, and wav over ogg. The content
    // is a wave whatever the extension says, because the lookup goes by name.
    for (const char* name : {"TRACK03.FLAC", "track03.mp3", "Track04.ogg", "track04.WAV", "Track05.mp3"})
        WriteTrack(name, 10);
    // A folder with a fitting name must not be taken for a track.
    Platform::MakeDirectories(cd + "/Track06.wav");
    const struct {
        int track;
        const char* file;
    } cases[] = {{3, "TRACK03.FLAC"}, {4, "track04.WAV"}, {5, "Track05.mp3"}, {6, ""}, {7, ""}};
    for (const auto& c : cases) {
        std::string found = CCDAudio::FindTrackFile(cd, c.track);
        EXPECT_EQ(found, *c.file ? dir.File("cd") + "/" + c.file : std::string()) << c.track;
    }
    // The disc path may end with its separator.
    EXPECT_EQ(CCDAudio::FindTrackFile(cd + "\\", 3), dir.File("cd") + "/TRACK03.FLAC");
}

TEST_F(CDAudioTest, TrackThatEndsStartsAgain) {
    WriteTrack("Track02.wav", 100);
    ASSERT_TRUE(CD().Open(cd.c_str()));
    ASSERT_TRUE(CD().PlayTrack(2, false));
    LetItStart();
    auto start = std::chrono::steady_clock::now();
    // Three notices from a 100 ms track mean that it restarted at least twice. Play has to drive
    // the loop because it both mixes the sound and dispatches the notices.
    while (notifications < 3 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        Play(10);
    EXPECT_GE(notifications, 3);
    EXPECT_EQ(CD().m_iCurrentTrack, 2);
    LetItStart();
    EXPECT_GT(Play(40).Max(), 0.1);
}

TEST_F(CDAudioTest, SimulatedEndRestartsTheTrack) {
    WriteTrack("Track02.wav", 300);
    ASSERT_TRUE(CD().Open(cd.c_str()));
    ASSERT_TRUE(CD().PlayTrack(2, false));
    LetItStart();
    // With the 20 ms from LetItStart, 170 of the track's 300 ms are gone here. After the restart,
    // 20 + 200 + 40 ms are mixed, which again fits into one pass.
    Play(150);
    // Only the player's own success notice counts.
    Platform::PostMessage(Platform::MM_MCINOTIFY, 2, CD().m_iDevice);
    Platform::PostMessage(Platform::MM_MCINOTIFY, Platform::MCI_NOTIFY_SUCCESSFUL, CD().m_iDevice + 1);
    Pump();
    Platform::PostMessage(Platform::MM_MCINOTIFY, Platform::MCI_NOTIFY_SUCCESSFUL, CD().m_iDevice);
    Pump();
    LetItStart();
    Play(200);
    // 150 + 30 + 200 ms: the first start would have ended by now.
    EXPECT_GT(Play(40).Max(), 0.1);
    EXPECT_EQ(CD().m_iCurrentTrack, 2);
}

TEST_F(CDAudioTest, VolumeAndStop) {
    WriteTrack("Track02.wav", 2000);
    ASSERT_TRUE(CD().Open(cd.c_str()));
    ASSERT_TRUE(CD().PlayTrack(2, false));
    LetItStart();
    double full = Play(100).Max();
    EXPECT_GT(full, 0.1);
    CD().SetVolume(128);
    Play(30);
    // The factors 256 / 65535 cancel, which leaves 128 / 255 = 0.502, the number used again below.
    // The 30 ms played before it keep the change of level out of the measurement.
    EXPECT_NEAR(Play(100).Max() / full, 128 * 256 / 65535.0 / (255 * 256 / 65535.0), 0.03);
    // The sound effects' master volume leaves the music alone.
    Mgr().SetMasterVolume(0);
    Play(30);
    EXPECT_NEAR(Play(100).Max() / full, 0.502, 0.03);
    CD().Stop();
    EXPECT_EQ(CD().m_iCurrentTrack, -1);
    Play(30);
    EXPECT_LT(Play(100).Max(), 1e-4);
}

} // namespace

TEST_F(CDAudioTest, ATrackOfTwoHertzEndsInsteadOfHoldingThePlayer) {
    // Four samples at 2 Hz: a quarter of a second of it is no sample at all.
    kv2w::WaveHeader header;
    // 2 samples a second times 0.25 s is 0.5, which becomes 0 as a whole number. The four samples
    // together last two seconds.
    header.samplesPerSec = 2;
    std::vector<int16_t> samples{1000, -1000, 1000, -1000};
    ASSERT_TRUE(kv2w::WriteGameFile(cd + "/Track02.wav", kv2w::WaveFileBytes(header, kv2w::SampleBytes(samples))));
    ASSERT_TRUE(CD().Open(cd.c_str()));
    ASSERT_TRUE(CD().PlayTrack(2, false));
    // Each of these waits for the player's thread; none may block.
    CD().SetVolume(100);
    CD().Stop();
    ASSERT_TRUE(CD().PlayTrack(2, true));
    CD().Close();
    EXPECT_EQ(CD().m_iDevice, 0u);
}

/*
 * Checks the video player: where the picture lies, what is shown and heard, and how sound, music,
 * keys and quit behave around it. The video loop runs on a manual clock that its own sleeps move
 * forward. On each turn the loop calls the event pump, and the fixture uses that call to run the
 * test's script, mix one millisecond of sound and read back the first picture. The script thus
 * plays the user at exact times, and a test looks at the results once the play call has returned.
 */
#include "Sound/VideoPlayer.h"

#include "Base/Direct3d.h"
#include "Platform/Clock.h"
#include "Platform/FileSystem.h"
#include "Platform/Input.h"
#include "Platform/Messages.h"
#include "Sound/CDAudio.h"
#include "SoundFixture.h"
#include "support/GraphicsSupport.h"
#include "writers/AviWriter.h"

#include <filesystem>
#include <functional>

using namespace Platform;

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

// The height is the width divided by the aspect, and the rest is split above and below. For 800 x
// 600 at 1.77 that is 451.98, cut to 451, and (600 - 451) / 2 gives 74. At aspect 1.0 the picture
// is taller than the screen, so y is negative. An aspect of 0 fills the screen and avoids the
// division.
TEST(VideoRect, FullWidthCentredAtTheAspect) {
    const struct {
        int w, h;
        float aspect;
        SVideoRect r;
    } cases[] = {{1024, 768, 2.0f, {0, 128, 1024, 512}},
                 {1024, 768, 16.0f / 9.0f, {0, 96, 1024, 576}},
                 {800, 600, 1.77f, {0, 74, 800, 451}},
                 {640, 480, 1.0f, {0, -80, 640, 640}},
                 {640, 480, 0.0f, {0, 0, 640, 480}}};
    for (const auto& c : cases) {
        SVideoRect r = GetVideoRect(c.w, c.h, c.aspect);
        EXPECT_EQ(r.x, c.r.x);
        EXPECT_EQ(r.y, c.r.y) << c.w << "x" << c.h << " at " << c.aspect;
        EXPECT_EQ(r.width, c.r.width);
        EXPECT_EQ(r.height, c.r.height) << c.w << "x" << c.h << " at " << c.aspect;
    }
}

// A game folder with a disc folder, the sound manager on the loopback device, the
// graphics device and a hand-driven clock: the video loop's sleeps move the clock,
// and the event pump plays the user (keys, quit) and mixes the sound as time goes.
class VideoPlayerTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        // May be false. Tests that can do without pictures go on and check time and sound alone.
        hasDevice = kv2test::UseDevice(1024, 768, 32);
        std::snprintf(g_Config.CDPath, sizeof g_Config.CDPath, "%s/disc/", Utf8ToCp1252(dir.Path()).c_str());
        g_Config.CDVolume = 170;
        ResetMessageQueue();
        ResetKeyStates();
        // The clock starts at 1000, and the script's time and Now() subtract that, so both begin
        // at 0.
        Clock::SetManual(true, 1000);
        SetEventPump([this](bool) {
            const uint32_t now = Clock::GetTickCount() - 1000;
            // Runs before the mixing and the picture check, so a key set here is already down when
            // the loop goes on.
            if (script)
                script(now);
            std::vector<int16_t> piece = kv2test::RenderAudioMs(1);
            heard.insert(heard.end(), piece.begin(), piece.end());
            // Reads pixels after a new present only, not on each turn.
            if (hasDevice && g_Direct3d.m_iPresentCount != lastPresent) {
                lastPresent = g_Direct3d.m_iPresentCount;
                const uint32_t tl = kv2test::PixelAt(256, 256);
                // Waits for a top left that is not black, which is the first picture of the clip.
                // The six points are one in each quarter and then one in the bar above and one in
                // the bar below.
                if (firstPicture.empty() && tl != 0)
                    for (auto [x, y] : {std::pair{256, 256}, {768, 256}, {256, 512}, {768, 512}, {512, 64}, {512, 700}})
                        firstPicture.push_back(kv2test::PixelAt(x, y));
            }
        });
        g_pCDAudio = new CCDAudio();
    }
    void TearDown() override {
        delete g_pCDAudio;
        g_pCDAudio = nullptr;
        // The pump holds this fixture's address and must not outlive it.
        SetEventPump(nullptr);
        ResetMessageQueue();
        ResetKeyStates();
        Clock::SetManual(false);
        SoundFixture::TearDown();
    }
    // Three pictures at 10 a second (the first in four colours) and a tone.
    void WriteClip(const std::string& folder) {
        kv2w::AviMovie m;
        // Each later picture blacks out one more quarter, so the first can be told from the
        // others. Three pictures at 10 a second last 300 ms, as long as the tone.
        m.frames.push_back(kv2w::QuarterPicture(64, 48, kRed, kGreen, kBlue, kWhite));
        m.frames.push_back(kv2w::QuarterPicture(64, 48, kBlack, kGreen, kBlue, kWhite));
        m.frames.push_back(kv2w::QuarterPicture(64, 48, kBlack, kBlack, kBlue, kWhite));
        m.sound = kv2w::ToneSamples(440, 300);
        std::filesystem::create_directories(dir.File(folder));
        std::string error;
        ASSERT_TRUE(kv2w::WriteAviFile(dir.File(folder + "/clip.avi"), m, &error)) << error;
        // Comes after the write, so that a directory listing read earlier cannot hide the new
        // file.
        InvalidateDirectoryCache();
    }
    std::string ClipPath() { return std::string(g_Config.GamePath) + "/Videos/clip.avi"; }
    uint32_t Now() { return Clock::GetTickCount() - 1000; }

    bool hasDevice = false;
    std::function<void(uint32_t)> script;
    int32_t lastPresent = -1;
    std::vector<uint32_t> firstPicture;
    // What the loopback device mixed, a millisecond per turn of the video loop.
    std::vector<int16_t> heard;
};

// Compares red, green and blue one by one and ignores the top byte; each may be off by up to 20.
void ExpectColourNear(uint32_t actual, uint32_t expected) {
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(static_cast<int>((actual >> shift) & 0xFF), static_cast<int>((expected >> shift) & 0xFF), 20)
            << std::hex << actual << " vs " << expected;
}

TEST_F(VideoPlayerTest, FirstPictureIsDrawnInItsPlaceAndTheSoundIsHeard) {
    if (!hasDevice)
        KV2_SKIP_WITHOUT_DEVICE("graphics device");
    WriteClip("Videos");
    // Compared again after the video, to show that it gave back its textures.
    const int32_t textures = g_iTextureCount;
    EXPECT_TRUE(PlayVideo("clip"));
    ASSERT_EQ(firstPicture.size(), 6u);
    ExpectColourNear(firstPicture[0], kRed & 0xFFFFFF);
    ExpectColourNear(firstPicture[1], kGreen & 0xFFFFFF);
    ExpectColourNear(firstPicture[2], kBlue & 0xFFFFFF);
    ExpectColourNear(firstPicture[3], kWhite & 0xFFFFFF);
    // Aspect 1.77: 1024 x 578 at y 95, black above and below.
    EXPECT_EQ(firstPicture[4], 0u);
    EXPECT_EQ(firstPicture[5], 0u);
    EXPECT_GE(Now(), 300u);
    EXPECT_FALSE(g_bVideoPlaying);
    EXPECT_EQ(g_iTextureCount, textures);
    EXPECT_NEAR(kv2test::ToneFrequency(heard), 440.0, 15.0);
    EXPECT_GT(kv2test::RmsLevels(heard).Max(), 0.1);
}

TEST_F(VideoPlayerTest, MissingFilePlaysNothingAndLeavesSoundAndMusic) {
    WriteTone("audio/atmo/rain1.wav", 440, 1000);
    ASSERT_TRUE(kv2w::WriteGameFile(std::string(g_Config.CDPath) + "Track02.wav", kv2w::ToneWaveBytes(440, 2000)));
    ASSERT_TRUE(g_pCDAudio->Open(g_Config.CDPath));
    ASSERT_TRUE(g_pCDAudio->PlayTrack(2, false));
    CSample* rain = Mgr().PlaySound(42, 3, 0, nullptr);
    ASSERT_NE(rain, nullptr);
    const int32_t presents = g_Direct3d.m_iPresentCount;
    EXPECT_FALSE(PlayVideo("clip"));
    PlayVideoWithAspect("clip", 2.0f);
    EXPECT_EQ(g_Direct3d.m_iPresentCount, presents);
    EXPECT_FALSE(rain->m_bPaused);
    EXPECT_TRUE(rain->m_pBuffer->IsPlaying());
    EXPECT_EQ(g_pCDAudio->m_iCurrentTrack, 2);
    // The clock moves when the video loop sleeps, so 0 means that the loop was not entered for
    // either call.
    EXPECT_EQ(Now(), 0u);
}

TEST_F(VideoPlayerTest, PlaysFromTheDiscWhenTheGameFolderHasNone) {
    WriteClip("disc/Videos");
    PlayVideoWithAspect("clip", 2.0f);
    // The call gives no result to check here, so the 300 ms that have passed show that the clip
    // was found on the disc and played to its end.
    EXPECT_GE(Now(), 300u);
    if (hasDevice) {
        ASSERT_EQ(firstPicture.size(), 6u);
        ExpectColourNear(firstPicture[0], kRed & 0xFFFFFF);
    }
}

TEST_F(VideoPlayerTest, TrackAndSoundsStopForTheVideoAndGoOnAfterIt) {
    WriteClip("Videos");
    WriteTone("audio/atmo/rain1.wav", 440, 1000);
    ASSERT_TRUE(kv2w::WriteGameFile(std::string(g_Config.CDPath) + "Track03.wav", kv2w::ToneWaveBytes(440, 2000)));
    ASSERT_TRUE(g_pCDAudio->Open(g_Config.CDPath));
    ASSERT_TRUE(g_pCDAudio->PlayTrack(3, false));
    CSample* rain = Mgr().PlaySound(42, 3, 0, nullptr);
    ASSERT_NE(rain, nullptr);
    kv2test::RenderAudioMs(100);
    bool checked = false;
    script = [&](uint32_t) {
        // The script runs on each turn, but the state is checked on the first one, when sounds and
        // music must already have stopped.
        if (checked)
            return;
        checked = true;
        EXPECT_TRUE(g_bVideoPlaying);
        EXPECT_TRUE(rain->m_bPaused);
        EXPECT_FALSE(rain->m_pBuffer->IsPlaying());
        EXPECT_EQ(g_pCDAudio->m_iCurrentTrack, -1);
    };
    CVideoPlayer player;
    player.Play(ClipPath().c_str(), 2.0f);
    EXPECT_TRUE(checked);
    // The music stopped for the video, yet the player returns to the track that was current before
    // it.
    EXPECT_EQ(g_pCDAudio->m_iCurrentTrack, 3);
    EXPECT_FALSE(rain->m_bPaused);
    EXPECT_TRUE(rain->m_pBuffer->IsPlaying());
    EXPECT_EQ(player.m_iFramesShown, hasDevice ? 3 : 0);
}

// A key held from before the video does not skip it until it has been released and pressed again.
// In the second row the release at 50 unlocks the button and the press at 150 skips, after the
// pictures at 0 and 100 ms. The left button must also be up before Play returns, hence 500 there
// and 2000 in the first row; escape and return end it at once.
TEST_F(VideoPlayerTest, SkipLock) {
    WriteClip("Videos");
    const struct {
        const char* what;
        int heldAtStart;                                // key held before the video
        std::vector<std::pair<uint32_t, bool>> presses; // time, down
        int key;
        int pictures;
        uint32_t returnsAfter;
    } cases[] = {
        {"button held throughout", VK_LBUTTON, {{2000, false}}, VK_LBUTTON, 3, 2000},
        {"button released and pressed again", VK_LBUTTON, {{50, false}, {150, true}, {500, false}}, VK_LBUTTON, 2, 500},
        {"space held, then released", VK_SPACE, {{50, false}}, VK_SPACE, 3, 300},
        {"escape pressed", 0, {{150, true}}, VK_ESCAPE, 2, 150},
        {"return pressed", 0, {{250, true}}, VK_RETURN, 3, 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Escape and return are not released in their rows, so the keys must be cleared before the
        // next one.
        ResetKeyStates();
        if (c.heldAtStart)
            SetKeyDown(c.heldAtStart, true);
        Clock::SetTicks(1000);
        size_t next = 0;
        script = [&](uint32_t now) {
            // A loop and not a single test, so that events which fall due on the same turn are all
            // applied, in order.
            while (next < c.presses.size() && now >= c.presses[next].first) {
                SetKeyDown(c.key, c.presses[next].second);
                ++next;
            }
        };
        CVideoPlayer player;
        player.Play(ClipPath().c_str(), 2.0f);
        if (hasDevice) {
            EXPECT_EQ(player.m_iFramesShown, c.pictures);
        }
        EXPECT_GE(Now(), c.returnsAfter);
        // The 50 ms leave room for the loop's own step, yet are small enough to tell a skip at 250
        // from the normal end at 300.
        EXPECT_LT(Now(), c.returnsAfter + 50);
    }
}

TEST_F(VideoPlayerTest, QuitEndsTheVideoAndIsPostedAgain) {
    WriteClip("Videos");
    script = [](uint32_t now) {
        // The script runs on each turn, so without the second condition it could post the quit
        // again and again after 120 ms.
        if (now >= 120 && !QuitPosted())
            PostQuitMessage(7);
    };
    CVideoPlayer player;
    player.Play(ClipPath().c_str(), 2.0f);
    // From here on the time stays past 120, so another run of the script could post a second quit.
    script = nullptr;
    EXPECT_LT(Now(), 200u);
    Message m;
    // The video loop takes the quit message to end itself, so it has to post it again, with the
    // exit code 7 unchanged, for the loop outside to see.
    ASSERT_TRUE(PeekMessage(m, true));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 7u);
}

} // namespace

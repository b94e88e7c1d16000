// The world view without drawing: camera limits and zoom, the scrolling step by a
// hand-driven clock, time of day, rain drops and the view's savegame block.
#include "Screens/View/GameView.h"
#include "Base/Config.h"
#include "Base/Direct3d.h"
#include "Mission/BaseMission.h"
#include "Platform/Clock.h"
#include "Platform/Random.h"
#include "Platform/Stream.h"
#include "Shell/Shell.h"
#include "Sound/SoundManager.h"
#include "World/Environment/Environment.h"
#include "support/GraphicsSupport.h"
#include "writers/WaveWriter.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

namespace {

// A 1024 x 768 screen, ScrollSpeed 1, and the clock by hand from 100000 ms.
class GameViewTest : public ::testing::Test {
protected:
    // The config and the clock are process-wide, so the old config is copied before the fields the
    // tests depend on are fixed. With a hand-driven clock a scroll interval passes only when a
    // test advances it.
    void SetUp() override {
        saved = g_Config;
        g_Config.ScreenWidth = 1024;
        g_Config.ScreenHeight = 768;
        g_Config.ScrollSpeed = 1;
        g_Config.GameSpeed = 1;
        Platform::Clock::SetManual(true, 100000);
        // The view is a member and so was built before this body ran. Its last scroll time is set
        // to the manual clock's start, so the first step measures from 100000 rather than from
        // whatever the constructor left.
        view.m_dwLastScroll = 100000;
    }
    // Undoes both process-wide changes, so later tests get the running clock and their own config
    // back.
    void TearDown() override {
        Platform::Clock::SetManual(false);
        g_Config = saved;
    }
    // A level of columns x rows with camera and target at (x, y).
    void Level(int32_t columns, int32_t rows, int32_t x = 32, int32_t y = 16) {
        // The fields are written directly, without the limits that ScrollX and ScrollY apply, so a
        // test can start from any position. Camera and target coincide, which leaves nothing to
        // glide unless a test pulls them apart.
        view.m_iLevelWidth = columns;
        view.m_iLevelHeight = rows;
        view.m_iCameraX = view.m_iScrollX = x;
        view.m_iCameraY = view.m_iScrollY = y;
    }
    // The scroll target's move in x over one more interval of 35 ms.
    int32_t NextStepX() {
        // The result is signed, so a scroll to the left gives a negative step. Each call uses up
        // exactly one interval; the keys, the speed and the direction carry over to the next call.
        const int32_t before = view.m_iScrollX;
        Platform::Clock::Advance(kScrollInterval);
        view.ScrollStep();
        return view.m_iScrollX - before;
    }

    CConfig saved;
    CGameView view;
};

// The expected 32 and 16 are also the smallest x and y that scrolling left and up stops at in the
// next test.
TEST_F(GameViewTest, ANewViewStandsAtTheTopLeftAtZoomOne) {
    CGameView fresh;
    EXPECT_EQ(fresh.m_fZoom, 1.0f);
    EXPECT_EQ(fresh.m_iCameraX, 32);
    EXPECT_EQ(fresh.m_iCameraY, 16);
    EXPECT_EQ(fresh.m_iScrollX, 32);
    EXPECT_EQ(fresh.m_iScrollY, 16);
    EXPECT_EQ(fresh.m_bInputEnabled, 1);
    EXPECT_EQ(fresh.m_bShowOverlay, 1);
    EXPECT_EQ(fresh.m_pWorld, nullptr);
}

// A column counts 64 pixels and a row 16. The right limit is 6400 - 1024 - 32 = 5344 and the lower
// one 3200 - 768 - 32 = 2400. A positive dx moves right, but a positive dy moves up, towards
// smaller y.
TEST_F(GameViewTest, ScrollingStaysWithinTheLevel) {
    struct Case {
        const char* what;
        int32_t columns, rows, x, y;
        int32_t dx, dy;
        int32_t wantX, wantY;
    };
    // 100 x 200 tiles: 6400 x 3200 pixels, so the limits are 5344 and 2400.
    const Case cases[] = {
        {"right within the level", 100, 200, 1000, 1000, 300, 0, 1300, 1000},
        {"right beyond the limit", 100, 200, 5300, 1000, 300, 0, 5344, 1000},
        {"left beyond the edge", 100, 200, 100, 1000, -300, 0, 32, 1000},
        {"up beyond the edge", 100, 200, 1000, 100, 0, 300, 1000, 16},
        {"down beyond the limit", 100, 200, 1000, 2300, 0, -300, 1000, 2400},
        {"a level narrower than the screen keeps x at 32", 5, 200, 32, 1000, 300, 0, 32, 1000},
        // 20 rows are 320 pixels: the limit is 320 - 768 - 32, below 16.
        {"a level lower than the screen goes below 16 moving down", 100, 20, 1000, 16, 0, -10, 1000, -480},
    };
    // Every case sets its own level and start, so only the state left by the last one matters
    // after the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level(c.columns, c.rows, c.x, c.y);
        view.ScrollX(c.dx);
        view.ScrollY(c.dy);
        EXPECT_EQ(view.m_iScrollX, c.wantX);
        EXPECT_EQ(view.m_iScrollY, c.wantY);
    }
    // Going up from below 16 brings the target back to 16.
    view.ScrollY(10);
    // This builds on the last table row, which left the target at -480. Moving up by 10 would give
    // -490, still under the upper edge, so the target snaps to 16. A row added after that one
    // would change the starting point.
    EXPECT_EQ(view.m_iScrollY, 16);
}

// At zoom z the screen shows 1024 / z by 768 / z world pixels, so the centre lies half of that
// from the target. At 1.0 that is 2000 + 512 and 1500 + 384. At 0.5 the halves are 1024 and 768,
// which puts the target near 1488 and 1116.
TEST_F(GameViewTest, ZoomingOutKeepsTheScreenCentreOnItsWorldPoint) {
    Level(100, 200, 2000, 1500);
    for (int i = 0; i < 5; ++i)
        view.Zoom(-1);
    // Five steps of a tenth add up rounding errors, hence the tolerance; the reset by Zoom(0)
    // further down is compared exactly.
    EXPECT_NEAR(view.m_fZoom, 0.5f, 1e-5f);
    // The centre was at (2512, 1884); each of the five steps truncates at most a pixel.
    EXPECT_NEAR(view.m_iScrollX + 1024 / (2 * view.m_fZoom), 2512.0f, 5.0f);
    EXPECT_NEAR(view.m_iScrollY + 768 / (2 * view.m_fZoom), 1884.0f, 5.0f);
    EXPECT_EQ(view.m_iCameraX, view.m_iScrollX);
    EXPECT_EQ(view.m_iCameraY, view.m_iScrollY);
    view.Zoom(-1);
    EXPECT_NEAR(view.m_fZoom, 0.5f, 1e-5f); // the floor
    view.Zoom(0);
    EXPECT_EQ(view.m_fZoom, 1.0f);
    // Fifteen steps from 1.0 would reach 2.5, so the last five have to be held back by the upper
    // limit.
    for (int i = 0; i < 15; ++i)
        view.Zoom(1);
    EXPECT_NEAR(view.m_fZoom, 2.0f, 1e-5f); // the ceiling
}

// The shift is cut to whole pixels, 46.55 to 46 and 34.91 to 34, and added to target and camera
// alike. The gap of 100 between them survives the zoom, so a glide under way doesn't jump.
TEST_F(GameViewTest, ACameraOffTheTargetMovesByTheSameShift) {
    Level(100, 200, 2000, 1500);
    view.m_iCameraX = 1900;
    view.m_iCameraY = 1400;
    view.Zoom(1); // 1.0 to 1.1: 512 - 465.45 and 384 - 349.09
    EXPECT_EQ(view.m_iScrollX, 2046);
    EXPECT_EQ(view.m_iScrollY, 1534);
    EXPECT_EQ(view.m_iCameraX, 1946);
    EXPECT_EQ(view.m_iCameraY, 1434);
}

// The level is 5 x 64 = 320 pixels wide, less than the screen shows at 1.1, so the right limit is
// negative and is raised to 0. The target ends at 0, not at the 32 that ScrollX keeps on such a
// level.
TEST_F(GameViewTest, ZoomingInOnANarrowLevelTakesTheLimitFlooredAtZero) {
    Level(5, 200, 32, 1000);
    view.Zoom(1);
    EXPECT_EQ(view.m_iScrollX, 0);
    EXPECT_EQ(view.m_iCameraX, 0);
}

// The speed changes by 4 per interval and stops at 24. The first interval after the key press
// still moves by 0, while the first one after the release is already 4 slower, at 20.
TEST_F(GameViewTest, AnArrowKeySpeedsTheScrollUpAndTheReleaseLetsItCoast) {
    Level(100, 200, 1000, 1000);
    EXPECT_EQ(NextStepX(), 0) << "nothing before the key";
    view.OnKeyDown(kKeyRight);
    const std::vector<int32_t> held = {0, 4, 8, 12, 16, 20, 24, 24};
    std::vector<int32_t> moved;
    for (size_t i = 0; i < held.size(); ++i)
        moved.push_back(NextStepX());
    EXPECT_EQ(moved, held);
    view.OnKeyUp(kKeyRight);
    moved.clear();
    for (int i = 0; i < 6; ++i)
        moved.push_back(NextStepX());
    EXPECT_EQ(moved, (std::vector<int32_t>{20, 16, 12, 8, 4, 0}));
    // Both must be back at 0 once the coasting ends, or the next key press would start from a
    // leftover direction or speed.
    EXPECT_EQ(view.m_iScrollDir, 0);
    EXPECT_EQ(view.m_iScrollSpeed, 0);
}

TEST_F(GameViewTest, TheScrollWaitsForAWholeIntervalAndMakesUpMissedOnesAtFullSpeed) {
    Level(100, 200, 1000, 1000);
    g_Config.ScrollSpeed = 2;
    view.OnKeyDown(kKeyLeft);
    // These steps move at 0, 4 and so on up to 24, so the seventh runs at full speed and the
    // distance checked below holds no acceleration.
    for (int i = 0; i < 7; ++i)
        NextStepX();
    ASSERT_EQ(view.m_iScrollSpeed, kMaxScrollSpeed);
    const int32_t before = view.m_iScrollX;
    // One millisecond short of an interval. The call must not move the last scroll time either,
    // because the next advance counts on these 34 ms.
    Platform::Clock::Advance(kScrollInterval - 1);
    view.ScrollStep();
    EXPECT_EQ(view.m_iScrollX, before) << "no step within the interval";
    // 34 + 71 = 105 ms, exactly three intervals since the last step. The target moves 3 x 24 x 2 =
    // 144 pixels to the left in a single call.
    Platform::Clock::Advance(2 * kScrollInterval + 1);
    view.ScrollStep();
    EXPECT_EQ(view.m_iScrollX, before - 3 * 24 * 2) << "three intervals at 24 x ScrollSpeed";
}

// Row 767 is the last of the screen. The edge scroll speeds up like a held key, so three intervals
// give 0, 4 and 8 pixels.
TEST_F(GameViewTest, TheMouseAtAnEdgeScrollsUntilItLeavesTheEdge) {
    Level(100, 200, 1000, 1000);
    view.OnMouseMove(500, 767);
    EXPECT_EQ(view.m_iEdgeScroll, kScrollDown);
    view.SetMousePosition(500, 767);
    int32_t y = view.m_iScrollY;
    for (int i = 0; i < 3; ++i) {
        Platform::Clock::Advance(kScrollInterval);
        view.ScrollStep();
    }
    EXPECT_EQ(view.m_iScrollY, y + 0 + 4 + 8);
    // The corner adds left and up, while the bit for down from the earlier move stays set.
    // OnMouseMove only adds bits; Update takes them away once the pointer stands clear of the
    // edges.
    view.OnMouseMove(0, 0);
    EXPECT_EQ(view.m_iEdgeScroll, kScrollDown | kScrollLeft | kScrollUp) << "bits are added until the update";
    view.SetMousePosition(500, 400);
    view.Update(false);
    EXPECT_EQ(view.m_iEdgeScroll, 0);
}

// The gap in x is 100 and half of it is 50, so the camera goes from 1000 to 1050. In y the gap is
// a single pixel, which a division by 2 would cut to 0; the minimum step of one pixel lets the
// camera arrive at all.
TEST_F(GameViewTest, TheCameraGlidesTowardsTheTargetEachTick) {
    Level(100, 200, 1000, 1000);
    view.m_iScrollX = 1100; // s = 2: half the distance a tick
    view.m_iScrollY = 999;  // less than s: one pixel
    view.SetMousePosition(500, 400);
    view.Update(false);
    EXPECT_EQ(view.m_iCameraX, 1050);
    EXPECT_EQ(view.m_iCameraY, 999);
    g_Config.ScrollSpeed = 0; // would divide by zero: the camera jumps
    view.m_iScrollX = 1200;
    view.Update(false);
    EXPECT_EQ(view.m_iCameraX, 1200);
}

// A screen distance is divided by the zoom before the camera is added: 1000 + 100 / 0.5 = 1200 and
// 600 + 50 / 0.5 = 700.
TEST_F(GameViewTest, PreDrawTakesTheWorldPointUnderTheMouse) {
    Level(100, 200, 1000, 600);
    view.m_fZoom = 0.5f;
    view.SetMousePosition(100, 50);
    view.PreDraw();
    EXPECT_EQ(view.m_iMouseWorldX, 1200);
    EXPECT_EQ(view.m_iMouseWorldY, 700);
}

// Hours and minutes wrap separately, without a carry: 25:61 becomes 1:01, so 61, and -1:-30
// becomes 23:30, so 1410. The counter is the minute of the day times the scale over 60, which
// makes 6:30 at scale 120 count 390 x 2 = 780.
TEST_F(GameViewTest, SetDaytimeWrapsHoursAndMinutesIntoTheDay) {
    CEnvironment world;
    view.m_pWorld = &world;
    struct Case {
        int32_t hours, minutes, scale, counter;
    };
    const Case cases[] = {{22, 0, 60, 1320}, {25, 61, 60, 61}, {-1, -30, 60, 1410}, {6, 30, 120, 780}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hours << ":" << c.minutes << " scale " << c.scale);
        world.m_Settings.iTimeScale = c.scale;
        // A value other than 0, so the check below proves that SetDaytime resets the ticks.
        world.m_Clock.iTickCounter = 77;
        view.SetDaytime(c.hours, c.minutes);
        EXPECT_EQ(world.m_Clock.iMinuteCounter, c.counter);
        EXPECT_EQ(world.m_Clock.iTickCounter, 0);
    }
    // The world is a local and ends with this body, while the view lives until the fixture is
    // destroyed, so the pointer must go first.
    view.m_pWorld = nullptr;
}

TEST_F(GameViewTest, RainDropsStartOnTheScreenAndComeBackAboveIt) {
    CEnvironment world;
    view.m_pWorld = &world;
    world.m_iRainDrops = 50;
    // A fixed seed gives the same drops on each run.
    Platform::SRand(11);
    view.CreateRainDrops();
    ASSERT_EQ(view.m_pRainDrops.size(), 50u);
    for (const SRainDrop& d : view.m_pRainDrops) {
        EXPECT_TRUE(d.x >= 0 && d.x < 1024 && d.y >= 0 && d.y < 768) << d.x << "," << d.y;
        EXPECT_TRUE(d.speed >= 8 && d.speed < 40);
        EXPECT_EQ(d.length, 3 * d.speed);
    }
    // Below the screen after this frame: every drop starts again at the top.
    for (SRainDrop& d : view.m_pRainDrops)
        d.y = 760, d.speed = 39;
    // A drop falls by half its speed per tick, so 760 + 39 / 2 = 779 lies below the last row and
    // every drop has to restart.
    view.DrawRain();
    for (const SRainDrop& d : view.m_pRainDrops) {
        EXPECT_TRUE(d.y <= 0 && d.y >= -240 && d.y % 16 == 0) << d.y;
        EXPECT_TRUE(d.speed >= 16 && d.speed < 80);
        EXPECT_EQ(d.length, 3 * d.speed);
        // The sideways drift of an eighth of the speed is added after the new x is drawn, so it
        // shifts both bounds. At speed 40 the range runs from -507 to 1540.
        EXPECT_TRUE(d.x >= -512 + (d.speed >> 3) && d.x < 1536 + (d.speed >> 3)) << d.x;
    }
    world.m_iRainDrops = 0;
    view.CreateRainDrops();
    EXPECT_TRUE(view.m_pRainDrops.empty());
    view.m_pWorld = nullptr;
}

// Streaks left and right of the screen and those still wholly above it are not sent;
// every drop falls all the same.
TEST_F(GameViewTest, OnlyRainStreaksThatReachTheScreenAreDrawn) {
    if (!kv2test::UseDevice())
        KV2_SKIP_WITHOUT_DEVICE("graphics device");
    // The five drops made here only provide the slots; their positions, speeds and lengths are
    // overwritten from the table.
    CEnvironment world;
    view.m_pWorld = &world;
    world.m_iRainDrops = 5;
    view.CreateRainDrops();
    struct Drop {
        int32_t x, y;
        bool drawn;
    };
    // Speed 8, length 24: the drop moves 4 down and 1 right, its streak reaches 40 below it.
    const Drop drops[] = {{100, 0, true}, {100, -44, true}, {100, -45, false}, {-10, 300, false}, {1030, 300, false}};
    for (size_t i = 0; i < std::size(drops); ++i) {
        SRainDrop& d = view.m_pRainDrops[i];
        d.x = drops[i].x, d.y = drops[i].y, d.speed = 8, d.length = 24;
    }
    Platform::GraphicsDevice* dev = g_Direct3d.m_pDevice;
    ASSERT_TRUE(kv2test::BeginTestFrame());
    // Sends whatever the start of the frame left waiting, so the counter read next covers the rain
    // alone. The second flush, after DrawRain, brings the streaks into the count.
    dev->Flush();
    const uint64_t before = dev->GetCounters().vertices;
    view.DrawRain();
    dev->Flush();
    uint64_t drawn = 0;
    for (size_t i = 0; i < std::size(drops); ++i) {
        SCOPED_TRACE(i);
        // A streak is a quad of four vertices. Two of the five reach the screen, so 8 are
        // expected. The drop at -44 ends at -40 and its tip just touches row 0; the one at -45
        // stays a pixel above.
        drawn += drops[i].drawn ? 4 : 0;
        EXPECT_EQ(view.m_pRainDrops[i].y, drops[i].y + 4);
        EXPECT_EQ(view.m_pRainDrops[i].x, drops[i].x + 1);
    }
    EXPECT_EQ(dev->GetCounters().vertices - before, drawn);
    view.m_pWorld = nullptr;
}

TEST_F(GameViewTest, RainFallsByTheMissionTicksSinceTheLastFrame) {
    CEnvironment world;
    view.m_pWorld = &world;
    world.m_iRainDrops = 1;
    view.CreateRainDrops();
    CBaseMission mission;
    CBaseMission* old = g_pCurrentMission;
    // DrawRain takes its ticks from the global mission. The old pointer is put back before the
    // local mission ends.
    g_pCurrentMission = &mission;
    SRainDrop& d = view.m_pRainDrops[0];
    struct Case {
        int32_t ticks, fall;
    };
    // Speed 20: 10 pixels a tick; the first frame counts one tick, more than four count four.
    for (Case c : {Case{100, 10}, Case{102, 20}, Case{112, 40}, Case{112, 10}}) {
        SCOPED_TRACE(c.ticks);
        d.x = 100, d.y = 0, d.speed = 20, d.length = 60;
        // The order of the cases counts, since each is measured from the tick before it. 100 to
        // 102 is two ticks, 102 to 112 is ten and is held to four, and a repeated 112 still falls
        // by one.
        mission.m_iTicks = c.ticks;
        view.DrawRain();
        EXPECT_EQ(d.y, c.fall);
    }
    g_pCurrentMission = old;
    view.m_pWorld = nullptr;
}

// The volume is 0.8 times the share over 256, and a share above 256 counts as the full screen. 200
// gives 0.625. The threshold is 25.6, so 25 stops the loop.
TEST_F(GameViewTest, AmbientLoopsPlayAboveATenthOfTheScreenAndStopBelow) {
    kv2test::TempDir dir;
    char oldPath[sizeof g_Config.GamePath];
    std::memcpy(oldPath, g_Config.GamePath, sizeof oldPath);
    std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", dir.Path().c_str());
    const std::vector<uint8_t> tone = kv2w::ToneWaveBytes(440, 200);
    dir.Write("audio/atmo/brandung1.wav", std::string(tone.begin(), tone.end())); // entry 45, bit 3
    CSoundManager* oldManager = g_pSoundManager;
    auto manager = std::make_unique<CSoundManager>();
    if (!manager->Init(16, 1, 22050)) {
        std::memcpy(g_Config.GamePath, oldPath, sizeof oldPath);
        KV2_SKIP_WITHOUT_DEVICE("audio device");
    }
    // The view reaches the manager through this global. The local manager has to outlive every
    // sound the view starts, which is why StopSounds comes before the old pointer is restored.
    g_pSoundManager = manager.get();
    struct Case {
        int32_t share;
        bool plays;
        float volume;
    };
    // Shares of 256: 200 is 0.78 of the screen, 25 less than a tenth.
    for (Case c : {Case{200, true, 0.8f * 200 / 256}, Case{256, true, 0.8f}, Case{512, true, 0.8f}, Case{25, false, 0},
                   Case{0, false, 0}}) {
        SCOPED_TRACE(c.share);
        // The cases run on one view: the first starts the loop, the next two change its volume,
        // and the last two stop it and keep it silent.
        view.m_iAtmoShare[3] = c.share;
        view.UpdateAmbientSounds();
        ASSERT_EQ(view.m_pAtmoSound[3] != nullptr, c.plays);
        if (c.plays) {
            EXPECT_NEAR(view.m_pAtmoSound[3]->m_fVolume, c.volume, 1e-4f);
        }
    }
    view.m_iAtmoShare[30] = 256; // bits 29 to 31 have no sound
    view.UpdateAmbientSounds();
    EXPECT_EQ(view.m_pAtmoSound[30], nullptr);
    // The table ended in silence, so the loop is started again to give StopSounds something to
    // release.
    view.m_iAtmoShare[3] = 256;
    view.UpdateAmbientSounds();
    ASSERT_NE(view.m_pAtmoSound[3], nullptr);
    view.StopSounds();
    EXPECT_EQ(view.m_pAtmoSound[3], nullptr);
    // Clearing the view's pointer isn't enough; the manager must hold no sample of it any more.
    EXPECT_EQ(manager->CountSamples(), 0);
    g_pSoundManager = oldManager;
    std::memcpy(g_Config.GamePath, oldPath, sizeof oldPath);
}

// The block's bytes after the world's part.
std::vector<uint8_t> SaveBlock(CGameView& view) {
    // A view without a world writes only its own part, so offsets in the result count from the
    // first view byte.
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    EXPECT_TRUE(view.SaveGame(&out));
    return sink.Data();
}

// Copies the bytes because many fields lie at unaligned offsets, such as 38. There is no bounds
// check: the caller makes sure that the offset plus the size of T fits.
template <typename T> T At(const std::vector<uint8_t>& bytes, size_t offset) {
    T v{};
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

// Nearly every field gets a value of its own, so two swapped fields show up. The single-byte flags
// at 36, 37 and 58 push the integers after them off their alignment, and the last field ends at 83
// + 4 = 87.
TEST_F(GameViewTest, TheBlockHoldsTheViewIn87BytesInItsOrder) {
    Level(100, 200, 1234, 567);
    view.m_fZoom = 1.5f;
    view.m_iScrollX = 1300, view.m_iScrollY = 600;
    view.m_iOrderX = 11, view.m_iOrderY = 12;
    view.m_bShowOverlay = 0, view.m_bFlash = 1;
    view.m_iCarsDrawn = 3, view.m_iHousesDrawn = 4, view.m_iObjectsDrawn = 5, view.m_iPersonsDrawn = 6;
    view.m_bInputEnabled = 1, view.m_bDragging = 1;
    view.m_iDragStartX = 21, view.m_iDragStartY = 22, view.m_iDragX = 23, view.m_iDragY = 24;
    view.m_iDragCameraX = 25, view.m_iDragCameraY = 26;
    view.m_dwLastScroll = 0xA1B2C3D4u;
    const std::vector<uint8_t> b = SaveBlock(view);
    ASSERT_EQ(b.size(), static_cast<size_t>(kViewBlockSize));
    EXPECT_EQ(At<float>(b, 0), 1.5f);
    EXPECT_EQ(At<int32_t>(b, 4), 1234);
    EXPECT_EQ(At<int32_t>(b, 8), 567);
    EXPECT_EQ(At<int32_t>(b, 12), 1300);
    EXPECT_EQ(At<int32_t>(b, 16), 600);
    EXPECT_EQ(At<int32_t>(b, 20), 100);
    EXPECT_EQ(At<int32_t>(b, 24), 200);
    EXPECT_EQ(At<int32_t>(b, 28), 11);
    EXPECT_EQ(At<int32_t>(b, 32), 12);
    EXPECT_EQ(b[36], 0);
    EXPECT_EQ(b[37], 1);
    EXPECT_EQ(At<int32_t>(b, 38), 3);   // cars
    EXPECT_EQ(At<int32_t>(b, 42), 4);   // houses
    EXPECT_EQ(At<int32_t>(b, 46), 5);   // objects
    EXPECT_EQ(At<int32_t>(b, 50), 6);   // persons
    // Reading four bytes as one number checks the flag and also that the three bytes after it are
    // 0.
    EXPECT_EQ(At<uint32_t>(b, 54), 1u); // input and three reserved bytes
    EXPECT_EQ(b[58], 1);
    EXPECT_EQ(At<int32_t>(b, 59), 21);
    EXPECT_EQ(At<int32_t>(b, 63), 22);
    EXPECT_EQ(At<int32_t>(b, 67), 23);
    EXPECT_EQ(At<int32_t>(b, 71), 24);
    EXPECT_EQ(At<int32_t>(b, 75), 25);
    EXPECT_EQ(At<int32_t>(b, 79), 26);
    EXPECT_EQ(At<uint32_t>(b, 83), 0xA1B2C3D4u);

    CGameView loaded;
    Platform::BinaryReader in = Platform::BinaryReader::FromMemory(b.data(), b.size());
    ASSERT_TRUE(loaded.LoadGame(&in));
    // Saving the loaded view again compares all the fields at once, including any that the loader
    // might have skipped.
    EXPECT_EQ(SaveBlock(loaded), b);
    // The reader must stop exactly at the end of the block, or whatever follows it in a stream
    // would be read from the wrong place.
    EXPECT_EQ(in.Position(), b.size());
}

TEST_F(GameViewTest, ABlockWithAnUnusableZoomOrLevelSizeIsRefused) {
    Level(100, 200, 1234, 567);
    const std::vector<uint8_t> good = SaveBlock(view);
    struct Case {
        const char* what;
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    auto f = [](float v) {
        std::vector<uint8_t> b(4);
        std::memcpy(b.data(), &v, 4);
        return b;
    };
    auto i = [](int32_t v) {
        std::vector<uint8_t> b(4);
        std::memcpy(b.data(), &v, 4);
        return b;
    };
    const Case cases[] = {
        {"zoom 0", 0, f(0.0f)},
        {"zoom NaN", 0, f(std::numeric_limits<float>::quiet_NaN())},
        {"zoom infinite", 0, f(std::numeric_limits<float>::infinity())},
        {"zoom 2.5", 0, f(2.5f)},
        {"no columns", 20, i(0)},
        {"301 columns", 20, i(301)},
        {"601 rows", 24, i(601)},
        {"negative rows", 24, i(-1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        // Overwrites just the four bytes of one field in a good block, so a refusal can only come
        // from that field.
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<ptrdiff_t>(c.offset));
        CGameView loaded;
        // 777 is neither the 32 of a new view nor the 1234 in the block, so it shows that a
        // refused load wrote nothing. The loader therefore has to check its values before it
        // stores them.
        loaded.m_iCameraX = 777;
        Platform::BinaryReader in = Platform::BinaryReader::FromMemory(bad.data(), bad.size());
        EXPECT_FALSE(loaded.LoadGame(&in));
        EXPECT_EQ(loaded.m_fZoom, 1.0f);
        EXPECT_EQ(loaded.m_iCameraX, 777) << "the view keeps its state";
    }
    // Lengths 0, 7 and so on up to 84. The full 87 isn't a multiple of 7, so every block tried
    // here is too short, the last by three bytes.
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        SCOPED_TRACE(cut);
        CGameView loaded;
        Platform::BinaryReader in = Platform::BinaryReader::FromMemory(good.data(), cut);
        EXPECT_FALSE(loaded.LoadGame(&in));
    }
}

// The world's part goes first, and when it fails the view must add none of its 87 bytes. The 64
// bytes in the sink were written before the failure and stay there.
TEST_F(GameViewTest, AFailingWorldBlockWritesNoneOfTheView) {
    CEnvironment world; // no level: the world's part fails
    view.m_pWorld = &world;
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    EXPECT_FALSE(view.SaveGame(&out));
    EXPECT_EQ(sink.Data().size(), 64u) << "only the world's own bytes";
    EXPECT_FALSE(view.SaveGame(nullptr));
    view.m_pWorld = nullptr;
}

} // namespace

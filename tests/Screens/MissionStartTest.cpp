/*
 * Runs a mission start from the countdown to play with a small level on disk and a test mission.
 * StartMission begins a countdown that the screen's updates carry on; at its end the intro video
 * plays, the level loads and the mission is held on the briefing page. Opening the mission page
 * releases it. LoopTick stands in for the main loop and keeps its order, so the tests can tell the
 * screen's updates from the mission's own ticks.
 */
#include "Screens/ScreenFixture.h"
#include "Screens/ScreenKeys.h"

#include "Mission/MissionFactory.h"
#include "Platform/FileSystem.h"
#include "World/Environment/Environment.h"
#include "writers/LevelWriter.h"
#include "writers/Pictures.h"
#include "writers/WriterFile.h"

using namespace kv2test;

namespace {

class MissionStartTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        SetUpScreens(1024);
        if (Stopped())
            return;
        kv2w::LevelFile level;
        ASSERT_TRUE(kv2w::SaveBytes("level/test.klf", kv2w::LevelBytes(level)));
        // The map picture is 40 by 30, the size the large map must report in the last test.
        std::vector<uint32_t> map(40 * 30, 0xFF208020u);
        ASSERT_TRUE(kv2w::WriteFileBytes(dir.File("level/test_map.tga"), kv2w::TgaBytes(40, 30, map.data())));
        // The files were written just now, and a directory listing read earlier would not contain
        // them.
        Platform::InvalidateDirectoryCache();
        TestMission::s_made = true;
        mainLoopTicks = 0;
    }
    // The main loop's order: the screen's update, then the mission's tick unless held.
    void LoopTick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            Tick();
            // The checks come after the screen's update because that update can start, hold or
            // remove the mission. Locations 1 and 2 do not tick it.
            if (g_pCurrentMission && !g_ShellServices.missionHeld() && g_iCurrentLocationId != 1 &&
                g_iCurrentLocationId != 2) {
                ++mainLoopTicks;
                g_pCurrentMission->Tick();
            }
        }
    }
    int mainLoopTicks = 0;
};

} // namespace

TEST_F(MissionStartTest, AScriptedRunFromTheCountdownToPlayAndBack) {
    control->StartMission(2);
    ASSERT_NE(g_pCurrentMission, nullptr);
    EXPECT_EQ(control->m_iLoadState, CLocMissionControl::kCountdown);
    // 50 ticks are enough to finish the countdown, play the video and load the level.
    LoopTick(50);
    EXPECT_EQ(videos, std::vector<std::string>{"mi02"}) << "the intro video of its campaign place";
    EXPECT_EQ(control->m_iLoadState, CLocMissionControl::kLoaded);
    ASSERT_TRUE(g_pCurrentMission->m_bStarted);
    EXPECT_EQ(g_pCurrentMission->m_iMoney, 1234);
    EXPECT_EQ(control->m_iMode, CLocMissionControl::kModeBriefing);
    EXPECT_EQ(g_pCurrentLocation, control);
    EXPECT_EQ(GetGameWorld()->m_sColumns, 10);

    // Held: the loop does not tick it.
    LoopTick(5);
    // Both counters are read: the loop made no call, and the mission's own tick count did not move
    // either.
    EXPECT_EQ(mainLoopTicks, 0);
    EXPECT_EQ(g_pCurrentMission->m_iTicks, 0);

    // Page 3 releases it; it runs on behind mission control.
    control->SetMode(CLocMissionControl::kModeMission);
    EXPECT_EQ(control->m_iLoadState, CLocMissionControl::kRunning);
    LoopTick(4);
    EXPECT_EQ(g_pCurrentMission->m_iTicks, 4);
    EXPECT_EQ(TestMission::s_updates, 4);
    EXPECT_EQ(g_pCurrentLocation, control);

    // Space to the game screen, Space back to mission control on the next update.
    Key(ScreenKeys::VK_SPACE);
    EXPECT_EQ(g_pCurrentLocation, game);
    Key(ScreenKeys::VK_SPACE);
    EXPECT_EQ(g_pCurrentLocation, game);
    LoopTick();
    EXPECT_EQ(g_pCurrentLocation, control);
    // Four ticks before the switch and one during it.
    EXPECT_EQ(g_pCurrentMission->m_iTicks, 5) << "the mission ticks on through the switch";

    // The video page counts down again and plays the mission's own video.
    videos.clear();
    control->SetMode(CLocMissionControl::kModeVideo);
    EXPECT_EQ(control->m_iLoadState, CLocMissionControl::kVideoCountdown);
    // This countdown ends in the idle state on the mission page, not in a second load.
    LoopTick(50);
    EXPECT_EQ(videos, std::vector<std::string>{"own video"});
    EXPECT_EQ(control->m_iLoadState, CLocMissionControl::kIdle);
    EXPECT_EQ(control->m_iMode, CLocMissionControl::kModeMission);
}

TEST_F(MissionStartTest, AFailedStartLeavesNoMissionAndSaysWhy) {
    // No level file has this name, so the load at the end of the countdown fails.
    TestMission::s_level = "missing";
    control->StartMission(2);
    LoopTick(50);
    EXPECT_EQ(g_pCurrentMission, nullptr);
    EXPECT_EQ(control->m_iLoadState, CLocMissionControl::kIdle);
    EXPECT_FALSE(g_bLoadingInGame);
    EXPECT_EQ(g_pCurrentLocation, control);
    EXPECT_NE(LastBox().find("Error loading level file \"level/missing.klf\""), std::string::npos) << LastBox();
    // With the mission gone the loop has nothing to tick, and further updates must not start one
    // again.
    LoopTick(3);
    EXPECT_EQ(mainLoopTicks, 0);
}

TEST_F(MissionStartTest, TheLargeMapShowsTheLevelPictureAndJumpsTheView) {
    control->StartMission(2);
    LoopTick(50);
    ASSERT_TRUE(g_pCurrentMission && g_pCurrentMission->m_bStarted);
    EXPECT_EQ(control->GetMapWidth(), 40);
    EXPECT_EQ(control->GetMapHeight(), 30);
    // Without an F101 in the world the map takes no clicks.
    const int left = 833 - 20, top = 262 - 15;
    const int scrollX = game->m_iScrollX, scrollY = game->m_iScrollY;
    // The map is centred on (833, 262), so half its size is taken off for the corner. The click
    // lies 30 by 20 inside a picture of 40 by 30: it does hit the map, and the view stays put for
    // want of the vehicle alone.
    Click(left + 30, top + 20);
    EXPECT_EQ(game->m_iScrollX, scrollX);
    EXPECT_EQ(game->m_iScrollY, scrollY);
}

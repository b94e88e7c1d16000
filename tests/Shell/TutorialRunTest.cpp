// The tutorial in the real program on the sample game directory: chosen in the main menu,
// its first lesson played with clicks through the window procedure while the main loop
// runs, and its end back in the main menu.
#include "Base/Config.h"
#include "Mission/MissionTutorial.h"
#include "Platform/Clock.h"
#include "Platform/Messages.h"
#include "Screens/LocGame.h"
#include "Screens/LocMainMenu.h"
#include "Screens/View/SkillMenu.h"
#include "Shell/Init.h"
#include "Shell/Shell.h"
#include "Skill/PoliceSkills.h"
#include "Skill/SkillRegistry.h"
#include "World/BaseObject.h"
#include "World/Environment/Environment.h"
#include "World/WaitPoint.h"
#include "support/GraphicsSupport.h"
#include "support/TestSupport.h"
#include "writers/Sample.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

class TutorialRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kv2w::WriteSampleGameDir(dir.File("game")));
        std::filesystem::remove_all(dir.File("game/Videos"));
        g_Config = CConfig();
        ASSERT_TRUE(kv2test::UseDevice());
        std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", dir.File("game").c_str());
        Platform::Clock::SetManual(true, 100000);
    }
    void TearDown() override {
        ShutdownGame();
        Platform::Clock::SetManual(false);
        g_Config = CConfig();
    }
    // Main-loop passes a tick apart until the condition holds; false at the limit.
    static bool RunUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            Platform::Clock::Advance(50);
            // Waiting messages first, then the tick and the frame.
            for (int pass = 0; pass < 20 && RunLoopPass() == LoopPass::Worked; ++pass) {
            }
        }
        return done();
    }
    static void Send(uint32_t message, int x, int y) { WndProc(message, 0, Platform::MakeLParam(x, y)); }
    // The pointer rests a frame on the point (the frame finds what is under it), then
    // the button.
    static void Point(int x, int y) {
        Send(Platform::WM_MOUSEMOVE, x, y);
        RunUntil([] { return false; }, 2);
    }
    static void Click(int x, int y) {
        Point(x, y);
        Send(Platform::WM_LBUTTONDOWN, x, y);
        Send(Platform::WM_LBUTTONUP, x, y);
    }
    static void RightClick(int x, int y) {
        Point(x, y);
        Send(Platform::WM_RBUTTONDOWN, x, y);
        Send(Platform::WM_RBUTTONUP, x, y);
    }
    static CMissionTutorial* T() { return GetCurrentMissionAs<CMissionTutorial>(kTutorialMission); }
    static CLocGame* Game() { return dynamic_cast<CLocGame*>(g_pLocGame); }
    // A unit's screen point a little above its foot, with the game view's camera.
    static void ScreenOf(const CBaseObject* o, int& x, int& y) {
        x = static_cast<int>(o->m_fPosX) - Game()->m_iCameraX;
        y = static_cast<int>(o->m_fPosY) - Game()->m_iCameraY - 12;
    }
    // A click on a unit where it stands on the screen when the button goes down.
    static void ClickOn(const CBaseObject* o, bool right = false) {
        int x = 0, y = 0;
        ScreenOf(o, x, y);
        Point(x, y);
        ScreenOf(o, x, y);
        Send(Platform::WM_MOUSEMOVE, x, y);
        RunUntil([] { return false; }, 1);
        ScreenOf(o, x, y);
        if (right) {
            RightClick(x, y);
        } else {
            Click(x, y);
        }
    }
    static bool AtStep(int step) { return T() && T()->m_iStep >= step; }

    kv2test::TempDir dir;
    kv2test::MessageBoxCapture boxes;
};

// Off until it is deterministic: the camera and the voices' ends depend on real time, so
// the clicks miss in one run of three under load.
TEST_F(TutorialRunTest, DISABLED_FromTheMainMenuThroughTheFirstLessonAndBackAtTheEnd) {
    kv2test::ScopedCurrentDir cd(dir.File("game"));
    WireShellServices();
    ASSERT_TRUE(InitGame());
    // The window comes to the front, as the desktop tells it.
    WndProc(Platform::WM_ACTIVATEAPP, 1, 0);
    ASSERT_TRUE(g_bAppActive);
    ASSERT_EQ(g_pCurrentLocation, g_pLocMainMenu);
    auto* menu = dynamic_cast<CLocMainMenu*>(g_pLocMainMenu);
    ASSERT_TRUE(menu && menu->m_bEnabled[CLocMainMenu::kTutorial]) << "the sound device is there";
    Click(512, 150 + 15 + 50 * CLocMainMenu::kTutorial + 25);
    ASSERT_NE(T(), nullptr) << (boxes.boxes.empty() ? "" : boxes.boxes.front().text);
    EXPECT_EQ(g_pCurrentLocation, g_pLocGame);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;

    // The opening voice plays once the game screen is shown, then step 1.
    ASSERT_TRUE(RunUntil([] { return AtStep(1); }, 2000))
        << "intro " << int(T()->m_bIntroPending) << " voice " << (T()->m_pVoice != nullptr) << " drawn "
        << g_bLocationDrawn << " id " << g_iCurrentLocationId << " ticks " << T()->m_iTicks;
    CBaseObject* policeman = T()->m_Policeman.h.Object();
    CBaseObject* gazer = T()->m_Gazer.h.Object();
    ClickOn(gazer);
    EXPECT_EQ(Game()->m_iSelected, 0) << "only the policeman may be chosen";
    ClickOn(policeman);
    ASSERT_EQ(Game()->m_iSelected, 1) << "camera " << Game()->m_iCameraX << "," << Game()->m_iCameraY;
    EXPECT_EQ(*Game()->m_pSelected[0], policeman);
    ASSERT_EQ(T()->m_iStep, 2);
    EXPECT_FALSE(Game()->m_bInputEnabled) << "selection is off in step 2";

    // The right-click on the gazer opens the menu; only "Person wegführen" is taken.
    ClickOn(gazer, true);
    CSkillMenu* skills = Game()->m_pSkillMenu;
    ASSERT_TRUE(skills->m_bOpen);
    ASSERT_EQ(T()->m_iStep, 3);
    ASSERT_GE(skills->m_iCount, 2);
    CSkill* catchCivilian = GetSkillOf<CSkill_CatchCivilian>();
    int32_t cx = 0, cy = 0;
    skills->GetSkillIconPosition(catchCivilian, &cx, &cy);
    ASSERT_GE(cx, 0);
    EXPECT_EQ(T()->m_iFrameShape, 1) << "the frame around the required row";
    EXPECT_EQ(T()->m_iFrameX, cx - 1);
    EXPECT_EQ(T()->m_iFrameY, cy - 1);
    const int other = skills->m_pSkills[0] == catchCivilian ? 1 : 0;
    Click(skills->GetX() + 10, skills->GetY() + CSkillMenu::kRowHeight * other + 10);
    EXPECT_TRUE(skills->m_bOpen) << "another row is refused and the menu stays";
    Click(900, 300);
    EXPECT_TRUE(skills->m_bOpen) << "a click outside the rows does not close it";
    EXPECT_EQ(T()->m_iStep, 3);
    Click(cx + 10, cy + 10);
    EXPECT_FALSE(skills->m_bOpen);
    ASSERT_TRUE(RunUntil([] { return AtStep(4); }, 1500)) << "the policeman leads the gazer";

    // The gazer is led into the marked place; the lesson ends with a fade.
    RunUntil([] { return T()->m_bGoGiven != 0; }, 50);
    const CWaitPoint* out = T()->m_pStep1Out;
    RightClick(out->m_iX - Game()->m_iCameraX, out->m_iY - Game()->m_iCameraY);
    ASSERT_TRUE(RunUntil([] { return AtStep(5); }, 3000)) << "the gazer reaches the place";
    ASSERT_TRUE(RunUntil([] { return T()->m_iFade != CMissionTutorial::kFadeNone; }, 2000));
    ASSERT_TRUE(RunUntil([] { return AtStep(6); }, 200));
    EXPECT_EQ(T()->m_Policeman.h.Object()->m_fPosX, -110.0f) << "lesson 1 is gone";
    EXPECT_EQ(Game()->m_iSelected, 0);

    // From the last lesson's end the tutorial fades out and the main menu comes.
    T()->m_iStep = 30;
    T()->AdvanceStep();
    ASSERT_TRUE(RunUntil([] { return g_pCurrentMission == nullptr; }, 2000));
    EXPECT_EQ(g_pCurrentLocation, g_pLocMainMenu);
    EXPECT_EQ(g_iCurrentLocationId, 1);
}

} // namespace

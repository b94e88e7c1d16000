// The tutorial in the real program on the sample game directory: chosen in the main menu,
// its five lessons played with clicks through the window procedure while the main loop
// runs, and its end back in the main menu. The test holds the program's clock and mixes
// the sound device in step with it, so the voices end at the same tick in every run.
#include "Action/Action.h"
#include "Base/Config.h"
#include "Mission/MissionTutorial.h"
#include "Platform/Audio.h"
#include "Platform/Clock.h"
#include "Platform/Events.h"
#include "Platform/Messages.h"
#include "Screens/Base/BaseCarDialog.h"
#include "Screens/Base/LocBase.h"
#include "Screens/LocGame.h"
#include "Screens/LocMainMenu.h"
#include "Screens/View/SkillMenu.h"
#include "Shell/Init.h"
#include "Shell/Shell.h"
#include "Skill/PoliceSkills.h"
#include "Skill/SkillRegistry.h"
#include "Units/Car/Car.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/BaseObject.h"
#include "World/Environment/Environment.h"
#include "World/HelpSys.h"
#include "World/WaitPoint.h"
#include "support/AudioSupport.h"
#include "support/GraphicsSupport.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"
#include "writers/Sample.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

using kv2test::Move;
using kv2test::Point;
using kv2test::Press;
using kv2test::Pump;
using kv2test::RunUntil;

class TutorialRunTest : public ::testing::Test {
protected:
    void SetUp() override { kv2test::PrepareSampleProgram(dir); }
    void TearDown() override {
        ShutdownGame();
        kv2test::EndSampleProgram();
    }
    static void Click(int x, int y) {
        Point(x, y);
        Press(1, x, y);
    }
    static void RightClick(int x, int y) {
        Point(x, y);
        Press(3, x, y);
    }
    static CMissionTutorial* T() { return GetCurrentMissionAs<CMissionTutorial>(kTutorialMission); }
    static CLocGame* Game() { return dynamic_cast<CLocGame*>(g_pLocGame); }
    // Long waits: three ticks to a frame, the most the main loop runs in one pass.
    static bool WaitFor(const std::function<bool()>& done, int ticks) { return RunUntil(done, ticks / 3 + 1, 150); }
    // A unit's screen point a little above its foot, with the camera of the view it is
    // in (the game screen's unless told).
    static void ScreenOf(const CBaseObject* o, int& x, int& y, const CGameView* view = nullptr, int above = 12) {
        view = view ? view : Game();
        x = static_cast<int>(o->m_fPosX) - view->m_iCameraX;
        y = static_cast<int>(o->m_fPosY) - view->m_iCameraY - above;
    }
    // A click on a unit where it stands on the screen when the button goes down.
    static void ClickOn(const CBaseObject* o, bool right = false, const CGameView* view = nullptr, int above = 12) {
        ASSERT_NE(o, nullptr);
        int x = 0, y = 0;
        ScreenOf(o, x, y, view, above);
        Point(x, y);
        // Where it stands now (it, or the camera, may have moved); no tick before the
        // button goes down.
        ScreenOf(o, x, y, view, above);
        Move(x, y);
        Press(right ? 3 : 1, x, y);
    }
    static std::string Hovered() {
        CBaseObject** h = Game()->m_pHovered;
        return h && *h ? (*h)->GetName() : "nothing";
    }
    static bool AtStep(int step) { return T() && T()->m_iStep >= step; }
    // Where a unit stands and what it does, for a failure message.
    static std::string StateOf(const char* what, const CBaseObject* o) {
        if (!o)
            return std::string(what) + " gone; ";
        std::string s = std::string(what) + " at " + std::to_string(o->m_fPosX) + "," + std::to_string(o->m_fPosY) +
                        " dir " + std::to_string(o->GetDirection()) + " layer " + std::to_string(o->m_iLayer) +
                        " actions";
        for (int32_t i = 0; i < o->GetActionCount(); ++i)
            s += " " + std::to_string(o->GetAction(i)->m_iNumber);
        return s + "; ";
    }
    // A click in the middle of the screen frame the tutorial shows (a button or a field).
    static void ClickFrame(int width, int height) {
        ASSERT_GE(T()->m_iFrameX, 0) << "step " << T()->m_iStep;
        ASSERT_GE(T()->m_iFrameY, 0) << "step " << T()->m_iStep;
        Click(T()->m_iFrameX + width / 2, T()->m_iFrameY + height / 2);
    }
    // The status bar's mission-control button, clicked inside the frame the tutorial
    // shows around it.
    static void ClickMissionControlButton() {
        EXPECT_EQ(T()->m_iFrameShape, 2) << "step " << T()->m_iStep;
        ClickFrame(41, 21);
    }
    static bool Shows(const CLocation* screen) { return g_pCurrentLocation == screen && g_bLocationDrawn; }
    // The row of the open skill menu that the tutorial requires, clicked.
    static void ClickRequiredRow() {
        CSkillMenu* menu = Game()->m_pSkillMenu;
        ASSERT_TRUE(menu->m_bOpen) << "step " << T()->m_iStep;
        ASSERT_NE(menu->m_pRequiredSkill, nullptr) << "step " << T()->m_iStep;
        // The menu opened under the pointer, on no row: the help line shows the hint, not
        // the name of a unit the pointer passed on its way.
        EXPECT_EQ(g_pHelpSys->m_pTooltip.value_or(""), "") << "step " << T()->m_iStep;
        int32_t x = -1, y = -1;
        menu->GetSkillIconPosition(menu->m_pRequiredSkill, &x, &y);
        ASSERT_GE(x, 0) << menu->m_pRequiredSkill->GetName() << " is a row";
        EXPECT_EQ(T()->m_iFrameX, x - 1);
        Click(x + 10, y + 10);
        EXPECT_FALSE(menu->m_bOpen) << "step " << T()->m_iStep;
    }
    static CLocBase* Base() { return dynamic_cast<CLocBase*>(g_pLocBase); }
    // The vehicle chosen in the base, crewed through its dialog's rows and sent off; the
    // help line shows the hint while the dialog is open.
    static void Dispatch(const char* type, std::initializer_list<const char*> crew, const char* hint) {
        // The big dot stands on the vehicle at its garage's front.
        EXPECT_EQ(T()->m_iPointMode, 1) << type;
        Click(T()->m_iPointX - Base()->m_iCameraX, T()->m_iPointY - Base()->m_iCameraY - 12);
        CBaseCarDialog* dialog = Base()->GetCarDialog();
        ASSERT_TRUE(dialog && dialog->IsOpen()) << type;
        // The vehicle's name, which the pointer showed over the vehicle, is gone with it
        // under the dialog.
        EXPECT_EQ(g_pHelpSys->m_pTooltip.value_or(""), "") << type;
        EXPECT_STREQ(T()->GetStepHint(), hint) << type;
        for (const char* who : crew) {
            int x = -1, y = -1;
            dialog->GetCrewButtonPosition(who, x, y);
            ASSERT_GE(x, 0) << who;
            Click(x + 10, y + 10);
            EXPECT_EQ(dialog->CountCrewOfType(who), 1) << who;
        }
        // The frame goes to the confirm button with the next tick.
        EXPECT_TRUE(RunUntil([] { return T()->m_iFrameShape == 7; }, 2)) << "the frame on the confirm button";
        ClickFrame(112, 32);
        EXPECT_FALSE(dialog->IsOpen()) << type;
    }

    // The tutorial from the main menu's entry to its end, every step clicked where the
    // screen shows it.
    void PlayTheTutorial();

    kv2test::TempDir dir;
    kv2test::MessageBoxCapture boxes;
};

void TutorialRunTest::PlayTheTutorial() {
    kv2test::ScopedCurrentDir cd(dir.File("game"));
    WireShellServices();
    ASSERT_TRUE(InitGame());
    // The window comes to the front, as the desktop tells it.
    WndProc(Platform::WM_ACTIVATEAPP, 1, 0);
    ASSERT_TRUE(g_bAppActive);
    ASSERT_EQ(g_pCurrentLocation, g_pLocMainMenu);
    auto* menu = dynamic_cast<CLocMainMenu*>(g_pLocMainMenu);
    ASSERT_TRUE(menu && menu->m_bEnabled[CLocMainMenu::kTutorial]) << "the sound device is there";
    // The entries' bars: 50 pixels apart below y 165, on the small screen 39 below 121.
    const bool small = g_Config.ScreenWidth == 800;
    Click(g_Config.ScreenWidth / 2,
          (small ? 121 + 39 * CLocMainMenu::kTutorial : 165 + 50 * CLocMainMenu::kTutorial) + 20);
    ASSERT_NE(T(), nullptr) << (boxes.boxes.empty() ? "" : boxes.boxes.front().text);
    EXPECT_EQ(g_pCurrentLocation, g_pLocGame);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;

    // The opening voice plays once the game screen is shown, then step 1.
    ASSERT_TRUE(WaitFor([] { return AtStep(1); }, 2000))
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
    Click(700, 300);
    EXPECT_TRUE(skills->m_bOpen) << "a click outside the rows does not close it";
    EXPECT_EQ(T()->m_iStep, 3);
    Click(cx + 10, cy + 10);
    EXPECT_FALSE(skills->m_bOpen);
    ASSERT_TRUE(WaitFor([] { return AtStep(4); }, 1500)) << "the policeman leads the gazer";

    // The gazer is led into the marked place; the lesson ends with a fade.
    RunUntil([] { return T()->m_bGoGiven != 0; }, 50);
    const CWaitPoint* out = T()->m_pStep1Out;
    RightClick(out->m_iX - Game()->m_iCameraX, out->m_iY - Game()->m_iCameraY);
    ASSERT_TRUE(WaitFor([] { return AtStep(5); }, 3000)) << "the gazer reaches the place";
    ASSERT_TRUE(WaitFor([] { return T()->m_iFade != CMissionTutorial::kFadeNone; }, 2000));
    ASSERT_TRUE(WaitFor([] { return AtStep(6); }, 200));
    EXPECT_EQ(T()->m_Policeman.h.Object()->m_fPosX, -110.0f) << "lesson 1 is gone";
    EXPECT_EQ(Game()->m_iSelected, 0);

    // Lesson 2: the fireman takes the shears from the truck, cuts the wreck open and
    // goes home in the truck.
    CBaseObject* fireman = T()->m_Fireman.h.Object();
    CBaseObject* truck = T()->m_F102.h.Object();
    ClickOn(fireman);
    ASSERT_EQ(T()->m_iStep, 7);
    ClickOn(truck, true);
    ASSERT_EQ(T()->m_iStep, 8);
    ClickRequiredRow();
    ASSERT_TRUE(WaitFor([] { return AtStep(9); }, 2000)) << "the shears are fetched";
    ClickOn(T()->m_Wreck.h.Object(), true);
    EXPECT_NE(T()->m_bWreckOrdered, 0) << "the one order on the wreck is given at once";
    ASSERT_TRUE(WaitFor([] { return AtStep(10); }, 3000)) << "the wreck is cut open";
    ClickOn(truck, true);
    ASSERT_EQ(T()->m_iStep, 11);
    ClickRequiredRow();
    ASSERT_TRUE(WaitFor([] { return AtStep(12); }, 2000)) << "the fireman gets in";
    ASSERT_EQ(Game()->m_iSelected, 1) << "the truck he sits in is chosen";
    ClickOn(truck, true);
    ClickRequiredRow();
    ASSERT_TRUE(RunUntil([] { return AtStep(13); }, 20));

    // Lesson 3: through mission control into the base, the ambulance with a doctor and
    // a paramedic sent off, and back to the game screen.
    ClickMissionControlButton();
    ASSERT_TRUE(RunUntil([] { return AtStep(14); }, 100)) << "the status bar's button leads to mission control";
    ClickFrame(98, 70);
    ASSERT_TRUE(RunUntil([] { return AtStep(15); }, 100)) << "the base field leads to the base";
    ASSERT_TRUE(RunUntil([] { return Shows(g_pLocBase); }, 20));
    Dispatch("F201", {"Doctor", "Paramedic"}, "Notarzt und Sanitäterteam anklicken");
    ASSERT_TRUE(RunUntil([] { return AtStep(17); }, 20));
    ClickMissionControlButton();
    ASSERT_TRUE(RunUntil([] { return AtStep(18); }, 100)) << "the base's status bar leads to mission control";
    ClickFrame(428, 317);
    ASSERT_TRUE(RunUntil([] { return AtStep(19); }, 100)) << "the main screen leads to the game";
    ASSERT_TRUE(WaitFor([] { return T()->m_bF201Arrived != 0; }, 6000)) << "the ambulance arrives";
    CBaseObject* ambulance = T()->m_hF201.Object();
    ClickOn(ambulance);
    EXPECT_NE(T()->m_bF201Selected, 0) << "under the pointer: " << Hovered();
    ClickOn(ambulance, true);
    ClickRequiredRow();
    ASSERT_TRUE(RunUntil([] { return AtStep(20); }, 20)) << "the crew gets out";
    // The crew stands beside the ambulance.
    ASSERT_TRUE(WaitFor([] { return T()->m_hDoctor.Object() && T()->m_hDoctor.Object()->GetActionCount() == 0; }, 400));
    CBaseObject* dummy = T()->m_Dummy.h.Object();
    ClickOn(T()->m_hDoctor.Object());
    ASSERT_NE(T()->m_bDoctorSelected, 0) << "under the pointer: " << Hovered();
    // The injured lies: his body is at his foot point.
    ClickOn(dummy, true, nullptr, 0);
    ASSERT_NE(T()->m_bHealOrdered, 0) << "the one order on the injured is given at once; under the pointer: "
                                      << Hovered();
    ASSERT_TRUE(WaitFor([] { return AtStep(22); }, 3000)) << "the doctor treats the injured";
    ASSERT_TRUE(
        WaitFor([] { return T()->m_hParamedic.Object() && T()->m_hParamedic.Object()->GetActionCount() == 0; }, 400));
    ClickOn(T()->m_hParamedic.Object());
    ASSERT_EQ(T()->m_iStep, 23);
    ClickOn(dummy, true, nullptr, 0);
    ASSERT_TRUE(WaitFor([] { return AtStep(24); }, 3000))
        << "the paramedic picks the injured up: " << StateOf("paramedic", T()->m_hParamedic.Object())
        << StateOf("doctor", T()->m_hDoctor.Object()) << StateOf("injured", dummy) << StateOf("ambulance", ambulance);
    ClickOn(ambulance, true);
    ASSERT_TRUE(WaitFor([] { return AtStep(25); }, 3000)) << "the injured is carried in";
    ClickOn(ambulance, true);
    ClickRequiredRow();
    ASSERT_TRUE(WaitFor([] { return AtStep(26); }, 400)) << "the ambulance leaves; the fade";

    // Lesson 4: the fire engine through the same screens, the flame put out.
    ClickMissionControlButton();
    ASSERT_TRUE(RunUntil([] { return T()->m_iDispatchState == 1; }, 100));
    ClickFrame(98, 70);
    ASSERT_TRUE(RunUntil([] { return T()->m_iDispatchState == 2; }, 100));
    ASSERT_TRUE(RunUntil([] { return Shows(g_pLocBase); }, 20));
    // The base takes no right-click on a vehicle, and the hint does not ask for one.
    RightClick(T()->m_iPointX - Base()->m_iCameraX, T()->m_iPointY - Base()->m_iCameraY - 12);
    EXPECT_FALSE(Base()->GetCarDialog()->IsOpen());
    EXPECT_STREQ(T()->GetStepHint(), "Einsatzfahrzeug anklicken");
    Dispatch("F104", {}, "\"Los\" anklicken");
    ASSERT_EQ(T()->m_iDispatchState, 3);
    ClickMissionControlButton();
    ASSERT_TRUE(RunUntil([] { return T()->m_iDispatchState == 4; }, 100));
    ClickFrame(428, 317);
    ASSERT_TRUE(WaitFor([] { return AtStep(27); }, 6000)) << "the fire engine arrives";
    CBaseObject* engine = T()->m_hF104.Object();
    ClickOn(engine);
    ASSERT_EQ(T()->m_iExtinguishState, 1);
    // The hint asks for a right-click on the wreck: on its far corner, away from the
    // flame's foot, the burning wreck takes the order.
    EXPECT_STREQ(T()->GetStepHint(), "Rechtsklick auf Fahrzeugwrack");
    const CBaseObject* wreck = T()->m_Wreck.h.Object();
    RightClick(static_cast<int>(wreck->m_fPosX) - Game()->m_iCameraX - 26,
               static_cast<int>(wreck->m_fPosY) - Game()->m_iCameraY - 22);
    ASSERT_EQ(T()->m_iExtinguishState, 2)
        << "the one order on the flame is given at once; under the pointer: " << Hovered();
    ASSERT_TRUE(WaitFor([] { return AtStep(28); }, 200)) << "the flame goes out";
    ClickOn(engine, true);
    ClickRequiredRow();
    ASSERT_TRUE(WaitFor([] { return AtStep(29); }, 400)) << "the fade to the last lesson";

    // Lesson 5: the sniper hits the three targets in turn with a right-click each.
    ClickOn(T()->m_Sniper.h.Object());
    ASSERT_NE(T()->m_bSniperSelected, 0);
    ClickOn(T()->m_Target1.h.Object(), true);
    ASSERT_TRUE(WaitFor([] { return AtStep(30); }, 400)) << "target 1 is hit";
    ClickOn(T()->m_Target3.h.Object(), true);
    ClickOn(T()->m_Target2.h.Object(), true);
    ASSERT_TRUE(WaitFor([] { return T()->m_bTarget2Shot != 0; }, 400)) << "target 2 is hit";
    EXPECT_EQ(T()->m_iStep, 30) << "target 3 only after target 2";
    ClickOn(T()->m_Target3.h.Object(), true);
    ASSERT_TRUE(WaitFor([] { return AtStep(31); }, 400)) << "target 3 is hit";

    // After the last voice the tutorial fades out and the main menu comes.
    ASSERT_TRUE(WaitFor([] { return g_pCurrentMission == nullptr; }, 2000));
    EXPECT_EQ(g_pCurrentLocation, g_pLocMainMenu);
    EXPECT_EQ(g_iCurrentLocationId, 1);
    EXPECT_EQ(menu->m_sNotice, "") << "the finished tutorial is no abandoned mission";
}

TEST_F(TutorialRunTest, FromTheMainMenuThroughAllFiveLessonsAndBackAtTheEnd) { PlayTheTutorial(); }

// On the small screen the same camera shows less of the level: everything a lesson
// points at stands inside it, clear of the HUD, so every click lands in the world.
TEST_F(TutorialRunTest, OnThe800By600ScreenEveryLessonIsPlayedWithoutScrolling) {
    ASSERT_TRUE(kv2test::UseDevice(800, 600));
    PlayTheTutorial();
}

} // namespace

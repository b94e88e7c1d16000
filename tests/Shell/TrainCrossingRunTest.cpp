// Mission 1 (the train crossing) in the real program on the sample game directory, played with input through the
// platform's event translation while the main loop runs: a fire engine sent from the base,
// its crew out and selected as a group, a skill menu opened, the mission lost with the menu
// open, the mission-end screen dismissed and the mission started again from the main menu.
// It runs after the report's tests: the program's device stays behind in this process.
#include "Base/Config.h"
#include "Mission/BaseMission.h"
#include "Platform/Audio.h"
#include "Platform/Clock.h"
#include "Platform/Events.h"
#include "Platform/Messages.h"
#include "Screens/Base/BaseCarDialog.h"
#include "Screens/Base/LocBase.h"
#include "Screens/Base/UnitRecord.h"
#include "Screens/LocGame.h"
#include "Screens/LocMainMenu.h"
#include "Screens/View/SkillMenu.h"
#include "Shell/Init.h"
#include "Shell/Shell.h"
#include "Units/Car/Car.h"
#include "Units/Person/Person.h"
#include "World/Environment/Environment.h"
#include "support/AudioSupport.h"
#include "support/GraphicsSupport.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"
#include "writers/Sample.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// USB usage ids and layout keycodes of the keys pressed here.
constexpr int kScanSpace = 44, kScanF1 = 58, kScanF5 = 62;
constexpr int kSdlScancodeMask = 1 << 30;

class TrainCrossingRunTest : public ::testing::Test {
protected:
    void SetUp() override { kv2test::PrepareSampleProgram(dir); }
    void TearDown() override {
        ShutdownGame();
        kv2test::EndSampleProgram();
    }
    static void Pump() {
        for (int pass = 0; pass < 20 && RunLoopPass() == LoopPass::Worked; ++pass) {
        }
    }
    // Main-loop passes three ticks apart until the condition holds; false at the limit.
    static bool WaitFor(const std::function<bool()>& done, int ticks) {
        for (int i = 0; i < ticks / 3 + 1; ++i) {
            if (done())
                return true;
            Platform::Clock::Advance(150);
            kv2test::RenderAudioMs(150);
            Pump();
        }
        return done();
    }
    static void Move(int x, int y) {
        Platform::InjectMouseMotion(x, y);
        Pump();
        WaitFor([] { return false; }, 3);
    }
    static void Button(int button, bool down, int clicks, int x, int y) {
        Platform::InjectMouseButton(button, down, clicks, x, y);
        Pump();
    }
    static void Click(int x, int y, int button = 1) {
        Move(x, y);
        Button(button, true, 1, x, y);
        Button(button, false, 1, x, y);
    }
    static void DoubleClick(int x, int y) {
        Move(x, y);
        Button(1, true, 1, x, y);
        Button(1, false, 1, x, y);
        Button(1, true, 2, x, y);
        Button(1, false, 2, x, y);
    }
    static void Key(int scancode, int keycode) {
        Platform::InjectKey(true, scancode, keycode);
        Platform::InjectKey(false, scancode, keycode);
        Pump();
    }
    static void Space() { Key(kScanSpace, ' '); }
    static void F(int scancode) { Key(scancode, scancode | kSdlScancodeMask); }
    static CLocGame* Game() { return dynamic_cast<CLocGame*>(g_pLocGame); }
    static CLocBase* Base() { return dynamic_cast<CLocBase*>(g_pLocBase); }
    static bool Shows(const CLocation* screen) { return g_pCurrentLocation == screen && g_bLocationDrawn; }
    static void ScreenOf(const CBaseObject* o, const CGameView* view, int& x, int& y) {
        x = static_cast<int>(o->m_fPosX) - view->m_iCameraX;
        y = static_cast<int>(o->m_fPosY) - view->m_iCameraY - 12;
    }
    // The main-menu entry's point on the 1024 x 768 screen.
    static int EntryY(int entry) { return 150 + 15 + 50 * entry + 25; }
    static CCar* PlayerCar() {
        CObjectTable<CBaseObject>& cars = Game()->m_pWorld->Cars();
        for (int32_t i = 0; i < cars.GetHighWater(); ++i)
            if (auto* car = dynamic_cast<CCar*>(cars.Slot(i) ? *cars.Slot(i) : nullptr); car && car->m_iMode == 2)
                return car;
        return nullptr;
    }
    static std::vector<CPerson*> CrewOutside() {
        std::vector<CPerson*> crew;
        CObjectTable<CBaseObject>& persons = Game()->m_pWorld->Persons();
        for (int32_t i = 0; i < persons.GetHighWater(); ++i)
            if (auto* p = dynamic_cast<CPerson*>(persons.Slot(i) ? *persons.Slot(i) : nullptr);
                p && p->m_iRole == kRolePlayer && p->m_iLayer == 0 && p->GetActionCount() == 0)
                crew.push_back(p);
        return crew;
    }
    // From the main menu's first entry to mission 1 on the game screen, with the game
    // screen's world ready.
    void StartMissionOne() {
        WireShellServices();
        ASSERT_TRUE(InitGame());
        WndProc(Platform::WM_ACTIVATEAPP, 1, 0);
        ASSERT_EQ(g_pCurrentLocation, g_pLocMainMenu);
        Click(512, EntryY(CLocMainMenu::kNewGame));
        ASSERT_NE(g_pCurrentMission, nullptr);
        EXPECT_EQ(g_pCurrentMission->m_iMissionNumber, 1);
        EnterAfterCountdown();
    }
    // Mission control's countdown skipped, the level read, and over to the game screen.
    static void EnterAfterCountdown() {
        ASSERT_EQ(g_pCurrentLocation, g_pLocMissionControl);
        Space();
        ASSERT_TRUE(WaitFor([] { return g_pCurrentMission && g_pCurrentMission->m_bStarted; }, 600));
        F(kScanF5);
        ASSERT_TRUE(WaitFor([] { return Shows(g_pLocGame); }, 30));
    }
    // The base's first garage sends its vehicle with three of the first crew row.
    static void DispatchFireEngine() {
        F(kScanF1);
        ASSERT_TRUE(WaitFor([] { return Shows(g_pLocBase); }, 30));
        ASSERT_FALSE(Base()->m_pGarages.empty());
        CGarage& garage = Base()->m_pGarages.front();
        CBaseObject* vehicle = nullptr;
        for (int i = 0; i < garage.m_iPlaces; ++i)
            if (garage.m_aiPlaceState[i] == CGarage::kPlaceFront)
                vehicle = garage.m_aVehicles[i].Object();
        ASSERT_NE(vehicle, nullptr);
        int x = 0, y = 0;
        ScreenOf(vehicle, Base(), x, y);
        Click(x, y);
        CBaseCarDialog* dialog = Base()->GetCarDialog();
        ASSERT_TRUE(dialog && dialog->IsOpen());
        // The dialog lists each item of the engine's equipment by the name of its record.
        const CUnitRecord* engine = Base()->FindUnitRecord("F101");
        ASSERT_TRUE(engine && engine->m_pEquipment);
        std::vector<std::string> listed;
        for (const std::string& item : SplitEquipmentList(*engine->m_pEquipment))
            if (const CUnitRecord* r = Base()->FindUnitRecord(item.c_str()); r && r->m_pName)
                listed.push_back(*r->m_pName);
        EXPECT_EQ(listed, (std::vector<std::string>{"Standrohr", "\xD6lbindemittel"}));
        // And the equipment truck's shears and the helicopter's searchlight, wherever they are offered.
        const std::pair<const char*, const char*> items[] = {{"Schere", "Rettungsschere"},
                                                             {"Suchscheinwerfer", "Suchscheinwerfer"}};
        for (const auto& [type, name] : items) {
            SCOPED_TRACE(type);
            const CUnitRecord* r = Base()->FindUnitRecord(type);
            ASSERT_TRUE(r && r->m_pName);
            EXPECT_EQ(*r->m_pName, name);
        }
        int rx = -1, ry = -1;
        dialog->GetCrewButtonPosition("Firefighter", rx, ry);
        ASSERT_GE(rx, 0);
        for (int i = 0; i < 3; ++i)
            Click(rx + 10, ry + 10);
        EXPECT_EQ(dialog->CountCrewOfType("Firefighter"), 3);
        Key(40, 13);
        EXPECT_FALSE(dialog->IsOpen());
        // Back to the scene: Space to mission control, F5 to the game screen.
        WaitFor([] { return false; }, 30);
        Space();
        ASSERT_TRUE(WaitFor([] { return Shows(g_pLocMissionControl); }, 30));
        F(kScanF5);
        ASSERT_TRUE(WaitFor([] { return Shows(g_pLocGame); }, 30));
        ASSERT_TRUE(WaitFor([] { return PlayerCar() != nullptr; }, 3000)) << "the fire engine reaches the scene";
    }

    kv2test::TempDir dir;
    kv2test::MessageBoxCapture boxes;
};

TEST_F(TrainCrossingRunTest, AGroupShowsItsFirstUnitAndALostMissionStartsAgainWithoutTheOldMenu) {
    kv2test::ScopedCurrentDir cd(dir.File("game"));
    StartMissionOne();
    ASSERT_FALSE(HasFatalFailure());
    DispatchFireEngine();
    ASSERT_FALSE(HasFatalFailure());
    CLocGame* game = Game();
    CCar* car = PlayerCar();
    ASSERT_NE(car, nullptr);
    ASSERT_TRUE(WaitFor([car] { return car->GetActionCount() == 0; }, 2000));

    // The crew gets out with a double click on the engine (its default skill).
    int x = 0, y = 0;
    ScreenOf(car, game, x, y);
    Click(x, y);
    ASSERT_EQ(game->m_iSelected, 1);
    ScreenOf(car, game, x, y);
    DoubleClick(x, y);
    ASSERT_TRUE(WaitFor([] { return CrewOutside().size() == 3; }, 1200)) << "three firefighters out";

    // A band around the three selects them; the panel shows the first of the group.
    std::vector<CPerson*> crew = CrewOutside();
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    // Tight around the crew: they stand beside the engine, whose point must stay outside.
    for (CPerson* p : crew) {
        ScreenOf(p, game, x, y);
        left = std::min(left, x - 8);
        right = std::max(right, x + 8);
        top = std::min(top, y - 20);
        bottom = std::max(bottom, y + 14);
    }
    int carX = 0, carY = 0;
    ScreenOf(car, game, carX, carY);
    carY += 12;
    EXPECT_FALSE(carX >= left && carX <= right && carY >= top && carY <= bottom)
        << "the engine at " << carX << "," << carY << " lies in the band " << left << "," << top << " to " << right
        << "," << bottom;
    Move(left, top);
    Button(1, true, 1, left, top);
    Move(right, bottom);
    Button(1, false, 1, right, bottom);
    ASSERT_EQ(game->m_iSelected, 3);
    WaitFor([] { return false; }, 3);
    EXPECT_EQ(game->m_ppPanelUnit, game->m_pSelected[0]) << "a group shows its first unit";

    // A right click on one of the group opens the skill menu; the mission is lost meanwhile.
    ScreenOf(*game->m_pSelected[0], game, x, y);
    Click(x, y, 3);
    CSkillMenu* menu = game->m_pSkillMenu;
    ASSERT_TRUE(menu->m_bOpen);
    g_pCurrentMission->m_iForcedResult = 2;
    ASSERT_TRUE(WaitFor([] { return Shows(g_pLocMissionEnd); }, 30));

    // A double click dismisses the end screen; its second half does not choose the menu entry
    // under the pointer.
    DoubleClick(512, EntryY(CLocMainMenu::kRestart));
    EXPECT_EQ(g_pCurrentLocation, g_pLocMainMenu);
    ASSERT_NE(g_pCurrentMission, nullptr);
    EXPECT_TRUE(g_pCurrentMission->m_bFinished) << "the dismissing click restarted the mission";

    // "Einsatz neu starten", and the mission runs again on a game screen without the old menu.
    Click(512, EntryY(CLocMainMenu::kRestart));
    ASSERT_NE(g_pCurrentMission, nullptr);
    EXPECT_FALSE(g_pCurrentMission->m_bFinished);
    EnterAfterCountdown();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(menu->m_bOpen);
    EXPECT_EQ(game->GetModalWidget(), nullptr);
    EXPECT_FALSE(game->m_bDragging);
    EXPECT_EQ(game->m_iSelected, 0);
    // The game screen takes clicks again: a band on the empty ground starts and ends.
    Move(300, 500);
    Button(1, true, 1, 300, 500);
    EXPECT_TRUE(game->m_bDragging);
    Button(1, false, 1, 310, 510);
    EXPECT_FALSE(game->m_bDragging);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
}

} // namespace

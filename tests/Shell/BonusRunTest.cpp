// The bonus mission in the real program on the sample game directory: started as the
// console's mission command starts it, played with input through the window procedure
// while the main loop runs. The test holds the program's clock.
#include "Base/Config.h"
#include "Mission/BaseMission.h"
#include "Mission/MissionBonus.h"
#include "Mission/MissionFactory.h"
#include "Platform/Audio.h"
#include "Platform/Clock.h"
#include "Platform/Events.h"
#include "Platform/Messages.h"
#include "Screens/Hud/MiniMap.h"
#include "Screens/Hud/SelectionPanel.h"
#include "Screens/LocGame.h"
#include "Screens/LocMainMenu.h"
#include "Screens/LocMissionControl.h"
#include "Screens/Overview/LocOverview.h"
#include "Screens/Overview/OverviewEntry.h"
#include "Screens/View/SkillMenu.h"
#include "Shell/Init.h"
#include "Shell/Shell.h"
#include "Skill/EquipmentSkills.h"
#include "Skill/MoveSkills.h"
#include "Skill/SkillRegistry.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "World/Environment/Environment.h"
#include "World/Path.h"
#include "World/TypeHolder.h"
#include "support/AudioSupport.h"
#include "support/GraphicsSupport.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"
#include "writers/Sample.h"
#include "writers/SampleHud.h"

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

constexpr int kScanF5 = 62;
constexpr int kKeyF5 = (1 << 30) | kScanF5;
// Where the sample's vehicles come into the level.
constexpr float kEntryX = 40.0f, kEntryY = 1700.0f;

class BonusRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        kv2test::PrepareSampleProgram(dir);
        if (HasFatalFailure())
            return;
        cd = std::make_unique<kv2test::ScopedCurrentDir>(dir.File("game"));
        WireShellServices();
        ASSERT_TRUE(InitGame());
        WndProc(Platform::WM_ACTIVATEAPP, 1, 0);
    }
    void TearDown() override {
        ShutdownGame();
        cd.reset();
        kv2test::EndSampleProgram();
    }
    static bool WaitFor(const std::function<bool()>& done, int ticks) { return RunUntil(done, ticks / 3 + 1, 150); }
    static void Click(int x, int y, int button = 1) {
        Point(x, y);
        Press(button, x, y);
    }
    static void Key(int scancode, int keycode) {
        Platform::InjectKey(true, scancode, keycode);
        Platform::InjectKey(false, scancode, keycode);
        Pump();
    }
    static CLocGame* Game() { return dynamic_cast<CLocGame*>(g_pLocGame); }
    static CLocMissionControl* Control() { return dynamic_cast<CLocMissionControl*>(g_pLocMissionControl); }
    static CEnvironment* World() { return Game()->m_pWorld; }
    // A unit's screen point a little above its foot.
    static void ClickOn(const CBaseObject* o, int button = 1, int above = 12) {
        ASSERT_NE(o, nullptr);
        const auto at = [&](int& x, int& y) {
            x = static_cast<int>(o->m_fPosX) - Game()->m_iCameraX;
            y = static_cast<int>(o->m_fPosY) - Game()->m_iCameraY - above;
        };
        int x = 0, y = 0;
        at(x, y);
        Point(x, y);
        at(x, y);
        Move(x, y);
        Press(button, x, y);
    }
    // The order on the target runs the skill: at once when it is the only one, else
    // through its row of the skill menu.
    static void Order(const CBaseObject* target, const CSkill* skill) {
        ClickOn(target, 3);
        CSkillMenu* menu = Game()->m_pSkillMenu;
        if (!menu->m_bOpen)
            return;
        int32_t x = -1, y = -1;
        menu->GetSkillIconPosition(skill, &x, &y);
        ASSERT_GE(x, 0) << skill->GetName() << " is a row";
        Click(x + 10, y + 10);
    }
    // The bonus mission as the console's "mission 26" starts it, loaded in mission
    // control; F5 leads to the game screen.
    void StartBonus() {
        Control()->StartMission(kBonusMission);
        ASSERT_TRUE(RunUntil([] { return Control()->m_iLoadState == CLocMissionControl::kLoaded; }, 200));
        Key(kScanF5, kKeyF5);
        ASSERT_TRUE(RunUntil([] { return g_pCurrentLocation == g_pLocGame; }, 20));
    }
    // A player vehicle and a player person of the types, in the middle of the view.
    CCar* MakeCar(const char* type, int dx) {
        CCarType* t = g_pTypeHolder->FindCarType(type, false);
        EXPECT_NE(t, nullptr) << type;
        CBaseObject** h = World()->CreateCar(t, 2, static_cast<float>(Game()->m_iCameraX + 512 + dx),
                                             static_cast<float>(Game()->m_iCameraY + 384), 4);
        return h ? dynamic_cast<CCar*>(*h) : nullptr;
    }
    CPerson* MakePerson(const char* type, int dx) {
        CPersonType* t = g_pTypeHolder->FindPersonType(type, false);
        EXPECT_NE(t, nullptr) << type;
        CBaseObject** h = World()->CreatePerson(t, kRolePlayer, static_cast<float>(Game()->m_iCameraX + 512 + dx),
                                                static_cast<float>(Game()->m_iCameraY + 420), 4);
        return h ? dynamic_cast<CPerson*>(*h) : nullptr;
    }

    kv2test::TempDir dir;
    kv2test::MessageBoxCapture boxes;
    std::unique_ptr<kv2test::ScopedCurrentDir> cd;
};

// One program run per process: each case is a suite of its own, so CTest starts it alone.
class BonusRunNameTest : public BonusRunTest {};
class BonusRunRestartTest : public BonusRunTest {};
class BonusRunMinimapTest : public BonusRunTest {};
class BonusRunFastOrderTest : public BonusRunTest {};

// A firefighter takes the chainsaw from the equipment truck and gets in; the crew seat
// of the truck on the selection panel names him from the unit database.
TEST_F(BonusRunNameTest, TheFirefighterWithTheChainsawIsNamedFromTheUnitDatabase) {
    StartBonus();
    CCar* truck = MakeCar("F102", -80);
    CPerson* man = MakePerson("Firefighter", 40);
    ASSERT_TRUE(truck && man);
    ClickOn(man);
    ASSERT_EQ(Game()->m_iSelected, 1);
    Order(truck, GetSkillOf<CSkill_GetChainsawFromCar>());
    ASSERT_TRUE(
        WaitFor([&] { return man->GetPersonType() && man->GetPersonType()->m_pName == "FirefighterChainsaw"; }, 2000))
        << "he takes the chainsaw";
    ASSERT_TRUE(WaitFor([&] { return man->GetActionCount() == 0; }, 400));
    Order(truck, GetSkillOf<CSkill_EnterCar>());
    ASSERT_TRUE(WaitFor([&] { return truck->GetCrew(0) == man->m_ppHandle; }, 2000)) << "he gets in";
    ClickOn(truck);
    CSelectionPanel* panel = Game()->m_pSelectionPanel;
    ASSERT_TRUE(RunUntil([&] { return panel->GetUnit() == truck; }, 5));
    // Crew seat 0 of the panel at the bottom left.
    Point(123 + 10, 768 - kv2w::kHudPanel.h + 24 + 10);
    EXPECT_STREQ(panel->GetText(), "Feuerwehrmann mit Kettens\xE4ge");
}

// The pointer moves and the right button goes down before a frame has looked at what is
// under the pointer, as a quick player's motion and click arrive together: the order is
// the one for the place clicked, not for the place the pointer came from. The ground gives
// one order (the firefighter goes there); the equipment truck gives several (a menu).
TEST_F(BonusRunFastOrderTest, ARightClickAfterAQuickMoveOrdersForThePlaceClicked) {
    StartBonus();
    CCar* truck = MakeCar("F102", -160);
    CPerson* man = MakePerson("Firefighter", 40);
    ASSERT_TRUE(truck && man);
    ClickOn(man);
    ASSERT_EQ(Game()->m_iSelected, 1);
    const int truckX = static_cast<int>(truck->m_fPosX) - Game()->m_iCameraX;
    const int truckY = static_cast<int>(truck->m_fPosY) - Game()->m_iCameraY - 12;
    const int groundX = 512 + 250, groundY = 384 - 200;
    struct SCase {
        const char* name;
        int fromX, fromY, toX, toY;
        bool menu;
    };
    const SCase cases[] = {
        {"from the ground to the truck", groundX, groundY, truckX, truckY, true},
        {"from the truck to the ground", truckX, truckY, groundX, groundY, false},
    };
    CSkillMenu* menu = Game()->m_pSkillMenu;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Point(c.fromX, c.fromY);
        ASSERT_FALSE(menu->m_bOpen);
        const float manX = man->m_fPosX, manY = man->m_fPosY;
        Platform::InjectMouseMotion(c.toX, c.toY);
        Platform::InjectMouseButton(3, true, 1, c.toX, c.toY);
        Platform::InjectMouseButton(3, false, 1, c.toX, c.toY);
        Pump();
        EXPECT_EQ(menu->m_bOpen, c.menu);
        if (c.menu) {
            EXPECT_EQ(man->GetActionCount(), 0) << "no order before a row is chosen";
            Click(c.toX + 300, c.toY + 100);
            ASSERT_FALSE(menu->m_bOpen);
        } else {
            EXPECT_TRUE(WaitFor([&] { return man->m_fPosX != manX || man->m_fPosY != manY; }, 200)) << "he goes";
        }
    }
}

// The mission is lost (an alien at the end of its path), the player clicks through the
// mission-end screen and restarts it from the main menu. The new run's game screen lives:
// its world moves and the minimap opens from its tab, shows the map once a fire engine
// is there and moves the view with a click on it.
TEST_F(BonusRunRestartTest, AfterALostRunTheRestartedMissionsWorldAndMinimapWork) {
    StartBonus();
    CMissionBonus* bonus = GetCurrentMissionAs<CMissionBonus>(kBonusMission);
    ASSERT_NE(bonus, nullptr);
    ASSERT_EQ(bonus->m_iAlienCount, 4);
    // An alien walks its path to the end: the mission is lost.
    CPerson* alien = nullptr;
    for (int32_t i = 0; i < World()->Persons().GetHighWater() && !alien; ++i)
        if (CPerson* p = dynamic_cast<CPerson*>(World()->Persons().At(i)); p && p->m_pName == "A1")
            alien = p;
    ASSERT_NE(alien, nullptr);
    // At game speed 4, as the options set it, the walk takes a quarter of the passes.
    g_Config.GameSpeed = 4;
    ASSERT_TRUE(WaitFor([] { return g_pCurrentLocation == g_pLocMissionEnd; }, 20 * 60 * 20 / 4)) << "lost";
    g_Config.GameSpeed = 1;
    Click(512, 600);
    ASSERT_TRUE(RunUntil([] { return g_pCurrentLocation == g_pLocMainMenu; }, 20));
    Click(512, 150 + 15 + 50 * CLocMainMenu::kRestart + 25);
    ASSERT_TRUE(RunUntil([] { return Control()->m_iLoadState == CLocMissionControl::kLoaded; }, 200));
    Key(kScanF5, kKeyF5);
    ASSERT_TRUE(RunUntil([] { return g_pCurrentLocation == g_pLocGame; }, 20));
    CMissionBonus* again = GetCurrentMissionAs<CMissionBonus>(kBonusMission);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_iAlienCount, 4);

    // The aliens set off again on the restarted world.
    alien = nullptr;
    for (int32_t i = 0; i < World()->Persons().GetHighWater() && !alien; ++i)
        if (CPerson* p = dynamic_cast<CPerson*>(World()->Persons().At(i)); p && p->m_pName == "A1")
            alien = p;
    ASSERT_NE(alien, nullptr);
    const float startX = alien->m_fPosX, startY = alien->m_fPosY;
    // Back on its landing place, not where the lost run left it.
    const SPoint16 landing = World()->m_Paths.at(0)->m_Points.at(0);
    EXPECT_NEAR(startX, landing.x, 4.0f);
    EXPECT_NEAR(startY, landing.y, 4.0f);
    ASSERT_TRUE(WaitFor([&] { return alien->m_fPosX != startX || alien->m_fPosY != startY; }, 20 * 20))
        << "the first alien walks after ten seconds";

    // The tab opens the map; a fire engine makes it show the level and take clicks.
    CMiniMap* map = Game()->m_pMiniMap;
    Click(1024 - kv2w::kHudMapTab.w / 2, kv2w::kHudMapTab.h / 2);
    ASSERT_TRUE(RunUntil([&] { return map->GetState() == CMiniMap::kOpen; }, 40)) << "state " << map->GetState();
    ASSERT_NE(MakeCar("F101", 0), nullptr);
    const int32_t cameraX = Game()->m_iCameraX;
    Click(map->GetX() + map->GetMapOffsetX() + 5, map->GetY() + map->GetMapOffsetY() + 50);
    EXPECT_NE(Game()->m_iCameraX, cameraX) << "the click on the map moves the view";
    EXPECT_LT(Game()->m_iCameraX, 200);
}

// The fire engine comes while the equipment truck still stands at the level's edge where
// vehicles come in: it waits on the overview, and the minimap stays shut, since the map
// works only with a fire engine in the world. Once the truck has moved away the engine
// comes in and the map opens and moves the view.
TEST_F(BonusRunMinimapTest, TheMinimapOpensWhenTheFireEngineComesInNotWhileItsEntryIsBlocked) {
    StartBonus();
    CCar* truck = MakeCar("F102", 0);
    ASSERT_NE(truck, nullptr);
    truck->SetPosition(kEntryX + 30, kEntryY, false, 4);
    CMiniMap* map = Game()->m_pMiniMap;
    ASSERT_EQ(map->GetState(), CMiniMap::kClosed);
    // The engine at the level's edge, as the overview holds a vehicle whose way is done.
    auto engine = std::make_unique<COverviewEntry>();
    engine->m_pCarType = g_pTypeHolder->FindCarType("F101", false);
    ASSERT_NE(engine->m_pCarType, nullptr);
    engine->m_iRoute = COverviewEntry::kRouteRoad;
    ASSERT_TRUE(dynamic_cast<CLocOverview*>(g_pLocOverview)->PushVehicle(std::move(engine)));
    RunUntil([] { return false; }, 40);
    EXPECT_EQ(World()->m_iF101Count, 0) << "the place is taken";
    EXPECT_EQ(map->GetState(), CMiniMap::kClosed) << "no fire engine, no map";

    truck->SetPosition(kEntryX + 600, kEntryY - 300, false, 4);
    ASSERT_TRUE(WaitFor([&] { return World()->m_iF101Count == 1; }, 100)) << "the engine comes in";
    ASSERT_TRUE(RunUntil([&] { return map->GetState() == CMiniMap::kOpen; }, 40)) << "state " << map->GetState();
    const int32_t cameraX = Game()->m_iCameraX;
    Click(map->GetX() + map->GetMapOffsetX() + 5, map->GetY() + map->GetMapOffsetY() + 50);
    EXPECT_NE(Game()->m_iCameraX, cameraX) << "the click on the map moves the view";
}

} // namespace

// The road of an order through the world view with the real skills and actions: a
// firefighter selected by a click is sent walking by a right-click on the ground and
// into the fire engine by a right-click on it; the engine, selected, opens the skill
// menu on itself, and its "Aussteigen" row lets the crew out.
#include "Action/CrewFixture.h"
#include "Base/Config.h"
#include "Cursors/Cursors.h"
#include "Platform/Messages.h"
#include "Screens/View/GameView.h"
#include "Screens/View/SkillMenu.h"
#include "Skill/MoveSkills.h"
#include "Skill/SkillScope.h"
#include "World/HelpSys.h"

#include <memory>

using namespace Platform;

namespace kv2test {
namespace {

class OrderScene : public CrewTest {
protected:
    void SetUp() override {
        CrewTest::SetUp();
        if (IsSkipped())
            return;
        m_SavedConfig = g_Config;
        g_Config.ScreenWidth = 1024;
        g_Config.ScreenHeight = 768;
        g_pHelpSys = &help;
        view = std::make_unique<CGameView>();
        g_pCurrentLocation = view.get();
        view->Init();
        view->m_pWorld = world.get();
        view->m_iLevelWidth = 300;
        view->m_iLevelHeight = 600;
        view->m_iCameraX = view->m_iScrollX = 800;
        view->m_iCameraY = view->m_iScrollY = 800;
    }
    void TearDown() override {
        if (view) {
            view->m_pWorld = nullptr;
            view.reset();
            g_Config = m_SavedConfig;
        }
        g_pHelpSys = nullptr;
        CrewTest::TearDown();
    }
    bool Send(uint32_t message, int x, int y) { return HandleScreenMessage(view.get(), message, 0, MakeLParam(x, y)); }
    // The pointer over an object at its screen point: the frame's hover test names it.
    void PointAt(CBaseObject* object, int x, int y) {
        Send(WM_MOUSEMOVE, x, y);
        view->m_pHovered = object ? object->m_ppHandle : nullptr;
        view->m_iHoverX = x;
        view->m_iHoverY = y;
        view->ChooseCursor();
    }
    void Press(uint32_t down, uint32_t up, int x, int y) {
        Send(down, x, y);
        Send(up, x, y);
    }
    // A world point as the view shows it at zoom 1.
    static int ScreenX(float x) { return static_cast<int>(x) - 800; }
    static int ScreenY(float y) { return static_cast<int>(y) - 800; }

    SkillScope skills{[this] {
        return view ? SSkillPoint{view->m_iOrderX + view->m_iCameraX, view->m_iOrderY + view->m_iCameraY}
                    : SSkillPoint{};
    }};
    CHelpSys help;
    std::unique_ptr<CGameView> view;

private:
    CConfig m_SavedConfig;
};

TEST_F(OrderScene, SelectSendBoardAndLetTheCrewOutThroughTheView) {
    if (IsSkipped())
        return;
    CCar* engine = Make(DoorVehicle("F101", 2), 2, 1600, 1000, 4);
    PersonType("Firefighter")->m_ppCanGoInCar = {"F101"};
    CPerson* firefighter = Unit("Firefighter", 1000, 1000);
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(firefighter, nullptr);
    engine->SetupSkills();
    firefighter->SetupSkills();

    // A click selects the firefighter.
    PointAt(firefighter, ScreenX(1000), ScreenY(990));
    Press(WM_LBUTTONDOWN, WM_LBUTTONUP, ScreenX(1000), ScreenY(990));
    ASSERT_EQ(view->m_iSelected, 1);
    EXPECT_EQ(firefighter->m_bSelected, 1);

    // A right-click on open ground sends it walking there.
    PointAt(nullptr, ScreenX(1300), ScreenY(1100));
    EXPECT_STREQ(view->GetCursor()->szPath, "data/cursors/go.tga");
    Press(WM_RBUTTONDOWN, WM_RBUTTONUP, ScreenX(1300), ScreenY(1100));
    EXPECT_FALSE(view->m_pSkillMenu->m_bOpen);
    RunOut(firefighter, 2000);
    EXPECT_NEAR(firefighter->m_fPosX, 1300, 8);
    EXPECT_NEAR(firefighter->m_fPosY, 1100, 8);

    // A right-click on the engine boards it.
    PointAt(engine, ScreenX(1600), ScreenY(990));
    Press(WM_RBUTTONDOWN, WM_RBUTTONUP, ScreenX(1600), ScreenY(990));
    ASSERT_FALSE(view->m_pSkillMenu->m_bOpen) << "boarding is the one skill on the engine";
    RunOut(firefighter, 2000);
    EXPECT_EQ(firefighter->m_iLayer, 1) << "boarded";
    RunOut(engine, 200);

    // The engine selected and right-clicked opens the menu at the pointer.
    PointAt(engine, ScreenX(1600), ScreenY(990));
    Press(WM_LBUTTONDOWN, WM_LBUTTONUP, ScreenX(1600), ScreenY(990));
    ASSERT_EQ(view->m_iSelected, 1);
    EXPECT_EQ(view->m_pSelected[0], engine->m_ppHandle) << "the boarded firefighter left the selection";
    Press(WM_RBUTTONDOWN, WM_RBUTTONUP, ScreenX(1600), ScreenY(990));
    CSkillMenu* menu = view->m_pSkillMenu;
    ASSERT_TRUE(menu->m_bOpen);
    EXPECT_EQ(menu->GetX(), ScreenX(1600));
    EXPECT_EQ(menu->GetY(), ScreenY(990));
    CSkill* out = GetSkill(SkillSlotOf<CSkill_CrewGetOut>());
    int32_t x = 0, y = 0;
    menu->GetSkillIconPosition(out, &x, &y);
    ASSERT_NE(x, -100) << "the menu offers Aussteigen";

    // A right-click beside it closes it; opened again, the row lets the crew out.
    Press(WM_RBUTTONDOWN, WM_RBUTTONUP, x + 100, y);
    EXPECT_FALSE(menu->m_bOpen);
    Press(WM_RBUTTONDOWN, WM_RBUTTONUP, ScreenX(1600), ScreenY(990));
    ASSERT_TRUE(menu->m_bOpen);
    Send(WM_MOUSEMOVE, x + 17, y + 17);
    EXPECT_EQ(help.m_pTooltip.value_or(""), "Aussteigen");
    Press(WM_LBUTTONDOWN, WM_LBUTTONUP, x + 17, y + 17);
    EXPECT_FALSE(menu->m_bOpen);
    RunOut(engine, 200);
    EXPECT_TRUE(engine->IsCarEmpty()) << "the crew got out";
    EXPECT_EQ(firefighter->m_iLayer, 0);
}

// Outside the frame and the tick the current world is not the view's (in the game it is
// whatever the last scope left); an order given through the view still acts in it.
TEST_F(OrderScene, AVehicleSentHomeThroughTheMenuDrivesToItsLevelsReturnPointAndLeaves) {
    if (IsSkipped())
        return;
    for (auto& point : world->m_Settings.aiArrivals) {
        point[0] = 2000;
        point[1] = 1000;
    }
    CCar* engine = Make(DoorVehicle("F101", 2), 2, 1600, 1000, 4);
    PersonType("Firefighter")->m_ppCanGoInCar = {"F101"};
    CPerson* firefighter = Unit("Firefighter", 1300, 1000);
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(firefighter, nullptr);
    engine->SetupSkills();
    firefighter->SetupSkills();
    PointAt(firefighter, ScreenX(1300), ScreenY(990));
    Press(WM_LBUTTONDOWN, WM_LBUTTONUP, ScreenX(1300), ScreenY(990));
    PointAt(engine, ScreenX(1600), ScreenY(990));
    Press(WM_RBUTTONDOWN, WM_RBUTTONUP, ScreenX(1600), ScreenY(990));
    RunOut(firefighter, 2000);
    ASSERT_EQ(firefighter->m_iLayer, 1) << "boarded";
    RunOut(engine, 200);

    PointAt(engine, ScreenX(1600), ScreenY(990));
    Press(WM_LBUTTONDOWN, WM_LBUTTONUP, ScreenX(1600), ScreenY(990));
    ASSERT_EQ(view->m_pSelected[0], engine->m_ppHandle);
    Press(WM_RBUTTONDOWN, WM_RBUTTONUP, ScreenX(1600), ScreenY(990));
    CSkillMenu* menu = view->m_pSkillMenu;
    ASSERT_TRUE(menu->m_bOpen);
    int32_t x = 0, y = 0;
    menu->GetSkillIconPosition(GetSkill(SkillSlotOf<CSkill_ReturnToBase>()), &x, &y);
    ASSERT_NE(x, -100) << "the menu offers Zurück zur Basis";
    // Between frames and ticks another world may be current: the router makes the view's
    // world current for the message.
    SetCurrentWorld(nullptr);
    Send(WM_MOUSEMOVE, x + 17, y + 17);
    Press(WM_LBUTTONDOWN, WM_LBUTTONUP, x + 17, y + 17);
    SetCurrentWorld(world.get());
    CBaseObject** handle = engine->m_ppHandle;
    for (int i = 0; i < 3000 && *handle; ++i)
        world->Update();
    EXPECT_EQ(*handle, nullptr) << "the engine reached the return point and left the level";
}

// The doctor who treated a casualty and the firefighter who cut it free stand on the two
// points from which it is taken up; a paramedic ordered to take it up goes beside them.
TEST_F(OrderScene, AParamedicTakesUpACasualtyWhileRescuersStandOnBothPointsBesideIt) {
    if (IsSkipped())
        return;
    CPerson* injured = Unit("Civil - Man1", 1300, 1000, kRoleCivilian);
    CPerson* paramedic = Unit("Paramedic", 1000, 1000);
    ASSERT_TRUE(injured && paramedic);
    injured->m_bInjured = 1;
    injured->m_iMedicalState = 2;
    injured->SetDirection(2);
    paramedic->SetupSkills();
    for (int32_t side : {6, 14}) {
        int32_t x = 0, y = 0;
        paramedic->GetPointBesideObject(injured->m_ppHandle, side, &x, &y);
        ASSERT_NE(Unit(side == 6 ? "Doctor" : "Firefighter", static_cast<float>(x), static_cast<float>(y)), nullptr);
    }

    PointAt(paramedic, ScreenX(1000), ScreenY(990));
    Press(WM_LBUTTONDOWN, WM_LBUTTONUP, ScreenX(1000), ScreenY(990));
    ASSERT_EQ(view->m_iSelected, 1);
    PointAt(injured, ScreenX(1300), ScreenY(1000));
    Press(WM_RBUTTONDOWN, WM_RBUTTONUP, ScreenX(1300), ScreenY(1000));
    ASSERT_FALSE(view->m_pSkillMenu->m_bOpen);
    RunOut(paramedic, 3000);
    EXPECT_EQ(injured->m_ppLink, paramedic->m_ppHandle) << "taken up";
    EXPECT_EQ(paramedic->m_pType->m_pName, "ParamedicWithInjured");
}

} // namespace
} // namespace kv2test

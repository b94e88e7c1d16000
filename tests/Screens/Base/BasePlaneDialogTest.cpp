// The aircraft dispatch dialog of the base screen: the target on the game screen's map,
// scrolling the game view, confirmation and the game world drawn into its window.
#include "Screens/Base/BaseCarDialogFixture.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "writers/ObjectTypeWriter.h"

using namespace kv2test;

namespace {

// The world's daylight may tint the picture; green stays green.
bool Green(uint32_t rgb) { return (rgb >> 8 & 0xFF) > 128 && (rgb >> 16 & 0xFF) < 64 && (rgb & 0xFF) < 64; }

class BasePlaneDialogTest : public BaseDialogTest {
protected:
    // A failed ASSERT leaves only the SetUp it stands in, so the check after the base call keeps
    // this one from building on a half-made fixture. F111 is given a price of 2000, which takes
    // the starting 5000 down to 3000 whenever the dialog opens.
    void SetUp() override {
        BaseDialogTest::SetUp();
        if (Stopped())
            return;
        plane = Car("F111", 2000, 0, 1);
        ASSERT_NE(plane, nullptr);
        // A game level of 40 x 120 tiles: 2560 x 1920 world units.
        game->m_iLevelWidth = 40;
        game->m_iLevelHeight = 120;
        game->m_pWorld->SetLevelSize(40, 120);
        game->m_pWorld->m_iTileCount = 1;
        // The scroll position is the view's top left corner. With a 1024 x 768 view its middle is
        // 400 + 512 = 912 and 300 + 384 = 684, the target expected when nothing is clicked.
        game->ScrollTo(400, 300, true);
    }
    // The ASSERT here returns from this helper alone. A dialog that failed to open is recorded as
    // a failure, but the calling test still runs on.
    void Open() {
        planeDialog->Open(Vehicle(plane));
        ASSERT_TRUE(planeDialog->IsOpen());
    }
    // Coordinates are window pixels counted from the map window's corner, not world units. The
    // window shows 1024 world units on 320 pixels, so one pixel stands for 3.2 units.
    void ClickMap(int x, int y) { ClickOn(planeDialog, CBasePlaneDialog::kMapX + x, CBasePlaneDialog::kMapY + y); }
    void RightClickOn(int x, int y) {
        const intptr_t at = Platform::MakeLParam(planeDialog->GetX() + x, planeDialog->GetY() + y);
        Send(Platform::WM_RBUTTONDOWN, 0, at);
        Send(Platform::WM_RBUTTONUP, 0, at);
    }
    // One tick of the dialog and of the game view, as the base screen's update runs both.
    void ScrollTicks(int n) {
        for (int i = 0; i < n; ++i) {
            planeDialog->Update(true);
            game->Update(true);
        }
    }

    CCarType* plane = nullptr;
};

TEST_F(BasePlaneDialogTest, OpeningChargesHidesTheBaseAndAimsAtTheMiddleOfTheGameView) {
    Open();
    EXPECT_EQ(base->GetModalWidget(), planeDialog);
    // Centred on the 1024 x 768 screen, the 610 x 330 dialog starts at 512 - 305 = 207 and 384 -
    // 165 = 219.
    EXPECT_EQ(planeDialog->GetX(), 1024 / 2 - 610 / 2);
    EXPECT_EQ(planeDialog->GetY(), 768 / 2 - 330 / 2);
    EXPECT_EQ(Money(), 3000);
    EXPECT_TRUE(base->m_bHideWorld);
    EXPECT_NE(planeDialog->m_pBackground, nullptr) << "the snapshot of the screen";
    EXPECT_EQ(planeDialog->m_iTargetX, 512 + 400);
    EXPECT_EQ(planeDialog->m_iTargetY, 384 + 300);
    // This point lies on the OK button. The tests that cancel click 100 pixels further right, at
    // 200, 300.
    ClickOn(planeDialog, 100, 300);
    EXPECT_FALSE(planeDialog->IsOpen());
    EXPECT_FALSE(base->m_bHideWorld);
    EXPECT_EQ(planeDialog->m_pBackground, nullptr);
    EXPECT_EQ(base->GetModalWidget(), nullptr);
    EXPECT_EQ(Money(), 3000) << "OK keeps the price";
    EXPECT_EQ(planeDialog->m_iTargetX, 912) << "no click: the middle as it was at opening";
    EXPECT_EQ(planeDialog->m_iTargetY, 684);
}

TEST_F(BasePlaneDialogTest, AClickInTheMapWindowSetsTheTargetAndTransparentPartsElseDoNothing) {
    Open();
    ClickMap(100, 50);
    // The click is scaled to world units and then moved by the scroll position: 100 * 1024 / 320 =
    // 320, plus 400 gives 720. Likewise 50 becomes 160, plus 300 gives 460.
    EXPECT_EQ(planeDialog->m_iTargetX, 100 * 1024 / 320 + 400);
    EXPECT_EQ(planeDialog->m_iTargetY, 50 * 1024 / 320 + 300);
    // The picture's open top-right corner lies outside the map window.
    ClickOn(planeDialog, 600, 10);
    EXPECT_TRUE(planeDialog->IsOpen());
    EXPECT_EQ(planeDialog->m_iTargetX, 720);
    EXPECT_EQ(planeDialog->m_iTargetY, 460);
    Send(Platform::WM_MOUSEMOVE, 0, Platform::MakeLParam(planeDialog->GetX() + 300, planeDialog->GetY() + 100));
    EXPECT_EQ(base->GetCursor(), &g_aCursors[5]) << "the aiming cursor over the map";
    // Return confirms like the OK button, and closing must leave the target fields untouched.
    KeyUp(Platform::VK_RETURN);
    EXPECT_FALSE(planeDialog->IsOpen());
    EXPECT_EQ(planeDialog->m_iTargetX, 720) << "the base screen reads the target after OK";
}

TEST_F(BasePlaneDialogTest, CancelEscAndARightClickGiveTheMoneyBack) {
    // The rounds are the cancel button, Esc and a right click. Each must refund the full price of
    // 2000 and show the base world again.
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        mission.m_iMoney = 5000;
        Open();
        ASSERT_EQ(Money(), 3000);
        if (how == 0)
            ClickOn(planeDialog, 200, 300);
        else if (how == 1)
            KeyUp(Platform::VK_ESCAPE);
        else
            RightClickOn(100, 200);
        EXPECT_FALSE(planeDialog->IsOpen());
        EXPECT_EQ(Money(), 5000);
        EXPECT_FALSE(base->m_bHideWorld);
    }
}

TEST_F(BasePlaneDialogTest, InTheTutorialCancelEscAndRightClickDoNothing) {
    // With the tutorial flag set, none of the three ways out may close the dialog or refund the
    // price, so the money stays at 3000.
    mission.m_bTutorial = 1;
    Open();
    ClickOn(planeDialog, 200, 300);
    KeyUp(Platform::VK_ESCAPE);
    RightClickOn(100, 200);
    EXPECT_TRUE(planeDialog->IsOpen());
    EXPECT_EQ(Money(), 3000);
    mission.m_bTutorial = 0;
}

TEST_F(BasePlaneDialogTest, ArrowKeysScrollTheGameViewToItsLimits) {
    // The first pair is the scroll position after one tick, a step of 20 units; the last pair is
    // the position once the view has run into its limit.
    struct Case {
        uint32_t key;
        int32_t firstX, firstY, lastX, lastY;
    };
    // Right: (2 * 40 * 32) - 1024 - 32; down: 120 * 16 - 768 - 32; left 32, up 16.
    const Case cases[] = {
        {kKeyRight, 420, 300, 1504, 300},
        {kKeyDown, 400, 320, 400, 1120},
        {kKeyLeft, 380, 300, 32, 300},
        {kKeyUp, 400, 280, 400, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        game->ScrollTo(400, 300, true);
        Open();
        Key(c.key);
        ScrollTicks(1);
        EXPECT_EQ(game->m_iScrollX, c.firstX);
        EXPECT_EQ(game->m_iScrollY, c.firstY);
        // At 20 units a tick the longest way, from 400 to 1504, takes 56 ticks, so 100 more reach
        // the limit in every row.
        ScrollTicks(100);
        EXPECT_EQ(game->m_iScrollX, c.lastX);
        EXPECT_EQ(game->m_iScrollY, c.lastY);
        EXPECT_EQ(game->m_iCameraX, c.lastX) << "the camera follows";
        KeyUp(c.key);
        const int32_t x = game->m_iScrollX, y = game->m_iScrollY;
        ScrollTicks(3);
        EXPECT_EQ(game->m_iScrollX, x) << "released";
        EXPECT_EQ(game->m_iScrollY, y);
        planeDialog->Close();
    }
}

TEST_F(BasePlaneDialogTest, TheArrowPadScrollsWhileHeldOnAnArrow) {
    Open();
    const int upX = CBasePlaneDialog::kPadX + 40, upY = CBasePlaneDialog::kPadY + 10;
    const intptr_t at = Platform::MakeLParam(planeDialog->GetX() + upX, planeDialog->GetY() + upY);
    // The move has to come first, because it picks the direction under the pointer; the button
    // press then starts the scrolling.
    Send(Platform::WM_MOUSEMOVE, 0, at);
    EXPECT_EQ(planeDialog->m_iDirection, CBasePlaneDialog::kUp);
    Send(Platform::WM_LBUTTONDOWN, 0, at);
    ScrollTicks(2);
    // Two ticks of 20 units up take 300 to 260. After the release two more ticks must leave it
    // there.
    EXPECT_EQ(game->m_iScrollY, 260);
    Send(Platform::WM_LBUTTONUP, 0, at);
    ScrollTicks(2);
    EXPECT_EQ(game->m_iScrollY, 260);
    // Between the arrows no direction is chosen.
    Send(Platform::WM_MOUSEMOVE, 0,
         Platform::MakeLParam(planeDialog->GetX() + CBasePlaneDialog::kPadX + 40,
                              planeDialog->GetY() + CBasePlaneDialog::kPadY + 40));
    EXPECT_EQ(planeDialog->m_iDirection, CBasePlaneDialog::kNone);
}

TEST_F(BasePlaneDialogTest, ADialogWhosePlaneLeftTheBaseWorldClosesAtItsNextDraw) {
    Open();
    {
        // The inner block ends the scope object before the dialog draws, so the world is switched
        // only for the clearing.
        CCurrentWorldScope scope(base->m_pWorld);
        base->m_pWorld->Clear(true);
    }
    // The dialog still refers to a vehicle that is gone. Drawing must notice this, close it and
    // undo the modal state and the hidden world.
    planeDialog->Draw();
    EXPECT_FALSE(planeDialog->IsOpen());
    EXPECT_EQ(base->GetModalWidget(), nullptr);
    EXPECT_FALSE(base->m_bHideWorld);
    carDialog->Open(Vehicle(Car("F101", 100, 2)));
    {
        CCurrentWorldScope scope(base->m_pWorld);
        base->m_pWorld->Clear(true);
    }
    // For the vehicle dialog it is a click, not a Draw call, that follows the clearing and has to
    // close it. Click takes screen coordinates, hence the dialog's position is added.
    Click(carDialog->GetX() + 100, carDialog->GetY() + 330);
    EXPECT_FALSE(carDialog->IsOpen());
    EXPECT_EQ(base->GetModalWidget(), nullptr);
}

TEST_F(BasePlaneDialogTest, ThePlanePictureOpensItsDatabaseEntry) {
    known = "F111";
    Open();
    ClickOn(planeDialog, 80, 70);
    EXPECT_EQ(shownEntry, "F111");
    EXPECT_FALSE(planeDialog->IsOpen());
    // Leaving through the picture counts as cancelling: the 2000 charged at opening come back.
    EXPECT_EQ(Money(), 5000);
}

TEST_F(BasePlaneDialogTest, TheGameWorldShowsScaledInTheMapWindowWithTheTargetSign) {
    kv2w::ObjectTypeFile t;
    t.name = "Gruen";
    t.category = "Misc";
    t.footprint = kv2w::RectPolygon(-60, -60, 60, 60);
    t.pictures[kPicNormal] = kv2w::BoxGraphic(120, 120, 0xF0F0);
    ASSERT_TRUE(kv2w::WriteObjectType(Game(), t));
    CObjectType* green = types.LoadObjectType("Gruen", "Misc", kOnDemand);
    ASSERT_NE(green, nullptr);
    CBaseObject** slot = nullptr;
    {
        CCurrentWorldScope scope(game->m_pWorld);
        // Relative to the camera the object stands at 200, 600, inside the 1024 x 768 view, so it
        // must appear in the small window too.
        slot = game->m_pWorld->CreateObject(green, 400 + 200, 300 + 600);
    }
    ASSERT_NE(slot, nullptr);
    const auto& o = static_cast<CObject&>(**slot);
    const CBankFrame* f = o.m_pPicture->GetFrame(o.m_iFrame);
    // The picture's middle in world units relative to the game camera, then in the window.
    const float z = 320.0f / 1024.0f;
    // The picture's middle is the draw position plus the frame's offset plus half the image, less
    // the camera's 400 and 300. In y the object's height is also taken off, since higher objects
    // are drawn further up.
    const int wx = static_cast<int>(o.m_fDrawX) + f->iXOffset + o.GetImageWidth() / 2 - 400;
    const int wy = static_cast<int>(o.m_fDrawY) - o.m_iHeight + f->iYOffset + o.GetImageHeight() / 2 - 300;
    Open();
    const int left = planeDialog->GetX() + CBasePlaneDialog::kMapX, top = planeDialog->GetY() + CBasePlaneDialog::kMapY;
    ASSERT_TRUE(BeginTestFrame(0xFF000000u));
    base->Draw();
    base->Render(false);
    // World distances shrink by 0.3125: 200 units right of the camera, for example, become 62
    // pixels after truncation.
    const uint32_t inWindow = PixelAt(left + static_cast<int>(wx * z), top + static_cast<int>(wy * z));
    EXPECT_TRUE(Green(inWindow)) << std::hex << inWindow << ": the object in the window";
    EXPECT_EQ(PixelAt(planeDialog->GetX() + 5, planeDialog->GetY() + 5), 0x28303Cu) << "the dialog's panel";
    // Drawing the game world inside the dialog must leave the current screen, the configured width
    // and the game's zoom as they were.
    EXPECT_EQ(g_pCurrentLocation, base) << "the game screen was current only while it drew";
    EXPECT_EQ(g_Config.ScreenWidth, 1024);
    EXPECT_FLOAT_EQ(game->m_fZoom, 1.0f);

    // The target sign: 16 up and left of the target's point in the window.
    ClickMap(100, 50);
    ASSERT_TRUE(BeginTestFrame(0xFF000000u));
    base->Render(false);
    // The sign's corner is at 100 - 16 = 84 and 50 - 16 = 34 in the window. Probing 16 right and 2
    // down from there reads pixel 100, 36.
    EXPECT_EQ(PixelAt(left + 100 - 16 + 16, top + 50 - 16 + 2), 0xFF2020u) << "the sign's upright";
}

} // namespace

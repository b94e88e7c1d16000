/*
 * Runs buttons, progress bar, alpha mask, scroll bar and check box against a real device and small
 * pictures written for each test. The fixture points the global game path at a temporary
 * directory, so the widgets load their pictures by the usual relative names. Mouse handlers are
 * called directly with screen coordinates, and a recording screen collects the commands the
 * widgets send to their owner. The scroll bar fixture builds on the first one and adds arrow
 * pictures, the MPG manager and control over clock and keys.
 */
#include "Base/Config.h"
#include "Platform/Messages.h"
#include "Ui/Location.h"
#include "Ui/UIAlphaMask.h"
#include "Ui/UIButton.h"
#include "Ui/UIProgressBar.h"
#include "support/GraphicsSupport.h"
#include "support/TestSupport.h"
#include "writers/Pictures.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Keeps the sender of every command, so a test can count how often a widget reported to its owner.
struct CommandScreen : CLocation {
    bool OnWidgetCommand(CUIWidget* w) override {
        commands.push_back(w);
        return true;
    }
    std::vector<CUIWidget*> commands;
};

// A 20 x 10 picture whose left half is transparent.
std::string HalfOpaque() {
    std::vector<uint32_t> px(200);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            px[static_cast<size_t>(y * 20 + x)] = x < 10 ? 0x00000000u : 0xFFFF0000u;
    return kv2w::TgaBytes(20, 10, px.data());
}

class StandardWidgets : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kv2test::UseDevice());
        // Starting from a default configuration keeps settings of earlier tests out. The path has
        // to be set before a widget is built, as its constructor loads the pictures.
        g_Config = CConfig();
        std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", dir.Path().c_str());
        dir.Write("data/btn.tga", HalfOpaque());
        dir.Write("data/btn_high.tga", HalfOpaque());
        std::vector<uint32_t> small(4, 0xFFFFFFFFu);
        dir.Write("data/btn_pressed.tga", kv2w::TgaBytes(2, 2, small.data())); // another size: dropped
    }
    // The temporary directory goes away with the fixture, so the global path must not keep
    // pointing at it.
    void TearDown() override { g_Config = CConfig(); }
    kv2test::TempDir dir;
    kv2test::MessageBoxCapture boxes;
    CommandScreen screen;
};

TEST_F(StandardWidgets, PictureButtonIsHitOnlyOnOpaquePixels) {
    // With the button at (100, 50), the point (105, 55) is picture pixel (5, 5) in the transparent
    // half and (115, 55) is pixel (15, 5) in the opaque one.
    CUIButton b(&screen, 100, 50, "data/btn", false);
    ASSERT_TRUE(b.HasPictures());
    EXPECT_EQ(b.GetWidth(), 20);
    EXPECT_EQ(b.GetHeight(), 10);
    EXPECT_FALSE(b.OnLButtonDown(105, 55)); // transparent
    EXPECT_FALSE(b.IsPressed());
    EXPECT_TRUE(b.OnLButtonDown(115, 55));
    EXPECT_TRUE(b.IsPressed());
    EXPECT_TRUE(b.OnLButtonUp(115, 55));
    EXPECT_FALSE(b.IsPressed());
    // The command is sent by the release; the press alone only changes the look.
    ASSERT_EQ(screen.commands.size(), 1u);
    // Pressing, moving off and releasing tells nobody.
    b.OnLButtonDown(115, 55);
    b.OnMouseMove(300, 300);
    EXPECT_FALSE(b.OnLButtonUp(300, 300));
    EXPECT_EQ(screen.commands.size(), 1u);
    // The pressed picture of the wrong size was dropped without a message box.
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(StandardWidgets, AResizedButtonStillTestsItsOwnPicture) {
    CUIButton b(&screen, 100, 50, "data/btn", false);
    // The picture is not stretched for the test. Scaled to a width of 40, x = 15 would fall on
    // column 7, which is transparent. (130, 55) is pixel (30, 5) and (115, 70) is pixel (15, 20),
    // both beyond 20 x 10.
    b.SetSize(40, 30);
    EXPECT_TRUE(b.OnLButtonDown(115, 55)); // opaque in the 20 x 10 picture
    EXPECT_FALSE(b.OnLButtonDown(105, 55));
    EXPECT_FALSE(b.OnLButtonDown(130, 55)); // inside the widget, beyond the picture
    EXPECT_FALSE(b.OnLButtonDown(115, 70));
}

TEST_F(StandardWidgets, AnOwnerMayRemoveTheButtonItWasToldOf) {
    struct RemovingScreen : CLocation {
        bool OnWidgetCommand(CUIWidget* w) override {
            // The button is deleted while its own OnLButtonUp is still running. That method may
            // therefore touch no member once it has told the owner, and has to return true without
            // looking at the button.
            delete w;
            ++commands;
            return true;
        }
        int commands = 0;
    } owner;
    auto* b = new CUIButton(&owner, 100, 50, "data/btn", false);
    ASSERT_TRUE(b->OnLButtonDown(115, 55));
    EXPECT_TRUE(b->OnLButtonUp(115, 55));
    EXPECT_EQ(owner.commands, 1);
}

TEST_F(StandardWidgets, ToggleStaysPressedAndMissingPicturesGiveAPlainButton) {
    CUIButton t(&screen, 0, 0, "data/btn", true);
    t.OnLButtonDown(15, 5);
    t.OnLButtonUp(15, 5);
    EXPECT_TRUE(t.IsPressed());
    CUIButton plain(&screen, 0, 0, "data/none", true);
    EXPECT_FALSE(plain.HasPictures());
    EXPECT_EQ(plain.GetWidth(), 120);
    EXPECT_EQ(plain.GetHeight(), 25);
    // The picture reader reports the missing file, then the button reports itself.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text, "src/Ui/UIButton(22): Failed creating button from \"data/none\"");
    plain.OnLButtonDown(1, 1);
    plain.OnLButtonUp(1, 1);
    EXPECT_FALSE(plain.IsPressed()); // the plain path leaves the toggle unset
}

TEST_F(StandardWidgets, ProgressBarSetupAndFill) {
    CUIProgressBar bar(&screen, 0, 0, 1, 1);
    // The four numbers are left, top, right and bottom edges and replace the geometry given to the
    // constructor.
    bar.Setup("x", 0, 85, 485, 934, 544);
    EXPECT_EQ(bar.m_iMaximum, 1);
    // inset = min(849 * 0.15, 59 * 0.15) = 8
    EXPECT_EQ(bar.m_iInnerLeft, 93);
    EXPECT_EQ(bar.m_iInnerTop, 493);
    EXPECT_EQ(bar.m_iInnerRight, 926);
    EXPECT_EQ(bar.m_iInnerBottom, 536);
    bar.m_iValue = 1;
    // Equal start and end colours take the gradient out of the check, so the pixel read tells only
    // whether the bar is filled there.
    bar.m_dwStartColor = 0xFF0000FFu;
    bar.m_dwEndColor = 0xFF0000FFu;
    ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
    bar.Draw();
    EXPECT_EQ(kv2test::PixelAt(500, 510), 0x0000FFu); // full at value 1
    // x = 90 is inside the bar, which starts at 85, but in the 8-pixel inset before 93, so it
    // keeps the background.
    EXPECT_EQ(kv2test::PixelAt(90, 510), 0x000000u);
}

TEST_F(StandardWidgets, AlphaMaskEdges) {
    CUIAlphaMask m;
    // A failed load leaves the mask usable: the same object loads another picture next.
    EXPECT_FALSE(m.Load(dir.File("data/none.tga").c_str()));
    ASSERT_TRUE(m.Load(dir.File("data/btn.tga").c_str()));
    EXPECT_FALSE(m.Test(5, 5));
    EXPECT_TRUE(m.Test(15, 5));
    // Column 20 and row 10 are the first ones outside. They and negative coordinates count as
    // transparent instead of being read.
    EXPECT_FALSE(m.Test(20, 5));
    EXPECT_FALSE(m.Test(15, 10));
    EXPECT_FALSE(m.Test(-1, 0));
}

} // namespace

#include "Base/MPGManager.h"
#include "Platform/Clock.h"
#include "Platform/Input.h"
#include "Ui/UICheckBox.h"
#include "Ui/UIScrollBar.h"

namespace {

class ScrollBarTest : public StandardWidgets {
protected:
    void SetUp() override {
        // Comes first because it sets the game path and the directory used below.
        StandardWidgets::SetUp();
        std::vector<uint32_t> arrow(13 * 13, 0xFFFFFFFFu);
        dir.Write("data/database/scrl_up.tga", kv2w::TgaBytes(13, 13, arrow.data()));
        dir.Write("data/database/scrl_down.tga", kv2w::TgaBytes(13, 13, arrow.data()));
        g_pMPGManager = new CMPGManager();
        g_pMPGManager->Init();
    }
    void TearDown() override {
        delete g_pMPGManager;
        g_pMPGManager = nullptr;
        // Key states and clock are global. Left as they are, a held button or a stopped clock
        // would reach the next test.
        Platform::ResetKeyStates();
        Platform::Clock::SetManual(false);
        StandardWidgets::TearDown();
    }
};

TEST_F(ScrollBarTest, ThumbGeometryDragAndArrows) {
    {
        // 126 less two arrows of 13 pixels leaves 100. The thumb is track * track / (track +
        // maximum) = 10000 / 200 = 50, and the remaining 50 pixels of travel over 100 units give
        // 0.5.
        CUIScrollBar bar(&screen, 100, 100, 126); // track of 100 pixels
        bar.SetMax(100);
        EXPECT_EQ(bar.m_iThumbHeight, 50);
        EXPECT_FLOAT_EQ(bar.m_fPixelsPerUnit, 0.5f);
        ASSERT_TRUE(kv2test::BeginTestFrame());
        bar.Draw();
        EXPECT_EQ(bar.m_iThumbTop, 113);
        // Grab the thumb, drag to the bottom: the whole range.
        EXPECT_TRUE(bar.OnLButtonDown(105, 120));
        // While dragging, the bar is the modal widget, so it keeps getting moves that leave its
        // area. Releasing the button ends that.
        EXPECT_EQ(screen.GetModalWidget(), &bar);
        EXPECT_TRUE(bar.OnMouseMove(105, 400));
        EXPECT_EQ(bar.m_iPos, 100);
        EXPECT_TRUE(bar.OnMouseMove(105, 0));
        EXPECT_EQ(bar.m_iPos, 0);
        // The release is not reported as taken, although it ends the drag.
        EXPECT_FALSE(bar.OnLButtonUp(105, 0));
        EXPECT_EQ(screen.GetModalWidget(), nullptr);
        EXPECT_FALSE(bar.OnMouseMove(105, 300));
        // Holding the up arrow steps by 2 but never below the minimum.
        bar.m_iPos = 3;
        // The clock is frozen before the press, so the wait for the first repeat is counted from a
        // known time.
        Platform::Clock::SetManual(true, 1000);
        EXPECT_TRUE(bar.OnLButtonDown(105, 105));
        // The press itself steps by 1, from 3 to 2; the first repeat then takes 2 more and reaches
        // 0.
        EXPECT_EQ(bar.m_iPos, 2);
        // Key 1 is the left mouse button. Update polls its state, so the press handler alone would
        // not repeat.
        Platform::SetKeyDown(1, true);
        Platform::Clock::Advance(10);
        EXPECT_TRUE(bar.Update(true));
        EXPECT_EQ(bar.m_iPos, 0);
        EXPECT_FALSE(bar.Update(true)); // 9 ms or less since the last step
        Platform::Clock::Advance(10);
        bar.Update(true);
        EXPECT_EQ(bar.m_iPos, 0);
    }
    {
        // A range that starts above 0 still spans the whole track.
        CUIScrollBar ranged(&screen, 100, 100, 126);
        ranged.SetMin(50);
        ranged.SetMax(150);
        // t = 100: thumb 100 x 100 / 250 = 40, (100 - 40) / 100 = 0.6 pixels per unit.
        EXPECT_EQ(ranged.m_iThumbHeight, 40);
        EXPECT_FLOAT_EQ(ranged.m_fPixelsPerUnit, 0.6f);
        ranged.m_iPos = 50;
        ranged.Draw();
        EXPECT_EQ(ranged.m_iThumbTop, 113);
        EXPECT_TRUE(ranged.OnLButtonDown(105, 200)); // the track below the thumb: a page down
        // A page is as many units as the thumb has pixels: 50 + 40 = 90.
        EXPECT_EQ(ranged.m_iPos, 90);
        ranged.Draw();
        EXPECT_EQ(ranged.m_iThumbTop, 137); // 40 x 0.6 below the track's top
        // Grabbed 3 pixels below its top and dragged: 30 of the 60 pixels of travel is half the range.
        EXPECT_TRUE(ranged.OnLButtonDown(105, 140));
        EXPECT_TRUE(ranged.OnMouseMove(105, 146));
        EXPECT_EQ(ranged.m_iPos, 100);
        EXPECT_TRUE(ranged.OnMouseMove(105, 1000));
        EXPECT_EQ(ranged.m_iPos, 150);
        EXPECT_TRUE(ranged.OnMouseMove(105, 0));
        EXPECT_EQ(ranged.m_iPos, 50);
        ranged.OnLButtonUp(105, 0);
    }
    for (int height : {0, 13, 16, 20, 25, 26}) {
        SCOPED_TRACE(height);
        // Shorter than its arrows: no track and no thumb, and no division by zero.
        CUIScrollBar small(&screen, 0, 0, height);
        // This maximum makes track plus maximum exactly 0, the divisor of the thumb height: a
        // height of 16 gives a track of -10 and a maximum of 10.
        small.SetMax(26 - height);
        small.SetMax(10);
        EXPECT_EQ(small.m_iThumbHeight, 0);
        EXPECT_FLOAT_EQ(small.m_fPixelsPerUnit, 0.0f);
    }
    {
        // A bar without range draws its thumb over the whole track and drags without dividing by zero.
        CUIScrollBar empty(&screen, 0, 0, 126);
        empty.SetMax(0);
        // Set by hand, so that the move runs the drag arithmetic with 0 pixels per unit.
        empty.m_bDragging = true;
        EXPECT_TRUE(empty.OnMouseMove(5, 60));
        EXPECT_EQ(empty.m_iPos, 0);
        ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
        empty.Draw();
        EXPECT_EQ(kv2test::PixelAt(6, 60), 0xC0D0E0u);
    }
}

TEST_F(ScrollBarTest, CheckBoxTicksAndTellsItsOwner) {
    std::vector<uint32_t> px(16 * 16, 0xFF00FF00u);
    dir.Write("data/box.tga", kv2w::TgaBytes(16, 16, px.data()));
    // The two pictures differ in size on purpose. The box takes the larger width, 20, and the
    // larger height, 16, so either state fits. Both files are cut from one buffer, which holds 256
    // pixels and needs 200 here.
    dir.Write("data/box_checked.tga", kv2w::TgaBytes(20, 10, px.data()));
    CUICheckBox box(&screen, 10, 10, "data/box");
    EXPECT_EQ(box.GetWidth(), 20);
    EXPECT_EQ(box.GetHeight(), 16);
    EXPECT_FALSE(box.OnLButtonDown(40, 40));
    EXPECT_TRUE(box.OnLButtonDown(12, 12));
    EXPECT_TRUE(box.m_bTicked);
    EXPECT_EQ(screen.commands.size(), 1u);
}

} // namespace

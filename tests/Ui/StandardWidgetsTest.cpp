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
        g_Config = CConfig();
        std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", dir.Path().c_str());
        dir.Write("data/btn.tga", HalfOpaque());
        dir.Write("data/btn_high.tga", HalfOpaque());
        std::vector<uint32_t> small(4, 0xFFFFFFFFu);
        dir.Write("data/btn_pressed.tga", kv2w::TgaBytes(2, 2, small.data())); // another size: dropped
    }
    void TearDown() override { g_Config = CConfig(); }
    kv2test::TempDir dir;
    kv2test::MessageBoxCapture boxes;
    CommandScreen screen;
};

TEST_F(StandardWidgets, PictureButtonIsHitOnlyOnOpaquePixels) {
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
    ASSERT_EQ(screen.commands.size(), 1u);
    // Pressing, moving off and releasing tells nobody.
    b.OnLButtonDown(115, 55);
    b.OnMouseMove(300, 300);
    EXPECT_FALSE(b.OnLButtonUp(300, 300));
    EXPECT_EQ(screen.commands.size(), 1u);
    EXPECT_TRUE(boxes.boxes.empty());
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
    bar.Setup("x", 0, 85, 485, 934, 544);
    EXPECT_EQ(bar.m_iMaximum, 1);
    // inset = min(849 * 0.15, 59 * 0.15) = 8
    EXPECT_EQ(bar.m_iInnerLeft, 93);
    EXPECT_EQ(bar.m_iInnerTop, 493);
    EXPECT_EQ(bar.m_iInnerRight, 926);
    EXPECT_EQ(bar.m_iInnerBottom, 536);
    bar.m_iValue = 1;
    bar.m_dwStartColor = 0xFF0000FFu;
    bar.m_dwEndColor = 0xFF0000FFu;
    ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
    bar.Draw();
    EXPECT_EQ(kv2test::PixelAt(500, 510), 0x0000FFu); // full at value 1
    EXPECT_EQ(kv2test::PixelAt(90, 510), 0x000000u);
}

TEST_F(StandardWidgets, AlphaMaskEdges) {
    CUIAlphaMask m;
    EXPECT_FALSE(m.Load(dir.File("data/none.tga").c_str()));
    ASSERT_TRUE(m.Load(dir.File("data/btn.tga").c_str()));
    EXPECT_FALSE(m.Test(5, 5));
    EXPECT_TRUE(m.Test(15, 5));
    EXPECT_FALSE(m.Test(20, 5));
    EXPECT_FALSE(m.Test(15, 10));
    EXPECT_FALSE(m.Test(-1, 0));
}

} // namespace

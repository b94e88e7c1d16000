/*
 * Exercises the options panel: the mapping between slider values and knob positions, the tabs, the
 * radio groups of check boxes, the restart question and the delay on gamma changes. Settings are
 * read back from g_Config, which the panel changes directly, or from a settings file in the
 * temporary folder. The process starter and the display hook are replaced by recorders, so a
 * restart or a resolution change leaves only an entry in the fixture. Sliders and tabs are driven
 * by calling the panel itself, while check boxes take the longer way through the menu double.
 */
#include "Screens/Menu/OptionsPanel.h"

#include "Base/Config.h"
#include "Base/MPGManager.h"
#include "Platform/Clock.h"
#include "Platform/Messages.h"
#include "Platform/Process.h"
#include "Platform/Registry.h"
#include "Ui/Location.h"
#include "Ui/UICheckBox.h"
#include "support/GraphicsSupport.h"
#include "writers/Pictures.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The menu's part: check boxes report to it and it hands them to the panel.
struct MenuDouble : CLocation {
    // False until Open has set the panel, and afterwards whatever the panel answers for that box.
    bool OnWidgetCommand(CUIWidget* w) override { return panel && panel->OnCheckBox(w); }
    // Not owned; Open sets it again for each new panel, which matters when a test deletes one and
    // opens another.
    COptionsPanel* panel = nullptr;
};

// The x of a knob at position 0. Positions run from 0 to 419, so a knob at the far end is drawn
// from x = 730.
constexpr int kTrack = 311;

// Owns the panel and records what it would have done to the outside: display restarts, started
// processes and a posted quit.
class OptionsPanelTest : public kv2test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (Stopped())
            return;
        g_Config = CConfig();
        std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", dir.Path().c_str());
        // Keeps the test away from the user's stored settings and lets LoadConfig read back what
        // the panel saved.
        Platform::RegistryKey::SetOverrideFile(dir.File("config.ini"));
        // Holds 400 pixels, more than the 324 that the 18 x 18 picture takes from it.
        std::vector<uint32_t> px(20 * 20, 0xFFFFFFFFu);
        std::string square = kv2w::TgaBytes(18, 18, px.data());
        for (const char* name : {"back0", "back1", "back2", "thumb", "btn0", "btn0_checked", "restarty", "restartn"})
            dir.Write(std::string("data/options/") + name + ".tga", square);
        // The size fixes where the question lies: centred on 1024 x 768, its corner is at 312,
        // 234, as QuestionLeft and QuestionTop work out.
        std::vector<uint32_t> big(400 * 300, 0xFF202020u);
        dir.Write("data/options/restart.tga", kv2w::TgaBytes(400, 300, big.data()));
        g_pMPGManager = &pictures;
        g_ConfigHooks.reinitDisplay = [this] { ++reinits; };
        // The arguments are stored before the answer is given, so a start that fails is counted as
        // well.
        Platform::SetProcessStarter([this](const std::vector<std::string>& args) {
            started.push_back(args);
            return starterWorks;
        });
    }
    // The display hook and the process starter capture this, so both are removed before the
    // fixture is destroyed.
    void TearDown() override {
        delete panel;
        g_pMPGManager = nullptr;
        g_ConfigHooks.reinitDisplay = nullptr;
        Platform::SetProcessStarter(nullptr);
        Platform::RegistryKey::SetOverrideFile("");
        Platform::Clock::SetManual(false);
        Platform::Message m;
        // A quit message posted by the restart test would otherwise still be waiting for the next
        // test.
        while (Platform::PeekMessage(m)) {
        }
        g_Config = CConfig();
    }
    void Open() {
        panel = new COptionsPanel(&menu);
        menu.panel = panel;
    }
    // Grabs a knob two pixels into it, moves by dx and lets go.
    void Drag(int position, int knobY, int dx) {
        // The press is two pixels into the knob and later moves keep that offset, so the knob
        // travels exactly dx. Drag(139, 308, 140) presses at x = 452, lets go at 592 and leaves
        // the knob at 279.
        ASSERT_TRUE(panel->OnLButtonDown(kTrack + position + 2, knobY + 2));
        panel->OnMouseMove(kTrack + position + 2 + dx, knobY + 2);
        panel->OnLButtonUp(kTrack + position + 2 + dx, knobY + 2);
    }
    // The yes and no buttons of the question, centred on the 1024 x 768 screen.
    int QuestionLeft() const { return 1024 / 2 - 200; }
    int QuestionTop() const { return 768 / 2 - 150; }
    // Takes messages off the queue up to and including the first quit, so one quit is reported
    // once; a second call looks only at what came after it.
    bool QuitPosted() {
        Platform::Message m;
        while (Platform::PeekMessage(m))
            if (m.message == Platform::WM_QUIT)
                return true;
        return false;
    }

    CMPGManager pictures;
    MenuDouble menu;
    COptionsPanel* panel = nullptr;
    int reinits = 0;
    bool starterWorks = true;
    std::vector<std::vector<std::string>> started;
};

TEST(OptionsSliders, EveryValueSurvivesItsKnobPosition) {
    // The stops of the few-valued sliders read back as themselves; the fine sliders
    // only need their ends to.
    for (int n : {3, 4})
        for (int v = 1; v <= n; ++v)
            EXPECT_EQ(COptionsPanel::PositionToValue(COptionsPanel::ValueToPosition(v, n), n), v) << n << " " << v;
    // With n values the stops lie 419 / (n - 1) apart, which is less than two pixels for 254 and
    // 255. Rounding may shift values in between, but both ends must stay reachable.
    for (int n : {3, 4, 254, 255}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(COptionsPanel::ValueToPosition(1, n), 0);
        EXPECT_EQ(COptionsPanel::ValueToPosition(n, n), 419);
        EXPECT_EQ(COptionsPanel::PositionToValue(0, n), 1);
        EXPECT_EQ(COptionsPanel::PositionToValue(419, n), n);
    }
    // Positions are rounded down: the middle of three stops is 419 / 2 = 209.5, giving 209.
    EXPECT_EQ(COptionsPanel::ValueToPosition(2, 3), 209);
    EXPECT_EQ(COptionsPanel::ValueToPosition(3, 4), 279);
    // Halfway between two stops rounds to the nearer one.
    EXPECT_EQ(COptionsPanel::PositionToValue(104, 3), 1);
    // The border lies at 419 / 4 = 104.75, so 104 still belongs to value 1 and 105 already to
    // value 2.
    EXPECT_EQ(COptionsPanel::PositionToValue(105, 3), 2);
}

TEST_F(OptionsPanelTest, GameSpeedSnapsToOneTwoAndFour) {
    if (Stopped())
        return;
    g_Config.GameSpeed = 1;
    Open();
    ASSERT_TRUE(panel->OnLButtonDown(kTrack + 2, 249));
    // Position 200 is close to the middle stop at 209, which stands for speed 2.
    panel->OnMouseMove(kTrack + 2 + 200, 249);
    EXPECT_EQ(g_Config.GameSpeed, 2);
    // Far beyond the track, so the knob stops at 419. That is the third stop and means speed 4,
    // not 3.
    panel->OnMouseMove(kTrack + 2 + 600, 249);
    EXPECT_EQ(g_Config.GameSpeed, 4);
    EXPECT_EQ(panel->m_iSpeedPos, 419);
    panel->OnMouseMove(kTrack + 2 + 60, 249);
    EXPECT_EQ(g_Config.GameSpeed, 1); // the pointer was held at the track's end
    // The place of the release does not matter; letting go ends the drag, and later moves are no
    // longer taken.
    panel->OnLButtonUp(0, 0);
    EXPECT_EQ(panel->m_iDrag, 0);
    EXPECT_FALSE(panel->OnMouseMove(500, 249));
}

TEST_F(OptionsPanelTest, ADetailChangeAsksForTheRestartUnlessBothLevelsAreHigh) {
    if (Stopped())
        return;
    g_Config.Details = 2;
    Open();
    ASSERT_TRUE(panel->OnLButtonDown(400, 150)); // graphics tab
    ASSERT_EQ(panel->m_iPage, 2);
    // Level 2 of 4 sits at 139, and 140 pixels further is 279, the stop of level 3.
    Drag(139, 308, 140);
    EXPECT_TRUE(panel->m_bRestartAsked);
    EXPECT_EQ(panel->m_iDetails, 3);
    // The panel shows the new level while the configuration keeps the old one until the question
    // is answered.
    EXPECT_EQ(g_Config.Details, 2);

    // Only the two buttons act; No restores the level.
    EXPECT_TRUE(panel->OnLButtonDown(305, 150));
    EXPECT_EQ(panel->m_iPage, 2);
    EXPECT_TRUE(panel->OnLButtonDown(QuestionLeft() + 393 + 3, QuestionTop() + 213));
    EXPECT_FALSE(panel->m_bRestartAsked);
    EXPECT_EQ(panel->m_iDetails, 2);
    EXPECT_EQ(g_Config.Details, 2);
    EXPECT_TRUE(started.empty());

    // Yes saves the level and starts the program again with its own command line.
    Drag(139, 308, 140);
    ASSERT_TRUE(panel->m_bRestartAsked);
    starterWorks = false;
    panel->OnLButtonDown(QuestionLeft() + 285 + 3, QuestionTop() + 213);
    EXPECT_TRUE(panel->m_bRestartAsked) << "the question stays when no process started";
    EXPECT_FALSE(QuitPosted());
    starterWorks = true;
    panel->OnLButtonDown(QuestionLeft() + 285 + 3, QuestionTop() + 213);
    EXPECT_EQ(g_Config.Details, 3);
    // Two entries: the start that failed and the one that worked.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started.back(), Platform::GetProgramArguments());
    EXPECT_TRUE(QuitPosted());
    // Read from the settings file, so the new level must have been stored and not merely set in
    // memory; the restarted program depends on that.
    CConfig stored;
    LoadConfig(stored);
    EXPECT_EQ(stored.Details, 3);

    // Between 3 and 4 the level changes at once.
    delete panel;
    // TearDown would otherwise delete the first panel again if the test ended before Open.
    panel = nullptr;
    g_Config.Details = 3;
    Open();
    panel->SetPage(2);
    // From 279 to 419 is the step from level 3 to level 4.
    Drag(279, 308, 140);
    EXPECT_FALSE(panel->m_bRestartAsked);
    EXPECT_EQ(g_Config.Details, 4);
}

TEST_F(OptionsPanelTest, WithoutTheQuestionsPicturesAChangeCountsAsNo) {
    if (Stopped())
        return;
    // Emptied before the panel is made, so there is no usable picture whenever the panel looks for
    // it.
    dir.Write("data/options/restart.tga", "");
    g_Config.Details = 1;
    Open();
    panel->SetPage(2);
    // Position 140 reads as level 2, a change that would normally ask. Without the question the
    // level and the knob both have to return to their start.
    Drag(0, 308, 140);
    EXPECT_FALSE(panel->m_bRestartAsked);
    EXPECT_EQ(g_Config.Details, 1);
    EXPECT_EQ(panel->m_iDetails, 1);
    EXPECT_EQ(panel->m_iDetailsPos, 0);
}

TEST_F(OptionsPanelTest, GammaIsSetAtMostOnceIn50Milliseconds) {
    if (Stopped())
        return;
    // The clock moves only by Advance, so the interval can be tested to the millisecond.
    Platform::Clock::SetManual(true, 1000);
    g_Config.Gamma = 1;
    Open();
    panel->SetPage(3);
    panel->SetPage(2);
    ASSERT_TRUE(panel->OnLButtonDown(kTrack + 2, 418));
    panel->OnMouseMove(kTrack + 2 + 10, 418);
    // The first move takes effect at once: position 10 gives 10 * 253 / 419 = 6.04, so value 7.
    int first = g_Config.Gamma;
    EXPECT_GT(first, 1);
    // Exactly 50 ms are still too few; the change needs more than that, which the extra
    // millisecond below provides.
    Platform::Clock::Advance(50);
    panel->OnMouseMove(kTrack + 2 + 100, 418);
    EXPECT_EQ(g_Config.Gamma, first);
    Platform::Clock::Advance(1);
    panel->OnMouseMove(kTrack + 2 + 101, 418);
    // 101 * 253 / 419 is 60.98, which rounds to 61 and gives value 62.
    EXPECT_EQ(g_Config.Gamma, COptionsPanel::PositionToValue(101, 254));
    panel->OnLButtonUp(0, 0);
    // On release the knob settles on the position of the value in force, so the two cannot drift
    // apart.
    EXPECT_EQ(panel->m_iGammaPos, COptionsPanel::ValueToPosition(g_Config.Gamma, 254));
}

TEST_F(OptionsPanelTest, CheckBoxesActAsRadioGroups) {
    if (Stopped())
        return;
    g_Config.CTransparency = 1;
    g_Config.ScreenWidth = 1024;
    Open();
    ASSERT_TRUE(panel->m_pSeeThroughBox[1]->m_bTicked);
    ASSERT_TRUE(panel->m_pResolutionBox[1]->m_bTicked);
    // The checked box stays checked.
    menu.AddWidget(panel);
    // Packs y into the upper and x into the lower 16 bits, as a mouse message carries them. The
    // click then runs from the screen to the box, from there to the menu double and on to
    // OnCheckBox.
    auto click = [this](int x, int y) {
        HandleScreenMessage(&menu, Platform::WM_LBUTTONDOWN, 0, static_cast<intptr_t>((y << 16) | x));
    };
    click(371 + 2, 510 + 2);
    EXPECT_TRUE(panel->m_pSeeThroughBox[1]->m_bTicked);
    EXPECT_EQ(g_Config.CTransparency, 1);
    click(493 + 2, 510 + 2);
    EXPECT_TRUE(panel->m_pSeeThroughBox[2]->m_bTicked);
    EXPECT_FALSE(panel->m_pSeeThroughBox[1]->m_bTicked);
    EXPECT_EQ(g_Config.CTransparency, 2);
    click(393 + 2, 443 + 2);
    EXPECT_EQ(g_Config.Difficulty, 1);
    // The resolution boxes are on page 2 only.
    click(505 + 2, 219 + 2);
    EXPECT_EQ(reinits, 0);
    panel->SetPage(2);
    click(505 + 2, 219 + 2);
    EXPECT_EQ(g_Config.ScreenWidth, 800);
    EXPECT_EQ(g_Config.ScreenHeight, 600);
    EXPECT_EQ(reinits, 1);
    menu.RemoveWidget(panel);
    // Keeps TearDown from deleting the panel after the menu has let go of it.
    panel = nullptr;
}

TEST_F(OptionsPanelTest, TheFirstTabReachesLowerThanTheOthers) {
    if (Stopped())
        return;
    Open();
    panel->SetPage(3);
    // At x = 305 a click at y = 224 still counts, while the second tab already ends above 184 and
    // the third still answers at 183.
    EXPECT_TRUE(panel->OnLButtonDown(305, 224));
    EXPECT_EQ(panel->m_iPage, 1);
    EXPECT_FALSE(panel->OnLButtonDown(400, 184));
    EXPECT_EQ(panel->m_iPage, 1);
    EXPECT_TRUE(panel->OnLButtonDown(561, 183));
    EXPECT_EQ(panel->m_iPage, 3);
}

TEST_F(OptionsPanelTest, DrawsThePageAndItsKnobs) {
    if (Stopped())
        return;
    g_Config.GameSpeed = 4;
    Open();
    ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
    panel->Draw();
    EXPECT_EQ(kv2test::PixelAt(285, 125), 0xFFFFFFu); // the page's background
    // Speed 4 puts the knob at position 419, and five pixels in is well inside the 18 pixel
    // picture.
    EXPECT_EQ(kv2test::PixelAt(kTrack + 419 + 5, 247 + 5), 0xFFFFFFu);
    // The start of the track stays black, so the knob is not also drawn at position 0.
    EXPECT_EQ(kv2test::PixelAt(kTrack + 5, 247 + 5), 0x000000u);
}

} // namespace

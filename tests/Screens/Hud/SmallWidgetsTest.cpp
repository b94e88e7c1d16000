/*
 * Drives the small widgets of the game screen by setting state and watching what they print. A
 * test puts a message, hint, tooltip or mission in place, calls the widget's update, draw or mouse
 * handler, and reads the text lines the fonts recorded or pixels of the frame. The recorded lines
 * add up within a test, so later checks count on from earlier draws. Pixels stay too, which is why
 * a test that expects a picture to be gone begins a new frame first.
 */
#include "Screens/Hud/Clock.h"
#include "Screens/Hud/HintLine.h"
#include "Screens/Hud/InfoDisplay.h"
#include "Screens/Hud/StatusBar.h"

#include "HudFixture.h"

namespace {

using hudtest::HudFixture;
using hudtest::kGlyphWidth;

using HudWidgets = HudFixture;

TEST_F(HudWidgets, TheClockShowsTheCountdownOnlyWhileItRuns) {
    CClock clock(&screen);
    EXPECT_EQ(clock.GetWidth(), kv2w::kHudClock.w);
    clock.Draw();
    ASSERT_EQ(time.lines.size(), 1u);
    EXPECT_EQ(time.lines[0].text, "00:00:00") << "no mission";
    EXPECT_EQ(time.lines[0].x, 13);
    EXPECT_EQ(time.lines[0].y, 10);
    EXPECT_NE(kv2test::PixelAt(60, 20), 0x000000u);

    g_pCurrentMission = &mission;
    // The countdown runs at 20 ticks a second: 7200 + 300 + 9 = 7509 seconds make 150180 ticks,
    // printed as 02:05:09.
    mission.m_iCountdown = (2 * 3600 + 5 * 60 + 9) * 20; // ticks
    clock.Draw();
    ASSERT_EQ(time.lines.size(), 2u);
    EXPECT_EQ(time.lines[1].text, "02:05:09");
    EXPECT_TRUE(clock.OnLButtonDown(60, 20));
    EXPECT_TRUE(clock.OnRButtonUp(60, 20));

    mission.m_bCountdownOn = 0;
    // Without a fresh frame the clock drawn above would still be at (60, 20), and the black pixel
    // expected below would prove nothing.
    ASSERT_TRUE(kv2test::BeginTestFrame());
    clock.Draw();
    EXPECT_EQ(time.lines.size(), 2u);
    EXPECT_EQ(kv2test::PixelAt(60, 20), 0x000000u);
    EXPECT_FALSE(clock.OnLButtonDown(60, 20)) << "a clock not shown takes no click";
}

TEST_F(HudWidgets, TheClockLeavesTheScreenEdgeToScrolling) {
    CClock clock(&screen);
    // The same height or column is tried inside and near the edge, so x = 2 and y = 3 are each
    // refused for that one coordinate.
    EXPECT_TRUE(clock.OnMouseMove(60, 20));
    EXPECT_FALSE(clock.OnMouseMove(2, 20));
    EXPECT_FALSE(clock.OnMouseMove(60, 3));
    EXPECT_FALSE(clock.OnMouseMove(500, 20)) << "beside the picture";
}

class MessagePanel : public HudFixture {
protected:
    // Shows a message of n characters (7 n pixels) for the ticks given.
    void ShowText(CInfoDisplay& panel, int characters, int ticks) {
        // The text width follows from the character count, which lets a test pick a standing or a
        // scrolling text by number alone.
        help.m_pMessage = std::string(static_cast<size_t>(characters), 'x');
        help.m_iMessageTicks = ticks;
        panel.Show();
    }
    // Ticks until the panel has slid down.
    static int SlideDown(CInfoDisplay& panel) {
        int ticks = 0;
        // The bound of 100 turns a panel that never arrives into a failed count instead of an
        // endless loop.
        while (panel.GetState() == CInfoDisplay::kSlidingDown && ticks < 100) {
            panel.Update(true);
            ++ticks;
        }
        return ticks;
    }
};

TEST_F(MessagePanel, ALongTextScrollsThreePixelsATickAndSlidesUpAfterItsWidthAndFifty) {
    CInfoDisplay panel(&screen);
    EXPECT_EQ(panel.GetY(), -kv2w::kHudInfoDisplay.h);
    EXPECT_EQ(panel.GetState(), CInfoDisplay::kHidden);
    // 53 characters give 371 pixels. The 1000 ticks are far more than the scrolling needs, so
    // running out of time cannot be what ends the message.
    ShowText(panel, 53, 1000);
    ASSERT_EQ(panel.GetTextWidth(), 371);
    EXPECT_EQ(panel.GetScroll(), 0);
    // 50 / 4 + 1 = 13 moves cover 50 pixels, since 12 moves reach just 48. One more tick changes
    // the state, 14 in all.
    EXPECT_EQ(SlideDown(panel), 50 / 4 + 1 + 1) << "4 pixels a tick, then shown";
    EXPECT_EQ(panel.GetY(), 0);
    panel.Update(false);
    EXPECT_EQ(panel.GetScroll(), 0) << "only the first repetition of a tick acts";
    panel.Update(true);
    EXPECT_EQ(panel.GetScroll(), 3);
    // Starts at 1 because the update above has already scrolled the first three pixels.
    int ticks = 1;
    while (panel.GetState() == CInfoDisplay::kShown && ticks < 1000) {
        panel.Update(true);
        ++ticks;
    }
    // The text has to travel 371 + 50 = 421 pixels. At 3 a tick, 140 ticks give 420 and 141 give
    // 423, so the rounded-up division yields 141.
    EXPECT_EQ(ticks, (371 + 50 + 2) / 3);
    EXPECT_EQ(panel.GetState(), CInfoDisplay::kSlidingUp);
    while (panel.GetState() == CInfoDisplay::kSlidingUp)
        panel.Update(true);
    EXPECT_EQ(panel.GetState(), CInfoDisplay::kHidden);
    EXPECT_FALSE(help.m_pMessage.has_value()) << "the help system's message goes with the panel";
}

TEST_F(MessagePanel, AShortTextStaysForItsTicksAndIsClippedToThePanel) {
    CInfoDisplay panel(&screen);
    ShowText(panel, 10, 5);
    // A scroll of -1 marks a text that stands still, unlike the 0 at which a scrolling one begins.
    EXPECT_EQ(panel.GetScroll(), -1);
    SlideDown(panel);
    // The slide down has taken more than five updates, yet all five message ticks are left: time
    // counts from when the panel is fully down. Four pass here and the fifth, after the drawing,
    // starts the slide up.
    for (int i = 0; i < 4; ++i)
        panel.Update(true);
    EXPECT_EQ(panel.GetState(), CInfoDisplay::kShown);
    ASSERT_TRUE(kv2test::BeginTestFrame());
    panel.Draw();
    ASSERT_FALSE(misc1.lines.empty());
    EXPECT_EQ(misc1.lines.back().x, 250 + 14);
    EXPECT_EQ(misc1.lines.back().y, 10);
    panel.Update(true);
    EXPECT_EQ(panel.GetState(), CInfoDisplay::kSlidingUp);

    // A scrolling text starts at the right edge of the clip area and shows nothing left of it.
    CInfoDisplay wide(&screen);
    // 120 characters are 840 pixels, so this text must scroll.
    ShowText(wide, 120, 100);
    SlideDown(wide);
    wide.Draw();
    EXPECT_EQ(misc1.lines.back().x, 250 + kv2w::kHudInfoDisplay.w - 12) << "right of the clip area";
    // Ten ticks at 3 pixels move the text 30 to the left, the 30 in the position expected below.
    for (int i = 0; i < 10; ++i)
        wide.Update(true);
    ASSERT_TRUE(kv2test::BeginTestFrame());
    wide.Draw();
    EXPECT_EQ(misc1.lines.back().x, 250 + kv2w::kHudInfoDisplay.w - 30 - 12);
    // The clip area runs from 262 to 637. The samples at 632 and 642 lie 5 pixels to either side
    // of its right edge, so the text shows at the first and not at the second.
    EXPECT_EQ(kv2test::PixelAt(250 + 12 + 375 - 5, 15), 0xFFFFFFu) << "the text moved in";
    EXPECT_NE(kv2test::PixelAt(250 + 12 + 375 + 5, 15), 0xFFFFFFu) << "and is clipped";
}

TEST_F(MessagePanel, TheScreenHidingTheMessageSlidesThePanelUp) {
    CInfoDisplay panel(&screen);
    // Hiding a message while the panel is already hidden must not start a slide.
    panel.OnMessageHidden();
    EXPECT_EQ(panel.GetState(), CInfoDisplay::kHidden);
    ShowText(panel, 10, 100);
    SlideDown(panel);
    panel.OnMessageHidden();
    EXPECT_EQ(panel.GetState(), CInfoDisplay::kSlidingUp);
    ShowText(panel, 10, 100);
    EXPECT_EQ(panel.GetState(), CInfoDisplay::kSlidingDown) << "a new message brings it down again";
}

TEST_F(HudWidgets, TheHintLineFadesOverItsLastTenTicks) {
    CHintLine line(&screen);
    // The alpha is 25 for each tick left, so 10 gives 250 and 1 gives 25. From 11 on the line is
    // fully opaque.
    EXPECT_EQ(CHintLine::AlphaFor(10), 250);
    EXPECT_EQ(CHintLine::AlphaFor(1), 25);
    EXPECT_EQ(CHintLine::AlphaFor(11), 255);
    help.m_pHint = std::string("Hinweis");
    // Two ticks left mean alpha 2 * 25 = 50, the 0x32 in the top byte of both colours below. The
    // shadow is recorded first, so the white text lies over it.
    help.m_iHintTicks = 2;
    line.OnHintShown();
    line.Draw();
    ASSERT_EQ(misc1.lines.size(), 2u);
    EXPECT_EQ(misc1.lines[0].color, 0x32000000u) << "the black shadow at alpha 50";
    EXPECT_EQ(misc1.lines[0].x, 21);
    EXPECT_EQ(misc1.lines[1].color, 0x32FFFFFFu);
    // The counter goes 2, 1, 0, -1 and then rests. The step past zero matters, because -1 is the
    // value at which nothing is drawn.
    line.Update(true);
    line.Update(true);
    EXPECT_EQ(help.m_iHintTicks, 0);
    line.Update(true);
    EXPECT_EQ(help.m_iHintTicks, -1);
    line.Update(true);
    EXPECT_EQ(help.m_iHintTicks, -1);
    line.Draw();
    EXPECT_EQ(misc1.lines.size(), 2u) << "not drawn at -1";

    help.m_iHintTicks = 50;
    // Hiding sets the counter to 0, not to -1, whatever time was left.
    line.OnHintHidden();
    EXPECT_EQ(help.m_iHintTicks, 0);
    help.m_pHint.reset();
    line.OnHintShown();
    EXPECT_FALSE(line.HasHint());
}

// Places the bar in the lower right corner of a 1024 x 768 screen, from its own size, so expected
// positions follow a change of layout.
class StatusBarTest : public HudFixture {
protected:
    int BarX() const { return 1024 - kv2w::kHudStatusBar.w; }
    int BarY() const { return 768 - kv2w::kHudStatusBar.h; }
};

TEST_F(StatusBarTest, ShowsTheMoneyWithSixDigitsAndNoneWhenUnlimited) {
    CStatusBar bar(&screen);
    EXPECT_EQ(bar.GetX(), BarX());
    EXPECT_EQ(bar.GetY(), BarY());
    EXPECT_EQ(bar.GetHelpLineX(), BarX() - kv2w::kHudHelpLine.w + 50);
    bar.Draw();
    ASSERT_EQ(money2.lines.size(), 1u);
    EXPECT_EQ(money2.lines[0].text, "000000") << "no mission";
    EXPECT_EQ(money2.lines[0].x, BarX() + 50);
    g_pCurrentMission = &mission;
    mission.m_iMoney = 4250;
    bar.Draw();
    EXPECT_EQ(money2.lines.back().text, "004250");
    // A balance of -1 stands for unlimited money and prints nothing, so the count stays at the two
    // lines drawn before.
    mission.m_iMoney = -1;
    bar.Draw();
    EXPECT_EQ(money2.lines.size(), 2u);
}

TEST_F(StatusBarTest, TheHelpLineShowsTheTooltipElseTheTutorialsHint) {
    CStatusBar bar(&screen);
    help.SetTooltip("Feuerwehr");
    bar.Draw();
    ASSERT_EQ(misc1.lines.size(), 1u);
    EXPECT_EQ(misc1.lines[0].text, "Feuerwehr");
    EXPECT_EQ(misc1.lines[0].color, 0xFFFFFFFFu);
    help.SetTooltip(nullptr);
    g_pCurrentMission = &mission;
    // The hint alone is not enough: it appears, in green, once the mission is also marked as a
    // tutorial and no tooltip is set.
    mission.hint = "Klicke auf das Fahrzeug";
    bar.Draw();
    EXPECT_EQ(misc1.lines.size(), 1u) << "no hint outside the tutorial";
    mission.m_bTutorial = 1;
    bar.Draw();
    ASSERT_EQ(misc1.lines.size(), 2u);
    EXPECT_EQ(misc1.lines[1].color, 0xFF00FF00u);
}

TEST_F(StatusBarTest, TheButtonAsksForMissionControlAndHandlersSpareTheEdges) {
    CStatusBar bar(&screen);
    const int bx = BarX() + 100, by = BarY() + 65;
    EXPECT_TRUE(bar.OnMouseMove(bx, by));
    EXPECT_STREQ(bar.GetText(), "zur Einsatzzentrale");
    EXPECT_TRUE(bar.OnLButtonDown(bx, by));
    EXPECT_TRUE(bar.OnLButtonUp(bx, by));
    // Press and release together send one key, 32, which is the space bar. The move before them
    // sends none.
    EXPECT_EQ(screen.keys, (std::vector<uint32_t>{32}));
    EXPECT_TRUE(bar.OnMouseMove(BarX() + 20, BarY() + 20));
    EXPECT_STREQ(bar.GetText(), "");
    // One point near the right edge, one near the bottom and one far left of the bar. Column 1021
    // is refused while 1020, tried after the loop, is taken, which fixes the border between them.
    for (auto [x, y] : {std::pair{1021, BarY() + 20}, std::pair{BarX() + 20, 765}, std::pair{BarX() - 500, 760}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        EXPECT_FALSE(bar.OnMouseMove(x, y));
        EXPECT_FALSE(bar.OnLButtonDown(x, y));
        EXPECT_FALSE(bar.OnRButtonUp(x, y));
        EXPECT_FALSE(bar.OnLButtonUp(x, y));
    }
    EXPECT_TRUE(bar.OnLButtonDown(1020, BarY() + 20));
}

TEST_F(StatusBarTest, TheHelpLineSlidesInToASixPixelEdgeAndOutAgain) {
    CStatusBar bar(&screen);
    const int open = bar.GetHelpLineX();
    // Reads the help line's position at every call, so the click still hits the button after the
    // line has slid.
    auto clickHelpButton = [&] { return bar.OnLButtonUp(bar.GetHelpLineX() + 30, bar.GetHelpLineY() + 30); };
    EXPECT_TRUE(clickHelpButton());
    EXPECT_EQ(bar.GetHelpLineState(), CStatusBar::kSlidingIn);
    int ticks = 0;
    while (bar.GetHelpLineState() != CStatusBar::kIn && ticks < 100) {
        bar.Update(true);
        ++ticks;
    }
    EXPECT_EQ(bar.GetHelpLineX(), BarX() - 6);
    // The way from the open position to the 6 pixel edge is the width less 50 and 6. Adding 17
    // before dividing by 18 rounds up, as a last partial step still costs a tick.
    EXPECT_EQ(ticks, (kv2w::kHudHelpLine.w - 50 - 6 + 17) / 18);
    bar.Draw();
    help.SetTooltip("Feuerwehr");
    bar.Draw();
    EXPECT_TRUE(misc1.lines.empty()) << "a hidden help line prints nothing";
    EXPECT_TRUE(clickHelpButton());
    EXPECT_EQ(bar.GetHelpLineState(), CStatusBar::kSlidingOut);
    while (bar.GetHelpLineState() != CStatusBar::kOut)
        bar.Update(true);
    EXPECT_EQ(bar.GetHelpLineX(), open);

    g_pCurrentMission = &mission;
    mission.m_bTutorial = 1;
    EXPECT_TRUE(clickHelpButton());
    EXPECT_EQ(bar.GetHelpLineState(), CStatusBar::kOut) << "the tutorial keeps the help line";
}

} // namespace

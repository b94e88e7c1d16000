/*
 * Checks the text and medal panels of mission control: the tips parser, the word layout, and the
 * tips, briefing and awards panels. The parser and the layout are called as plain functions; the
 * panels are built on the fixture's screen with small files written to its folder. Panel tests
 * load or set progress, show the panel, then press its buttons through OnButton and read back the
 * public state or pixels. Tips and briefings also depend on the current mission, which
 * MissionScope puts into the global for a block.
 */
#include "Mission/BaseMission.h"
#include "Screens/MissionControl/AwardsPanel.h"
#include "Screens/MissionControl/BriefingPanel.h"
#include "Screens/MissionControl/TextLayout.h"
#include "Screens/MissionControl/TipsPanel.h"
#include "Screens/PanelFixture.h"
#include "Shell/Shell.h"
#include "Ui/UIButton.h"

#include <gtest/gtest.h>

namespace {

// The current mission for the scope, at a play time in ticks.
class MissionScope {
public:
    // The global points to the member mission, so the object must outlive any panel call that
    // reads the current mission.
    MissionScope(int32_t number, int32_t ticks) : m_pOld(g_pCurrentMission) {
        mission.m_iMissionNumber = number;
        mission.m_iTicks = ticks;
        g_pCurrentMission = &mission;
    }
    // Putting back the saved pointer lets scopes follow or enclose one another.
    ~MissionScope() { g_pCurrentMission = m_pOld; }
    CBaseMission mission;

private:
    CBaseMission* m_pOld;
};

// 1200 ticks a minute is 20 a second, so 20 ticks less than 5 minutes is 4:59.
constexpr int32_t kTicksPerMinute = 1200;

class PanelsTest : public kv2test::PanelFixture {};

TEST(TipsFile, TagsGiveTipsAndHostileFilesStayInside) {
    // The file's last byte is dropped whatever it is: "B\n" gives "B", while a "B" at the very end
    // gives an empty tip. Carriage returns go, line feeds stay, and text before the first tag
    // belongs to no tip. A tag that is no number counts as minute 0, and one too large for 32 bits
    // ends at INT32_MAX.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::pair<int32_t, std::string>> tips;
    } cases[] = {
        {"the two tips", "<0>A<5>B\n", {{0, "A"}, {5, "B"}}},
        {"no final byte", "<0>A<5>B", {{0, "A"}, {5, ""}}},
        {"text before the first tag and carriage returns", "intro<3>x\r\ny\r\n.", {{3, "x\ny\n"}}},
        {"no tag", "just text\n", {}},
        {"an unclosed tag ends the parse", "<1>A<2", {{1, "A"}}},
        {"a file ending right after the tag", "<7>", {{7, ""}}},
        {"a long tag reads its first 63 bytes", "<" + std::string(63, '1') + "9>T\n", {{INT32_MAX, "T"}}},
        {"a tag of text", "<abc>T\n", {{0, "T"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<int32_t, std::string>> got;
        for (const STip& t : ParseTips(c.bytes))
            got.emplace_back(t.minutes, t.text);
        EXPECT_EQ(got, c.tips);
    }
    std::string many;
    // The 200 tags are numbered from 0. The parser keeps the first 128 and drops the rest, so the
    // last one kept has minute 127.
    for (int i = 0; i < 200; ++i)
        many += "<" + std::to_string(i) + ">t";
    std::vector<STip> tips = ParseTips(many + "\n");
    ASSERT_EQ(tips.size(), 128u);
    EXPECT_EQ(tips.back().minutes, 127);
}

TEST_F(PanelsTest, TipsBecomeAvailableByPlayTimeAndTheButtonsFollow) {
    dir.Write("data/tipps/7.ktf", "<0>A<5>B\n");
    CTipsPanel tips(&screen);
    tips.LoadTips(7);
    ASSERT_EQ(tips.m_iTipCount, 2);
    {
        // One second short of minute 5 the second tip is still locked. With a single tip available
        // neither button has anywhere to go, so both stay hidden.
        MissionScope m(7, 5 * kTicksPerMinute - 20); // 4:59
        tips.SetVisible(true);
        EXPECT_EQ(tips.m_iCurrentTip, 0);
        EXPECT_FALSE(tips.m_pPrevious->IsVisible());
        EXPECT_FALSE(tips.m_pNext->IsVisible());
        // Drawing is what marks a tip as seen. Without this call the next SetVisible would have no
        // reason to open on tip 1.
        tips.Draw();
        EXPECT_TRUE(tips.m_pTipSeen[0]);
        // Next stays on the last available tip.
        EXPECT_TRUE(tips.OnButton(tips.m_pNext));
        EXPECT_EQ(tips.m_iCurrentTip, 0);
    }
    {
        // Minute 5 itself already counts: 6000 ticks unlock the tip of minute 5.
        MissionScope m(7, 5 * kTicksPerMinute); // 5:00
        tips.SetVisible(true);
        EXPECT_EQ(tips.m_iCurrentTip, 1) << "the tip not drawn yet";
        EXPECT_TRUE(tips.m_pPrevious->IsVisible());
        EXPECT_FALSE(tips.m_pNext->IsVisible());
        EXPECT_TRUE(tips.OnButton(tips.m_pPrevious));
        EXPECT_EQ(tips.m_iCurrentTip, 0);
        EXPECT_FALSE(tips.m_pPrevious->IsVisible());
        EXPECT_TRUE(tips.m_pNext->IsVisible());
        // The return value says whether the widget is one of the panel's buttons, not whether the
        // tip changed. Next returned true above although it stayed on the same tip.
        EXPECT_FALSE(tips.OnButton(&tips));
    }
    // Without a file, or a file without tags: no tips and no buttons.
    tips.LoadTips(8);
    // No 8.ktf was written, so the two tips of mission 7 must be gone and the current tip is -1.
    tips.SetVisible(true);
    EXPECT_EQ(tips.m_iCurrentTip, -1);
    EXPECT_FALSE(tips.m_pNext->IsVisible());
    EXPECT_TRUE(tips.OnButton(tips.m_pNext));
    EXPECT_FALSE(tips.m_pPrevious->IsVisible());
}

TEST(TextLayout, WordsWrapAt375AndLineFeedsEndLines) {
    // Every character 10 wide: "%s " of a word of n letters is 10 n + 10.
    auto width = [](const std::string& s) { return static_cast<int>(s.size()) * 10 + 10; };
    // The a's take 210 and the b's 160, which makes 370 of 375. Words are split at spaces first,
    // so "c\nd" is measured as one word of 40 and moves to the next line. The line feed then puts
    // d on a line of its own. The second of the two spaces adds nothing: e follows d at 20.
    std::string text = std::string(20, 'a') + " " + std::string(15, 'b') + " c\nd  e";
    std::vector<SLaidWord> words = LayOutWords(text, 12, width);
    // "c\nd" no longer fits behind the b's: the line ends before it.
    struct Want {
        int x, y;
        std::string text;
    };
    std::vector<Want> want = {
        {0, 0, std::string(20, 'a')}, {210, 0, std::string(15, 'b')}, {0, 12, "c"}, {0, 24, "d"}, {20, 24, "e"}};
    ASSERT_EQ(words.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].text);
        EXPECT_EQ(words[i].x, want[i].x);
        EXPECT_EQ(words[i].y, want[i].y);
        EXPECT_EQ(words[i].text, want[i].text);
    }
}

TEST_F(PanelsTest, TheSecondBriefingIsReadOnlyInTheMissionsSecondPhase) {
    dir.Write("data/briefing/9.txt", "first");
    dir.Write("data/briefing/9b.txt", "second");
    dir.Write("data/briefing/4.txt", "four");
    bool phase = false;
    // The hook reads phase by reference, so the loop can switch the phase without installing it
    // again.
    g_MissionInSecondPhase = [&](const CBaseMission& m) { return m.m_iMissionNumber == 9 && phase; };
    CBriefingPanel briefing(&screen);
    MissionScope m(9, 0);
    struct Case {
        int32_t mission;
        bool phase;
        const char* text;
    } cases[] = {{9, false, "first"}, {9, true, "second"}, {4, true, "four"}, {5, true, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        phase = c.phase;
        // Set before the load, so that the check below proves that LoadBriefing clears it.
        briefing.m_bOverlay = true;
        briefing.LoadBriefing(c.mission);
        // Mission 4 has no second briefing and keeps its plain text in the second phase. Mission 5
        // has no file and must give an empty text, not the one left from mission 4.
        EXPECT_EQ(briefing.m_pBriefingText, c.text);
        EXPECT_FALSE(briefing.m_bOverlay);
    }
    // The hook refers to a local variable and must not outlive this test.
    g_MissionInSecondPhase = nullptr;
    bool paged = false;
    briefing.m_ShowMissionPage = [&] { paged = true; };
    EXPECT_FALSE(briefing.OnButton(nullptr));
    // The panel passed as its own button stands for a click into its area, which calls
    // m_ShowMissionPage. Null is not taken.
    EXPECT_TRUE(briefing.OnButton(&briefing));
    EXPECT_TRUE(paged);
}

TEST_F(PanelsTest, TheBriefingTextStaysInsideItsClipAndTheOverlayIsHalfTransparent) {
    ASSERT_TRUE(kv2test::BeginTestFrame(0xFFFFFFFFu));
    // 8-pixel glyphs and spaces: 23 of "x " per 375-pixel line, far more lines than fit.
    std::string text;
    // A pair is 16 wide: 23 of them make 368, a 24th would need 384. The 920 pairs therefore fill
    // 40 lines.
    for (int i = 0; i < 23 * 40; ++i)
        text += "x ";
    dir.Write("data/briefing/1.txt", text);
    CBriefingPanel briefing(&screen);
    briefing.LoadBriefing(1);
    briefing.SetVisible(true);
    briefing.Draw();
    const int tx = 306, ty = 179;
    EXPECT_EQ(kv2test::PixelAt(tx + 2, ty + 2), 0u) << "text inside";
    // The clip is 245 rows high, offsets 0 to 244. Text is still drawn on the last row and none on
    // the row after it.
    EXPECT_EQ(kv2test::PixelAt(tx + 2, ty + 244), 0u) << "the last row of the clip";
    EXPECT_EQ(kv2test::PixelAt(tx + 2, ty + 245), 0xFFFFFFu) << "below the clip";
    EXPECT_EQ(kv2test::PixelAt(tx + 2, ty - 1), 0xFFFFFFu) << "above the clip";
    EXPECT_EQ(kv2test::PixelAt(tx + 376, ty + 2), 0xFFFFFFu) << "right of the clip";

    // The background is written only now, so the first panel drew its text on the bare white
    // frame.
    Picture("data/briefing/bg", 40, 40, 0xFFFFFFFFu);
    ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
    CBriefingPanel overlay(&screen);
    overlay.SetVisible(true);
    overlay.m_bOverlay = true;
    overlay.Draw();
    // 255 at alpha 200 over black gives 200, which is 0xC8 in each channel.
    EXPECT_EQ(kv2test::PixelAt(305, 150), 0xC8C8C8u) << "white at alpha 200 over black";
    // Showing the panel again ends the overlay, so the same picture now comes out opaque.
    overlay.SetVisible(true);
    overlay.Draw();
    EXPECT_EQ(kv2test::PixelAt(305, 150), 0xFFFFFFu);
}

TEST_F(PanelsTest, MedalsFollowTheCampaignAndOpenTheirCitations) {
    CAwardsPanel awards(&screen);
    // Collects the indexes of the visible medals, so a comparison catches a wrong medal as well as
    // a wrong count.
    auto shown = [&] {
        std::vector<int> out;
        for (int k = 0; k < kMedalCount; ++k)
            if (awards.m_pMedals[k]->IsVisible())
                out.push_back(k);
        return out;
    };
    // Progress 4 is not enough for the first medal, 5 is. By 26 six medals are earned.
    awards.SetProgress(4);
    EXPECT_EQ(shown(), std::vector<int>{});
    awards.SetProgress(5);
    EXPECT_EQ(shown(), std::vector<int>{0});
    awards.SetProgress(26);
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(awards.m_pBack->IsVisible());

    // An open citation takes the place of the medals: they are hidden and Back appears. Back
    // reverses both, and is refused while no citation is open.
    EXPECT_TRUE(awards.OnButton(awards.m_pMedals[2]));
    EXPECT_TRUE(awards.m_bCitationMode);
    EXPECT_EQ(awards.m_iCitation, 2);
    EXPECT_TRUE(awards.m_pBack->IsVisible());
    EXPECT_EQ(shown(), std::vector<int>{});
    EXPECT_TRUE(awards.OnButton(awards.m_pBack));
    EXPECT_FALSE(awards.m_bCitationMode);
    EXPECT_FALSE(awards.m_pBack->IsVisible());
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(awards.OnButton(awards.m_pBack)) << "no citation shown";
    EXPECT_FALSE(awards.OnButton(&awards));

    // The mission-end screen's medal: its citation, kept when the medals are set again.
    awards.ShowAwardForMission(14);
    EXPECT_EQ(awards.m_iCitation, 1);
    EXPECT_TRUE(awards.m_bCitationKept);
    EXPECT_EQ(shown(), std::vector<int>{});
    // SetProgress normally shows the earned medals. The kept flag set by ShowAwardForMission makes
    // it leave citation 1 open.
    awards.SetProgress(14);
    EXPECT_TRUE(awards.m_bCitationMode);
    EXPECT_EQ(awards.m_iCitation, 1);
}

TEST_F(PanelsTest, ACitationIsDrawnForAMedalMissionOnly) {
    Picture("data/awards/sa3", 30, 30, 0xFF00FF00u);
    CAwardsPanel awards(&screen);
    // Mission 19 has no medal and leaves the pixel untouched. Mission 20 draws the picture sa3 at
    // the same place.
    awards.DrawCitation(19);
    EXPECT_EQ(kv2test::PixelAt(305, 155), 0u);
    awards.DrawCitation(20);
    EXPECT_EQ(kv2test::PixelAt(305, 155), 0x00FF00u);
}

} // namespace

/*
 * Checks a pop-up column of skill rows: where it opens, which row the pointer highlights, which
 * clicks report a choice or close it, who gets the keys, and what it draws. Input mostly goes as
 * window messages through HandleScreenMessage to a screen that owns the menu, and small recording
 * widgets show who received what. MenuScope swaps the shared globals and has to outlive the screen
 * and menu that use them. The drawing test has its own fixture with a render device and compares
 * single pixels.
 */
#include "Screens/View/SkillMenu.h"

#include "Base/Block.h"
#include "Base/Config.h"
#include "Cursors/Cursors.h"
#include "Platform/Messages.h"
#include "Shell/Shell.h"
#include "Skill/Skill.h"
#include "Ui/Location.h"
#include "World/HelpSys.h"
#include "support/GraphicsSupport.h"
#include "support/HookMission.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace Platform;

namespace {

// Can be applied to everything, so a refused choice in these tests comes from the menu or the
// mission and not from the skill.
struct LabelSkill : CSkill {
    LabelSkill(const char* label, const SSymbol* symbol) : CSkill("Skill_Test", label, "", symbol) {}
    bool CanApply(CBaseObject**, CBaseObject**) const override { return true; }
    bool Apply(CBaseObject**, CBaseObject**) const override { return true; }
};

struct KeyLog : CUIWidget {
    bool OnKeyDown(uint32_t key) override {
        keys.push_back(key);
        // Reports the key as not handled, which is the result the key test expects from Send while
        // the menu is open.
        return false;
    }
    std::vector<uint32_t> keys;
};

struct OwnerScreen : CLocation {
    bool OnWidgetCommand(CUIWidget* widget) override {
        // Reads the row from the menu at the moment of the report, so the highlight must still be
        // set when the menu calls its owner. The cast holds because the menu is the only widget
        // these tests add to this screen.
        reports.push_back(static_cast<CSkillMenu*>(widget)->m_iHighlight);
        return true;
    }
    bool OnKeyDown(uint32_t key) override {
        keys.push_back(key);
        return true;
    }
    bool OnLButtonUp(int, int) override {
        ++screenUps;
        return true;
    }
    std::vector<int> reports;
    std::vector<uint32_t> keys;
    int screenUps = 0;
};

// The shared state a menu touches: screen size, console, current screen, help system
// and mission, each set for the test and put back afterwards.
class MenuScope {
public:
    // The initializers save the old globals before the body, or a test's SetUp, changes them.
    MenuScope()
        : m_iWidth(g_Config.ScreenWidth), m_iHeight(g_Config.ScreenHeight), m_pScreen(g_pCurrentLocation),
          m_pHelp(g_pHelpSys), m_pMission(g_pCurrentMission) {
        SetConsoleWidget(&console);
        g_pHelpSys = &help;
        g_pCurrentMission = nullptr;
    }
    ~MenuScope() {
        g_Config.ScreenWidth = m_iWidth;
        g_Config.ScreenHeight = m_iHeight;
        g_pCurrentLocation = m_pScreen;
        g_pHelpSys = m_pHelp;
        g_pCurrentMission = m_pMission;
        // The console is not saved like the others; it is set to none because the one installed
        // here dies with this scope.
        SetConsoleWidget(nullptr);
    }
    KeyLog console;
    CHelpSys help;

private:
    int32_t m_iWidth, m_iHeight;
    CLocation* m_pScreen;
    CHelpSys* m_pHelp;
    CBaseMission* m_pMission;
};

class SkillMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Config.ScreenWidth = 1024;
        g_Config.ScreenHeight = 768;
        screen = std::make_unique<OwnerScreen>();
        g_pCurrentLocation = screen.get();
        menu = new CSkillMenu(screen.get());
        screen->AddWidget(menu);
        for (auto& s : skills)
            Fill(s.get());
    }
    void TearDown() override {
        // The screen goes while the console and help system of the scope still exist; the scope
        // then puts back the location that was current before the test.
        screen.reset();
        g_pCurrentLocation = nullptr;
    }
    // Appends straight to the menu's array without a bounds check, so callers keep the count
    // within it. Setting m_iCount to 0 starts a new list.
    void Fill(CSkill* skill) { menu->m_pSkills[menu->m_iCount++] = skill; }
    bool Send(uint32_t message, int x, int y, uintptr_t w = 0) {
        return HandleScreenMessage(screen.get(), message, w, MakeLParam(x, y));
    }
    void Click(int x, int y, bool right = false) {
        // The move comes first because it sets the highlighted row that the release then reports.
        Send(WM_MOUSEMOVE, x, y);
        Send(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, x, y);
        Send(right ? WM_RBUTTONUP : WM_LBUTTONUP, x, y);
    }

    // Declared before the screen, so it is built before SetUp runs and destroyed after the screen.
    MenuScope scope;
    std::unique_ptr<LabelSkill> skills[3] = {std::make_unique<LabelSkill>("Aussteigen", nullptr),
                                             std::make_unique<LabelSkill>("Gehen", nullptr),
                                             std::make_unique<LabelSkill>("Löschen", nullptr)};
    std::unique_ptr<OwnerScreen> screen;
    CSkillMenu* menu = nullptr;
};

TEST_F(SkillMenuTest, NewMenuIsClosedWithItsDefaults) {
    CSkillMenu fresh(nullptr);
    EXPECT_FALSE(fresh.m_bOpen);
    EXPECT_EQ(fresh.m_iCount, 0);
    EXPECT_EQ(fresh.m_iHighlight, -1);
    EXPECT_EQ(fresh.GetWidth(), 2);
    EXPECT_EQ(fresh.GetHeight(), 2);
    EXPECT_TRUE(fresh.m_bCloseOnMiss);
    EXPECT_EQ(fresh.m_pRequiredSkill, nullptr);
    EXPECT_TRUE(fresh.IsVisible());
}

TEST_F(SkillMenuTest, OpenKeepsTheColumnOnTheScreen) {
    // x 955 is kept, but 974 is too near the right edge and becomes 989, 35 pixels from it and
    // thus further right than asked. Five rows are 175 high: y 593 ends exactly at 768 and is
    // kept, while 668 becomes 592, one pixel higher than it would need.
    struct Case {
        int rows, x, y, wantX, wantY;
    } cases[] = {
        {3, 1024 - 50, 100, 1024 - 35, 100},
        {3, 1024 - 69, 100, 1024 - 69, 100},
        {5, 200, 768 - 100, 200, 768 - 176},
        {5, 200, 768 - 175, 200, 768 - 175},
        {1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows at " << c.x << "," << c.y);
        menu->m_iCount = 0;
        // There are three skills, so longer columns repeat them; only the number of rows matters
        // for the size.
        for (int i = 0; i < c.rows; ++i)
            Fill(skills[i % 3].get());
        menu->Open(c.x, c.y);
        EXPECT_EQ(menu->GetX(), c.wantX);
        EXPECT_EQ(menu->GetY(), c.wantY);
        EXPECT_EQ(menu->GetWidth(), 34);
        EXPECT_EQ(menu->GetHeight(), 35 * c.rows);
        menu->Close();
    }
}

TEST_F(SkillMenuTest, OpenMakesTheMenuModalWithTheDefaultCursorAndCloseUndoesIt) {
    screen->SetCursor(&g_aCursors[4]);
    // A leftover highlight, to show that Open resets it to -1.
    menu->m_iHighlight = 2;
    menu->Open(100, 100);
    EXPECT_TRUE(menu->m_bOpen);
    EXPECT_EQ(menu->m_iHighlight, -1);
    EXPECT_EQ(screen->GetModalWidget(), menu);
    EXPECT_EQ(screen->GetCursor(), &g_aCursors[0]);
    // Set by hand without a pointer move, so its absence afterwards shows that Close removes it.
    scope.help.SetTooltip("Gehen");
    menu->Close();
    EXPECT_FALSE(menu->m_bOpen);
    EXPECT_EQ(screen->GetModalWidget(), nullptr);
    EXPECT_FALSE(scope.help.m_pTooltip.has_value());
    // Open and visible are separate states: a closed menu still counts as a visible widget.
    EXPECT_TRUE(menu->IsVisible());
}

TEST_F(SkillMenuTest, PointerHighlightsTheRowStrictlyInsideAndNamesItInTheTooltip) {
    menu->Open(100, 200);
    // Rows are 35 apart and their edges belong to no row. Row 0 covers x 101 to 133 and y 201 to
    // 234; y 235 is the line between, and 236 is already row 1. The last edge is at 200 + 3 * 35 =
    // 305.
    struct Case {
        int x, y, row;
    } cases[] = {
        {117, 217, 0},  {101, 201, 0},  {133, 234, 0},  {117, 235, -1}, {117, 236, 1},  {117, 270, -1},
        {100, 217, -1}, {134, 217, -1}, {117, 200, -1}, {117, 290, 2},  {117, 305, -1}, {300, 217, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // Handled even when no row is hit, since the modal menu takes the moves outside its column
        // as well.
        EXPECT_TRUE(Send(WM_MOUSEMOVE, c.x, c.y));
        EXPECT_EQ(menu->m_iHighlight, c.row);
        if (c.row < 0)
            EXPECT_FALSE(scope.help.m_pTooltip.has_value());
        else
            EXPECT_EQ(scope.help.m_pTooltip.value_or(""), skills[c.row]->GetLabel());
    }
}

TEST_F(SkillMenuTest, ReleaseOverARowReportsItAndCloses) {
    menu->Open(100, 200);
    // 252 lies between 235 and 270, so this is row 1.
    Click(117, 252);
    EXPECT_EQ(screen->reports, std::vector<int>{1});
    EXPECT_FALSE(menu->m_bOpen);
    EXPECT_EQ(screen->GetModalWidget(), nullptr);
    EXPECT_EQ(screen->screenUps, 0) << "the modal menu took the release";
}

TEST_F(SkillMenuTest, ReleaseOutsideTheRowsClosesUnlessCloseOnMissIsCleared) {
    for (bool closeOnMiss : {true, false}) {
        SCOPED_TRACE(closeOnMiss);
        menu->m_bCloseOnMiss = closeOnMiss;
        menu->Open(100, 200);
        Click(500, 500, true);
        EXPECT_EQ(menu->m_bOpen, !closeOnMiss);
        EXPECT_TRUE(screen->reports.empty());
        EXPECT_EQ(screen->screenUps, 0);
        // With close-on-miss cleared the menu is still open here and has to be closed by hand; in
        // the other pass this is a second Close, which must do no harm.
        menu->Close();
    }
}

TEST_F(SkillMenuTest, ReleaseWithoutAPressInsideTheOpenMenuDoesNothing) {
    menu->Open(100, 200);
    // The move highlights row 0, so the only thing lacking for a choice is the press.
    Send(WM_MOUSEMOVE, 117, 217);
    EXPECT_FALSE(Send(WM_LBUTTONUP, 117, 217));
    EXPECT_TRUE(menu->m_bOpen);
    EXPECT_TRUE(screen->reports.empty());
}

TEST_F(SkillMenuTest, ClosedMenuTakesNoInput) {
    // Sent to the menu directly, past the screen, to see its own answer before it was ever opened.
    // The press must not be remembered either, or a later release could count as a full click.
    EXPECT_FALSE(menu->HandleMessage(WM_MOUSEMOVE, 0, MakeLParam(117, 217)));
    EXPECT_FALSE(menu->HandleMessage(WM_LBUTTONDOWN, 0, MakeLParam(117, 217)));
    EXPECT_FALSE(menu->HandleMessage(WM_LBUTTONUP, 0, MakeLParam(117, 217)));
    EXPECT_FALSE(menu->m_bPressed);
}

TEST_F(SkillMenuTest, TutorialAcceptsOnlyItsRequiredSkill) {
    kv2test::HookMission tutorial;
    tutorial.m_bTutorial = 1;
    g_pCurrentMission = &tutorial;
    menu->Open(100, 200);
    Click(117, 217);
    EXPECT_TRUE(menu->m_bOpen) << "no required skill: nothing can be chosen";
    menu->m_pRequiredSkill = skills[2].get();
    // Row 0 holds another skill than the required one. A refused row is not a miss: the menu stays
    // open although m_bCloseOnMiss is at its default of true.
    Click(117, 217);
    EXPECT_TRUE(menu->m_bOpen);
    EXPECT_TRUE(screen->reports.empty());
    Click(117, 287);
    EXPECT_EQ(screen->reports, std::vector<int>{2});
    EXPECT_FALSE(menu->m_bOpen);
}

TEST_F(SkillMenuTest, KeysReachOnlyTheConsoleWhileOpen) {
    menu->Open(100, 200);
    EXPECT_FALSE(Send(WM_KEYDOWN, 0, 0, 'A'));
    EXPECT_EQ(scope.console.keys, std::vector<uint32_t>{'A'});
    EXPECT_TRUE(screen->keys.empty());
    menu->Close();
    // True comes from the screen's own handler, which gets keys again once the menu is closed.
    EXPECT_TRUE(Send(WM_KEYDOWN, 0, 0, 'B'));
    EXPECT_EQ(screen->keys, std::vector<uint32_t>{'B'});
}

TEST_F(SkillMenuTest, IconPositionOfARowOrNone) {
    menu->Open(100, 200);
    int32_t x = 0, y = 0;
    menu->GetSkillIconPosition(skills[2].get(), &x, &y);
    EXPECT_EQ(x, 100);
    // Row 2 starts at 200 + 2 * 35 = 270.
    EXPECT_EQ(y, 270);
    LabelSkill other("Anderes", nullptr);
    menu->GetSkillIconPosition(&other, &x, &y);
    EXPECT_EQ(x, -100);
    EXPECT_EQ(y, -100);
    // The skill's pointer is still in the array, but only rows below the count are searched, so it
    // gets the off-screen position too.
    menu->m_iCount = 0;
    menu->GetSkillIconPosition(skills[0].get(), &x, &y);
    EXPECT_EQ(x, -100);
}

// Frame 0 of a plain row, frame 1 of the highlighted one, symbol 0 for a skill without one.
class SkillMenuDrawTest : public kv2test::RenderTest {
protected:
    // Both frames are a single colour in the size of a row, so one pixel tells which symbol and
    // which frame was drawn.
    static std::unique_ptr<CBlock> TwoFrames(uint32_t plain, uint32_t lit) {
        auto block = std::make_unique<CBlock>(2);
        std::vector<uint32_t> a(34 * 35, plain), b(34 * 35, lit);
        block->CreateFrameFromBuffer(0, 34, 35, false, a.data());
        block->CreateFrameFromBuffer(1, 34, 35, false, b.data());
        return block;
    }
};

TEST_F(SkillMenuDrawTest, RowsShowTheirSymbolFrames) {
    if (Stopped())
        return;
    MenuScope scope;
    auto symbolPicture = TwoFrames(0xFFFF0000u, 0xFF00FF00u);
    auto emptyPicture = TwoFrames(0xFF0000FFu, 0xFFFFFF00u);
    SSymbol symbol{"test", symbolPicture.get(), 34, 35};
    CBlock* savedEmpty = g_aSymbols[0].pPicture;
    // Symbol 0 is shared by the whole program. Its picture is replaced here and put back below,
    // before the local pictures are destroyed.
    g_aSymbols[0].pPicture = emptyPicture.get();
    {
        OwnerScreen screen;
        g_pCurrentLocation = &screen;
        LabelSkill with("Mit", &symbol), without("Ohne", nullptr);
        CSkillMenu menu(&screen);
        menu.Draw();
        EXPECT_EQ(kv2test::PixelAt(117, 217), 0x000000u) << "a closed menu draws nothing";
        menu.m_pSkills[0] = &with;
        menu.m_pSkills[1] = &with;
        menu.m_pSkills[2] = &without;
        menu.m_iCount = 3;
        menu.Open(100, 200);
        // Highlights the middle row. The first two rows hold the same skill, so red against green
        // can come only from the highlight; the third has no symbol and shows the blue plain frame
        // of symbol 0.
        menu.OnMouseMove(117, 252);
        menu.Draw();
        EXPECT_EQ(kv2test::PixelAt(117, 217), 0xFF0000u);
        EXPECT_EQ(kv2test::PixelAt(117, 252), 0x00FF00u);
        EXPECT_EQ(kv2test::PixelAt(117, 287), 0x0000FFu);
        // 140 is right of the column, which ends at 134, so the background must be untouched.
        EXPECT_EQ(kv2test::PixelAt(140, 217), 0x000000u);
        menu.Close();
        g_pCurrentLocation = nullptr;
    }
    g_aSymbols[0].pPicture = savedEmpty;
}

} // namespace

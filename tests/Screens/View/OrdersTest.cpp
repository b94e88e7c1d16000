// The right-click order, running a skill for the selection, the double click's default
// skill, the skill menu's report and the cursor choice.
#include "Screens/View/OrdersFixture.h"

using namespace Platform;

namespace {

using kv2test::OrdersTest;
using kv2test::ScriptedSkill;
using Units = std::vector<CBaseObject*>;
using Applied = std::vector<std::pair<CBaseObject**, CBaseObject**>>;

// Adds a real sound manager and a console capture, so a test can tell from the load failures which
// unit's voice was asked for.
class OrdersViewTest : public OrdersTest {
protected:
    void SetUp() override {
        OrdersTest::SetUp();
        g_pSoundManager = &sounds;
    }
    void TearDown() override {
        g_pSoundManager = nullptr;
        OrdersTest::TearDown();
    }
    // Sound 21 is "jawohl!" and 26 "in arbeit!" in voice 0: which unit spoke shows.
    std::vector<std::string> Voices() const {
        std::vector<std::string> files;
        // A voice that cannot be loaded leaves a console line. The prefix looked for is 30
        // characters long, so substr(30) keeps just the text after it, which names the file.
        for (const std::string& line : console.lines)
            if (line.rfind("CSoundManager: Could not load ", 0) == 0)
                files.push_back(line.substr(30));
        return files;
    }
    // Builds the selection in the order given, which decides who is the first unit. ChooseCursor
    // runs last with nothing hovered, so the view's common skills can be read straight afterwards.
    void Select(std::initializer_list<CBaseObject*> units) {
        view->ClearSelection(false);
        for (CBaseObject* u : units)
            view->AddToSelection(u->m_ppHandle);
        Hover(nullptr);
        view->ChooseCursor();
    }
    // Turns objects into the handles that ScriptedSkill records, target first. A null target stays
    // null for an order on the ground, while the unit must exist.
    static Applied Pairs(std::initializer_list<std::pair<CBaseObject*, CBaseObject*>> pairs) {
        Applied out;
        for (auto [t, u] : pairs)
            out.emplace_back(t ? t->m_ppHandle : nullptr, u->m_ppHandle);
        return out;
    }

    CSoundManager sounds;
    kv2test::ConsoleCapture console;
};

// Both units know the skill and the click is on neither of them, so it runs without a menu. The
// different sounds, 21 and 26, make the single voice traceable to a. The order target must be
// forgotten afterwards.
TEST_F(OrdersViewTest, OneCommonSkillOnATargetRunsAtOnceAndOnlyTheFirstSpeaks) {
    CPerson* a = PersonAt(100, 100);
    CPerson* b = PersonAt(200, 100);
    CPerson* target = PersonAt(400, 300);
    Teach(a, {&extinguish}, 21);
    Teach(b, {&extinguish}, 26);
    Select({a, b});
    RightClick(target, 400, 300);
    EXPECT_EQ(extinguish.applied, Pairs({{target, a}, {target, b}}));
    EXPECT_FALSE(view->m_pSkillMenu->m_bOpen);
    EXPECT_EQ(Voices().size(), 1u);
    EXPECT_NE(Voices().at(0).find("jawohl"), std::string::npos) << "the first unit's voice";
    EXPECT_EQ(view->m_pOrderTarget, nullptr);
}

// At zoom 2 the screen point 500, 301 becomes 250, 150: both coordinates are divided by the zoom,
// and the half of 150.5 is dropped.
TEST_F(OrdersViewTest, GroundOrderKeepsThePointerOverTheZoom) {
    CPerson* a = PersonAt(100, 100, {&go});
    Select({a});
    view->m_fZoom = 2.0f;
    RightClick(nullptr, 500, 301);
    EXPECT_EQ(go.applied, Pairs({{nullptr, a}}));
    EXPECT_EQ(view->m_iOrderX, 250);
    EXPECT_EQ(view->m_iOrderY, 150);
}

// Either reason alone is enough to open the menu. The click point 612, 333 is where neither unit
// stands, so the position check shows that the menu follows the pointer.
TEST_F(OrdersViewTest, WhenTheMenuOpensInsteadOfRunning) {
    struct Case {
        const char* what;
        bool twoSkills;
        bool onTheUnit;
    } cases[] = {
        {"two common skills on a target", true, false},
        {"one skill, but the click is on the only selected unit", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPerson* a = PersonAt(100, 100);
        CPerson* target = PersonAt(300, 300);
        if (c.twoSkills)
            Teach(a, {&go, &extinguish});
        else
            Teach(a, {&heal});
        Select({a});
        RightClick(c.onTheUnit ? a : target, 612, 333);
        ASSERT_TRUE(view->m_pSkillMenu->m_bOpen);
        EXPECT_EQ(view->m_pSkillMenu->GetX(), 612);
        EXPECT_EQ(view->m_pSkillMenu->GetY(), 333);
        EXPECT_EQ(MenuRows(), c.twoSkills ? (std::vector<CSkill*>{&go, &extinguish}) : std::vector<CSkill*>{&heal});
        EXPECT_EQ(view->GetModalWidget(), view->m_pSkillMenu);
        EXPECT_TRUE(go.applied.empty() && extinguish.applied.empty() && heal.applied.empty());
        view->m_pSkillMenu->Close();
    }
}

// Both units know both skills but list them the other way round, so the rows show whose order
// counts. The menu opens at 600, 300, and the pointer at 617, 352 lies 17 across and 52 down from
// there, on the second row.
TEST_F(OrdersViewTest, ChosenRowRunsForTheSelectionOnTheOrderTarget) {
    CPerson* a = PersonAt(100, 100, {&go, &extinguish});
    CPerson* b = PersonAt(200, 100, {&extinguish, &go});
    CPerson* target = PersonAt(300, 300);
    Select({a, b});
    RightClick(target, 600, 300);
    ASSERT_EQ(MenuRows(), (std::vector<CSkill*>{&go, &extinguish})) << "in the first unit's order";
    // The second row, through the screen's routing to the modal menu.
    Send(WM_MOUSEMOVE, 617, 352);
    EXPECT_EQ(help.m_pTooltip.value_or(""), "Löschen");
    Send(WM_LBUTTONDOWN, 617, 352);
    Send(WM_LBUTTONUP, 617, 352);
    EXPECT_EQ(extinguish.applied, Pairs({{target, a}, {target, b}}));
    EXPECT_TRUE(go.applied.empty());
    EXPECT_FALSE(view->m_pSkillMenu->m_bOpen);
    EXPECT_EQ(view->GetModalWidget(), nullptr);
}

// The skill accepts a unit only as its own target. If the clicked b were passed to both, a would
// be refused and only b's pair would be recorded.
TEST_F(OrdersViewTest, ClickOnOneOfSeveralSelectedMakesEachItsOwnTarget) {
    CPerson* a = PersonAt(100, 100, {&heal});
    CPerson* b = PersonAt(200, 100, {&heal});
    heal.can = [](CBaseObject** target, CBaseObject** unit) { return target == unit; };
    Select({a, b});
    RightClick(b, 700, 200);
    ASSERT_TRUE(view->m_pSkillMenu->m_bOpen) << "on a selected unit the menu opens even for one skill";
    Send(WM_LBUTTONDOWN, 717, 217);
    Send(WM_MOUSEMOVE, 717, 217);
    Send(WM_LBUTTONUP, 717, 217);
    EXPECT_EQ(heal.applied, Pairs({{a, a}, {b, b}}));
}

// The first click finds no unit, and although go accepts the ground, nobody is selected to carry
// it out. The second click selects a and also takes it as the target, which leaves only heal in
// the menu because go refuses a target.
TEST_F(OrdersViewTest, NothingSelectedFirstSelectsWhatIsUnderThePointer) {
    CPerson* a = PersonAt(100, 100, {&heal, &go});
    heal.can = [](CBaseObject** target, CBaseObject** unit) { return target == unit; };
    go.can = [](CBaseObject** target, CBaseObject**) { return target == nullptr; };
    RightClick(nullptr, 500, 400);
    EXPECT_EQ(Selection(), Units{});
    EXPECT_TRUE(go.applied.empty()) << "on the ground nothing more happens";
    RightClick(a, 450, 350);
    EXPECT_EQ(Selection(), Units{a});
    EXPECT_TRUE(view->m_pSkillMenu->m_bOpen);
    EXPECT_EQ(MenuRows(), std::vector<CSkill*>{&heal});
}

// Unit c knows both skills of a, yet the list that b emptied must not be filled again from c. With
// zero common skills the click neither runs anything nor opens the menu.
TEST_F(OrdersViewTest, SecondUnitWithoutSkillsLeavesNothingInCommon) {
    CPerson* a = PersonAt(100, 100, {&go, &extinguish});
    CPerson* b = PersonAt(200, 100);
    CPerson* c = PersonAt(300, 100, {&go, &extinguish});
    CPerson* target = PersonAt(300, 300);
    Select({a, b, c});
    Hover(target);
    view->ChooseCursor();
    EXPECT_EQ(view->m_iCommonSkills, 0);
    RightClick(target, 600, 300);
    EXPECT_FALSE(view->m_pSkillMenu->m_bOpen);
    EXPECT_TRUE(go.applied.empty() && extinguish.applied.empty());
}

// The common list is a's list with the gaps closed: extinguish drops out because b lacks it, and
// go stays before heal although b has them the other way round.
TEST_F(OrdersViewTest, CommonListKeepsTheFirstUnitsOrder) {
    CPerson* a = PersonAt(100, 100, {&go, &extinguish, &heal});
    CPerson* b = PersonAt(200, 100, {&heal, &go});
    Select({a, b});
    EXPECT_EQ(view->m_iCommonSkills, 2);
    EXPECT_EQ(view->m_pCommonSkills[0], &go);
    EXPECT_EQ(view->m_pCommonSkills[1], &heal);
}

// Of four selected units two act. The mission refuses a, and police is passed over because it
// leads someone, while the led person still takes the order.
TEST_F(OrdersViewTest, MissionVetoAndLeaderAreSkipped) {
    kv2test::VetoMission mission;
    CPerson* a = PersonAt(100, 100, {&extinguish});
    CPerson* b = PersonAt(200, 100, {&extinguish});
    CPerson* police = PersonAt(300, 100, {&extinguish});
    CPerson* arrested = PersonAt(320, 100, {&extinguish});
    CPerson* target = PersonAt(400, 300);
    Lead(police, arrested);
    mission.canApply = [a](CSkill*, CBaseObject** unit, CBaseObject**) { return unit != a->m_ppHandle; };
    Start(mission);
    Select({a, b, police, arrested});
    RightClick(target, 600, 300);
    EXPECT_EQ(extinguish.applied, Pairs({{target, b}, {target, arrested}}));
    g_pCurrentMission = nullptr;
}

// The tutorial is asked at three points: CanCommand for the skill, CheckSkill for each unit, and
// OnCommand for the menu. Each part changes the scripted answers and right-clicks again.
TEST_F(OrdersViewTest, TutorialAnswersForCommandsMenusAndEachUnit) {
    kv2test::VetoMission tutorial;
    tutorial.m_bTutorial = 1;
    CPerson* a = PersonAt(100, 100, {&extinguish});
    CPerson* b = PersonAt(200, 100, {&extinguish});
    CPerson* target = PersonAt(400, 300);
    Select({a, b});
    Start(tutorial);

    tutorial.commandAllowed = false;
    RightClick(target, 600, 300);
    EXPECT_TRUE(extinguish.applied.empty()) << "CanCommand refused";

    tutorial.commandAllowed = true;
    tutorial.canApply = [](CSkill*, CBaseObject**, CBaseObject**) { return false; };
    // The canApply set just above refuses everybody, so the one recorded order can only have come
    // through CheckSkill, which lets b pass.
    tutorial.checkSkill = [b](CBaseObject**, const CSkill*, CBaseObject** unit) { return unit == b->m_ppHandle; };
    RightClick(target, 600, 300);
    EXPECT_EQ(extinguish.applied, Pairs({{target, b}})) << "CheckSkill in place of CanApplySkill";

    tutorial.menuAllowed = false;
    RightClick(a, 600, 300);
    EXPECT_FALSE(view->m_pSkillMenu->m_bOpen) << "OnCommand refused: the menu closes again";
    EXPECT_EQ(view->GetModalWidget(), nullptr);
    g_pCurrentMission = nullptr;
}

// Neither person knows a skill, so the menu opens with no rows at all; the link between the two is
// enough to open it.
TEST_F(OrdersViewTest, LeadPairOpensTheMenuEvenWithoutSkills) {
    CPerson* police = PersonAt(100, 100);
    CPerson* arrested = PersonAt(120, 100);
    Lead(police, arrested);
    Select({police, arrested});
    RightClick(arrested, 300, 300);
    EXPECT_TRUE(view->m_pSkillMenu->m_bOpen);
    EXPECT_EQ(view->m_pSkillMenu->m_iCount, 0);
}

// Both units have go as their first skill, and it accepts them too, so a choice by position would
// run go instead of drop for the person and crewOut for the car.
TEST_F(OrdersViewTest, DoubleClickRunsTheUnitsDefaultSkillOnItself) {
    ScriptedSkill drop("Skill_DropEquipment"), crewOut("Skill_CrewGetOut");
    for (ScriptedSkill* s : {&drop, &crewOut, &go})
        s->can = [](CBaseObject** target, CBaseObject** unit) { return target == unit; };
    CPerson* p = PersonAt(100, 100, {&go, &drop});
    CCar* car = CarAt(300, 100, {&go, &crewOut});
    Click(p);
    EXPECT_TRUE(Send(WM_LBUTTONDBLCLK, 500, 400));
    EXPECT_EQ(drop.applied, Pairs({{p, p}}));
    Click(car);
    EXPECT_TRUE(Send(WM_LBUTTONDBLCLK, 500, 400));
    EXPECT_EQ(crewOut.applied, Pairs({{car, car}}));
    EXPECT_TRUE(go.applied.empty()) << "the first row is no default skill";

    kv2test::VetoMission tutorial;
    tutorial.m_bTutorial = 1;
    Start(tutorial);
    // The handler is called directly to read its own answer; the car is still selected, so only
    // the tutorial holds the skill back.
    EXPECT_FALSE(view->OnLButtonDblClk(500, 400));
    EXPECT_EQ(crewOut.applied.size(), 1u) << "nothing while the tutorial runs";
    g_pCurrentMission = nullptr;
}

// A click on the leader selects the pair. The double click then runs the skill once, with the
// leader as unit and the led person as target. The effect ends the lead, after which only police
// stays selected.
TEST_F(OrdersViewTest, DoubleClickOnALeadPairUnlinksItAndTheSelectionIsRebuilt) {
    ScriptedSkill unlink("Skill_Unlink", "Loslassen");
    CPerson* police = PersonAt(100, 100, {&unlink});
    CPerson* arrested = PersonAt(120, 100, {&unlink});
    Lead(police, arrested);
    unlink.effect = [](CBaseObject**, CBaseObject** unit) { static_cast<CPerson*>(*unit)->ReleaseLead(false); };
    Click(police);
    ASSERT_EQ(Selection(), (Units{police, arrested}));
    Hover(arrested);
    view->ChooseCursor();
    ASSERT_EQ(view->m_iCommonSkills, 1);
    EXPECT_TRUE(view->OnLButtonDblClk(500, 400));
    EXPECT_EQ(unlink.applied, Pairs({{arrested, police}}));
    EXPECT_EQ(police->GetLed(), nullptr);
    EXPECT_EQ(Selection(), Units{police}) << "the led person lost its flag and the list follows";
}

// Police leads and is passed over, so arrested acts first, and its effect shortens the selection
// from police, arrested, c to police, c. That moves c from index 2 to index 1: a loop reading the
// live list would step past it, so the run must not depend on that list.
TEST_F(OrdersViewTest, ApplyThatRebuildsTheSelectionDoesNotDisturbTheOrder) {
    CPerson* police = PersonAt(100, 100, {&extinguish});
    CPerson* arrested = PersonAt(120, 100, {&extinguish});
    CPerson* c = PersonAt(300, 100, {&extinguish});
    CPerson* target = PersonAt(400, 300);
    Lead(police, arrested);
    // The led person's order ends the lead: the selection is rebuilt in the middle.
    extinguish.effect = [arrested](CBaseObject**, CBaseObject** unit) {
        if (unit == arrested->m_ppHandle)
            arrested->ReleaseLead(false);
    };
    Select({police, arrested, c});
    RightClick(target, 600, 300);
    EXPECT_EQ(extinguish.applied, Pairs({{target, arrested}, {target, c}}));
    EXPECT_EQ(Selection(), (Units{police, c}));
}

TEST_F(OrdersViewTest, CursorChoice) {
    CPerson* a = PersonAt(100, 100, {&go});
    CPerson* b = PersonAt(200, 100);
    // Horizontally the view stands at its left limit, vertically at none. That is why the left
    // edge gives frame 1 while the upper left corner still gives frame 0.
    view->m_iCameraX = view->m_iScrollX = 32;
    view->m_iCameraY = view->m_iScrollY = 1000;
    struct Case {
        const char* what;
        std::vector<CSkill*> skills;
        int x, y;
        CBaseObject* hovered;
        bool dragging;
        const char* cursor;
    } cases[] = {
        {"one skill: its cursor", {&go}, 500, 400, nullptr, false, "data/cursors/go.tga"},
        {"several: use", {&go, &heal}, 500, 400, nullptr, false, "data/cursors/use.tga"},
        {"left edge at the left limit", {}, 1, 400, nullptr, false, "data/cursors/scroll_left_1.tga"},
        {"right edge", {}, 1022, 400, nullptr, false, "data/cursors/scroll_right_0.tga"},
        {"top edge", {}, 500, 2, nullptr, false, "data/cursors/scroll_top_0.tga"},
        {"bottom edge", {}, 500, 766, nullptr, false, "data/cursors/scroll_bottom_0.tga"},
        {"upper left corner, only one limit", {}, 0, 0, nullptr, false, "data/cursors/scroll_upper_left_0.tga"},
        {"bottom right corner", {}, 1023, 767, nullptr, false, "data/cursors/scroll_bottom_right_0.tga"},
        {"the band", {}, 500, 400, nullptr, true, "data/cursors/selectionrect.tga"},
        {"a unit", {}, 500, 400, b, false, "data/cursors/select.tga"},
        {"the ground", {}, 500, 400, nullptr, false, "data/cursors/default.tga"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Teach(a, {});
        // Teach takes an initializer list, which cannot be made from the case's vector, so the
        // skills are added one by one.
        for (CSkill* s : c.skills)
            a->AddSkill(s, {-1});
        view->ClearSelection(false);
        if (!c.skills.empty())
            view->AddToSelection(a->m_ppHandle);
        view->SetMousePosition(c.x, c.y);
        Hover(c.hovered);
        view->m_bDragging = c.dragging ? 1 : 0;
        view->ChooseCursor();
        ASSERT_NE(view->GetCursor(), nullptr);
        EXPECT_STREQ(view->GetCursor()->szPath, c.cursor);
    }
    view->m_bDragging = 0;
    // Both limits of a corner give its frame 1.
    view->m_iScrollY = 16;
    view->SetMousePosition(0, 0);
    view->ChooseCursor();
    EXPECT_STREQ(view->GetCursor()->szPath, "data/cursors/scroll_upper_left_1.tga");
}

// Each row presses and releases one key. An arrow key sets its scroll bit until it is released;
// the digits set the game speed and no bit, with 3 giving speed 4.
TEST_F(OrdersViewTest, KeyTable) {
    const CConfig saved = g_Config;
    struct Case {
        uint32_t key;
        int32_t scrollBit;
        int32_t speed;
    } cases[] = {
        {kKeyLeft, kScrollLeft, 0},
        {kKeyUp, kScrollUp, 0},
        {kKeyRight, kScrollRight, 0},
        {kKeyDown, kScrollDown, 0},
        {'1', 0, 1},
        {'2', 0, 2},
        {'3', 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(Send(WM_KEYDOWN, 0, 0, c.key));
        EXPECT_EQ(view->m_iKeyScroll, c.scrollBit);
        if (c.speed)
            EXPECT_EQ(g_Config.GameSpeed, c.speed);
        EXPECT_TRUE(Send(WM_KEYUP, 0, 0, c.key));
        EXPECT_EQ(view->m_iKeyScroll, 0);
    }
    Send(WM_KEYDOWN, 0, 0, kKeyShift);
    EXPECT_EQ(view->m_bShift, 1);
    Send(WM_KEYUP, 0, 0, kKeyShift);
    EXPECT_EQ(view->m_bShift, 0);
    Send(WM_KEYDOWN, 0, 0, kKeyAdd);
    EXPECT_FLOAT_EQ(view->m_fZoom, 1.1f);
    // The zoom goes back to 1 here first; a step of 0.1 down from 1.1 would end at 1.0 and not at
    // the 0.9 expected below.
    Send(WM_KEYDOWN, 0, 0, 0x0D);
    EXPECT_FLOAT_EQ(view->m_fZoom, 1.0f);
    Send(WM_KEYDOWN, 0, 0, kKeySubtract);
    EXPECT_FLOAT_EQ(view->m_fZoom, 0.9f);
    g_Config.GameSpeed = saved.GameSpeed;
}

// The unit's skills change while the menu is open. Had ChooseCursor rebuilt the list, it would
// hold the single skill heal, but the rows and the count of 2 stay as they were.
TEST_F(OrdersViewTest, MenuMakesItsRowsFromTheCommonSkillsAndStaysWhileOpen) {
    CPerson* a = PersonAt(100, 100, {&go, &extinguish});
    Select({a});
    RightClick(nullptr, 300, 300);
    ASSERT_TRUE(view->m_pSkillMenu->m_bOpen);
    Teach(a, {&heal});
    view->ChooseCursor();
    EXPECT_EQ(MenuRows(), (std::vector<CSkill*>{&go, &extinguish})) << "left alone while open";
    EXPECT_EQ(view->m_iCommonSkills, 2);
    // Keys reach only the console while it is open.
    EXPECT_FALSE(Send(WM_KEYDOWN, 0, 0, kKeyLeft));
    EXPECT_EQ(view->m_iKeyScroll, 0);
    // A click beside it closes it.
    Send(WM_RBUTTONDOWN, 100, 100);
    Send(WM_RBUTTONUP, 100, 100);
    EXPECT_FALSE(view->m_pSkillMenu->m_bOpen);
}

} // namespace

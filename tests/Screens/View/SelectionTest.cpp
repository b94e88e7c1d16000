// Selecting by click and band, lead partners, the 64-unit limit and the rebuild.
#include "Screens/View/OrdersFixture.h"

using namespace Platform;

namespace {

using kv2test::OrdersTest;
using Units = std::vector<CBaseObject*>;

// Adds a dragged band to the orders fixture. Tests that pass release = false look at the marks in
// mid-drag and must send the button-up themselves.
class SelectionTest : public OrdersTest {
protected:
    // Down at one corner, moves, and (unless kept) up at the other.
    void Band(int x0, int y0, int x1, int y1, bool release = true) {
        // Clears the unit left under the pointer by an earlier Click, so that the press starts on
        // the ground.
        Hover(nullptr);
        Send(WM_MOUSEMOVE, x0, y0);
        Send(WM_LBUTTONDOWN, x0, y0);
        Send(WM_MOUSEMOVE, (x0 + x1) / 2, (y0 + y1) / 2);
        Send(WM_MOUSEMOVE, x1, y1);
        if (release)
            Send(WM_LBUTTONUP, x1, y1);
    }
};

// The candidate mark foretells what the release will do to a unit: 0 nothing, 1 select, 2 remove.
// The release applies the marks and sets them back to 0.
TEST_F(SelectionTest, BandMarksWhileDraggedAndCtrlTogglesOnRelease) {
    CPerson* a = PersonAt(100, 100);
    CPerson* b = PersonAt(200, 100);
    CPerson* c = PersonAt(300, 100);
    CCar* car = CarAt(400, 100);
    Click(a);
    EXPECT_EQ(Selection(), Units{a});

    // The band runs from x 150 to 450, so a at 100 stays outside and loses its selection on
    // release.
    Band(150, 40, 450, 120, false);
    EXPECT_TRUE(view->IsWidgetInputBlocked());
    view->PreDraw();
    EXPECT_EQ(view->GetCursor(), &g_aCursors[3]) << "the frame after a move shows the band's cursor";
    EXPECT_EQ(a->m_iSelectCandidate, 0);
    EXPECT_EQ(b->m_iSelectCandidate, 1);
    EXPECT_EQ(c->m_iSelectCandidate, 1);
    EXPECT_EQ(car->m_iSelectCandidate, 1);
    Send(WM_LBUTTONUP, 450, 120);
    EXPECT_FALSE(view->IsWidgetInputBlocked());
    EXPECT_EQ(Selection(), (Units{b, c, car})) << "without Ctrl the band replaces the selection: persons, then cars";
    EXPECT_EQ(a->m_bSelected, 0);
    for (CMovedObject* u : std::initializer_list<CMovedObject*>{a, b, c, car})
        EXPECT_EQ(u->m_iSelectCandidate, 0);

    Ctrl(true);
    Band(50, 40, 250, 120, false);
    EXPECT_EQ(a->m_iSelectCandidate, 1) << "unselected: will be added";
    EXPECT_EQ(b->m_iSelectCandidate, 2) << "selected with Ctrl: will be removed";
    Send(WM_LBUTTONUP, 250, 120);
    // c at 300 lies outside the second band and stays, b is removed, and a is appended behind the
    // units that were already selected.
    EXPECT_EQ(Selection(), (Units{c, car, a}));
    EXPECT_EQ(b->m_bSelected, 0);
    EXPECT_EQ(b->m_iSelectCandidate, 0);
}

TEST_F(SelectionTest, CtrlChangesTheMarksOfARunningBand) {
    CPerson* a = PersonAt(100, 100);
    Click(a);
    Band(50, 40, 150, 120, false);
    EXPECT_EQ(a->m_iSelectCandidate, 1);
    Ctrl(true);
    // No mouse move follows, so the key message itself has to recompute the marks. The Ctrl state
    // is set before the message is sent, because the marks depend on the new state.
    Send(WM_KEYDOWN, 0, 0, kKeyControl);
    EXPECT_EQ(a->m_iSelectCandidate, 2);
    Ctrl(false);
    Send(WM_KEYUP, 0, 0, kKeyControl);
    EXPECT_EQ(a->m_iSelectCandidate, 1);
}

TEST_F(SelectionTest, BandCornerKeepsTheCameraOfTheDragStart) {
    CPerson* p = PersonAt(300, 100);
    Band(250, 40, 280, 120, false);
    // The band ends at x 280, short of the person at 300.
    EXPECT_EQ(p->m_iSelectCandidate, 0);
    // The camera scrolls 60 pixels right: the far corner now reaches the person.
    view->m_iCameraX += 60;
    // -1, -1 gives no new pointer position, so the last one, 280, must still count. With the
    // camera 60 further right it lies at 340, while the start corner stays at 250: the band now
    // holds 300. Had the start moved too, the band would begin at 310 and miss the person's
    // position.
    view->UpdateSelectionRect(-1, -1);
    EXPECT_EQ(p->m_iSelectCandidate, 1);
    Send(WM_LBUTTONUP, 280, 120);
    EXPECT_EQ(Selection(), Units{p});
}

TEST_F(SelectionTest, ClicksAndSmallBands) {
    CPerson* a = PersonAt(100, 100);
    CPerson* b = PersonAt(200, 100);
    CCar* wreck = CarAt(300, 100);
    wreck->m_iMode = 3;
    struct Step {
        const char* what;
        CBaseObject* on;
        bool ctrl;
        Units want;
    } steps[] = {
        {"a click selects", a, false, {a}},
        {"Ctrl adds", b, true, {a, b}},
        {"Ctrl on a selected unit removes it", a, true, {b}},
        {"Ctrl on the ground changes nothing", nullptr, true, {b}},
        {"a wreck is ground", wreck, true, {b}},
        {"a click on another unit replaces", a, false, {a}},
        {"the ground without Ctrl unselects all", nullptr, false, {}},
    };
    // The steps build on each other: each begins with the selection the one before it left, so
    // their order matters.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Ctrl(s.ctrl);
        Click(s.on);
        EXPECT_EQ(Selection(), s.want);
    }
    Ctrl(false);
    // A band of 3 pixels in one direction is a click on the unit under the pointer.
    Hover(b);
    Send(WM_LBUTTONDOWN, 100, 100);
    // The drag is 3 pixels wide but 90 high, and it starts at a's position. Still b is selected,
    // since the unit under the pointer decides and not the rectangle.
    Send(WM_LBUTTONUP, 103, 190);
    EXPECT_EQ(Selection(), Units{b});
    EXPECT_EQ(view->GetCursor(), &g_aCursors[4]) << "over a unit: the select cursor";
}

TEST_F(SelectionTest, LeadPartnersJoinAndLeaveTogether) {
    CPerson* police = PersonAt(100, 100);
    CPerson* arrested = PersonAt(120, 100);
    CPerson* other = PersonAt(300, 100);
    Lead(police, arrested);
    Click(arrested);
    // The unit clicked comes first in the list and its partner follows, so the order differs
    // between the two clicks.
    EXPECT_EQ(Selection(), (Units{arrested, police}));
    Click(police);
    EXPECT_EQ(Selection(), (Units{police, arrested}));
    Ctrl(true);
    Click(other);
    Click(arrested);
    EXPECT_EQ(Selection(), Units{other}) << "Ctrl on one of the pair removes both";
    Ctrl(false);
    // The band ends at x 110, which takes in the leader at 100 but not the position of the led
    // person at 120.
    Band(50, 40, 110, 120);
    EXPECT_EQ(Selection(), (Units{police, arrested})) << "the band over the leader takes the led one too";
}

TEST_F(SelectionTest, BandSkipsUnitsOutOfSight) {
    CPerson* inCar = PersonAt(100, 100);
    inCar->m_iLayer = 1;
    CPerson* hidden = PersonAt(150, 100);
    hidden->m_bVisible = 0;
    CPerson* seen = PersonAt(200, 100);
    CCar* wreck = CarAt(250, 100);
    wreck->m_iMode = 3;
    // All four positions lie inside the band. Layer 1, a cleared visible flag and car mode 3 each
    // keep a unit out, so only one person is left.
    Band(50, 40, 300, 120);
    EXPECT_EQ(Selection(), Units{seen});
}

TEST_F(SelectionTest, SixtyFiveUnitsGiveSixtyFour) {
    std::vector<CPerson*> persons;
    for (int i = 0; i < 65; ++i)
        persons.push_back(PersonAt(20 + 15 * i % 900, 100 + 50 * (15 * i / 900)));
    Band(5, 5, 1000, 400);
    ASSERT_EQ(view->m_iSelected, 64);
    EXPECT_EQ(persons[64]->m_bSelected, 0) << "persons in table order: the last stays out";

    // Other code sets the flag directly: the rebuild keeps the first 64 and clears the rest.
    persons[64]->m_bSelected = 1;
    CCar* car = CarAt(500, 600);
    car->m_bSelected = 1;
    // 66 units carry the flag now. The car takes the first place, which leaves 63 for persons 0 to
    // 62, so 63 loses the place it had and 64 gets none.
    view->RebuildSelection(false);
    ASSERT_EQ(view->m_iSelected, 64);
    EXPECT_EQ(view->m_pSelected[0], car->m_ppHandle) << "cars first";
    EXPECT_EQ(persons[62]->m_bSelected, 1);
    EXPECT_EQ(persons[63]->m_bSelected, 0);
    EXPECT_EQ(persons[64]->m_bSelected, 0);
    int flagged = 0;
    for (CPerson* p : persons)
        flagged += p->m_bSelected;
    EXPECT_EQ(flagged + car->m_bSelected, 64) << "flags and list agree";
}

TEST_F(SelectionTest, DeletedUnitLeavesTheSelection) {
    CPerson* a = PersonAt(100, 100);
    CPerson* b = PersonAt(200, 100);
    Click(a);
    Ctrl(true);
    Click(b);
    Hover(b);
    m_pWorld->DeletePerson(a->m_ppHandle, false);
    EXPECT_EQ(Selection(), Units{b});
    // The hovered pointer is dropped although it pointed at b, which still exists.
    EXPECT_EQ(view->m_pHovered, nullptr);
}

TEST_F(SelectionTest, TutorialDecidesWhoMayJoin) {
    kv2test::VetoMission tutorial;
    tutorial.m_bTutorial = 1;
    CPerson* a = PersonAt(100, 100);
    CPerson* b = PersonAt(200, 100);
    // The mission is asked with the unit's handle, so the hook compares handles and not object
    // pointers.
    tutorial.canSelect = [b](CBaseObject** unit) { return unit == b->m_ppHandle; };
    Start(tutorial);
    Band(50, 40, 250, 120);
    EXPECT_EQ(Selection(), Units{b});
    Click(a);
    // The refused click still clears the old selection, as a click without Ctrl does.
    EXPECT_EQ(Selection(), Units{});
    // The mission is a local object, so the global pointer must not outlast it.
    g_pCurrentMission = nullptr;
}

TEST_F(SelectionTest, DisabledInputTakesNoClicks) {
    CPerson* a = PersonAt(100, 100);
    view->m_bInputEnabled = 0;
    Hover(a);
    // The handlers are called directly to see their results: with input disabled, both the press
    // and the release report that they were not handled, and no drag begins.
    EXPECT_FALSE(view->OnLButtonDown(500, 400));
    EXPECT_FALSE(view->OnLButtonUp(500, 400));
    EXPECT_EQ(view->m_bDragging, 0);
    EXPECT_EQ(Selection(), Units{});
}

} // namespace

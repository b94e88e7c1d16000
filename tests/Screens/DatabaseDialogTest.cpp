/*
 * Checks the mission control database viewer, from reading kv2M.kdb to the pixels and clicks of
 * its list and pages. Each test first creates types and writes the database text, then constructs
 * the dialog, which builds its sorted entries at that moment. After that the dialog is driven
 * through OnButton, OnMouseWheel and ShowEntry, and the tests read its category, selection and
 * scroll positions directly. Screen positions are written as sums of the panel origin, the offset
 * of an area and a distance within it.
 */
#include "Screens/MissionControl/DatabaseDialog.h"
#include "Screens/PanelFixture.h"
#include "Ui/UIButton.h"
#include "Ui/UIScrollBar.h"

#include <gtest/gtest.h>

namespace {

class DatabaseDialogTest : public kv2test::PanelFixture {
protected:
    // Has to be called before the dialog is constructed. A dialog that already exists keeps the
    // entries it has read.
    void Database(const std::string& text) { dir.Write("data/database/kv2M.kdb", text); }
    // A click of the owner screen at (x, y) handed to the viewer.
    bool ClickAt(CDatabaseDialog& d, int x, int y) {
        // The click position travels through the screen's mouse position. Passing the dialog
        // itself as the sender marks a click on its surface rather than on one of its buttons.
        screen.SetMousePosition(x, y);
        return d.OnButton(&d);
    }
    static std::vector<std::string> Names(const CDatabaseDialog& d) {
        std::vector<std::string> out;
        for (const auto& e : d.m_Entries)
            out.push_back(e.m_TypeName);
        return out;
    }
    // Gives -1 for a name without an entry, which is also m_iSelected when nothing is open. Look
    // up only names the database text defines.
    static int Index(const CDatabaseDialog& d, const std::string& name) {
        for (size_t i = 0; i < d.m_Entries.size(); ++i)
            if (d.m_Entries[i].m_TypeName == name)
                return static_cast<int>(i);
        return -1;
    }
};

TEST_F(DatabaseDialogTest, LoadReadsEachRangeSortedWithAliasesAndCrossReferences) {
    Car("F103", 500, 3);
    Car("F101", 250, 6);
    Car("F102", 300, 2);
    Car("F104");
    // The section [f101] belongs to the type F101 in spite of its case. Alpha sorting before Zeta
    // shows that case is ignored there too, since by byte value Z comes before a.
    Database("[f101]\nName=Zeta\nF102=10, 20,30 40\n"
             "[F102]\nName=alpha\nAlias=F101\nF101=7\nF103=Error\n"
             "[F103]\nUnit=Feuerwehr\n"
             "[F104]\nName=ERROR\n");
    CDatabaseDialog d(&screen);
    // F104 has no value and no entry; the one without a name comes first.
    EXPECT_EQ(Names(d), (std::vector<std::string>{"F103", "F102", "F101"}));
    // The range ends are exclusive indices into the one entry array. With no equipment its range
    // is empty, so both ends are 3.
    EXPECT_EQ(d.m_iVehiclesEnd, 3);
    EXPECT_EQ(d.m_iEquipmentEnd, 3);
    EXPECT_EQ(d.m_iEntryCount, 3);
    const CDatabaseEntry& f101 = d.m_Entries[2];
    EXPECT_EQ(f101.m_iCategory, kDbCategoryVehicles);
    EXPECT_EQ(f101.m_iPrice, 250);
    EXPECT_EQ(f101.m_iSeats, 6);
    // The four numbers are separated by a comma with a blank, a bare comma and a bare blank, and
    // all of these are accepted.
    ASSERT_EQ(f101.m_CrossRefs.size(), 1u);
    EXPECT_EQ(f101.m_CrossRefs[0].m_TargetName, "F102");
    EXPECT_EQ(std::vector<int32_t>(f101.m_CrossRefs[0].aValues, f101.m_CrossRefs[0].aValues + 4),
              (std::vector<int32_t>{10, 20, 30, 40}));
    const CDatabaseEntry& f102 = d.m_Entries[1];
    ASSERT_EQ(f102.m_CrossRefs.size(), 1u) << "a value Error is absent";
    // Only one number was given, 7, and the other three are filled with 0.
    EXPECT_EQ(std::vector<int32_t>(f102.m_CrossRefs[0].aValues, f102.m_CrossRefs[0].aValues + 4),
              (std::vector<int32_t>{7, 0, 0, 0}));
    EXPECT_EQ(f102.Text(EDatabaseKey::kAlias).value_or(""), "F101");
    EXPECT_FALSE(f102.Text(EDatabaseKey::kSpeed).has_value());
    EXPECT_TRUE(d.IsEntryKnown("f103"));
    EXPECT_FALSE(d.IsEntryKnown("F104"));
}

// Only the pair %d is replaced and each other percent sign stays. In "%%d" the first sign is kept
// and the pair after it becomes 250, giving "%250".
TEST_F(DatabaseDialogTest, NumbersAreReplacedOnlyForPercentD) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {{"%d Euro", "250 Euro"}, {"%s%n %d", "%s%n 250"}, {"100%", "100%"}, {"%%d", "%250"}, {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatDatabaseNumber(c.text, 250), c.expected);
    }
    // Empty fields are skipped, a number too large for 32 bits is clamped to INT32_MAX, and
    // reading stops after four values, so the 6 is ignored.
    SDatabaseCrossRef r = ParseCrossRef("1,,2  99999999999 5 6");
    EXPECT_EQ(std::vector<int32_t>(r.aValues, r.aValues + 4), (std::vector<int32_t>{1, 2, INT32_MAX, 5}));
}

TEST_F(DatabaseDialogTest, CategoryButtonsToggleTheListAndThePrompt) {
    Car("F101");
    Database("[F101]\nName=A\n");
    CDatabaseDialog d(&screen);
    d.SetVisible(true);
    EXPECT_TRUE(d.OnButton(d.m_pVehicles));
    EXPECT_EQ(d.m_iCategory, kDbCategoryVehicles);
    EXPECT_TRUE(d.m_pVehicles->IsPressed());
    EXPECT_TRUE(d.OnButton(d.m_pForces));
    EXPECT_EQ(d.m_iCategory, kDbCategoryForces);
    EXPECT_FALSE(d.m_pVehicles->IsPressed());
    EXPECT_TRUE(d.m_pForces->IsPressed());
    // The active category again empties the list and brings the prompt back.
    EXPECT_TRUE(d.OnButton(d.m_pForces));
    EXPECT_EQ(d.m_iCategory, kDbCategoryNone);
    EXPECT_FALSE(d.m_pForces->IsPressed());
    // The return value tells whether the dialog handled the button, so null and a button it does
    // not own both give false.
    EXPECT_FALSE(d.OnButton(nullptr));
    CUIButton other(&screen, 0, 0, "none", false);
    EXPECT_FALSE(d.OnButton(&other));

    // The prompt: white text centred on x 508 at y 302.
    d.Draw();
    EXPECT_EQ(kv2test::PixelAt(508, 306), 0xFFFFFFu);
    EXPECT_EQ(kv2test::PixelAt(508 - 35 * 4 - 3, 306), 0u);
}

TEST_F(DatabaseDialogTest, TheListScrollsByFiftyARowBeyondFourRows) {
    for (const char* n : {"F101", "F102", "F103", "F104", "F105", "F106"})
        Car(n);
    Database("[F101]\nName=a\n[F102]\nName=b\n[F103]\nName=c\n");
    {
        // The inner scope ends this dialog before the database is rewritten. Three entries fit
        // into the four rows, so there is nothing to scroll.
        CDatabaseDialog d(&screen);
        d.SetVisible(true);
        d.OnButton(d.m_pVehicles);
        EXPECT_EQ(d.m_pListScroll->m_iMax, 0);
    }
    Database("[F101]\nName=a\n[F102]\nName=b\n[F103]\nName=c\n[F104]\nName=d\n[F105]\nName=e\n[F106]\nName=f\n"
             "[F107]\nName=g\n");
    CDatabaseDialog d(&screen);
    d.SetVisible(true);
    d.OnButton(d.m_pVehicles);
    // Six entries less four visible rows leave two rows of 50, so 100. F107 has a section but no
    // loaded type and adds no row.
    EXPECT_EQ(d.m_pListScroll->m_iMax, 100);
    // The wheel toward the user moves 16 toward the end, within the range.
    for (int i = 0; i < 7; ++i)
        d.OnMouseWheel(32768);
    // Seven steps of 16 would be 112, and the position stops at the maximum of 100. The argument 0
    // then turns the wheel the other way, back to 84.
    EXPECT_EQ(d.m_pListScroll->m_iPos, 100);
    d.OnMouseWheel(0);
    EXPECT_EQ(d.m_pListScroll->m_iPos, 84);
}

TEST_F(DatabaseDialogTest, ListClicksOpenEntriesAndAnAliasOpensTheEntryItNames) {
    Car("F101");
    Car("F102");
    Car("F103");
    Database("[F101]\nName=a\n[F102]\nName=b\nAlias=F101\n[F103]\nName=c\n");
    Picture("data/database/F101icon", 40, 40, 0xFF0000FFu);
    Picture("data/database/F103icon", 40, 40, 0xFF00FF00u);
    Picture("data/database/F101function", 100, 300);
    CDatabaseDialog d(&screen);
    d.SetVisible(true);
    d.OnButton(d.m_pVehicles);
    d.Draw();
    // The alias is not listed: F101 in row 0, F103 in row 1.
    EXPECT_EQ(kv2test::PixelAt(301 + 14 + 5, 149 + 45 + 5), 0x0000FFu);
    EXPECT_EQ(kv2test::PixelAt(301 + 14 + 5, 149 + 45 + 55), 0x00FF00u);
    EXPECT_EQ(kv2test::PixelAt(301 + 14 + 5, 149 + 45 + 105), 0u);
    // The list starts at y 149 + 45. A click 60 below that, with rows of 50, falls into row 1.
    EXPECT_TRUE(ClickAt(d, 301 + 20, 149 + 45 + 60));
    EXPECT_EQ(d.m_iSelected, Index(d, "F103"));
    EXPECT_FALSE(d.m_pVehicles->IsVisible());
    EXPECT_TRUE(d.m_pBack->IsVisible());
    EXPECT_TRUE(d.m_pFunction->IsPressed());
    EXPECT_TRUE(d.OnButton(d.m_pBack));
    EXPECT_EQ(d.m_iSelected, -1);
    EXPECT_TRUE(d.m_pVehicles->IsVisible());
    EXPECT_FALSE(ClickAt(d, 301 + 5, 149 + 45 + 5)) << "left of the list area";

    // Opened by name, the alias shows the entry it names.
    d.ShowEntry("f102");
    EXPECT_EQ(d.m_iSelected, Index(d, "F101"));
    // The page picture is 300 high and 171 of it is visible, which leaves 129 to scroll. While an
    // entry is open the wheel moves this page and not the list.
    EXPECT_EQ(d.m_pTextScroll->m_iMax, 300 - 171);
    d.OnMouseWheel(32768);
    EXPECT_EQ(d.m_pTextScroll->m_iPos, 16);
    // An unknown name leaves the open entry as it was.
    d.ShowEntry("F999");
    EXPECT_EQ(d.m_iSelected, Index(d, "F101"));
}

TEST_F(DatabaseDialogTest, ACrossReferenceAreaOpensItsTarget) {
    Car("F101", 250, 4);
    Car("F102");
    // The area of F102 starts at 20, 30 and is 10 high, so y 30 to 39 hit and 40 misses. F777
    // names no loaded type. Its area would cover the whole page, so the clicks that miss also show
    // that it is not active.
    Database("[F101]\nName=a\nPrice=%s%n %d\nOccupants=%d Mann\nF102=20, 30, 50, 10\nF777=0,0,500,500\n"
             "[F102]\nName=b\n");
    // The picture is taller than the visible part of the page, which gives the wheel something to
    // scroll further down.
    Picture("data/database/F101function", 100, 300);
    CDatabaseDialog d(&screen);
    d.SetVisible(true);
    d.ShowEntry("F101");
    ASSERT_EQ(d.m_iSelected, Index(d, "F101"));
    d.Draw(); // the price text with "%s%n" is printed, not used as a format
    const int px = 301 + 10, py = 149 + 97;
    EXPECT_FALSE(ClickAt(d, px + 19, py + 35)) << "left of the area";
    EXPECT_FALSE(ClickAt(d, px + 20, py + 40)) << "below the area";
    EXPECT_EQ(d.m_iSelected, Index(d, "F101"));
    EXPECT_TRUE(ClickAt(d, px + 20, py + 30));
    EXPECT_EQ(d.m_iSelected, Index(d, "F102"));
    // With the page scrolled, the areas move with it.
    d.ShowEntry("F101");
    d.OnMouseWheel(32768);
    // Scrolled by 16, the area runs from y 14 to 23 of the page view, and this click lands at 19.
    EXPECT_TRUE(ClickAt(d, px + 25, py + 30 - 16 + 5));
    EXPECT_EQ(d.m_iSelected, Index(d, "F102"));
}

} // namespace

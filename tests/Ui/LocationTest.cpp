/*
 * Follows window messages through a screen to its widgets and back, with probes that write every
 * call to one shared log. HandleScreenMessage offers input to the console first, then to the modal
 * widget or the screen's widgets from the last added to the first, and what nobody takes ends at
 * the screen's own handler. The Widget tests at the end call HandleMessage on single widgets and a
 * container without any screen. Since the log is global and also records deletions, a test has to
 * clear it before it compares.
 */
#include "Ui/Location.h"
#include "Platform/Messages.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Platform;

namespace {

// Global rather than a member of Probe, because a probe still writes to it from its destructor.
std::vector<std::string> g_log;

// The value of takesInput is what the handlers return: true ends the search for a receiver, false
// passes the event on.
struct Probe : CUIWidget {
    Probe(std::string n, bool takes, int x = 0, int y = 0, int w = 100, int h = 100)
        : CUIWidget(nullptr, x, y, w, h), name(std::move(n)), takesInput(takes) {}
    ~Probe() override { g_log.push_back(name + ":deleted"); }
    bool OnLButtonDown(int, int) override {
        g_log.push_back(name + ":down");
        return takesInput;
    }
    bool OnMouseWheel(uint32_t d) override {
        g_log.push_back(name + ":wheel " + std::to_string(d));
        return takesInput;
    }
    void Draw() override { g_log.push_back(name + ":draw"); }
    std::string name;
    bool takesInput;
};

struct Screen : CLocation {
    bool OnLButtonDown(int x, int y) override {
        g_log.push_back("screen:down " + std::to_string(x) + "," + std::to_string(y));
        return true;
    }
};

class LocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The console probe of the previous test logs its deletion after that test's TearDown, so
        // the log is not empty here.
        g_log.clear();
        SetConsoleWidget(&console);
    }
    // The console is a member of the fixture and dies with it, so the global pointer is cleared
    // first.
    void TearDown() override { SetConsoleWidget(nullptr); }
    Probe console{"console", false};
};

TEST_F(LocationTest, LaterWidgetsGetInputFirstAndAreDrawnBelow) {
    {
        Screen s;
        s.AddWidget(new Probe("a", false));
        s.AddWidget(new Probe("b", true));
        EXPECT_TRUE(HandleScreenMessage(&s, WM_LBUTTONDOWN, 0, MakeLParam(5, 6)));
        // b takes the click, so neither a nor the screen hears of it.
        EXPECT_EQ(g_log, (std::vector<std::string>{"console:down", "b:down"}));
        g_log.clear();
        s.Render(false);
        EXPECT_EQ(g_log, (std::vector<std::string>{"b:draw", "a:draw", "console:draw"}));
        g_log.clear();
    }
    // The console survives the screen.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:deleted", "b:deleted"}));
}

TEST_F(LocationTest, ModalWidgetAloneGetsWhatTheConsoleLeaves) {
    Screen s;
    auto* modal = new Probe("modal", false, 0, 0, 10, 10);
    s.AddWidget(new Probe("other", true));
    s.AddWidget(modal);
    s.SetModalWidget(modal);
    // The point (50, 50) lies outside the 10 x 10 modal widget, which is still asked. Its refusal
    // is final: neither the other widget nor the screen gets a turn.
    EXPECT_FALSE(HandleScreenMessage(&s, WM_LBUTTONDOWN, 0, MakeLParam(50, 50)));
    EXPECT_EQ(g_log, (std::vector<std::string>{"console:down", "modal:down"}));
}

TEST_F(LocationTest, BlockedInputStillReachesTheScreen) {
    Screen s;
    s.AddWidget(new Probe("w", true));
    s.SetWidgetInputBlocked(true);
    // Coordinates are read as unsigned 16-bit values. Read as signed, 65000 would arrive as -536.
    EXPECT_TRUE(HandleScreenMessage(&s, WM_LBUTTONDOWN, 0, MakeLParam(700, 65000)));
    EXPECT_EQ(g_log, (std::vector<std::string>{"console:down", "screen:down 700,65000"}));
}

TEST_F(LocationTest, TheBaseTakesEveryEventAndMovesAreRemembered) {
    Screen s;
    EXPECT_TRUE(HandleScreenMessage(&s, WM_KEYDOWN, 65, 0));
    EXPECT_TRUE(HandleScreenMessage(&s, WM_MOUSEMOVE, 0, MakeLParam(321, 123)));
    EXPECT_TRUE(s.MouseMoved());
    EXPECT_EQ(s.GetMouseX(), 321);
    EXPECT_EQ(s.GetMouseY(), 123);
    // Any later event that is not a move resets the flag, which therefore only tells about the
    // latest message.
    EXPECT_TRUE(HandleScreenMessage(&s, WM_RBUTTONUP, 0, 0));
    EXPECT_FALSE(s.MouseMoved());
    EXPECT_FALSE(HandleScreenMessage(&s, WM_MOUSEWHEEL, 0, 0));
    EXPECT_FALSE(HandleScreenMessage(&s, WM_RBUTTONDBLCLK, 0, 0));
}

TEST_F(LocationTest, RemoveWidgetKeepsTheOrder) {
    Screen s;
    auto* a = new Probe("a", false);
    auto* b = new Probe("b", false);
    auto* c = new Probe("c", false);
    s.AddWidget(a);
    s.AddWidget(b);
    s.AddWidget(c);
    EXPECT_TRUE(s.RemoveWidget(b));
    EXPECT_FALSE(s.RemoveWidget(b));
    EXPECT_FALSE(s.AddWidget(nullptr));
    // Two of the added widgets remain, yet the count is 3: slot 0 is filled without an AddWidget
    // call, so a is at 1 and c moves up to 2.
    ASSERT_EQ(s.GetWidgetCount(), 3);
    EXPECT_EQ(s.GetWidget(1), a);
    EXPECT_EQ(s.GetWidget(2), c);
}

TEST(Widget, HitTestEdgesAndHiddenWidgets) {
    Probe w("w", true, 10, 20, 30, 40);
    EXPECT_TRUE(w.HitTest(10, 20));
    // The right and bottom edges are exclusive: 10 + 30 = 40 and 20 + 40 = 60 are already outside.
    EXPECT_TRUE(w.HitTest(39, 59));
    EXPECT_FALSE(w.HitTest(40, 30));
    EXPECT_FALSE(w.HitTest(20, 60));
    w.SetVisible(false);
    EXPECT_FALSE(w.HitTest(15, 25));
    EXPECT_FALSE(w.HandleMessage(WM_LBUTTONDOWN, 0, MakeLParam(15, 25)));
}

TEST(Widget, WheelDirectionAndText) {
    g_log.clear();
    Probe w("w", true);
    EXPECT_FALSE(w.HandleMessage(WM_MOUSEWHEEL, 0, 0));
    // The handler gets only the sign bit of the high word: 120 gives 0, while -120 is 0xFF88 and
    // gives 0x8000 = 32768. A delta of 0 is not passed on at all.
    EXPECT_TRUE(w.HandleMessage(WM_MOUSEWHEEL, static_cast<uintptr_t>(120) << 16, 0));
    EXPECT_TRUE(w.HandleMessage(WM_MOUSEWHEEL, static_cast<uintptr_t>(static_cast<uint16_t>(-120)) << 16, 0));
    EXPECT_EQ(g_log, (std::vector<std::string>{"w:wheel 0", "w:wheel 32768"}));
    w.SetText(std::string(400, 'z').c_str());
    // Longer text is cut to 258 characters, and null counts as empty text.
    EXPECT_EQ(std::string(w.GetText()).size(), 258u);
    w.SetText(nullptr);
    EXPECT_STREQ(w.GetText(), "");
}

TEST(Widget, ContainerMovesItsChildren) {
    CUIContainer box(nullptr, 100, 100, 50, 50);
    auto* child = new Probe("c", true, 5, 5, 10, 10);
    box.AddChild(child);
    EXPECT_EQ(child->GetX(), 105);
    // The move is applied as a difference of +10 and -5: x goes from 105 to 115, y from 105 to
    // 100.
    box.SetPosition(110, 95);
    EXPECT_EQ(child->GetX(), 115);
    EXPECT_EQ(child->GetY(), 100);
    auto* late = new Probe("late", false, 0, 0);
    box.AddChild(late);
    EXPECT_EQ(late->GetX(), 110);
    g_log.clear();
    // The point (0, 0) lies outside the box, so the container forwards clicks without a hit test,
    // again from the last child to the first.
    EXPECT_TRUE(box.HandleMessage(WM_LBUTTONDOWN, 0, 0));
    EXPECT_EQ(g_log, (std::vector<std::string>{"late:down", "c:down"}));
}

} // namespace

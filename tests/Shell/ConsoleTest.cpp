/*
 * Drives a CConsole with key codes and characters and checks its lines, input, scroll position and
 * the commands it runs. The fixture resets the configuration, the recorded calls and the message
 * queue, registers sample commands and opens the console, so tests start with it open. Commands
 * end in one recording handler, which stores the argument text in a global list that the tests
 * compare. Most input goes straight to the console; the Escape test sends it through the window
 * procedure to see whether the console or the screen below receives it.
 */
#include "Shell/Console.h"
#include "Base/Config.h"
#include "Platform/Messages.h"
#include "Shell/Shell.h"
#include "Ui/Location.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_calls;
// The argument must not be null, since a std::string is built from it. A command typed without an
// argument passes an empty string.
void Record(const char* arg) { g_calls.push_back(arg); }

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Config = CConfig();
        g_calls.clear();
        Platform::ResetMessageQueue();
        console.RegisterCommand("cd", "change current directory", Record, false);
        console.RegisterCommand("mission", "play a mission", Record, true);
        // An empty help text and a null one are listed differently: this command shows as
        // "moneytalks = ", while the next shows as its bare name.
        console.RegisterCommand("moneytalks", "", Record, true);
        console.RegisterCommand("nohelp", nullptr, Record, false);
        // The console key toggles, so this opens the new console. Closed, it would refuse the
        // characters that Type sends.
        console.OnKeyDown(CConsole::kConsoleKey);
    }
    void Type(const std::string& text) {
        // Going through unsigned char keeps bytes above 127 from turning into huge codes by sign
        // extension.
        for (unsigned char c : text)
            console.OnChar(c);
        console.OnKeyDown(13);
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (int i = 0; i < console.GetLineCount(); ++i)
            out.push_back(console.GetLine(i));
        return out;
    }
    CConsole console{nullptr};
};

TEST_F(ConsoleTest, GeometryFollowsTheScreenSize) {
    EXPECT_EQ(console.GetX(), 256);
    EXPECT_EQ(console.GetY(), 192);
    EXPECT_EQ(console.GetLineLength(), 84);
    g_Config.ScreenWidth = 800;
    g_Config.ScreenHeight = 600;
    // Printed only so that the line count of 0 below proves that the display change empties the
    // console.
    console.Print("gone");
    console.OnDisplayChange();
    EXPECT_EQ(console.GetLineLength(), 66);
    EXPECT_EQ(console.GetLineCount(), 0);
    EXPECT_TRUE(console.IsOpen());
}

TEST_F(ConsoleTest, HiddenCommandsNeedTheUnlockWord) {
    Type("mission 3");
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(Lines().back(), "Unknown Command: mission 3");
    // The unlock word is matched without regard to case, and so is the command name in "MISSION 3"
    // below.
    Type("bLaUlIcHtZuG");
    EXPECT_TRUE(console.IsUnlocked());
    EXPECT_EQ(Lines().back(), ":-)");
    Type("MISSION 3");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"3"}));
}

TEST_F(ConsoleTest, ArgumentsStartOneCharacterAfterTheName) {
    // Names match as prefixes and the argument starts at name length + 1, here index 3. "cdx" is
    // exactly 3 long and "cd" is shorter, so both give an empty argument, while "cd ..\level"
    // gives all that follows the blank.
    Type("cdx");
    Type("cd");
    Type("cd ..\\level");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"", "", "..\\level"}));
}

TEST_F(ConsoleTest, CmdListShowsVisibleCommandsAndThenAll) {
    Type("cmdlist");
    std::vector<std::string> expected = {"Command List:",
                                         "cmdlist = zeigt alle kommandos an",
                                         "quit = beendet korvandel2",
                                         "clear = loescht konsolen inhalt",
                                         "cd = change current directory",
                                         "nohelp"};
    // The whole output is compared: built-in commands first, then registered ones in order, with
    // no echo of the typed line and no hidden command.
    EXPECT_EQ(Lines(), expected);
    Type("clear");
    EXPECT_EQ(console.GetLineCount(), 0);
    console.Execute("Blaulichtzug");
    Type("cmdlist");
    auto lines = Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "moneytalks = "), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "mission = play a mission"), lines.end());
}

TEST_F(ConsoleTest, QuitClosesTheWindow) {
    Type("quit");
    Platform::Message m;
    ASSERT_TRUE(Platform::PeekMessage(m));
    EXPECT_EQ(m.message, Platform::WM_CLOSE);
}

TEST_F(ConsoleTest, KeysAndCharactersAsATable) {
    struct Step {
        bool isKey;
        uint32_t code;
        bool taken;
    };
    console.OnKeyDown(CConsole::kConsoleKey); // closed
    // The order matters: the last step opens the console again for the second table. The '^'
    // character is taken even while closed, so it doesn't reach the screen.
    const Step closed[] = {{false, 'a', false},
                           {false, '^', true},
                           {true, 65, false},
                           {true, 27, false},
                           {true, CConsole::kConsoleKey, true}};
    for (const auto& s : closed)
        EXPECT_EQ(s.isKey ? console.OnKeyDown(s.code) : console.OnChar(s.code), s.taken) << s.code;
    // Now open again.
    const Step open[] = {{false, 'a', true}, {false, '^', true}, {true, 65, true}, {false, 27, true}, {false, 8, true}};
    for (const auto& s : open)
        EXPECT_EQ(s.isKey ? console.OnKeyDown(s.code) : console.OnChar(s.code), s.taken) << s.code;
    // Only 'a' entered the line and the final backspace (8) removed it. Had '^' or 27 been stored
    // as well, one backspace would have left text behind.
    EXPECT_EQ(console.GetInput(), "");
    EXPECT_TRUE(console.OnKeyUp(65));
    EXPECT_FALSE(console.OnKeyUp(27));
    // Input stops at line length - 1 characters.
    for (int i = 0; i < 200; ++i)
        console.OnChar('x');
    // The line was empty before the loop, so with a line length of 84 exactly 83 of the 200
    // characters remain.
    EXPECT_EQ(static_cast<int>(console.GetInput().size()), console.GetLineLength() - 1);
}

// A screen that notes the keys it gets.
struct KeyScreen : CLocation {
    bool OnKeyDown(uint32_t key) override {
        keys.push_back(key);
        return true;
    }
    std::vector<uint32_t> keys;
};

TEST_F(ConsoleTest, EscapeClosesTheOpenConsoleOnlyAndClosingDropsTheInputLine) {
    KeyScreen screen;
    CLocation* old = g_pCurrentLocation;
    g_pCurrentLocation = &screen;
    SetConsoleWidget(&console);
    auto key = [](uint32_t code) { WndProc(Platform::WM_KEYDOWN, code, 0); };
    auto text = [](const char* t) {
        for (const char* c = t; *c; ++c)
            WndProc(Platform::WM_CHAR, static_cast<unsigned char>(*c), 0);
    };
    ASSERT_TRUE(console.IsOpen());
    text("mis");
    key(27);
    EXPECT_FALSE(console.IsOpen());
    EXPECT_TRUE(screen.keys.empty()) << "the screen below gets no Escape";
    EXPECT_EQ(console.GetInput(), "");
    key(27);
    EXPECT_EQ(screen.keys, std::vector<uint32_t>{27}) << "closed, Escape is the screen's";
    // Closing with the console key drops the line too.
    key(CConsole::kConsoleKey);
    text("cd");
    key(CConsole::kConsoleKey);
    key(CConsole::kConsoleKey);
    EXPECT_EQ(console.GetInput(), "");
    // Leftover text would show in the argument: "cdcd x" would still match cd and pass "d x"
    // instead of "x".
    text("cd x");
    key(13);
    EXPECT_EQ(g_calls, std::vector<std::string>{"x"});
    // The globals point to a local screen and a fixture member, so they are reset before either is
    // destroyed.
    SetConsoleWidget(nullptr);
    g_pCurrentLocation = old;
}

TEST_F(ConsoleTest, F3RecallsTheLastCommand) {
    Type("cd game");
    EXPECT_EQ(console.GetInput(), "");
    // 114 is F3. It only fills the input line; the command runs a second time on the Enter that
    // follows.
    console.OnKeyDown(114);
    EXPECT_EQ(console.GetInput(), "cd game");
    console.OnKeyDown(13);
    EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(ConsoleTest, The257thLineDropsTheFirstAndKeepsTheView) {
    for (int i = 0; i < 256; ++i)
        console.Print("line %d", i);
    int scroll = console.GetScrollPosition();
    EXPECT_EQ(scroll, 256 - console.GetVisibleLines() - 1);
    console.OnKeyDown(33);
    console.Print("line 256");
    EXPECT_EQ(console.GetLineCount(), 256);
    EXPECT_STREQ(console.GetLine(0), "line 1");
    EXPECT_STREQ(console.GetLine(255), "line 256");
    // The count stays at 256, so the bottom position is still the old scroll value. One less shows
    // that the new line didn't pull the view down to it.
    EXPECT_EQ(console.GetScrollPosition(), scroll - 1);
    console.Print("%s", std::string(300, 'y').c_str());
    // Long output is cut, not wrapped: with a length of 84, wrapping would leave 300 - 3 * 84 = 48
    // characters in the last line.
    EXPECT_EQ(static_cast<int>(std::string(console.GetLine(255)).size()), console.GetLineLength());
}

TEST_F(ConsoleTest, ScrollKeys) {
    for (int i = 0; i < 100; ++i)
        console.Print("%d", i);
    int v = console.GetVisibleLines();
    int bottom = 100 - v - 1;
    EXPECT_EQ(console.GetScrollPosition(), bottom);
    console.OnKeyDown(34);
    EXPECT_EQ(console.GetScrollPosition(), bottom);
    console.OnKeyDown(36);
    // Key 36 goes up by one page and stops at 0. With 30 visible lines the bottom is 69 and the
    // result 39; with 60 visible lines the bottom is 39 and the result 0.
    EXPECT_EQ(console.GetScrollPosition(), bottom > v ? bottom - v : 0);
    console.OnKeyDown(35);
    EXPECT_EQ(console.GetScrollPosition(), bottom);
}

TEST_F(ConsoleTest, RegistrationNeedsNameAndHandler) {
    EXPECT_FALSE(console.RegisterCommand(nullptr, "x", Record, false));
    EXPECT_FALSE(console.RegisterCommand("x", "x", nullptr, false));
}

} // namespace

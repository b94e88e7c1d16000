/*
 * Feeds raw key, text and mouse events into the input layer and compares the window messages that
 * come out of the queue. Queue and key state outlive a single test, so every test that injects
 * events starts with a reset and then drains the queue in one go. The key mapping is checked on
 * its own, without the queue.
 */
#include "Platform/Events.h"
#include "Platform/Input.h"
#include "Platform/Messages.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Platform;

namespace {
// Takes messages off until the queue is empty or a quit message turns up; the quit itself is not
// returned.
std::vector<Message> Drain() {
    std::vector<Message> out;
    Message m;
    while (PeekMessage(m) && m.message != WM_QUIT)
        out.push_back(m);
    return out;
}
} // namespace

TEST(Events, VirtualKeysAsTheGameComparesThem) {
    struct Case {
        int scancode, keycode, vk;
    };
    // Letters follow the keycode, so a layout that moves them still works: scancode 29 with 'y'
    // gives 'Y'. Scancode 53 gives 220 whatever character the layout puts there, and keys with
    // keycode 0 are told apart by scancode alone.
    const Case cases[] = {
        {53, '`', 220}, {53, '^', 220}, {4, 'a', 'A'}, {29, 'y', 'Y'}, {30, '1', '1'}, {40, 13, 13},
        {41, 27, 27},   {60, 0, 114},   {58, 0, 112},  {62, 0, 116},   {75, 0, 33},    {78, 0, 34},
        {74, 0, 36},    {77, 0, 35},    {80, 0, 37},   {82, 0, 38},    {79, 0, 39},    {81, 0, 40},
        {87, 0, 107},   {86, 0, 109},   {72, 0, 19},   {43, 9, 9},     {44, ' ', 32},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKeyFor(c.scancode, c.keycode), c.vk) << c.scancode;
}

TEST(Events, KeysCharactersAndTheConsoleKey) {
    ResetMessageQueue();
    InjectKey(true, 53, '`');
    InjectText("`"); // the console key types nothing
    InjectKey(false, 53, '`');
    InjectKey(true, 4, 'a');
    InjectText("\xC3\xBC"); // u umlaut arrives in the game's encoding
    InjectKey(true, 4, 'a', true);
    InjectKey(true, 40, 13);
    // Seven messages are left: 220 down and up, A down, the character 0xFC, A down again, Return
    // down and its character. The two UTF-8 bytes make one WM_CHAR, and Return gets one although
    // no text was injected for it.
    auto m = Drain();
    ASSERT_EQ(m.size(), 7u);
    EXPECT_EQ(m[0].message, WM_KEYDOWN);
    EXPECT_EQ(m[0].wParam, 220u);
    EXPECT_EQ(m[1].message, WM_KEYUP);
    EXPECT_EQ(m[2].message, WM_KEYDOWN);
    EXPECT_EQ(m[2].wParam, static_cast<uintptr_t>('A'));
    EXPECT_EQ(m[3].message, WM_CHAR);
    EXPECT_EQ(m[3].wParam, 0xFCu);
    // Bit 30 says that the key was already down before this message.
    EXPECT_EQ(m[4].lParam & (1 << 30), 1 << 30); // auto-repeat
    EXPECT_EQ(m[5].wParam, 13u);
    EXPECT_EQ(m[6].message, WM_CHAR);
    EXPECT_EQ(m[6].wParam, 13u);
    EXPECT_TRUE(IsKeyDown('A'));
}

TEST(Events, TheConsoleKeyAsADeadKeyLosesNothingTypedAfterIt) {
    // A German layout: the key left of "1" is a dead key and types no text of its own.
    ResetMessageQueue();
    InjectKey(true, 53, 0);
    InjectKey(false, 53, 0);
    InjectKey(true, 20, 'q');
    InjectText("q");
    // An input method that swallowed the press lets only the release through.
    InjectKey(false, 53, 0);
    InjectKey(true, 24, 'u');
    InjectText("u");
    auto m = Drain();
    // The lone release in the middle turns into a full press and release of 220. Neither use of
    // the key may swallow the "q" or "u" that follows, since no text of its own was pending.
    const uint32_t messages[] = {WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN, WM_CHAR, WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN, WM_CHAR};
    const uintptr_t params[] = {220, 220, 'Q', 'q', 220, 220, 'U', 'u'};
    ASSERT_EQ(m.size(), 8u);
    for (size_t i = 0; i < m.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m[i].message, messages[i]);
        EXPECT_EQ(m[i].wParam, params[i]);
    }
    EXPECT_FALSE(IsKeyDown(220));
}

TEST(Events, DoubleClickSequenceAndPackedCoordinates) {
    ResetMessageQueue();
    InjectMouseMotion(700, 500);
    InjectMouseButton(1, true, 1, 10, 20);
    InjectMouseButton(1, false, 1, 10, 20);
    // A click count of 2 makes this press a WM_LBUTTONDBLCLK in place of a second WM_LBUTTONDOWN;
    // its release stays an ordinary WM_LBUTTONUP.
    InjectMouseButton(1, true, 2, 10, 20);
    EXPECT_TRUE(IsKeyDown(1));
    InjectMouseButton(1, false, 2, 10, 20);
    InjectMouseButton(3, true, 1, 30, 40);
    auto m = Drain();
    ASSERT_EQ(m.size(), 6u);
    EXPECT_EQ(m[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(LParamX(m[0].lParam), 700);
    EXPECT_EQ(LParamY(m[0].lParam), 500);
    const uint32_t expected[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_RBUTTONDOWN};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m[static_cast<size_t>(i + 1)].message, expected[i]) << i;
    int x = 0, y = 0;
    // Button events move the cursor as well: the last one was at 30, 40, no longer at the 700, 500
    // of the motion.
    GetCursorPosition(x, y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_FALSE(IsKeyDown(1));
}

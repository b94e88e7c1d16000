/*
 * Checks a help system that holds one message, one hint and one tooltip and tells the current
 * screen about them through the g_WorldServices callbacks, which are counted here. A smaller
 * number is the stronger priority: a newcomer replaces the shown message when its number is equal
 * or smaller. The steps build on each other, so their order matters.
 */
#include <gtest/gtest.h>

#include "Shell/Shell.h"
#include "Ui/Location.h"
#include "World/HelpSys.h"
#include "World/WorldFixture.h"

using kv2test::ServicesScope;

TEST(HelpSys, MessagesByPriority) {
    ServicesScope services;
    CLocation screen;
    int shown = 0, hidden = 0, hints = 0;
    g_WorldServices.onMessageShown = [&](CLocation* s) {
        EXPECT_EQ(s, &screen);
        ++shown;
    };
    g_WorldServices.onMessageHidden = [&](CLocation*) { ++hidden; };
    g_WorldServices.onHintShown = [&](CLocation*) { ++hints; };
    CHelpSys help;
    EXPECT_FALSE(help.m_pMessage);
    EXPECT_EQ(help.m_iMessagePriority, 0);

    // Without a current screen the message is kept and no screen is told.
    help.ShowMessage("Achtung", 1999, 2);
    EXPECT_EQ(*help.m_pMessage, "Achtung");
    // Times are kept in whole ticks of 50 ms, so 1999 / 50 gives 39 and the rest is dropped.
    EXPECT_EQ(help.m_iMessageTicks, 39);
    EXPECT_EQ(shown, 0);

    g_pCurrentLocation = &screen;
    help.ShowMessage("Unwichtig", 5000, 3); // dropped while a priority-2 message shows
    EXPECT_EQ(*help.m_pMessage, "Achtung");
    help.ShowMessage("Gleich", 5000, 2);
    EXPECT_EQ(*help.m_pMessage, "Gleich");
    help.ShowMessage("Wichtig", 1000, 1);
    EXPECT_EQ(*help.m_pMessage, "Wichtig");
    EXPECT_EQ(help.m_iMessageTicks, 20);
    EXPECT_EQ(shown, 2);

    help.RemoveMessage("wichtig"); // case matters
    EXPECT_EQ(hidden, 0);
    help.RemoveMessage("Wichtig");
    EXPECT_EQ(hidden, 1);

    help.ClearMessage();
    EXPECT_FALSE(help.m_pMessage);
    // Priority 2 stays behind, so the 9 below is accepted for lack of a message, not by comparing
    // numbers.
    EXPECT_EQ(help.m_iMessagePriority, 2);
    help.ShowMessage("Egal", 100, 9); // accepted after a clear, whatever its priority
    EXPECT_EQ(*help.m_pMessage, "Egal");
    help.RemoveMessage(nullptr);
    EXPECT_EQ(hidden, 1);

    help.ShowHint("Tipp", 3000, 1);
    help.ShowHint("Später", 3000, 2);
    EXPECT_EQ(*help.m_pHint, "Tipp");
    EXPECT_EQ(help.m_iHintTicks, 60);
    EXPECT_EQ(hints, 1);

    help.SetTooltip("Leiter");
    EXPECT_EQ(*help.m_pTooltip, "Leiter");
    help.SetTooltip(nullptr);
    EXPECT_FALSE(help.m_pTooltip);
    g_pCurrentLocation = nullptr;
}

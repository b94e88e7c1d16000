// Mission control gets its four pages, and the mission-end screen its flags, from the
// start-up's installer.
#include "Screens/MissionControl/MissionControlPages.h"
#include "Screens/LocMissionEnd.h"
#include "Screens/MissionControl/BriefingPanel.h"
#include "Screens/MissionControl/DatabaseDialog.h"
#include "Screens/ScreenFixture.h"

using namespace kv2test;

namespace {

// SetUp builds the screens but leaves InstallMissionControlPages to the test body, so here it runs
// after them. InstalledPagesTest below has the reverse order.
class MissionControlPagesTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        SetUpScreens(1024);
    }
};

TEST_F(MissionControlPagesTest, PagesAreMadeAndTheBriefingLeadsToTheMissionPage) {
    if (Stopped())
        return;
    InstallMissionControlPages();
    // The fixture's own screens were set up before the installer ran, so a second mission control
    // is made, whose Init comes after it.
    auto* fresh = new CLocMissionControl();
    CLocation* old = g_pCurrentLocation;
    // The new screen has to be the current location while its Init and the mode changes run. The
    // old one is put back before the delete, or the global would point to freed memory.
    g_pCurrentLocation = fresh;
    ASSERT_TRUE(fresh->Init());
    EXPECT_NE(dynamic_cast<CDatabaseDialog*>(fresh->m_pDatabaseDialog), nullptr);
    EXPECT_NE(fresh->m_pTipsPanel, nullptr);
    EXPECT_NE(fresh->m_pAwardsPanel, nullptr);
    auto* briefing = dynamic_cast<CBriefingPanel*>(fresh->m_pBriefingPanel);
    ASSERT_NE(briefing, nullptr);
    // Starting from the briefing page makes the mission mode below a result of the click alone.
    // The null button stands for a click that hit the window and no button.
    fresh->SetMode(CLocMissionControl::kModeBriefing);
    EXPECT_TRUE(g_MissionControlPages.onBriefingButton(briefing, nullptr)) << "a click into the window";
    EXPECT_EQ(fresh->m_iMode, CLocMissionControl::kModeMission);
    g_pCurrentLocation = old;
    delete fresh;
}

// Mission control as the start-up makes it: its real pages installed before its Init.
class InstalledPagesTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        InstallMissionControlPages();
        SetUpScreens(1024);
    }
};

TEST_F(InstalledPagesTest, BriefingAndAwardsShowAndSpaceLeavesForTheGame) {
    if (Stopped())
        return;
    control->m_iLoadState = CLocMissionControl::kIdle;
    control->SetMode(CLocMissionControl::kModeNone);
    // The click positions belong to the 1024 layout that SetUp asks for.
    Click(700, 583); // briefing
    EXPECT_EQ(control->m_iMode, CLocMissionControl::kModeBriefing);
    EXPECT_TRUE(control->m_pBriefingPanel->IsVisible());
    EXPECT_FALSE(control->m_pTipsPanel->IsVisible());
    // A click into the window goes on to the mission page, which shows no page widget.
    Click(500, 300);
    EXPECT_EQ(control->m_iMode, CLocMissionControl::kModeMission);
    EXPECT_FALSE(control->m_pBriefingPanel->IsVisible());
    Click(700, 650); // awards
    EXPECT_EQ(control->m_iMode, CLocMissionControl::kModeAwards);
    EXPECT_TRUE(control->m_pAwardsPanel->IsVisible());
    // The same key is pressed twice with different results: an open awards page holds it back, and
    // on the mission page it leaves for the game screen.
    Key(' ');
    EXPECT_EQ(g_pCurrentLocation, control) << "a page is open";
    Click(530, 650); // mission
    EXPECT_FALSE(control->m_pAwardsPanel->IsVisible());
    Key(' ');
    EXPECT_EQ(g_pCurrentLocation, game);
}

TEST_F(MissionControlPagesTest, TheGameScreenSetsTheMissionEndFlags) {
    if (Stopped())
        return;
    InstallMissionControlPages();
    CLocMissionEnd end;
    CLocation* old = g_pLocMissionEnd;
    g_pLocMissionEnd = &end;
    // The two calls pass opposite pairs, so swapped flags, or a flag that is set but not cleared
    // again, would fail.
    g_LocGameServices.setMissionEndFlags(true, false);
    EXPECT_TRUE(end.m_bAward);
    EXPECT_FALSE(end.m_bLost);
    g_LocGameServices.setMissionEndFlags(false, true);
    EXPECT_FALSE(end.m_bAward);
    EXPECT_TRUE(end.m_bLost);
    g_pLocMissionEnd = old;
    // Default services replace the installed ones, so that no later test calls into what was
    // installed here.
    g_LocGameServices = LocGameServices();
}

} // namespace

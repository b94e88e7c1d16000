// The main menu makes its panels on demand, hands them its widget reports and deletes
// a closed one at its next update.
#include "Screens/Menu/LoadSavePanels.h"
#include "Screens/Menu/OptionsPanel.h"
#include "Screens/MenuScreenFixture.h"
#include "Ui/UIButton.h"
#include "Ui/UICheckBox.h"

namespace {

class MenuPanelsTest : public kv2test::ScreenTest {
protected:
    static void SetUpTestSuite() {
        ScreenTest::SetUpTestSuite();
        kv2test::ScopedCurrentDir cd(s_dir->Path());
        std::string error;
        ASSERT_TRUE(kv2w::WriteMenuPanelPictures(&error)) << error;
    }
    // The menu opened with Esc over the game screen.
    void OpenOverGame() {
        g_pCurrentLocation = game;
        SwitchScreen(menu);
    }
};

TEST_F(MenuPanelsTest, TheOptionsPanelGetsItsCheckBoxesThroughTheMenu) {
    g_Config.CTransparency = 0;
    menu->SelectEntry(CLocMainMenu::kOptions);
    auto* options = static_cast<COptionsPanel*>(menu->m_pOptionsPanel);
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->IsVisible());
    EXPECT_TRUE(Press(493 + 3, 510 + 3)); // see-through "always"
    EXPECT_EQ(g_Config.CTransparency, 2);
    EXPECT_TRUE(options->m_pSeeThroughBox[2]->m_bTicked);
    EXPECT_FALSE(options->m_pSeeThroughBox[0]->m_bTicked);

    // Another entry closes it; the next update deletes it, and a new opening starts afresh.
    menu->SelectEntry(CLocMainMenu::kLoad);
    EXPECT_FALSE(options->IsVisible());
    menu->Update(false);
    EXPECT_EQ(menu->m_pOptionsPanel, nullptr);
    EXPECT_NE(menu->m_pLoadPanel, nullptr);
}

TEST_F(MenuPanelsTest, APanelOpenedByAClickTakesTheNextClicks) {
    // The options entry (5) clicked as a person does, then a press beside every control,
    // then the second tab: the tab changes the page.
    const int entryY = 150 + 15 + 50 * CLocMainMenu::kOptions + 25;
    Move(512, entryY);
    EXPECT_TRUE(Press(512, entryY));
    EXPECT_TRUE(Release(512, entryY));
    auto* options = static_cast<COptionsPanel*>(menu->m_pOptionsPanel);
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(options->IsVisible());
    EXPECT_FALSE(menu->IsWidgetInputBlocked());
    Press(700, 700);
    Release(700, 700);
    const int page = options->m_iPage;
    Press(430, 150);
    Release(430, 150);
    EXPECT_EQ(options->m_iPage, 2);
    EXPECT_NE(page, 2);
    Press(500, 150);
    EXPECT_EQ(options->m_iPage, 3);
}

TEST_F(MenuPanelsTest, AFinishedPanelClosesThroughTheMenu) {
    Mission(1);
    OpenOverGame();
    menu->SelectEntry(CLocMainMenu::kSave);
    auto* save = static_cast<CSaveGameDialog*>(menu->m_pSavePanel);
    ASSERT_NE(save, nullptr);
    ASSERT_EQ(save->m_iRow, 0);
    // Esc while naming is the panel's; the next one is the menu's.
    const int x0 = save->OriginX(), y0 = save->OriginY();
    EXPECT_TRUE(Press(x0 + 200, y0 + 127 + 10));
    EXPECT_TRUE(save->m_bNaming);
    EXPECT_TRUE(Key(27));
    EXPECT_EQ(save->m_iSlot, -1);
    EXPECT_EQ(g_pCurrentLocation, menu);
    // The load panel's buttons reach it through the menu.
    menu->SelectEntry(CLocMainMenu::kLoad);
    auto* load = static_cast<CLoadGameDialog*>(menu->m_pLoadPanel);
    ASSERT_NE(load, nullptr);
    EXPECT_TRUE(menu->OnWidgetCommand(load->m_pVideoButton));
    EXPECT_FALSE(menu->OnWidgetCommand(nullptr));
    menu->Update(false);
    EXPECT_EQ(menu->m_pSavePanel, nullptr) << "closed by choosing the load entry";
}

} // namespace

/*
 * Runs the load and save panels against real savegame files in a temporary game folder and checks
 * the chosen row and slot, the status line, the file on disk and the screen that ends up current.
 * The fixture supplies pictures, a font and small savegame hooks, so a game can be written and
 * read back without a real game screen. Tests first write games with Saved, then open a panel,
 * because the panel is expected to show what is on disk by then. Clicks go straight to the panel
 * in screen coordinates, built from the panel origin and the row and slot steps. A finished panel
 * is recognised by the close counter and by the current location leaving the menu.
 */
#include "Screens/Menu/LoadSavePanels.h"

#include "Base/BitmapFont.h"
#include "Base/Block.h"
#include "Base/Config.h"
#include "Base/Draw2D.h"
#include "Base/MPGManager.h"
#include "Mission/BaseMission.h"
#include "Platform/FileSystem.h"
#include "Platform/Messages.h"
#include "Platform/Stream.h"
#include "Shell/Shell.h"
#include "Ui/Location.h"
#include "Ui/UIButton.h"
#include "support/FaultSupport.h"
#include "support/GraphicsSupport.h"
#include "writers/Fonts.h"
#include "writers/Pictures.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Stands in for the main menu as the receiver of button reports. Each report is recorded first and
// then handed to the load panel, so a double click can be followed from the panel through the menu
// and back into OnButton.
struct MenuDouble : CLocation {
    bool OnWidgetCommand(CUIWidget* w) override {
        commands.push_back(w);
        return load && load->OnButton(w);
    }
    // Not owned: the panel belongs to the fixture. While this is null a command is recorded but
    // answered with false.
    CLoadGameDialog* load = nullptr;
    std::vector<CUIWidget*> commands;
};

// Has no behaviour of its own; the tests compare addresses to see which screen became current.
struct ScreenDouble : CLocation {};

// A 600 x 600 background centres the panel at x0 = 1024 / 2 - 300 + 104, y0 = 768 / 2 - 300.
constexpr int kX0 = 316;
constexpr int kY0 = 84;

// Holds one panel at a time and owns it through the panel pointer. The screens, hooks, font and
// picture manager are reached through globals, so TearDown has to undo each of them before the
// members go away.
class SavegamePanelTest : public kv2test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (Stopped())
            return;
        // The reset comes before the path is written, since it would otherwise wipe the path.
        // Savegames then land under dir instead of a real game folder.
        g_Config = CConfig();
        std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", dir.Path().c_str());
        g_pMPGManager = &pictures;
        // Opaque black, so that a half transparent mark over it reads as plain half brightness.
        std::vector<uint32_t> back(600 * 600, 0xFF000000u);
        dir.Write("data/load0.tga", kv2w::TgaBytes(600, 600, back.data()));
        std::vector<uint32_t> button(20 * 10, 0xFFFFFFFFu);
        // Three buttons in three states make nine files, for example load.tga, load_high.tga and
        // load_pressed.tga.
        for (const char* name : {"load", "video", "restart"})
            for (const char* state : {"", "_high", "_pressed"})
                dir.Write(std::string("data/loadsave/") + name + state + ".tga", kv2w::TgaBytes(20, 10, button.data()));
        // Glyphs of ten pixels each.
        kv2w::Picture strip = kv2w::GlyphStripFromWidths(std::vector<int>(95, 10), 12, {0xFFFFFFFFu});
        dir.Write("font.tga", kv2w::TgaBytes(strip.width, strip.height, strip.pixels.data()));
        font = std::make_unique<CBitmapFont>();
        ASSERT_TRUE(font->Load((dir.Path() + "/font.tga").c_str()));
        g_pFontMisc2 = font.get();
        // Carries the level name that the game screen block below stores; an empty file is enough
        // here.
        dir.Write("level/testlevel.klf", "");

        // The game screen's block is just the level name; the loaded mission is made by number.
        g_SavegameHooks.saveGameScreen = [](Platform::BinaryWriter& out) {
            out.Zeros(64);
            out.CountedString("testlevel");
            return true;
        };
        // Skips the 64 bytes and reads the name back with a limit of 64; a failed read is passed
        // on as a failed load.
        g_SavegameHooks.loadGameScreen = [](Platform::BinaryReader& in) {
            std::string name;
            in.Skip(64);
            return in.CountedString(name, 64);
        };
        // Allocated with new because the mission ends up in g_pCurrentMission, which the fixture
        // frees with delete.
        g_SavegameHooks.createMission = [](int32_t number) -> CBaseMission* {
            auto* m = new CBaseMission;
            m->m_iMissionNumber = number;
            return m;
        };
        g_pLocGame = &game;
        g_pLocMissionControl = &control;
        g_pLocMainMenu = &menu;
        // Starting from the menu lets a test tell a finished panel, which moves on to another
        // screen, from one that stayed open.
        g_pCurrentLocation = &menu;
    }
    // The panel goes first, while the menu, font and picture manager it was made with still exist.
    // The hooks and globals follow, so that nothing points into this fixture once it is destroyed.
    void TearDown() override {
        delete panel;
        delete g_pCurrentMission;
        g_pCurrentMission = nullptr;
        g_SavegameHooks = SSavegameHooks();
        g_DrawScreenForCapture = nullptr;
        g_pLocGame = g_pLocMissionControl = g_pLocMainMenu = nullptr;
        g_pCurrentLocation = g_pPreviousLocation = nullptr;
        g_pFontMisc2 = nullptr;
        font.reset();
        g_pMPGManager = nullptr;
        Platform::Message m;
        // Empties the queue so that messages left by this test do not reach the next one.
        while (Platform::PeekMessage(m)) {
        }
        g_Config = CConfig();
    }
    // Frees the previous mission itself, so it can be called again at any point in a test.
    void StartMission(int32_t number) {
        delete g_pCurrentMission;
        g_pCurrentMission = new CBaseMission;
        g_pCurrentMission->m_iMissionNumber = number;
    }
    // A savegame of a mission in a row's slot.
    void Saved(int32_t row, int32_t slot, int32_t mission, const char* description) {
        // Leaves no current mission behind on success, so a panel opened right after Saved starts
        // without a row. If the save fails, ASSERT_TRUE leaves only this helper: the caller goes
        // on and TearDown frees the mission.
        StartMission(mission);
        ASSERT_TRUE(SaveGame(GetSlotPath(row, slot).c_str(), true, description));
        delete g_pCurrentMission;
        g_pCurrentMission = nullptr;
    }
    // Does not free an earlier panel, so a test that opens several must delete the old one first.
    // The close callback only counts, which keeps the panel alive and its fields readable after it
    // has closed.
    template <class Panel> Panel* Open() {
        auto* p = new Panel(&menu);
        p->m_OnClose = [this] { ++closes; };
        panel = p;
        return p;
    }
    // A y inside slot j, ten pixels below the top of its hit area. Slot 1 gives 84 + 127 + 65 + 10
    // = 286.
    static int SlotY(int j) { return kY0 + 127 + 65 * j + 10; }
    void Type(CSaveGameDialog* save, const std::string& text) {
        // The cast keeps characters above 127 from arriving as negative values where char is
        // signed.
        for (char c : text)
            save->OnChar(static_cast<unsigned char>(c));
    }

    CMPGManager pictures;
    std::unique_ptr<CBitmapFont> font;
    MenuDouble menu;
    ScreenDouble game;
    ScreenDouble control;
    CSavegamePanel* panel = nullptr;
    int closes = 0;
};

TEST_F(SavegamePanelTest, RowsWithGamesAreChosenAndTheirSlotsHitBy65PixelSteps) {
    if (Stopped())
        return;
    Saved(2, 0, 18, "erster");
    Saved(2, 1, 18, "zweiter");
    Saved(2, 5, 18, "letzter");
    auto* load = Open<CLoadGameDialog>();
    // Saved cleared the current mission, so there is no row to start on; with mission 1 running
    // the panel opens on row 0 instead.
    EXPECT_EQ(load->m_iRow, -1);
    EXPECT_EQ(load->m_pSlots->m_aiRowCounts[2], 3);
    // A row without games cannot be chosen.
    EXPECT_FALSE(load->OnLButtonDown(kX0 + 30, kY0 + 2 + 22 * 1 + 5));
    // Row 2 covers the 22 pixels from y0 + 46, and the click lands five pixels into it.
    EXPECT_TRUE(load->OnLButtonDown(kX0 + 30, kY0 + 2 + 22 * 2 + 5));
    EXPECT_EQ(load->m_iRow, 2);
    EXPECT_EQ(load->m_iSlot, 0);
    EXPECT_NE(load->m_pSlots->At(2, 1).m_pThumbnail, nullptr);
    EXPECT_EQ(load->m_pSlots->At(2, 3).m_pThumbnail, nullptr);

    // Slot 5 is drawn from y0 + 472 but hit from y0 + 452.
    EXPECT_TRUE(load->OnLButtonDown(kX0 + 200, SlotY(5)));
    EXPECT_EQ(load->m_iSlot, 5);
    EXPECT_EQ(load->m_iPrevSlot, 0);
    // A refused click must leave the earlier choice of slot 5 as it was.
    EXPECT_FALSE(load->OnLButtonDown(kX0 + 200, SlotY(3))) << "an empty slot";
    EXPECT_EQ(load->m_iSlot, 5);

    ASSERT_TRUE(kv2test::BeginTestFrame());
    load->Draw();
    // The chosen row's cyan mark at half alpha over the black background.
    uint32_t mark = kv2test::PixelAt(kX0 + 6, kY0 + 2 + 22 * 2 + 3);
    // Cyan has no red, and half alpha leaves about 255 / 2 in green and blue; the tolerance of 2
    // allows for rounding in the blend.
    EXPECT_EQ(mark >> 16, 0u);
    EXPECT_NEAR(static_cast<int>(mark >> 8 & 0xFF), 128, 2);
    EXPECT_NEAR(static_cast<int>(mark & 0xFF), 128, 2);
    // The same spot one row lower stays black, so the mark does not spill beyond the chosen row.
    EXPECT_EQ(kv2test::PixelAt(kX0 + 6, kY0 + 2 + 22 * 3 + 3), 0u);
}

TEST_F(SavegamePanelTest, ADoubleClickLoadsAValidSlotAndIgnoresAnEmptyOne) {
    if (Stopped())
        return;
    Saved(0, 1, 1, "gerettet");
    StartMission(1);
    auto* load = Open<CLoadGameDialog>();
    menu.load = load;
    ASSERT_EQ(load->m_iRow, 0);
    // Tried first, while no command has been recorded, so the empty list proves that the refused
    // double click did not reach the menu.
    EXPECT_FALSE(load->OnLButtonDblClk(kX0 + 200, SlotY(3)));
    EXPECT_TRUE(menu.commands.empty());
    ASSERT_TRUE(load->OnLButtonDown(kX0 + 200, SlotY(1)));
    EXPECT_TRUE(load->OnLButtonDblClk(kX0 + 200, SlotY(1)));
    // Exactly one command: the double click acts as one press of the load button, and the menu's
    // answer to it does the loading.
    ASSERT_EQ(menu.commands.size(), 1u);
    EXPECT_EQ(menu.commands[0], load->m_pLoadButton);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(g_pCurrentLocation, &control);
    ASSERT_NE(g_pCurrentMission, nullptr);
    EXPECT_EQ(g_pCurrentMission->m_iMissionNumber, 1);
}

TEST_F(SavegamePanelTest, AFailedLoadKeepsTheMenuAndSaysWhy) {
    if (Stopped())
        return;
    Saved(0, 0, 1, "alt");
    // A file of another version in that slot.
    {
        // Replaces the valid game before the panel is opened. The leading 8 is not the version the
        // loader takes, and the zeros give the file some length behind it.
        Platform::GzOutput out;
        ASSERT_TRUE(out.Open(GetSlotPath(0, 0), false, true));
        Platform::BinaryWriter w(out);
        w.I32(8);
        w.Zeros(200);
        ASSERT_TRUE(w.Close());
    }
    StartMission(1);
    auto* load = Open<CLoadGameDialog>();
    // No slot is clicked, so the button acts on the one chosen at opening. It is called directly,
    // without the menu double.
    EXPECT_TRUE(load->OnButton(load->m_pLoadButton));
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(g_pCurrentLocation, &menu);
    EXPECT_STREQ(load->m_szStatus, "Spielstand einer anderen Version, nicht geladen");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("Obsolete savegame file"), std::string::npos);
}

TEST_F(SavegamePanelTest, NamesAreBoundedByCharactersAndWidth) {
    if (Stopped())
        return;
    StartMission(1);
    auto* save = Open<CSaveGameDialog>();
    ASSERT_EQ(save->m_iRow, 0);
    EXPECT_FALSE(save->OnChar('a')) << "not naming yet";
    ASSERT_TRUE(save->OnLButtonDown(kX0 + 200, SlotY(2)));
    EXPECT_STREQ(save->m_szStatus, "Spielstand benennen, Speichern mit Return, Abbruch mit Esc");
    // After backspace (8) the name is empty, so the hundred characters below start from nothing.
    save->OnChar(8);
    EXPECT_STREQ(save->m_szName, "");
    Type(save, std::string(100, 'w'));
    STextSize all, shorter;
    font->GetTextSize(&all, "%s", save->m_szName);
    std::string less(save->m_szName, std::strlen(save->m_szName) - 1);
    font->GetTextSize(&shorter, "%s", less.c_str());
    // Typing stops once the width has reached 393. The final name is therefore the first one at or
    // above the limit, and the same name without its last character must still be below it.
    // Comparing both keeps the test independent of the exact number of characters.
    EXPECT_GE(all.iWidth, 393);
    EXPECT_LT(shorter.iWidth, 393);

    // 63 characters at most, however narrow.
    g_pFontMisc2 = nullptr;
    // Ends the naming of slot 2, so that slot 1 begins a naming of its own.
    save->OnKeyDown(27);
    ASSERT_TRUE(save->OnLButtonDown(kX0 + 200, SlotY(1)));
    Type(save, std::string(80, 'i'));
    EXPECT_EQ(std::strlen(save->m_szName), 63u);
    EXPECT_FALSE(save->OnChar('i'));

    // Esc forgets the slot; a second one is left to the menu.
    EXPECT_TRUE(save->OnKeyDown(27));
    EXPECT_EQ(save->m_iSlot, -1);
    EXPECT_FALSE(save->OnKeyDown(27));
}

TEST_F(SavegamePanelTest, ReturnSavesIntoTheMissionsRowAndReturnsToTheMission) {
    if (Stopped())
        return;
    struct Case {
        int32_t mission;
        const char* file;
        CLocation* screen;
    };
    // Each case saves into slot 5, the last digit of the file name. The digits before it show that
    // rows do not simply follow mission numbers: 26 goes to row 24 and 13 to row 10. Mission 13
    // also differs in returning to the game screen instead of mission control.
    const Case cases[] = {{1, "005.ksg", &control}, {26, "245.ksg", &control}, {13, "105.ksg", &game}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        StartMission(c.mission);
        g_pCurrentLocation = &menu;
        closes = 0;
        auto* save = Open<CSaveGameDialog>();
        ASSERT_TRUE(save->OnLButtonDown(kX0 + 200, SlotY(5)));
        Type(save, "Feuer");
        save->OnChar(13);
        EXPECT_TRUE(Platform::FileExists(dir.Path() + "/savegames/" + c.file));
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(g_pCurrentLocation, c.screen);
        // Open would overwrite the pointer, and TearDown frees only the last panel.
        delete panel;
        panel = nullptr;
    }
    // The first slot of the first row is 000.
    StartMission(1);
    auto* save = Open<CSaveGameDialog>();
    save->OnLButtonDown(kX0 + 200, SlotY(0));
    // Return without typing a name is enough to save.
    save->OnChar(13);
    EXPECT_TRUE(Platform::FileExists(dir.Path() + "/savegames/000.ksg"));
}

TEST_F(SavegamePanelTest, AFailedSaveKeepsTheOldDescriptionAndThePanel) {
    if (Stopped())
        return;
    Saved(0, 2, 1, "alt");
    StartMission(1);
    auto* save = Open<CSaveGameDialog>();
    // Installed after Saved has written the old game, so only the second save fails.
    g_SavegameHooks.saveOverview = [](Platform::BinaryWriter&) { return false; };
    ASSERT_TRUE(save->OnLButtonDown(kX0 + 200, SlotY(2)));
    Type(save, "neu");
    save->OnChar(13);
    EXPECT_STREQ(save->m_szStatus, "Spielstand wurde nicht gespeichert");
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(g_pCurrentLocation, &menu);
    EXPECT_EQ(save->m_pSlots->At(0, 2).m_pDescription.value_or(""), "alt");
    // Reads the file again, because the panel's own slot could still hold the old text while the
    // file had changed.
    CSaveSlot reread;
    reread.ReadHeader(GetSlotPath(0, 2));
    EXPECT_EQ(reread.m_pDescription.value_or(""), "alt");
}

// A full disk, then a read-only savegame folder: the panel says so each time, stays open for
// another try, and the slot keeps its earlier game byte for byte.
TEST_F(SavegamePanelTest, ASaveTheDiskDoesNotTakeSaysSoAndKeepsTheEarlierGame) {
    if (Stopped())
        return;
    Saved(0, 2, 1, "alt");
    const std::string file = GetSlotPath(0, 2);
    const std::string old = kv2test::ReadFile(file);
    ASSERT_FALSE(old.empty());
    StartMission(1);
    auto* save = Open<CSaveGameDialog>();
    g_SavegameHooks.saveOverview = [](Platform::BinaryWriter& out) {
        // A linear congruential sequence whose top byte is written, with the uint32_t wrapping as
        // intended. Such bytes hardly compress, so 256 KiB stay far above the 64 KiB allowed below
        // even if the savegame is packed.
        uint32_t x = 3;
        for (int i = 0; i < 256 * 1024; ++i, x = x * 1664525u + 1013904223u)
            out.U8(static_cast<uint8_t>(x >> 24));
        return true;
    };
    ASSERT_TRUE(save->OnLButtonDown(kX0 + 200, SlotY(2)));
    Type(save, "neu");
    {
        // Lives only for this block, so the limit surrounds the save and not the comparison after
        // it.
        kv2test::FileSizeLimit disk(64 * 1024);
        save->OnChar(13);
    }
    EXPECT_STREQ(save->m_szStatus, "Spielstand wurde nicht gespeichert");
    EXPECT_EQ(kv2test::ReadFile(file), old);
    // Drops the oversized block, so that the second attempt can fail only because of the folder.
    g_SavegameHooks.saveOverview = nullptr;
    const std::string folder = dir.Path() + "/savegames";
    // Mode 0555 leaves the folder readable but allows no file to be created, renamed or removed in
    // it.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    // Both failures give the same text; clearing it proves that the second one sets it again.
    save->m_szStatus[0] = 0;
    {
        kv2test::FilePermissionsHold permissions;
        // No new click is needed, since the failed save left the slot in naming.
        save->OnChar(13);
    }
    // Write permission returns before the temporary folder has to be emptied.
    chmod(folder.c_str(), 0755);
    EXPECT_STREQ(save->m_szStatus, "Spielstand wurde nicht gespeichert");
    EXPECT_EQ(kv2test::ReadFile(file), old);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(g_pCurrentLocation, &menu);
    EXPECT_EQ(save->m_pSlots->At(0, 2).m_pDescription.value_or(""), "alt");
}

TEST_F(SavegamePanelTest, WithoutACampaignMissionTheSavePanelTakesNothing) {
    if (Stopped())
        return;
    // The number has no row in the campaign, so the row stays -1 and a click that would otherwise
    // start naming is refused.
    StartMission(100);
    auto* save = Open<CSaveGameDialog>();
    EXPECT_EQ(save->m_iRow, -1);
    EXPECT_FALSE(save->OnLButtonDown(kX0 + 200, SlotY(0)));
}

TEST_F(SavegamePanelTest, TheNamingSlotShowsThePictureOfTheGame) {
    if (Stopped())
        return;
    // Fills the whole screen with one red, so the thumbnail is red wherever it is sampled. It is
    // set before the panel opens, so it is in place whenever the picture is taken.
    g_DrawScreenForCapture = [] { FillRect2D(0xFFC00000u, 0, 0, 1024, 768, 0.5f); };
    StartMission(1);
    auto* save = Open<CSaveGameDialog>();
    ASSERT_TRUE(save->OnLButtonDown(kX0 + 200, SlotY(0)));
    ASSERT_TRUE(kv2test::BeginTestFrame());
    save->Draw();
    // The expected value has no alpha, unlike the fill colour 0xFFC00000.
    EXPECT_EQ(kv2test::PixelAt(kX0 + 88 + 40, kY0 + 131 - 2 + 28), 0xC00000u);
}

} // namespace

// The console's game commands, typed into a real console: what each prints and does.
#include "Shell/GameCommands.h"

#include "Base/Config.h"
#include "Base/ShellGlobals.h"
#include "Mission/BaseMission.h"
#include "Platform/FileSystem.h"
#include "Platform/Messages.h"
#include "Platform/Stream.h"
#include "Screens/View/GameView.h"
#include "Shell/Console.h"
#include "Shell/Init.h"
#include "Shell/Shell.h"
#include "Units/Car/Car.h"
#include "Units/Car/CarType.h"
#include "World/Environment/Environment.h"
#include "World/Savegame.h"
#include "World/VObject.h"
#include "support/FaultSupport.h"
#include "support/TestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Each test gets its own temporary folder, which serves as the game path and as the console's
// folder, and a real console holding the full command table. Tests type a line through Type() and
// compare the printed lines as a whole, so an extra line fails as surely as a missing one.
class GameCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The config is reset before GamePath is written; the other way round the assignment would
        // wipe the path again.
        g_Config = CConfig();
        std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", dir.Path().c_str());
        // The process's own folder is noted here, both to restore it in TearDown and to check that
        // dir and cd leave it unchanged.
        home = Platform::GetCurrentDirGame();
        std::snprintf(g_szConsoleDirectory, sizeof g_szConsoleDirectory, "%s", dir.Path().c_str());
        SetProgramDirectory(home.c_str());
        g_pConsole = &console;
        int count = 0;
        const SGameCommand* commands = GetGameCommands(count);
        for (int i = 0; i < count; ++i)
            console.RegisterCommand(commands[i].name, commands[i].help, commands[i].handler, commands[i].hidden);
        // Opening the console and entering this word come after the commands are registered, so
        // every test body starts with both already done.
        console.OnKeyDown(CConsole::kConsoleKey);
        Type("Blaulichtzug");
    }
    // Runs before the fixture's members are destroyed: the globals let go of the console while it
    // still exists, and the process is back in its home folder before dir goes away. Deleting a
    // null mission is harmless, so tests without one need nothing special.
    void TearDown() override {
        delete g_pCurrentMission;
        g_pCurrentMission = nullptr;
        g_pConsole = nullptr;
        g_pLocGame = nullptr;
        g_iCurrentLocationId = 0;
        Platform::SetCurrentDir(home);
        g_Config = CConfig();
    }
    // The lines a typed command printed.
    std::vector<std::string> Type(const std::string& text) {
        // Clearing goes straight to Execute and not through the keys, so the lines collected below
        // belong to the typed command alone.
        console.Execute("clear");
        // Taken as unsigned char so that bytes above 127, such as those of an umlaut, do not reach
        // OnChar as negative values.
        for (unsigned char c : text)
            console.OnChar(c);
        // 13 is the Enter key, which runs the line typed so far.
        console.OnKeyDown(13);
        std::vector<std::string> out;
        for (int i = 0; i < console.GetLineCount(); ++i)
            out.push_back(console.GetLine(i));
        return out;
    }
    // Replaces the running mission, so a pointer from an earlier call is dangling afterwards. The
    // global owns the object: TearDown deletes it, and a test must not.
    CBaseMission* Mission(int32_t number) {
        delete g_pCurrentMission;
        g_pCurrentMission = new CBaseMission;
        g_pCurrentMission->m_iMissionNumber = number;
        return g_pCurrentMission;
    }

    kv2test::TempDir dir;
    kv2test::MessageBoxCapture boxes;
    std::string home;
    CConsole console{nullptr};
};

using Lines = std::vector<std::string>;

TEST_F(GameCommandsTest, MissionTablesAndFieldsAsTyped) {
    EXPECT_EQ(Type("number"), Lines{}) << "no mission";
    CBaseMission* m = Mission(1);
    m->SetTitle("Unfall an unbeschranktem Bahnübergang!");
    EXPECT_EQ(Type("number"), Lines{"01: Unfall an unbeschranktem Bahnübergang!"});

    // The cases run on one mission, each starting from the money the last one left. After 500, an
    // amount of 0 does not give 0 but 666666, and a word that is no number ends at the same sum.
    const struct {
        const char* line;
        int32_t money;
    } money[] = {{"moneytalks 500", 500}, {"moneytalks 0", 666666}, {"moneytalks viel", 666666}};
    for (const auto& c : money) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Type(c.line), Lines{});
        EXPECT_EQ(m->m_iMoney, c.money);
    }

    // Entry n holds mission n + 1, numbered with two digits, so index 24 is mission 25.
    Lines list = Type("list");
    ASSERT_EQ(list.size(), 25u);
    EXPECT_EQ(list[0], "01: Unfall an unbeschranktem Bahnübergang!");
    EXPECT_EQ(list[2], "03: Banküberfall mit Geiselnahme!");
    EXPECT_EQ(list[24], "25: Angriff aus dem All: sie kommen!");

    // The printed counters are not the raw fields. InjuredCivils adds the third role's injured, 2
    // + 3 = 5, and a negative count such as -4 is shown as 0.
    m->InjuredCivils = 2;
    m->InjuredRole3 = 3;
    m->CurrentDeadTaskforce = -4;
    Lines counters = Type("counter");
    ASSERT_EQ(counters.size(), 30u);
    EXPECT_EQ(counters[0], "DeadCivils: 0");
    EXPECT_EQ(counters[3], "InjuredCivils: 5");
    EXPECT_EQ(counters[18], "CurrentChemicalChemicalContaminatedTaskforce: 0");
    EXPECT_EQ(counters[29], "CurrentDeadTaskforce: 0");
}

// A code counts only at exactly six digits, for its own mission, outside the tutorial and for
// mission numbers up to 25. For mission 1, 612090 works while five digits, seven digits or another
// six-digit number do nothing. Mission 26 refuses the very code that mission 25 takes. The command
// prints nothing either way, so the forced result is the only sign.
TEST_F(GameCommandsTest, FinishTakesOnlyTheMissionsSixDigitCode) {
    const struct {
        int32_t mission;
        bool tutorial;
        const char* line;
        int32_t forced;
    } cases[] = {
        {1, false, "finish 612090", 1},  {1, false, "finish 61209", -1},   {1, false, "finish 6120900", -1},
        {1, false, "finish 620181", -1}, {1, true, "finish 612090", -1},   {100, false, "finish 612090", -1},
        {25, false, "finish 615902", 1}, {26, false, "finish 615902", -1}, {6, false, "finish 628011", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CBaseMission* m = Mission(c.mission);
        m->m_bTutorial = c.tutorial ? 1 : 0;
        // Starts from -1, so that a 1 afterwards can only have come from the command.
        m->m_iForcedResult = -1;
        EXPECT_EQ(Type(c.line), Lines{});
        EXPECT_EQ(m->m_iForcedResult, c.forced);
    }
}

// The printed word names the state before the switch: with Overlay false the line says DISABLED
// and Overlay is true afterwards.
TEST_F(GameCommandsTest, VideofixTogglesAndSaysWhatItWas) {
    g_Config.Overlay = false;
    EXPECT_EQ(Type("videofix"), Lines{"videofix DISABLED"});
    EXPECT_TRUE(g_Config.Overlay);
    EXPECT_EQ(Type("videofix"), Lines{"videofix ENABLED"});
    EXPECT_FALSE(g_Config.Overlay);
}

TEST_F(GameCommandsTest, DirAndCdWorkInTheConsolesFolderAndReturn) {
    // The two sizes sit on either side of the change of unit: 99999 is still printed in bytes,
    // while 100000 becomes 100000 / 1024 = 97.6, cut to 97 k.
    dir.Write("big.bin", std::string(100000, 'x'));
    dir.Write("small.txt", std::string(99999, 'y'));
    dir.Write("sub/file", "z");
    Lines listing = Type("dir");
    // Six lines are the heading, a blank, three entries and a closing blank. The entries are
    // searched for and not indexed, so the test does not depend on the order of the listing.
    ASSERT_EQ(listing.size(), 6u);
    EXPECT_EQ(listing[0], "Directory of " + dir.Path());
    EXPECT_EQ(listing[1], " ");
    EXPECT_EQ(listing[5], " ");
    EXPECT_NE(std::find(listing.begin(), listing.end(), "97 k\tbig.bin"), listing.end());
    EXPECT_NE(std::find(listing.begin(), listing.end(), "99999\tsmall.txt"), listing.end());
    EXPECT_NE(std::find(listing.begin(), listing.end(), "--[DIR]--\tsub"), listing.end());
    EXPECT_EQ(Platform::GetCurrentDirGame(), home);

    // A pattern without a match still prints the heading and both blank lines.
    EXPECT_EQ(Type("dir *.zzz"), (Lines{"Directory of " + dir.Path(), " ", " "}));
    // cd moves the console's folder and not the process's: the current directory stays at home,
    // yet the next dir lists sub.
    EXPECT_EQ(Type("cd sub"), Lines{"current directory is " + dir.Path() + "/sub"});
    EXPECT_EQ(Platform::GetCurrentDirGame(), home);
    EXPECT_EQ(Type("dir"), (Lines{"Directory of " + dir.Path() + "/sub", " ", "1\tfile", " "}));
}

TEST_F(GameCommandsTest, GotoIdOnlyOnTheGameScreenAndNotForScenery) {
    CCarType type("F102 LF 16-TS");
    CGameView view;
    view.m_pWorld = new CEnvironment;
    CEnvironment& world = *view.m_pWorld;
    view.m_iLevelWidth = 40;
    view.m_iLevelHeight = 200;
    g_pLocGame = &view;
    auto* car = new CCar;
    car->SetType(&type);
    car->m_fPosX = 1500;
    car->m_fPosY = 1200;
    ASSERT_GE(world.InsertIntoTable(kKindCar, car), 0);
    auto* scenery = new CVObject;
    ASSERT_GE(world.InsertIntoTable(kKindVObject, scenery), 0);
    char line[64];

    // The same line is tried first with location 1, where it prints nothing, and later with
    // location 3, where it finds the car.
    g_iCurrentLocationId = 1;
    std::snprintf(line, sizeof line, "gotoid %x", static_cast<unsigned>(car->m_iId));
    EXPECT_EQ(Type(line), Lines{}) << "only on the game screen";
    g_iCurrentLocationId = 3;
    EXPECT_EQ(Type("gotoid"), Lines{"Usage: gotoid [id in hex]"});
    // The scenery object is in the world's table like the car, yet gotoid reports it as not found.
    // Ids are formatted with %x because the command reads them as hex.
    std::snprintf(line, sizeof line, "gotoid %x", static_cast<unsigned>(scenery->m_iId));
    char want[96];
    std::snprintf(want, sizeof want, "Object with ID 0x%x not found", static_cast<unsigned>(scenery->m_iId));
    EXPECT_EQ(Type(line), Lines{want});

    std::snprintf(line, sizeof line, "gotoid %x", static_cast<unsigned>(car->m_iId));
    std::snprintf(want, sizeof want, "Goto Object with ID 0x%x. Object is Type \"F102 LF 16-TS\"",
                  static_cast<unsigned>(car->m_iId));
    EXPECT_EQ(Type(line), Lines{want});
    // Centred on the car at once: 1500 - 512 and 1200 - 384.
    EXPECT_EQ(view.m_iScrollX, 988);
    EXPECT_EQ(view.m_iScrollY, 816);
    EXPECT_EQ(view.m_iCameraX, 988);
    EXPECT_EQ(view.m_iCameraY, 816);
    // view is a local and is destroyed before TearDown runs, so the global must let go of it here.
    g_pLocGame = nullptr;
}

TEST_F(GameCommandsTest, DaytimeSetsTheGameWorldsClock) {
    CGameView view;
    view.m_pWorld = new CEnvironment;
    CEnvironment& world = *view.m_pWorld;
    g_pLocGame = &view;
    EXPECT_EQ(Type("daytime 13:30"), Lines{});
    // The typed time shows in iHour and iMinute once the clock has been updated, hence this call
    // before each pair of checks.
    world.m_Clock.UpdateTimeOfDay(true, world.m_Settings.iTimeScale);
    EXPECT_EQ(world.m_Clock.iHour, 13);
    EXPECT_EQ(world.m_Clock.iMinute, 30);
    // An hour without minutes means the full hour: the 30 left from 13:30 must become 0.
    Type("daytime 7");
    world.m_Clock.UpdateTimeOfDay(true, world.m_Settings.iTimeScale);
    EXPECT_EQ(world.m_Clock.iHour, 7);
    EXPECT_EQ(world.m_Clock.iMinute, 0);
    g_pLocGame = nullptr;
}

// loadgame answers a path outside the folder like any save it cannot load, while savegame and
// mission refuse the name itself. Without that refusal, ../outside taken from the savegames folder
// would land in the game folder as outside.ksg, which is where the test looks for it.
TEST_F(GameCommandsTest, TypedNamesStayInsideTheSavegameFolder) {
    Mission(1);
    EXPECT_EQ(Type("savegame"), Lines{"use savegame filename"});
    EXPECT_EQ(Type("loadgame"), Lines{"use loadgame filename"});
    EXPECT_EQ(Type("loadgame ../../etc/passwd"), Lines{"cannot load ../../etc/passwd"});
    EXPECT_EQ(Type("savegame ../outside"), Lines{"savegame: \"../outside\" is not a file name"});
    EXPECT_FALSE(Platform::FileExists(dir.Path() + "/outside.ksg"));
    EXPECT_EQ(Type("mission ../level/x"), Lines{"mission: \"../level/x\" is not a level name"});
    EXPECT_NE(g_pCurrentMission, nullptr) << "the running mission stays";
}

TEST_F(GameCommandsTest, AMissingLevelIsReportedAndTheGameGoesOn) {
    CBaseMission* running = Mission(4);
    // Emptied first, so that the later QuitPosted check can only see a quit posted by this
    // command.
    Platform::ResetMessageQueue();
    EXPECT_EQ(Type("mission nolevel"), Lines{"mission: level \"nolevel\" could not be started"});
    EXPECT_EQ(g_pCurrentMission, running) << "the running mission stays";
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("nolevel.klf"), std::string::npos);
    EXPECT_FALSE(Platform::QuitPosted()) << "the program goes on";
    // The bare mission's name check: no drive letter either.
    boxes.boxes.clear();
    // Refused by its name before any loading is tried, so no message box appears, unlike with the
    // missing level above.
    EXPECT_EQ(Type("mission c:sample"), Lines{"mission: \"c:sample\" is not a level name"});
    EXPECT_EQ(g_pCurrentMission, running);
    EXPECT_TRUE(boxes.boxes.empty());
}

// Comparing the mission pointer shows that nothing was replaced. 0 and 26 are the numbers just
// outside the campaign's 1 to 25.
TEST_F(GameCommandsTest, StartAndMissionOutsideTheCampaignDoNothing) {
    CBaseMission* m = Mission(4);
    for (const char* line : {"start 0", "start 26", "start -3", "mission 6"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Type(line), Lines{});
        EXPECT_EQ(g_pCurrentMission, m);
    }
}

} // namespace

// A save the disk does not take: the console says so and the slot keeps the earlier game.
TEST_F(GameCommandsTest, ASaveTheDiskDoesNotTakeSaysSoAndKeepsTheEarlierGame) {
    // Resets the hooks however the test ends, even when an ASSERT returns early. The hook set
    // below refers to the local noise and must not outlive this test.
    struct HooksScope {
        ~HooksScope() { g_SavegameHooks = SSavegameHooks(); }
    } hooksScope;
    Mission(1);
    size_t noise = 0;
    // Stands in for the game screen's part of a save, and noise sets its size. The filler takes
    // the top byte of a multiply-and-add generator whose 32-bit overflow simply wraps, so the
    // bytes vary and would hardly shrink if packed.
    g_SavegameHooks.saveGameScreen = [&noise](Platform::BinaryWriter& out) {
        out.Zeros(64);
        out.CountedString("testlevel");
        uint32_t x = 5;
        for (size_t i = 0; i < noise; ++i, x = x * 1664525u + 1013904223u)
            out.U8(static_cast<uint8_t>(x >> 24));
        return true;
    };
    EXPECT_EQ(Type("savegame slot"), Lines{});
    const std::string file = dir.Path() + "/savegames/slot.ksg";
    const std::string old = kv2test::ReadFile(file);
    ASSERT_FALSE(old.empty());
    // 256 KiB of filler against a file limit of 64 KiB makes the write fail partway, after the
    // small first save went through.
    noise = 256 * 1024;
    {
        kv2test::FileSizeLimit disk(64 * 1024);
        EXPECT_EQ(Type("savegame slot"), Lines{"cannot save slot"});
    }
    EXPECT_EQ(kv2test::ReadFile(file), old);
    noise = 0;
    const std::string folder = dir.Path() + "/savegames";
    // Second kind of failure: the save is small again, but the folder no longer permits creating
    // or renaming files in it.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    Lines printed;
    {
        kv2test::FilePermissionsHold permissions;
        printed = Type("savegame slot");
    }
    // Write permission comes back right after the command, since files in a read-only folder could
    // not be removed at cleanup.
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(printed, Lines{"cannot save slot"});
    EXPECT_EQ(kv2test::ReadFile(file), old);
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.back().text, "Cannot write savegame file " + file + ".");
}

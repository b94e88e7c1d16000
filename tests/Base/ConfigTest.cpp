/*
 * Exercises loading, saving, printing and setting the configuration against a store file in a
 * temporary directory. The fixture points RegistryKey at that file and puts g_Config and
 * g_ConfigHooks back to fresh objects before and after a test. The loading tests fill the file
 * through Store, run LoadConfig on a local CConfig and check its fields. The command tests work on
 * g_Config instead, compare the captured console lines and use the hooks to see which values are
 * passed on to display and sound. The path has to be overridden before the first load or save,
 * which SetUp takes care of.
 */
#include "Base/Config.h"
#include "Base/Log.h"
#include "Platform/Registry.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using Platform::RegistryKey;

class ConfigTest : public ::testing::Test {
protected:
    // The members below are already constructed when this runs, so the temporary directory exists
    // and is the current one before the store path is set.
    void SetUp() override {
        RegistryKey::SetOverrideFile(dir.File("config/kv2.cfg"));
        g_Config = CConfig();
        g_ConfigHooks = ConfigHooks();
    }
    // Tests put lambdas into g_ConfigHooks that capture their own locals by reference. Replacing
    // the hooks here keeps a later test from calling into variables that are gone.
    void TearDown() override {
        RegistryKey::SetOverrideFile("");
        g_Config = CConfig();
        g_ConfigHooks = ConfigHooks();
    }
    // Writes a store holding only the given values.
    void Store(const std::function<void(RegistryKey&)>& fill) {
        // A failed ASSERT in this helper returns from the helper only. The calling test is marked
        // as failed but runs on.
        RegistryKey key;
        ASSERT_TRUE(key.Create(kConfigKeyPath));
        fill(key);
        // The values have to be in the file before the caller runs LoadConfig, which opens the key
        // by itself.
        ASSERT_TRUE(key.Flush());
    }
    // Declared before cd, whose initialiser needs its path. Members are destroyed in reverse
    // order, so cd goes first and the directory last.
    kv2test::TempDir dir;
    kv2test::ScopedCurrentDir cd{dir.Path()};
    // Catches message boxes as data, so that a failing path can be checked by its text and a clean
    // run by an empty list.
    kv2test::MessageBoxCapture boxes;
};

// Later tests take "keeps the default" to mean these numbers, such as Details 3, Gamma 128 and
// CDVolume 170. Changing a default means changing them as well.
TEST_F(ConfigTest, DefaultsAreTheDocumentedOnes) {
    CConfig c;
    EXPECT_EQ(c.ScreenWidth, 1024);
    EXPECT_EQ(c.ScreenHeight, 768);
    EXPECT_EQ(c.ColorDepth, 16);
    EXPECT_TRUE(c.FullScreen);
    EXPECT_FALSE(c.VSync);
    EXPECT_EQ(c.CTransparency, 1);
    EXPECT_EQ(c.GameSpeed, 1);
    EXPECT_EQ(c.Gamma, 128);
    EXPECT_EQ(c.CDVolume, 170);
    EXPECT_EQ(c.FXVolume, 255);
    EXPECT_EQ(c.Details, 3);
    EXPECT_EQ(c.Difficulty, 1);
    EXPECT_TRUE(c.Overlay);
    EXPECT_STREQ(c.GamePath, ".");
    EXPECT_STREQ(c.CDPath, "c:\\");
    EXPECT_STREQ(c.PatchLevel, "0");
}

TEST_F(ConfigTest, FirstStartCreatesTheKeyAndTheEndWritesAllValues) {
    CConfig c;
    LoadConfig(c);
    EXPECT_EQ(c.ScreenWidth, 1024);
    // The file is there after LoadConfig alone, before anything has been saved.
    EXPECT_TRUE(kv2test::FileExistsNative(dir.File("config/kv2.cfg")));
    SaveConfig(c);
    RegistryKey key;
    ASSERT_TRUE(key.Open(kConfigKeyPath));
    const char* names[] = {"ScreenWidth", "ScreenHeight",  "ColorDepth",  "FullScreen", "VSync",
                           "GamePath",    "CTransparency", "GameSpeed",   "CDPath",     "Debug",
                           "CDVolume",    "FXVolume",      "ScrollSpeed", "Gamma",      "Details",
                           "ShowFPS",     "Difficulty",    "PatchLevel",  "Overlay"};
    // Streaming the name into the failure shows which value was not written.
    for (const char* n : names)
        EXPECT_TRUE(key.HasValue(n)) << n;
    std::string text = kv2test::ReadFile(dir.File("config/kv2.cfg"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20); // a comment line and 19 values
    EXPECT_TRUE(boxes.boxes.empty());
}

// One row of the loading table: fill writes the store, check looks at the CConfig that LoadConfig
// made of it.
struct StoreCase {
    const char* name;
    std::function<void(RegistryKey&)> fill;
    std::function<void(const CConfig&)> check;
};

TEST_F(ConfigTest, StoreRulesForFlagsDifficultyOverlayAndTexts) {
    // One string serves both length cases: all 600 characters are too long, while its first 511,
    // which take 512 bytes with the terminator, are still read whole. The lambdas capture it by
    // reference, so it must outlive the table.
    const std::string longPath(600, 'p');
    // The rules differ by field. FullScreen ignores 2 but Overlay turns it into true; Difficulty
    // is pulled into range, 7 becoming 2, while an unusable GameSpeed leaves the field alone. For
    // Details the text "12" gives its bytes 0x31 and 0x32, lowest first, which is 0x3231 or 12849.
    // "1234" needs five bytes with its terminator and is ignored.
    const StoreCase cases[] = {
        {"FullScreen 2 is ignored", [](RegistryKey& k) { k.SetDword("FullScreen", 2); },
         [](const CConfig& c) { EXPECT_TRUE(c.FullScreen); }},
        {"FullScreen 0 is taken", [](RegistryKey& k) { k.SetDword("FullScreen", 0); },
         [](const CConfig& c) { EXPECT_FALSE(c.FullScreen); }},
        {"Overlay 2 gives true", [](RegistryKey& k) { k.SetDword("Overlay", 2); },
         [](const CConfig& c) { EXPECT_TRUE(c.Overlay); }},
        {"Overlay 0 is taken", [](RegistryKey& k) { k.SetDword("Overlay", 0); },
         [](const CConfig& c) { EXPECT_FALSE(c.Overlay); }},
        {"Difficulty 0 gives 1", [](RegistryKey& k) { k.SetDword("Difficulty", 0); },
         [](const CConfig& c) { EXPECT_EQ(c.Difficulty, 1); }},
        {"Difficulty 7 gives 2", [](RegistryKey& k) { k.SetDword("Difficulty", 7); },
         [](const CConfig& c) { EXPECT_EQ(c.Difficulty, 2); }},
        {"600-character GamePath is ignored", [&](RegistryKey& k) { k.SetString("GamePath", longPath); },
         [](const CConfig& c) { EXPECT_STREQ(c.GamePath, "."); }},
        {"511-character GamePath is taken", [&](RegistryKey& k) { k.SetString("GamePath", longPath.substr(0, 511)); },
         [&](const CConfig& c) { EXPECT_EQ(std::string(c.GamePath), longPath.substr(0, 511)); }},
        {"a number stored as text is read as four bytes", [](RegistryKey& k) { k.SetString("Details", "12"); },
         [](const CConfig& c) { EXPECT_EQ(c.Details, '1' | '2' << 8); }},
        {"a long text for a number is ignored", [](RegistryKey& k) { k.SetString("Details", "1234"); },
         [](const CConfig& c) { EXPECT_EQ(c.Details, 3); }},
        {"800x600 is taken",
         [](RegistryKey& k) {
             k.SetDword("ScreenWidth", 800);
             k.SetDword("ScreenHeight", 600);
         },
         [](const CConfig& c) {
             EXPECT_EQ(c.ScreenWidth, 800);
             EXPECT_EQ(c.ScreenHeight, 600);
         }},
        {"640x480 keeps the default",
         [](RegistryKey& k) {
             // Both numbers are well-formed, but the pair is not accepted, so width and height
             // both stay as they were.
             k.SetDword("ScreenWidth", 640);
             k.SetDword("ScreenHeight", 480);
         },
         [](const CConfig& c) {
             EXPECT_EQ(c.ScreenWidth, 1024);
             EXPECT_EQ(c.ScreenHeight, 768);
         }},
        {"GameSpeed 3 keeps the default", [](RegistryKey& k) { k.SetDword("GameSpeed", 3); },
         [](const CConfig& c) { EXPECT_EQ(c.GameSpeed, 1); }},
        {"GameSpeed 4 is taken", [](RegistryKey& k) { k.SetDword("GameSpeed", 4); },
         [](const CConfig& c) { EXPECT_EQ(c.GameSpeed, 4); }},
        {"ScrollSpeed 0 keeps the default", [](RegistryKey& k) { k.SetDword("ScrollSpeed", 0); },
         [](const CConfig& c) { EXPECT_EQ(c.ScrollSpeed, 1); }},
        {"Gamma 255 keeps the default", [](RegistryKey& k) { k.SetDword("Gamma", 255); },
         [](const CConfig& c) { EXPECT_EQ(c.Gamma, 128); }},
        {"CDVolume is taken unchecked", [](RegistryKey& k) { k.SetDword("CDVolume", 999); },
         [](const CConfig& c) { EXPECT_EQ(c.CDVolume, 999); }},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Removes the previous row's file, as its values would otherwise still be in the store. On
        // the first pass there is nothing to remove, and the result is not looked at.
        std::remove(dir.File("config/kv2.cfg").c_str());
        Store(tc.fill);
        // A new object for each row, so that a field the store does not change shows its default.
        CConfig c;
        LoadConfig(c);
        tc.check(c);
    }
}

// A value that is present but out of range is a matter for the log only: one line, without the
// "Warning:" mark.
TEST_F(ConfigTest, UnusableValuesWriteOneLogLineButNoWarning) {
    Store([](RegistryKey& k) { k.SetDword("GameSpeed", 3); });
    CConfig c;
    LoadConfig(c);
    // The log is looked for in the temporary directory because that is the current directory
    // during the test.
    std::string log = kv2test::ReadFile(dir.File(kLogFileName));
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    EXPECT_EQ(log.find("Warning:"), std::string::npos);
}

TEST_F(ConfigTest, LoadKeepsFieldsTheStoreDoesNotHold) {
    Store([](RegistryKey& k) { k.SetDword("Details", 5); });
    CConfig c;
    // 42 is neither the default 170 nor in the store, so finding it after the load proves that the
    // field was left untouched.
    c.CDVolume = 42;
    LoadConfig(c);
    EXPECT_EQ(c.Details, 5);
    EXPECT_EQ(c.CDVolume, 42);
}

TEST_F(ConfigTest, UncreatableKeyIsReportedAndGivesDefaults) {
    // Nothing can be created under this path in /proc, so both loading and saving fail at creating
    // the key.
    RegistryKey::SetOverrideFile("/proc/kv2-none/kv2.cfg");
    CConfig c;
    // Differs from the default on purpose. With a usable store an absent value keeps its field, as
    // the test before shows; when the key cannot be created, the field goes back to 3.
    c.Details = 9;
    LoadConfig(c);
    EXPECT_EQ(c.Details, 3);
    SaveConfig(c);
    // One box comes from LoadConfig and one from SaveConfig. The ASSERT guards the indexing below,
    // and the texts are compared whole, including the number in parentheses.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text,
              "src/Base/Config(51): Cannot create configkey \"Software\\orvell works entertainment\\Korvandel2\"");
    EXPECT_EQ(boxes.boxes[1].text,
              "src/Base/Config(90): Cannot create configkey \"Software\\orvell works entertainment\\Korvandel2\"");
}

TEST_F(ConfigTest, ShowConfigPrintsEveryLine) {
    // 7 is outside the three named modes 0 to 2 and has to print as "(undefined)".
    g_Config.CTransparency = 7;
    kv2test::ConsoleCapture console;
    CmdShowConfig("");
    // The order of the lines counts, since the vectors are compared as a whole. Difficulty is not
    // part of the printout.
    const std::vector<std::string> expected = {"Current Configuration:",
                                               " ScreenWidth: 1024",
                                               " ScreenHeight: 768",
                                               " ColorDepth: 16 (just in fullscreen mode)",
                                               " Fullscreen: 1",
                                               " VSync: 0",
                                               " GamePath: .",
                                               " GameSpeed: 1",
                                               " CDPath: c:\\",
                                               " Debug: 0",
                                               " CDVolume: 170",
                                               " FXVolume: 255",
                                               " ScrollSpeed: 1",
                                               " Gamma: 128",
                                               " Details: 3",
                                               " ShowFPS: 0",
                                               " PatchLevel: 0",
                                               " Overlay: 1",
                                               " CTransparency: (undefined)"};
    EXPECT_EQ(console.lines, expected);
    for (auto [mode, text] : {std::pair{0, "none"}, {1, "mouse"}, {2, "always"}}) {
        // A new capture for each mode, so that back() is the last line of this call; CTransparency
        // is printed last.
        kv2test::ConsoleCapture c2;
        g_Config.CTransparency = mode;
        CmdShowConfig("");
        EXPECT_EQ(c2.lines.back(), std::string(" CTransparency: ") + text);
    }
}

struct SetCase {
    // Passed to CmdSet as it stands, name and value in one string.
    const char* argument;
    std::vector<std::string> lines; // empty entry "USAGE" stands for the usage text
    // Null when only the messages matter; the loop tests for that before calling.
    std::function<void(const CConfig&)> check;
    // How many times the command has to call the reinitDisplay hook. In the table, accepted
    // resolution, colour depth, fullscreen and VSync changes give 1, the rest 0.
    int reinits;
};

TEST_F(ConfigTest, SetArgumentsAndMessages) {
    const SetCase cases[] = {
        {"ScreenHeight 600",
         {"Setting Screen Resolution to 800x600"},
         [](const CConfig& c) {
             // Naming one side sets both: height 600 brings width 800 with it, and width 1024
             // brings height 768.
             EXPECT_EQ(c.ScreenWidth, 800);
             EXPECT_EQ(c.ScreenHeight, 600);
         },
         1},
        {"screenwidth 1024",
         {"Setting Screen Resolution to 1024x768"},
         [](const CConfig& c) { EXPECT_EQ(c.ScreenHeight, 768); },
         1},
        {"ScreenWidth 640",
         {"Unknown Resolution \"640\""},
         [](const CConfig& c) { EXPECT_EQ(c.ScreenWidth, 1024); },
         0},
        {"ColorDepth 32", {"Setting ColorDepth to 32"}, [](const CConfig& c) { EXPECT_EQ(c.ColorDepth, 32); }, 1},
        {"ColorDepth 24", {"Invalid ColorDepth \"24\""}, [](const CConfig& c) { EXPECT_EQ(c.ColorDepth, 16); }, 0},
        {"Fullscreen 0", {"Setting up windowed mode."}, [](const CConfig& c) { EXPECT_FALSE(c.FullScreen); }, 1},
        {"Fullscreen 5", {"Invalid value!"}, [](const CConfig& c) { EXPECT_TRUE(c.FullScreen); }, 0},
        {"VSync 1", {"Activating VSync."}, [](const CConfig& c) { EXPECT_TRUE(c.VSync); }, 1},
        {"CTransparency ALWAYS",
         {"Full CTransparency activated."},
         [](const CConfig& c) { EXPECT_EQ(c.CTransparency, 2); },
         0},
        {"ctransparency none",
         {"CTransparency deactivated."},
         [](const CConfig& c) { EXPECT_EQ(c.CTransparency, 0); },
         0},
        {"CTransparency some", {"some : unknown value (must be one of NONE, MOUSE or ALWAYS)."}, nullptr, 0},
        {"debug 1", {"Debug activated"}, [](const CConfig& c) { EXPECT_TRUE(c.Debug); }, 0},
        {"debug yes", {"yes: unknown value (must bei 0 or 1)."}, [](const CConfig& c) { EXPECT_FALSE(c.Debug); }, 0},
        {"showfps 1", {}, [](const CConfig& c) { EXPECT_TRUE(c.ShowFPS); }, 0},
        {"overlay 0", {}, [](const CConfig& c) { EXPECT_FALSE(c.Overlay); }, 0},
        {"overlay x", {"x: unknown value (must bei 0 or 1)."}, [](const CConfig& c) { EXPECT_TRUE(c.Overlay); }, 0},
        {"gamma 300", {}, [](const CConfig& c) { EXPECT_EQ(c.Gamma, 300); }, 0},
        {"scrollspeed 9", {}, [](const CConfig& c) { EXPECT_EQ(c.ScrollSpeed, 1); }, 0},
        {"cdvolume 300", {}, [](const CConfig& c) { EXPECT_EQ(c.CDVolume, 170); }, 0},
        {"nonsense 1", {"Unknown Variable \"nonsense\""}, nullptr, 0},
        {"gamma", {"USAGE"}, [](const CConfig& c) { EXPECT_EQ(c.Gamma, 128); }, 0},
        {"", {"USAGE"}, nullptr, 0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.argument);
        // The commands write into g_Config, so without this a row would start from the result of
        // the one before.
        g_Config = CConfig();
        int reinits = 0;
        std::vector<int> cd, fx, gamma;
        // The hooks record their calls in locals of this pass and are set anew for each row.
        g_ConfigHooks.reinitDisplay = [&] { ++reinits; };
        g_ConfigHooks.setCdVolume = [&](int v) { cd.push_back(v); };
        g_ConfigHooks.setFxVolume = [&](int v) { fx.push_back(v); };
        g_ConfigHooks.setGamma = [&](int v) { gamma.push_back(v); };
        kv2test::ConsoleCapture console;
        CmdSet(tc.argument);
        // The usage text is checked by its length and three of its lines, so the table does not
        // have to repeat all 13.
        if (tc.lines.size() == 1 && tc.lines[0] == "USAGE") {
            ASSERT_EQ(console.lines.size(), 13u);
            EXPECT_EQ(console.lines.front(), "Usage: set VarName Value");
            EXPECT_EQ(console.lines[10], "  Gamma (1..254)");
            EXPECT_EQ(console.lines.back(), "  ShowFPS = 0 for false, 1 for true");
        } else {
            EXPECT_EQ(console.lines, tc.lines);
        }
        if (tc.check)
            tc.check(g_Config);
        EXPECT_EQ(reinits, tc.reinits);
        // The hook gets 300 clamped to 255, while g_Config.CDVolume still reads 170 in the row's
        // check: the command itself does not store the volume when the hook is replaced.
        if (std::string(tc.argument) == "cdvolume 300") {
            EXPECT_EQ(cd, std::vector<int>{255});
        }
        // Gamma is passed on unclamped and also stored as 300. CDirect3d::SetGamma does its own
        // clamping.
        if (std::string(tc.argument) == "gamma 300") {
            EXPECT_EQ(gamma, std::vector<int>{300});
        }
    }
    // The hooks still refer to variables of the finished loop, so they go before CmdSet is called
    // again.
    g_ConfigHooks = ConfigHooks();
    kv2test::ConsoleCapture console;
    // The name has 12 + 100 = 112 characters, of which 63 reach the message. The text around it
    // has 19, which makes a line of 82.
    CmdSet(("verylongname" + std::string(100, 'n') + " 1").c_str());
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_EQ(console.lines[0].size(), std::string("Unknown Variable \"\"").size() + 63);
}

TEST_F(ConfigTest, SetReadsNumbersByTheirPrefixAndSaturates) {
    struct Case {
        const char* argument;
        // The exact calls expected at each hook. An empty list means that the hook must not be
        // called.
        std::vector<int> fx, cd, gamma;
    };
    // Reading stops at the first character that is no digit: "12abc" gives 12 and "abc" gives 0.
    // Numbers too large for an int stop at its limits; the volumes are then clamped to 0..255,
    // gamma is not. The lowest int is written as a difference because 2147483648 does not fit an
    // int literal.
    const Case cases[] = {
        {"fxvolume -5", {0}, {}, {}},
        {"fxvolume 99999999999", {255}, {}, {}},
        {"cdvolume -99999999999", {}, {0}, {}},
        {"cdvolume 200 loud", {}, {200}, {}},
        {"gamma 99999999999", {}, {}, {2147483647}},
        {"gamma -99999999999", {}, {}, {-2147483647 - 1}},
        {"gamma 12abc", {}, {}, {12}},
        {"gamma abc", {}, {}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        std::vector<int> cd, fx, gamma;
        g_ConfigHooks.setCdVolume = [&](int v) { cd.push_back(v); };
        g_ConfigHooks.setFxVolume = [&](int v) { fx.push_back(v); };
        g_ConfigHooks.setGamma = [&](int v) { gamma.push_back(v); };
        CmdSet(c.argument);
        EXPECT_EQ(fx, c.fx);
        EXPECT_EQ(cd, c.cd);
        EXPECT_EQ(gamma, c.gamma);
    }
}

TEST_F(ConfigTest, SaveConfigThatCannotWriteSaysSo) {
    // Leaves a good file with the default Details of 3 for the failing saves to spare.
    ASSERT_TRUE(SaveConfig(g_Config));
    // The new file is written beside the old one first; a folder in its place makes that fail.
    std::filesystem::create_directories(dir.File("config/kv2.cfg.tmp"));
    // Differs from the stored 3, so the load at the end can tell whether the old file was
    // replaced.
    g_Config.Details = 4;
    kv2test::ConsoleCapture console;
    CmdSaveConfig("");
    EXPECT_EQ(console.lines, (std::vector<std::string>{"Saving the configuration failed."}));
    // The same failure seen without the command: the caller gets false.
    EXPECT_FALSE(SaveConfig(g_Config));
    CConfig loaded;
    LoadConfig(loaded);
    EXPECT_EQ(loaded.Details, CConfig().Details); // the old file is kept
}

TEST_F(ConfigTest, LoadAndSaveCommandsRoundTrip) {
    kv2test::ConsoleCapture console;
    g_Config.Details = 4;
    CmdSaveConfig("");
    // Overwrites the saved 4 in memory, so that the 4 found afterwards can only come from the
    // file.
    g_Config.Details = 1;
    CmdLoadConfig("");
    EXPECT_EQ(g_Config.Details, 4);
    EXPECT_EQ(console.lines, (std::vector<std::string>{"Configuration saved.", "Configuration loaded."}));
    int count = 0;
    // The function returns the table and sets count. The size is asserted before entries 0 and 3
    // are read.
    const ConfigCommand* cmds = GetConfigCommands(count);
    ASSERT_EQ(count, 4);
    EXPECT_STREQ(cmds[0].name, "loadconfig");
    EXPECT_STREQ(cmds[3].help, "edit configuration");
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(cmds[i].hidden);
}

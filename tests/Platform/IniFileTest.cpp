/*
 * Parses sections and keys from a string or a file and looks values up again. A lookup hands back
 * the caller's fallback whenever file, section or key is absent, so the tests use "error" to tell
 * a miss from a value.
 */
#include "Platform/IniFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using Platform::IniFile;

TEST(IniFile, SectionsAndKeysMatchWithoutCaseAndAbsentOnesGiveTheFallback) {
    IniFile ini;
    // Both line endings occur, and the blank before the first one must not end up in the value.
    // "%d" comes back untouched.
    ini.Parse("[F101]\r\nName = Loeschfahrzeug \r\nPrice=%d Euro\r\n\r\n[Firefighter]\nName=Feuerwehrmann\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"F101", "Name", "Loeschfahrzeug"},       {"f101", "NAME", "Loeschfahrzeug"}, {"F101", "price", "%d Euro"},
        {"FIREFIGHTER", "Name", "Feuerwehrmann"}, {"F101", "Speed", "error"},         {"F102", "Name", "error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.Get(c.section, c.key, "error"), c.expected);
    }
}

TEST(IniFile, TheFirstSectionAndKeyOfANameWinAndValuesAreCut) {
    IniFile ini;
    std::string longValue(300, 'x');
    ini.Parse("junk before any section\n[A]\nk=1\nk=2\n\"q\"=3\nquoted=\"a b\"\nnoequals\n[a]\nk=9\nlong=" + longValue +
              "\n[B\nk=7");
    EXPECT_EQ(ini.Get("A", "k", "error"), "1");
    EXPECT_EQ(ini.Get("A", "quoted", "error"), "a b");
    // The key stands under the second [a], which is the same name without case and therefore
    // hidden by the first [A].
    EXPECT_EQ(ini.Get("A", "long", "error"), "error");
    EXPECT_EQ(ini.Get("A", "noequals", "error"), "error");
    // An unclosed header opens no section; its lines stay with no section.
    EXPECT_FALSE(ini.HasSection("B"));

    // Now the key is in the first [A], so it is found, cut from 300 characters to 255.
    ini.Parse("[A]\nlong=" + longValue + "\n");
    EXPECT_EQ(ini.Get("A", "long", "error"), std::string(255, 'x'));
}

TEST(IniFile, AMissingFileReadsAsEmpty) {
    kv2test::TempDir dir;
    kv2test::ScopedCurrentDir cd(dir.Path());
    IniFile ini;
    EXPECT_FALSE(ini.Load("data/database/kv2M.kdb"));
    EXPECT_EQ(ini.Get("F101", "Name", "error"), "error");

    // The spelling on disk differs from the one asked for, so loading has to go through the
    // case-blind path lookup.
    dir.Write("Data/Database/KV2M.kdb", "[F101]\nName=Wagen\n");
    EXPECT_TRUE(ini.Load("data/database/kv2M.kdb"));
    EXPECT_EQ(ini.Get("f101", "name", "error"), "Wagen");
    EXPECT_EQ(Platform::ReadProfileString("data\\database\\kv2M.kdb", "F101", "Name", "error"), "Wagen");
}

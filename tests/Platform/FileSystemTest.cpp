/*
 * Checks that paths written with any case, with backslashes or in Windows-1252 find the real files
 * on a disk where case counts. Each path test builds a small tree in a temporary folder, makes
 * that folder the current one and compares against the absolute path in its true spelling. File
 * search, sizes and folder creation go through the same lookup, and the last test covers the text
 * conversion that name matching depends on.
 */
#include "Platform/FileSystem.h"
#include "Platform/Text.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using kv2test::TempDir;

TEST(PathResolver, MatchesEachComponentIgnoringCaseAndBackslashes) {
    TempDir dir;
    dir.Write("data/Material.DAT", "m");
    dir.Write("Audio/voice/1/Hallo.wav", "w");
    kv2test::ScopedCurrentDir cd(dir.Path());
    EXPECT_EQ(Platform::ResolvePath("Data\\material.dat"), dir.File("data/Material.DAT"));
    EXPECT_EQ(Platform::ResolvePath("audio/VOICE\\1/hallo.WAV"), dir.File("Audio/voice/1/Hallo.wav"));
    EXPECT_EQ(Platform::ResolvePath("./data//material.dat"), dir.File("data/Material.DAT"));
    // One component without a match makes the whole result empty, even though the folder exists.
    EXPECT_EQ(Platform::ResolvePath("data/missing.dat"), "");
    EXPECT_EQ(Platform::ResolvePath(dir.Path() + "/DATA/material.dat"), dir.File("data/Material.DAT"));
}

// The twins "data" and "Data" can only exist side by side on a case-sensitive file system, which
// this test needs.
TEST(PathResolver, PrefersTheExactSpellingAndFallsBackAcrossTwins) {
    TempDir dir;
    dir.Write("data/a.txt", "lower");
    dir.Write("Data/b.txt", "upper");
    dir.Write("Data/a.txt", "upper-a");
    kv2test::ScopedCurrentDir cd(dir.Path());
    EXPECT_EQ(Platform::ResolvePath("Data/a.txt"), dir.File("Data/a.txt"));
    EXPECT_EQ(Platform::ResolvePath("data/a.txt"), dir.File("data/a.txt"));
    // Only "Data" holds b.txt: the twin folder "data" is tried and passed over.
    EXPECT_EQ(Platform::ResolvePath("data/b.txt"), dir.File("Data/b.txt"));
}

TEST(PathResolver, GameEncodedNamesMatchTheirUtf8Spelling) {
    TempDir dir;
    dir.Write("audio/autot\xC3\xBCr1.wav", "w"); // UTF-8 on disk
    kv2test::ScopedCurrentDir cd(dir.Path());
    // The game spells the name in Windows-1252 (0xFC), also in upper case (0xDC).
    EXPECT_EQ(Platform::ResolvePath("audio/autot\xFCr1.wav"), dir.File("audio/autot\xC3\xBCr1.wav"));
    // Ignoring case has to reach beyond ASCII: 0xDC and 0xFC are the two cases of one letter, and
    // both must meet the bytes C3 BC on disk.
    EXPECT_EQ(Platform::ResolvePath("AUDIO/AUTOT\xDCR1.WAV"), dir.File("audio/autot\xC3\xBCr1.wav"));
}

TEST(PathResolver, WritesLandInExistingFoldersWhateverTheirCase) {
    TempDir dir;
    dir.Write("SaveGames/keep.txt", "k");
    kv2test::ScopedCurrentDir cd(dir.Path());
    // The file need not exist yet. Its folder takes the spelling found on disk, the new name stays
    // as given.
    EXPECT_EQ(Platform::ResolvePathForWrite("savegames/0001.ksg"), dir.File("SaveGames/0001.ksg"));
    ASSERT_TRUE(Platform::MakeDirectories("savegames/new/deeper"));
    EXPECT_TRUE(kv2test::FileExistsNative(dir.File("SaveGames/new/deeper")));
    // A second folder in the asked spelling would split the saved games between two places.
    EXPECT_FALSE(kv2test::FileExistsNative(dir.File("savegames")));
}

TEST(PathResolver, CurrentDirectoryChangesWithoutChdir) {
    TempDir dir;
    dir.Write("Level/x.klf", "x");
    kv2test::ScopedCurrentDir cd(dir.Path());
    EXPECT_TRUE(Platform::SetCurrentDir("level"));
    EXPECT_EQ(Platform::GetCurrentDir(), dir.File("Level"));
    EXPECT_TRUE(Platform::FileExists("X.KLF"));
    // A failed change leaves the current folder as it was.
    EXPECT_FALSE(Platform::SetCurrentDir("nowhere"));
    EXPECT_EQ(Platform::GetCurrentDir(), dir.File("Level"));
}

TEST(FileSearch, WildcardsIgnoreCaseAndSkipDots) {
    TempDir dir;
    dir.Write("savegames/011.ksg", "abc");
    dir.Write("savegames/012.KSG", "ab");
    dir.Write("savegames/notes.txt", "");
    kv2test::ScopedCurrentDir cd(dir.Path());
    auto found = Platform::FindFiles("SaveGames\\*.ksg");
    ASSERT_EQ(found.size(), 2u);
    // The checks by index rely on the results coming in name order.
    EXPECT_EQ(found[0].name, "011.ksg");
    EXPECT_EQ(found[0].size, 3);
    EXPECT_EQ(found[1].name, "012.KSG");
    EXPECT_EQ(Platform::FindFiles("savegames/01?.*").size(), 2u);
    EXPECT_EQ(Platform::FindFiles("savegames/*").size(), 3u);
    // "*.*" is everything, names without a dot and folders too.
    dir.Write("savegames/README", "");
    dir.Write("savegames/old/x", "");
    // The two entries were written past the file layer after it had already listed this folder, so
    // the remembered listing has to be dropped first.
    Platform::InvalidateDirectoryCache();
    // Three files from before, README and the folder "old" make five; "." and ".." are not
    // counted.
    EXPECT_EQ(Platform::FindFiles("savegames/*.*").size(), 5u);
    EXPECT_EQ(Platform::FindFiles("savegames/readme.*").size(), 1u);
    EXPECT_EQ(Platform::FindFiles("savegames/*.ksg").size(), 2u);
    EXPECT_EQ(Platform::GetFileSize("savegames/011.KSG"), 3);
    EXPECT_EQ(Platform::GetFileSize("savegames/none"), -1);
}

TEST(Text, Cp1252RoundTripsThroughUtf8) {
    // The literal is split because "c" is a hex digit: written in one piece, the escape would read
    // on past FC.
    std::string game = "Zur\xFC"
                       "ck \x80 \xC4\xD6\xDC\xDF";
    std::string utf8 = Platform::Cp1252ToUtf8(game);
    EXPECT_EQ(utf8, "Zur\xC3\xBC"
                    "ck \xE2\x82\xAC \xC3\x84\xC3\x96\xC3\x9C\xC3\x9F");
    EXPECT_EQ(Platform::Utf8ToCp1252(utf8), game);
    // One character of three UTF-8 bytes gives a single question mark, not three.
    EXPECT_EQ(Platform::Utf8ToCp1252("\xE4\xB8\xAD"), "?"); // no Windows-1252 form
    EXPECT_TRUE(Platform::EqualsNoCase("\xC4rger", "\xE4RGER"));
}

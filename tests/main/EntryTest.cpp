/*
 * Runs the built game as a child process and judges it from outside, by its exit status and by the
 * configuration and log it leaves in a temporary directory.
 */
#include "support/TestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace {
// Gives the exit status, or -1 when the child did not exit normally. The shell splits the
// arguments, so paths in them must hold no blanks.
int RunGame(const std::string& args) {
    std::string cmd = std::string(KV2_BINARY_DIR) + "/korvandel2 " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST(Entry, StartsOnAGameDirectoryAndKeepsItsConfiguration) {
    kv2test::TempDir dir;
    dir.Write("game/Korvandel2.log", "left over from the last run\n");
    std::string cfg = dir.File("kv2.cfg");
    EXPECT_EQ(RunGame("--config " + cfg + " --game-dir " + dir.File("game")), 0);
    std::string saved = kv2test::ReadFile(cfg);
    EXPECT_NE(saved.find("string GamePath = \"" + dir.File("game") + "\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("dword ScreenWidth = 1024"), std::string::npos);
    // The exact comparison also shows that the line written above is gone: a start replaces the
    // old log.
    EXPECT_EQ(kv2test::ReadFile(dir.File("game/Korvandel2.log")), "Init\n");
    // The saved game directory serves the next start without --game-dir.
    EXPECT_EQ(RunGame("--config " + cfg), 0);
}

TEST(Entry, CommandLineErrorsAndHelp) {
    EXPECT_EQ(RunGame("--bogus"), 64);
    EXPECT_EQ(RunGame("--config"), 64);
    EXPECT_EQ(RunGame("--help"), 0);
    EXPECT_EQ(RunGame("--version"), 0);
}

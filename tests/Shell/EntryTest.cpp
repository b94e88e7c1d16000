/*
 * Runs the built game as a separate process and judges it from outside, by exit code, log file,
 * saved configuration and error output. Short runs go through a shell and return their exit code,
 * while long ones are spawned, watched by polling a file, then ended with SIGTERM and waited for.
 * Tests that start the game fully do so on a sample game directory inside a temporary one.
 */
#include "BuildPaths.h"
#include "support/TestSupport.h"
#include "writers/Sample.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves the declaration of environ to the program. Passing it to posix_spawn hands the
// child the current environment, including changes made with setenv.
extern char** environ;

namespace {
const std::string kGame = std::string(KV2_BINARY_DIR) + "/korvandel2";

int RunGame(const std::string& args) {
    std::string cmd = kGame + " " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    // A game ended by a signal has no exit code and may give -1 here, which no real exit code (0
    // to 255) can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

pid_t Spawn(const std::vector<std::string>& args) {
    // The pointers refer to the strings of kGame and args, which have to live until posix_spawn
    // returns. The list must end with a null pointer.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(kGame.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, kGame.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

bool WaitForLine(const std::string& file, const std::string& line, int seconds) {
    for (int i = 0; i < seconds * 50; ++i) {
        std::string text = kv2test::ReadFile(file);
        // Matches a complete line only, inside the file or at its very start. The required line
        // end keeps a half-written line from counting.
        if (text.find("\n" + line + "\n") != std::string::npos || text.rfind(line + "\n", 0) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}
} // namespace

TEST(Entry, StartsHeadlessRunsTheLoopAndEndsCleanlyOnSigterm) {
    kv2test::TempDir dir;
    ASSERT_TRUE(kv2w::WriteSampleGameDir(dir.File("game")));
    // Missing start-up videos are skipped; the desktop test plays them.
    std::filesystem::remove_all(dir.File("game/Videos"));
    dir.Write("game/Korvandel2.log", "left over from the last run\n");
    std::string cfg = dir.File("kv2.cfg");
    pid_t pid = Spawn({"--config", cfg, "--game-dir", dir.File("game")});
    // This must stop a failed spawn: kill with a pid of -1 would signal every process the user may
    // signal.
    ASSERT_GT(pid, 0);
    bool started = WaitForLine(dir.File("game/Korvandel2.log"), "Init CLC", 30);
    // The game is ended and reaped before started is asserted, so a failed start leaves no process
    // behind.
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(started) << kv2test::ReadFile(dir.File("game/Korvandel2.log"));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string log = kv2test::ReadFile(dir.File("game/Korvandel2.log"));
    EXPECT_EQ(log.rfind("Init\n", 0), 0u) << "the old log is deleted at start";
    EXPECT_EQ(log.find("Warning:"), std::string::npos) << log;
    std::string saved = kv2test::ReadFile(cfg);
    EXPECT_NE(saved.find("string GamePath = \"" + dir.File("game") + "\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("dword ScreenWidth = 1024"), std::string::npos);
}

TEST(Entry, ASecondCopySaysThatAnotherOneIsRunning) {
    kv2test::TempDir dir;
    ASSERT_TRUE(kv2w::WriteSampleGameDir(dir.File("game")));
    std::filesystem::remove_all(dir.File("game/Videos"));
    // The lock of these two copies only.
    const char* oldRun = std::getenv("XDG_RUNTIME_DIR");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string keep = oldRun ? oldRun : "";
    setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
    pid_t first = Spawn({"--config", dir.File("kv2.cfg"), "--game-dir", dir.File("game")});
    ASSERT_GT(first, 0);
    const bool started = WaitForLine(dir.File("game/Korvandel2.log"), "Init CLC", 30);
    const std::string err = dir.File("second.err");
    // With exec the game replaces the shell and keeps its pid, so the SIGTERM sent to second
    // reaches the game itself.
    const std::string cmd = "exec " + kGame + " --config " + dir.File("kv2b.cfg") + " --game-dir " + dir.File("game") +
                            " 2>" + err + " >/dev/null";
    pid_t second = 0;
    const char* shArgs[] = {"sh", "-c", cmd.c_str(), nullptr};
    ASSERT_EQ(posix_spawn(&second, "/bin/sh", nullptr, nullptr, const_cast<char**>(shArgs), environ), 0);
    bool said = false;
    // Waits at most 250 * 20 ms, about five seconds, for the message.
    for (int i = 0; i < 250 && !said; ++i) {
        said = kv2test::ReadFile(err).find("another copy of the game is running") != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(second, SIGTERM);
    kill(first, SIGTERM);
    int status = 0;
    waitpid(second, &status, 0);
    waitpid(first, &status, 0);
    // The environment is restored before the assertions, since a failing ASSERT leaves the test at
    // once.
    if (oldRun)
        setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(started);
    EXPECT_TRUE(said);
    const std::string text = kv2test::ReadFile(err);
    // One line end means that the message is the only line on the error output.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

TEST(Entry, CommandLineErrorsAndHelp) {
    EXPECT_EQ(RunGame("--bogus"), 64);
    EXPECT_EQ(RunGame("--config"), 64);
    EXPECT_EQ(RunGame("--help"), 0);
    EXPECT_EQ(RunGame("--version"), 0);
}

TEST(Entry, MissingGameDirectoryFailsWithMinusOne) {
    kv2test::TempDir dir;
    // Only the low eight bits of an exit code survive, so -1 arrives as 255.
    EXPECT_EQ(RunGame("--config " + dir.File("kv2.cfg") + " --game-dir " + dir.File("nowhere")), 255);
}

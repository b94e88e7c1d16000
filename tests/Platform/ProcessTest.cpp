/*
 * Covers what concerns the process as a whole: the single-instance lock, signals, the message
 * queue, the clock, the command line and the loss of the display. Code that ends the process runs
 * in a child started by a death test, and the parent judges it by exit code or signal and by the
 * text written to standard error. The remaining tests work on state shared by the process, so they
 * reset it or put it back themselves.
 */
#include "Platform/Process.h"
#include "Platform/Clock.h"
#include "Platform/Messages.h"
#include "Platform/Window.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

TEST(InstanceLock, SecondHolderIsRefusedUntilRelease) {
    // Both holders live in one process, so the lock has to refuse a second object and not just a
    // second program.
    Platform::InstanceLock first, second;
    ASSERT_TRUE(first.TryAcquire("kv2test-lock"));
    EXPECT_FALSE(second.TryAcquire("kv2test-lock"));
    first.Release();
    EXPECT_TRUE(second.TryAcquire("kv2test-lock"));
}

namespace {
// Runs inside a signal handler, where ordinary stream output is not allowed. The death test looks
// for this text.
void CrashNote(int sig, int, void*) {
    Platform::WriteSignalSafe(sig == SIGSEGV ? "crash: EXCEPTION_ACCESS_VIOLATION\n" : "crash: other\n");
}
} // namespace

TEST(CrashHandler, RunsTheHandlerThenDies) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Platform::InstallCrashHandler(CrashNote);
            std::raise(SIGSEGV);
        },
        "crash: EXCEPTION_ACCESS_VIOLATION");
}

// The first signal only asks for the normal shutdown; the second, while it runs, ends the process.
TEST(QuitSignals, FirstAsksForTheShutdownSecondEndsAtOnce) {
    // In this style the child starts the test program afresh and runs only this test, so it does
    // not inherit other threads in an unknown state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        // Each way to fail has its own exit code: 3 if the first signal was not noted, 4 if the
        // process outlived the second. The text proves that the first signal returned to the
        // running code.
        EXPECT_EXIT(
            {
                Platform::InstallQuitSignals();
                std::raise(sig);
                if (!Platform::QuitSignalReceived())
                    std::_Exit(3);
                Platform::WriteSignalSafe("shutting down\n");
                std::raise(sig);
                std::_Exit(4);
            },
            testing::KilledBySignal(sig), "shutting down");
    }
}

TEST(Messages, QuitComesAfterQueuedMessagesAndPacksCoordinates) {
    Platform::ResetMessageQueue();
    // Posted first on purpose: the quit still has to wait until the mouse message has been taken.
    Platform::PostQuitMessage(0);
    // The negative value checks that a packed coordinate gets its sign back.
    Platform::PostMessage(Platform::WM_MOUSEMOVE, 0, Platform::MakeLParam(-3, 700));
    Platform::Message m;
    ASSERT_TRUE(Platform::PeekMessage(m));
    EXPECT_EQ(m.message, Platform::WM_MOUSEMOVE);
    EXPECT_EQ(Platform::LParamX(m.lParam), -3);
    EXPECT_EQ(Platform::LParamY(m.lParam), 700);
    // Passing false leaves the message in the queue, so the next call sees the same quit again;
    // that call removes it.
    ASSERT_TRUE(Platform::PeekMessage(m, false));
    EXPECT_EQ(m.message, Platform::WM_QUIT);
    ASSERT_TRUE(Platform::PeekMessage(m));
    EXPECT_EQ(m.message, Platform::WM_QUIT);
    EXPECT_FALSE(Platform::PeekMessage(m));
}

TEST(Clock, ManualModeIsDrivenByHandAndWraps) {
    Platform::Clock::SetManual(true, 0xFFFFFFF0u);
    EXPECT_EQ(Platform::Clock::GetTickCount(), 0xFFFFFFF0u);
    // The 32-bit tick count wraps: 0xFFFFFFF0 + 0x20 = 0x10.
    Platform::Clock::Advance(0x20);
    EXPECT_EQ(Platform::Clock::GetTickCount(), 0x10u);
    int64_t before = Platform::Clock::GetPerformanceCounter();
    // In manual mode sleeping moves the clock forward by the time asked for, here 50 ms worth of
    // counter steps.
    Platform::Clock::Sleep(50);
    EXPECT_EQ(Platform::Clock::GetPerformanceCounter() - before,
              50 * Platform::Clock::GetPerformanceFrequency() / 1000);
    Platform::Clock::SetManual(false);
    uint32_t a = Platform::Clock::GetTickCount();
    Platform::Clock::Sleep(5);
    // Ticks are whole milliseconds, so a sleep of 5 may show as 4. The unsigned difference stays
    // right across a wrap.
    EXPECT_GE(Platform::Clock::GetTickCount() - a, 4u);
}

TEST(CommandLine, ARelativeGameDirectoryIsMadeAbsolute) {
    std::string cwd = std::filesystem::current_path().string();
    struct Case {
        std::vector<std::string> args;
        std::string gameDir;
    };
    // Relative folders are joined to the current one and "." and ".." are resolved; an absolute
    // path stays as it is, and no option leaves the result empty.
    const Case cases[] = {
        {{"--game-dir", "kv2sample"}, cwd + "/kv2sample"},
        {{"--game-dir=./games/../kv2"}, cwd + "/kv2"},
        {{"--game-dir", "/opt/kv2"}, "/opt/kv2"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gameDir);
        std::vector<char*> argv{const_cast<char*>("korvandel2")};
        for (const auto& a : c.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        Platform::CommandLine cl = Platform::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_FALSE(cl.error);
        EXPECT_EQ(cl.gameDir, c.gameDir);
    }
}

namespace {
// Tells the main thread that the first thread is inside the handler, so the second report is
// certain to come while it runs.
std::atomic<bool> g_lossHandlerStarted{false};
void SlowLossHandler() {
    g_lossHandlerStarted = true;
    // Long enough for a second thread that did not wait to end the process first; the text would
    // then be missing.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Platform::WriteSignalSafe("loss logged\n");
}
} // namespace

// Xlib reports a lost display on every thread that meets it: the second thread must not end
// the process before the first one's handler has written what it writes.
TEST(DisplayLoss, SecondThreadWaitsForTheHandler) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Platform::Display::SetLostHandler(SlowLossHandler, 7);
            std::thread first([] { Platform::Display::EndForLostDisplay(); });
            while (!g_lossHandlerStarted)
                std::this_thread::yield();
            Platform::Display::EndForLostDisplay();
        },
        ::testing::ExitedWithCode(7), "loss logged");
}

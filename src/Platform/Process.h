#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Signals that end the program (SIGSEGV, SIGFPE, SIGILL, SIGBUS, SIGABRT) call the
// handler with the signal number, its code and the faulting address. The handler runs
// inside the signal: it may only do async-signal-safe work (write, _exit).
using CrashHandler = void (*)(int signalNumber, int code, void* address);
void InstallCrashHandler(CrashHandler handler);
// Writes text to standard error from inside a signal handler.
void WriteSignalSafe(const char* text);

// SIGINT and SIGTERM post the quit message, so the program ends the way a closed window ends it.
// A second one of them ends the process at once (its shutdown hangs or takes too long).
void InstallQuitSignals();
// True once SIGINT or SIGTERM arrived (the event pump turns it into the quit message).
bool QuitSignalReceived();

// In a leak-checking build, checks for leaks now and ends the process when there are
// any; elsewhere it does nothing. Called once the program has joined its threads and
// closed its devices, so the check never runs while other libraries tear themselves down
// at exit.
void CheckLeaksNow();

// Single instance: a lock file held while the game runs stands in for the window search.
class InstanceLock {
public:
    ~InstanceLock();
    // False while another process holds the lock.
    bool TryAcquire(std::string_view name);
    void Release();

private:
    int m_fd = -1;
};

// The command line in its usual form.
struct CommandLine {
    std::string gameDir;    // --game-dir DIR (native)
    std::string configFile; // --config FILE (native)
    bool help = false;
    bool version = false;
    bool error = false;
    std::string errorText;
};
CommandLine ParseCommandLine(int argc, char** argv);

// The command line the program was started with, kept for a restart.
void SetProgramArguments(int argc, char** argv);
const std::vector<std::string>& GetProgramArguments();
// Starts the program's own executable again with that command line; false when no
// process could be started. The new copy waits on the single-instance lock until
// this one has ended.
bool StartProgramAgain();
// Tests replace how the process is started (arguments, argv[0] first); an empty
// starter restores the real one.
using ProcessStarter = std::function<bool(const std::vector<std::string>& arguments)>;
void SetProcessStarter(ProcessStarter starter);
std::string UsageText(std::string_view program);

} // namespace Platform

#include "Platform/Process.h"

#include "Platform/Messages.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/file.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define KV2_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV2_LEAK_CHECK 1
#endif
#endif
#ifdef KV2_LEAK_CHECK
#include <sanitizer/lsan_interface.h>

// The runtime sizes a dynamic thread-local block by reading a glibc 2.19 header in front of it
// when the block starts 16 bytes into a page. Our blocks come from the sanitizer's own heap, so
// that "header" is its chunk header, and the leak checker then scans a range starting at a stack
// id, which crashes its tracer now and then. Those blocks are heap chunks reachable through the
// thread's vector of blocks, so the checker still sees what they point to without the hook.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

namespace Platform {

namespace {
CrashHandler g_crashHandler = nullptr;
volatile sig_atomic_t g_quitSignal = 0;

void OnCrashSignal(int sig, siginfo_t* info, void*) {
    signal(sig, SIG_DFL);
    if (g_crashHandler)
        g_crashHandler(sig, info ? info->si_code : 0, info ? info->si_addr : nullptr);
    raise(sig);
}

// The first asks for the normal shutdown; a second one, while that runs, ends the process at
// once, as the signal's default does.
void OnQuitSignal(int sig) {
    if (!g_quitSignal) {
        g_quitSignal = 1;
        return;
    }
    signal(sig, SIG_DFL);
    raise(sig);
}
} // namespace

void InstallCrashHandler(CrashHandler handler) {
    g_crashHandler = handler;
    for (int sig : {SIGSEGV, SIGFPE, SIGILL, SIGBUS, SIGABRT}) {
        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        if (handler) {
            sa.sa_sigaction = OnCrashSignal;
            sa.sa_flags = SA_SIGINFO;
        } else {
            sa.sa_handler = SIG_DFL;
        }
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
}

void WriteSignalSafe(const char* text) {
    size_t n = std::strlen(text);
    while (n > 0) {
        ssize_t w = write(2, text, n);
        if (w <= 0)
            break;
        text += w;
        n -= static_cast<size_t>(w);
    }
}

void CheckLeaksNow() {
#ifdef KV2_LEAK_CHECK
    // Also switches the check at exit off.
    __lsan_do_leak_check();
#endif
}

bool QuitSignalReceived() { return g_quitSignal != 0; }

void InstallQuitSignals() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

InstanceLock::~InstanceLock() { Release(); }

bool InstanceLock::TryAcquire(std::string_view name) {
    Release();
    std::string dir;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run)
        dir = run;
    else
        dir = "/tmp";
    std::string path = dir + "/" + std::string(name) + "-" + std::to_string(getuid()) + ".lock";
    m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return true; // no lock possible: do not keep the game from starting
    if (flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        close(m_fd);
        m_fd = -1;
        return false;
    }
    return true;
}

void InstanceLock::Release() {
    if (m_fd >= 0) {
        flock(m_fd, LOCK_UN);
        close(m_fd);
    }
    m_fd = -1;
}

namespace {
std::vector<std::string> g_ProgramArguments;
ProcessStarter g_ProcessStarter;

bool SpawnSelf(const std::vector<std::string>& arguments) {
    if (arguments.empty())
        return false;
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The executable itself, whatever argv[0] says or the current directory is.
    return posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) == 0;
}
} // namespace

void SetProgramArguments(int argc, char** argv) { g_ProgramArguments.assign(argv, argv + argc); }

const std::vector<std::string>& GetProgramArguments() { return g_ProgramArguments; }

bool StartProgramAgain() {
    return g_ProcessStarter ? g_ProcessStarter(g_ProgramArguments) : SpawnSelf(g_ProgramArguments);
}

void SetProcessStarter(ProcessStarter starter) { g_ProcessStarter = std::move(starter); }

CommandLine ParseCommandLine(int argc, char** argv) {
    CommandLine cl;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            size_t eq = a.find('=');
            if (eq != std::string::npos) {
                out = a.substr(eq + 1);
                return true;
            }
            if (i + 1 >= argc) {
                cl.error = true;
                cl.errorText = "option " + a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (a == "--version") {
            cl.version = true;
        } else if (a == "--game-dir" || a.rfind("--game-dir=", 0) == 0) {
            if (!value(cl.gameDir))
                break;
        } else if (a == "--config" || a.rfind("--config=", 0) == 0) {
            if (!value(cl.configFile))
                break;
        } else {
            cl.error = true;
            cl.errorText = "unknown option " + a;
            break;
        }
    }
    // The game changes its own current directory to the game directory and resolves every
    // path below it, so a relative one must be fixed against the directory it was typed in.
    if (!cl.gameDir.empty()) {
        std::error_code ec;
        std::filesystem::path absolute = std::filesystem::absolute(cl.gameDir, ec);
        if (!ec)
            cl.gameDir = absolute.lexically_normal().string();
    }
    return cl;
}

std::string UsageText(std::string_view program) {
    std::string p(program);
    return "Usage: " + p +
           " [--game-dir DIR] [--config FILE] [--help] [--version]\n"
           "  --game-dir DIR  play from the game directory DIR (saved as GamePath)\n"
           "  --config FILE   keep the configuration in FILE instead of ~/.config/korvandel2\n"
           "  --help          show this text\n"
           "  --version       show the version\n";
}

} // namespace Platform

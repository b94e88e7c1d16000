/*
 * Runs the program from start to exit code: it takes the instance lock, loads the configuration,
 * opens the window, creates the device, initialises the game, runs the main loop and then tears
 * everything down in a fixed order. It also connects the shell to the device, sound, font and
 * window by filling g_ShellServices with small functions. A crash handler writes one line of text
 * to standard error and, once its path is known, to the log. State is shared through globals such
 * as g_pMainWindow, g_Direct3d and g_Config, so the order of the steps in GameMain matters.
 */
#include "Shell/WinMain.h"

#include "Base/Config.h"
#include "Base/Direct3d.h"
#include "Base/Font.h"
#include "Base/Log.h"
#include "Platform/Clock.h"
#include "Platform/Events.h"
#include "Platform/FileSystem.h"
#include "Platform/MessageBox.h"
#include "Platform/Messages.h"
#include "Platform/Registry.h"
#include "Platform/Text.h"
#include "Platform/Window.h"
#include "Shell/Init.h"
#include "Shell/Report.h"
#include "Shell/Shell.h"
#include "Sound/CDAudio.h"
#include "Sound/SoundManager.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// Owned by GameMain: a static window would be destroyed by the exit handlers, and on a lost
// display its SDL calls wait for ever.
Platform::Window* g_pMainWindow = nullptr;
// Where the crash text goes besides standard error; fixed before any crash can happen.
char g_szCrashLogPath[4096] = {};

// Writes a fixed width of two digits per byte, filled from the last digit backwards, so a 64-bit
// 0x1F comes out as 000000000000001F. It formats by hand because it runs inside the signal
// handler, where printf is not allowed.
void AppendHex(char*& p, uintptr_t v) {
    char digits[2 * sizeof v];
    for (int i = static_cast<int>(sizeof digits) - 1; i >= 0; --i, v >>= 4)
        digits[i] = "0123456789ABCDEF"[v & 0xF];
    for (char d : digits)
        *p++ = d;
}

// Copies without the terminator and moves p on; there is no bounds check, so the caller's buffer
// must be large enough.
void Append(char*& p, const char* s) {
    while (*s)
        *p++ = *s++;
}

// Runs inside the signal: only async-signal-safe calls.
void OnCrash(int sig, int code, void* address) {
    // The longest text at present is 79 characters with a 64-bit address (33 prefix, 23 name, 6,
    // 16 digits, newline). Keep longer names or prefixes within this size.
    char text[256];
    char* p = text;
    Append(p, "Korvandel2: Unhandled Exception: ");
    Append(p, CrashName(sig, code));
    Append(p, " at 0x");
    AppendHex(p, reinterpret_cast<uintptr_t>(address));
    Append(p, "\n");
    *p = '\0';
    Platform::WriteSignalSafe(text);
    // The path stays empty until GameMain has resolved it; a crash before that goes to standard
    // error alone.
    if (g_szCrashLogPath[0]) {
        // Plain open, write and close are async-signal-safe, which stdio is not. O_APPEND puts the
        // crash line after what the log already holds.
        int fd = open(g_szCrashLogPath, O_WRONLY | O_APPEND | O_CREAT, 0644);
        if (fd >= 0) {
            ssize_t ignored = write(fd, text, static_cast<size_t>(p - text));
            (void)ignored;
            close(fd);
        }
    }
}

void FatalBox(const char* text) { Platform::ShowMessageBox("Fatal Error", text); }

// The adapter part of the report from the OpenGL strings ("renderer | version | vendor").
SAdapterInfo AdapterInfo() {
    SAdapterInfo a;
    if (!g_Direct3d.m_pDevice)
        return a;
    std::string info = g_Direct3d.m_pDevice->RendererInfo();
    // If the first separator is missing, the second search starts at 0 and fails as well, so the
    // test below covers both. For "R | 4.6.0 | V", p1 is 1 and p2 is 9, which cuts out "4.6.0" as
    // the version.
    size_t p1 = info.find(" | "), p2 = info.find(" | ", p1 == std::string::npos ? 0 : p1 + 3);
    if (p1 == std::string::npos || p2 == std::string::npos)
        return a;
    a.present = true;
    a.description = info.substr(0, p1);
    std::string version = info.substr(p1 + 3, p2 - p1 - 3);
    a.driver = info.substr(p2 + 3);
    // Parts that do not parse keep their 0, so "4.6" gives 4, 6, 0. The fourth number is not
    // filled here, and the report shows it as Build(0).
    std::sscanf(version.c_str(), "%d.%d.%d", &a.version[0], &a.version[1], &a.version[2]);
    a.deviceType = 1;
    return a;
}

// The display went away: nothing can be drawn or shut down through it any more, but the
// configuration is kept as at a normal end.
void OnDisplayLost() {
    Log(0, "Lost the connection to the display; the game ends.");
    SaveConfig(g_Config);
}

} // namespace

// The functions capture nothing and look up the globals at each call, so they can be installed
// before the device, font and sound manager exist. Those that go through a pointer test it first
// and do nothing when it is null.
void WireShellServices() {
    SetAdapterInfoSource(AdapterInfo);
    g_ShellServices.beginFrame = [] { return g_Direct3d.BeginFrame(); };
    g_ShellServices.endFrame = [] {
        if (!g_Direct3d.m_pDevice)
            return;
        // The scene has to be ended before it is presented; the count goes up only when there was
        // a device to present with.
        g_Direct3d.m_pDevice->EndScene();
        g_Direct3d.m_pDevice->Present();
        ++g_Direct3d.m_iPresentCount;
    };
    g_ShellServices.updateSound = [] {
        if (g_pSoundManager)
            g_pSoundManager->Update();
    };
    g_ShellServices.drawFps = [](float fps) {
        if (!g_pConsoleFont)
            return;
        g_pConsoleFont->SetColor(0xFFFFFFFFu);
        g_pConsoleFont->Print(16, 80, "FPS: %3.2f", fps);
    };
    g_ShellServices.mousePosition = [](int& x, int& y) { Platform::GetCursorPosition(x, y); };
    g_ShellServices.releaseCursorClip = [] {
        if (g_pMainWindow)
            g_pMainWindow->SetMouseGrab(false);
    };
    g_ShellServices.onActivate = [](bool active) {
        // The device is reset only on gaining activation. The mouse is grabbed only when active in
        // full screen, so losing activation always lets it go.
        if (active)
            g_Direct3d.Reset();
        if (g_pMainWindow)
            g_pMainWindow->SetMouseGrab(active && g_Config.FullScreen);
    };
}

// Returns string literals and allocates nothing, which lets OnCrash call it inside the signal. The
// code matters only for SIGBUS, SIGILL and SIGFPE.
const char* CrashName(int sig, int code) {
    switch (sig) {
    case SIGSEGV:
        return "Access Violation";
    case SIGBUS:
        return code == BUS_ADRALN ? "Data Type Misalignment" : "In Page Error";
    case SIGILL:
        return code == ILL_PRVOPC || code == ILL_PRVREG ? "Privileged Instruction" : "Illegal Instruction";
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV:
            return "Integer Divide by Zero";
        case FPE_INTOVF:
            return "Integer Overflow";
        case FPE_FLTDIV:
            return "Divide by Zero";
        case FPE_FLTOVF:
            return "Float Overflow";
        case FPE_FLTUND:
            return "Float Uderflow";
        case FPE_FLTRES:
            return "Float Inexact Result";
        case FPE_FLTINV:
            return "Float Invalid Operation";
        // POSIX defines this code as a subscript out of range, hence a name that does not speak of
        // floating point.
        case FPE_FLTSUB:
            return "Array Bounds Exceeded";
        default:
            return "Unknown Exception";
        }
    default:
        return "Unknown Exception";
    }
}

int GameMain(const Platform::CommandLine& cl) {
    // Set ahead of LoadConfig below, so the override is in place before the configuration is
    // loaded.
    if (!cl.configFile.empty())
        Platform::RegistryKey::SetOverrideFile(cl.configFile);

    // One copy at a time: wait up to a minute for another one to end.
    Platform::Clock::Sleep(200);
    Platform::InstanceLock instance;
    int looks = 0;
    while (!instance.TryAcquire("korvandel2")) {
        // Once, so a person who started a second copy knows why nothing opens.
        if (looks == 0)
            std::fprintf(stderr, "korvandel2: another copy of the game is running; waiting for it to end\n");
        // 600 waits of 100 ms make the minute; the 601st failed attempt gives up, before any
        // handler, window or device has been set up.
        if (++looks > 600)
            return -1;
        Platform::Clock::Sleep(100);
    }

    Platform::InstallCrashHandler(OnCrash);
    Platform::InstallQuitSignals();

    LoadConfig(g_Config);
    // Must follow LoadConfig, so that the directory from the command line wins over the loaded
    // one. A path longer than the field is cut off by snprintf.
    if (!cl.gameDir.empty()) {
        // As an installer's registry entry: the game directory is kept in the configuration.
        std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", Platform::Utf8ToCp1252(cl.gameDir).c_str());
    }
    if (!Platform::SetCurrentDir(g_Config.GamePath)) {
        std::string text = "Game directory \"" + std::string(g_Config.GamePath) + "\" not found!";
        FatalBox(text.c_str());
        return -1;
    }
    // Resolved now because the crash handler may not build strings or resolve paths itself.
    std::snprintf(g_szCrashLogPath, sizeof g_szCrashLogPath, "%s", Platform::ResolvePathForWrite(kLogFileName).c_str());

    // Registered before Display::Init, so the handler is already there when the connection is
    // opened.
    Platform::Display::SetLostHandler(OnDisplayLost, kDisplayLostExitCode);
    auto window = std::make_unique<Platform::Window>();
    if (!Platform::Display::Init() ||
        !window->Create("Korvandel 2", g_Config.ScreenWidth, g_Config.ScreenHeight, g_Config.FullScreen)) {
        FatalBox("CreateWindow failed!");
        return -1;
    }
    g_pMainWindow = window.get();
    // Declared after window and therefore destroyed before it: on every return from here on,
    // g_pMainWindow is cleared before the window goes, and the shell services never see a dead
    // pointer.
    struct WindowScope {
        ~WindowScope() { g_pMainWindow = nullptr; }
    } windowScope;
    window->Show();
    window->SetCursorVisible(false);
    DeleteLogFile();
    Platform::AttachEvents(window.get());
    Platform::SetMessageDispatcher([](const Platform::Message& m) { WndProc(m.message, m.wParam, m.lParam); });
    WireShellServices();

    g_Direct3d.m_pWindow = window.get();
    if (!g_Direct3d.Init() || !g_Direct3d.CreateDevice()) {
        ReportError("src/main", 1254, 0, "Error Initializing Direct3D");
        // ShutdownGame runs here although InitGame has not been called, so it has to cope with a
        // game that was never set up. The failure paths do not save the configuration.
        ShutdownGame();
        g_Direct3d.Release();
        Platform::DetachEvents();
        return -1;
    }
    if (!InitGame()) {
        ReportError("src/main", 1264, 0, "Error Initializing KV2");
        ShutdownGame();
        g_Direct3d.Release();
        Platform::DetachEvents();
        return -1;
    }

    int code = RunMainLoop();

    // Saved before the teardown starts. The game is shut down while the device still exists, then
    // the device is released and the events detached; the window goes last, when GameMain returns.
    SaveConfig(g_Config);
    ShutdownGame();
    g_Direct3d.Release();
    Platform::DetachEvents();
    return code;
}

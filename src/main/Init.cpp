/*
 * Brings the console up and takes it down again. InitGame stores the current directory and the
 * tick count, creates the console, routes console output into it and registers the commands;
 * ShutdownGame cuts the routing before it deletes the console.
 */
#include "main/Init.h"

#include "Base/Config.h"
#include "Base/ConsoleOut.h"
#include "Base/Log.h"
#include "Platform/Clock.h"
#include "Platform/FileSystem.h"
#include "Ui/Location.h"
#include "main/Console.h"
#include "main/Report.h"
#include "main/Shell.h"

#include <cstdio>
#include <cstring>

char g_szConsoleDirectory[1024] = {};

namespace {

void DoNothing(const char*) {}

struct GameCommand {
    const char* name;
    const char* help;
    CConsole::Handler handler;
    bool hidden;
};

// Needs g_pConsole to exist already, since each registration goes through it unchecked.
void RegisterCommands() {
    int count = 0;
    const ConfigCommand* config = GetConfigCommands(count);
    for (int i = 0; i < count; ++i)
        g_pConsole->RegisterCommand(config[i].name, config[i].help, config[i].handler, config[i].hidden);
    const GameCommand game[] = {
        {"sfp", "showfloorpolygon. param is 0 or 1", DoNothing, true},
        {"smoothpath", "smoothpath param is 0 or 1", DoNothing, true},
        {"report", "writes kv2 info report", WriteInfoReport, false},
    };
    for (const auto& c : game)
        g_pConsole->RegisterCommand(c.name, c.help, c.handler, c.hidden);
}

} // namespace

bool InitGame() {
    Log(0, "Init");
    // A path longer than 1023 characters is cut, and the terminator is kept.
    std::snprintf(g_szConsoleDirectory, sizeof g_szConsoleDirectory, "%s", Platform::GetCurrentDirGame().c_str());
    g_dwGameTime = Platform::Clock::GetTickCount();

    Log(0, "Init Console");
    g_pConsole = new CConsole(nullptr);
    SetConsoleWidget(g_pConsole);
    // The sink reads g_pConsole at each call, so the console has to be created first.
    SetConsoleSink([](const std::string& line) { g_pConsole->Print("%s", line.c_str()); });
    RegisterCommands();
    return true;
}

void ShutdownGame() {
    // Both links go before the delete, or a later line would print through a dead console.
    SetConsoleSink(nullptr);
    SetConsoleWidget(nullptr);
    delete g_pConsole;
    g_pConsole = nullptr;
}

bool LoadFonts() { return true; }
void FreeFonts() {}
void ReloadFonts() {}
bool ReinitDisplay() { return false; }

#pragma once
#include <cstdint>
#include <functional>

constexpr const char* kConfigKeyPath = "Software\\orvell works entertainment\\Korvandel2";
constexpr int kConfigTextSize = 1024;

// All user settings; the defaults are set before main() runs.
struct CConfig {
    CConfig();

    int32_t ScreenWidth;
    int32_t ScreenHeight;
    int32_t ColorDepth;
    bool FullScreen;
    bool VSync;
    int32_t CTransparency;
    int32_t GameSpeed;
    int32_t ScrollSpeed;
    int32_t Gamma;
    bool Debug;
    int32_t CDVolume;
    int32_t FXVolume;
    int32_t Details;
    int32_t Difficulty;
    bool ShowFPS;
    bool Overlay;
    char GamePath[kConfigTextSize];
    char CDPath[kConfigTextSize];
    char PatchLevel[kConfigTextSize];
};

extern CConfig g_Config;

void LoadConfig(CConfig& config);
// False when the configuration could not be written.
bool SaveConfig(CConfig& config);
// The number at the start of a console value (0 when there is none), saturated to the int range.
int ParseNumber(const char* text);

// What the configuration commands call in other subsystems; each is wired by the
// subsystem that owns it and may be empty.
struct ConfigHooks {
    std::function<void()> reinitDisplay;
    std::function<void(int)> setCdVolume;
    std::function<void(int)> setFxVolume;
    std::function<void(int)> setGamma;
};
extern ConfigHooks g_ConfigHooks;

// The console commands of the configuration (each gets the rest of the input line).
void CmdLoadConfig(const char* argument);
void CmdSaveConfig(const char* argument);
void CmdShowConfig(const char* argument);
void CmdSet(const char* argument);

struct ConfigCommand {
    const char* name;
    const char* help;
    void (*handler)(const char* argument);
    bool hidden;
};
// loadconfig, saveconfig, showconfig and set, in the order they are registered.
const ConfigCommand* GetConfigCommands(int& count);

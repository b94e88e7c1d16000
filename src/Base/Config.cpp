/*
 * Keeps the user settings in g_Config, moves them to and from the configuration key, and edits
 * them through console commands. LoadConfig reads value by value into the struct it is given, then
 * limits or replaces numbers that are out of range; SaveConfig writes the same value names back.
 * The command handlers work on g_Config, and CmdSet passes display, volume and gamma changes on
 * through g_ConfigHooks, skipping a hook that is empty. A value name must be spelled alike in
 * LoadConfig and SaveConfig, or the saved setting is not found at the next load.
 */
#include "Base/Config.h"

#include "Base/ConsoleOut.h"
#include "Base/Log.h"
#include "Platform/Registry.h"
#include "Platform/Text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

CConfig g_Config;
ConfigHooks g_ConfigHooks;

// The empty braces zero the three text arrays before the short defaults are copied in.
// RepairUnusable and a failed LoadConfig take their defaults from this constructor, so the values
// here must themselves pass the checks in RepairUnusable.
CConfig::CConfig()
    : ScreenWidth(1024), ScreenHeight(768), ColorDepth(16), FullScreen(true), VSync(false), CTransparency(1),
      GameSpeed(1), ScrollSpeed(1), Gamma(128), Debug(false), CDVolume(170), FXVolume(255), Details(3), Difficulty(1),
      ShowFPS(false), Overlay(true), GamePath{}, CDPath{}, PatchLevel{} {
    std::strcpy(GamePath, ".");
    std::strcpy(CDPath, "c:\\");
    std::strcpy(PatchLevel, "0");
}

namespace {

// When the query fails, the field keeps its value and the answer is false. The cast undoes the one
// in SaveConfig: a stored 0xFFFFFFFF comes back as -1.
bool ReadNumber(const Platform::RegistryKey& key, const char* name, int32_t& field) {
    uint32_t value = 0;
    if (!key.QueryValue(name, &value, 4))
        return false;
    field = static_cast<int32_t>(value);
    return true;
}

// A flag is taken only when the stored number is 0 or 1.
bool ReadFlag(const Platform::RegistryKey& key, const char* name, bool& field) {
    uint32_t value = 0;
    if (!key.QueryValue(name, &value, 4) || value > 1)
        return false;
    field = value == 1;
    return true;
}

// The text passes through a zeroed buffer whose last byte is forced to zero, so a field receives
// at most 511 characters plus a terminator. All 512 bytes are copied, so the buffer must not grow
// beyond kConfigTextSize.
void ReadText(const Platform::RegistryKey& key, const char* name, char (&field)[kConfigTextSize]) {
    char buffer[512] = {};
    if (!key.QueryValue(name, buffer, sizeof buffer))
        return;
    buffer[sizeof buffer - 1] = '\0';
    std::memcpy(field, buffer, sizeof buffer);
}

// Values the program cannot run with keep their default (the stored value is not trusted).
void RepairUnusable(CConfig& c) {
    // A freshly constructed object supplies the defaults, so they are written down only in the
    // constructor.
    const CConfig d;
    // Width and height are judged as a pair: 1024x600 fails although each number occurs in a
    // supported size, and both fields are then replaced.
    bool sizeOk = (c.ScreenWidth == 1024 && c.ScreenHeight == 768) || (c.ScreenWidth == 800 && c.ScreenHeight == 600);
    if (!sizeOk) {
        Log(0, "Config: screen size %dx%d is not supported, using %dx%d", c.ScreenWidth, c.ScreenHeight, d.ScreenWidth,
            d.ScreenHeight);
        c.ScreenWidth = d.ScreenWidth;
        c.ScreenHeight = d.ScreenHeight;
    }
    if (c.GameSpeed != 1 && c.GameSpeed != 2 && c.GameSpeed != 4) {
        Log(0, "Config: GameSpeed %d is not supported, using %d", c.GameSpeed, d.GameSpeed);
        c.GameSpeed = d.GameSpeed;
    }
    // Only the lower end is limited: 0 becomes the default 1, while 50 stays 50.
    if (c.ScrollSpeed < 1) {
        Log(0, "Config: ScrollSpeed %d is not supported, using %d", c.ScrollSpeed, d.ScrollSpeed);
        c.ScrollSpeed = d.ScrollSpeed;
    }
    if (c.Gamma < 1 || c.Gamma > 254) {
        Log(0, "Config: Gamma %d is not supported, using %d", c.Gamma, d.Gamma);
        c.Gamma = d.Gamma;
    }
}

// Create runs only when Open fails, so an existing key is simply opened.
bool OpenOrCreate(Platform::RegistryKey& key) { return key.Open(kConfigKeyPath) || key.Create(kConfigKeyPath); }

} // namespace

// A field whose stored value is missing or refused keeps what c held before the call, which on a
// reload is the current setting and not the default. Overlay is the exception. If the key can be
// neither opened nor created, the whole struct goes back to the defaults.
void LoadConfig(CConfig& c) {
    Platform::RegistryKey key;
    if (!OpenOrCreate(key)) {
        ReportError("src/Base/Config", 51, 0, "Cannot create configkey \"%s\"", kConfigKeyPath);
        c = CConfig();
        return;
    }
    ReadNumber(key, "ScreenWidth", c.ScreenWidth);
    ReadNumber(key, "ScreenHeight", c.ScreenHeight);
    ReadNumber(key, "ColorDepth", c.ColorDepth);
    ReadFlag(key, "FullScreen", c.FullScreen);
    ReadFlag(key, "VSync", c.VSync);
    ReadText(key, "GamePath", c.GamePath);
    ReadNumber(key, "CTransparency", c.CTransparency);
    ReadNumber(key, "GameSpeed", c.GameSpeed);
    ReadText(key, "CDPath", c.CDPath);
    ReadFlag(key, "Debug", c.Debug);
    ReadNumber(key, "CDVolume", c.CDVolume);
    ReadNumber(key, "FXVolume", c.FXVolume);
    ReadNumber(key, "ScrollSpeed", c.ScrollSpeed);
    ReadNumber(key, "Gamma", c.Gamma);
    ReadNumber(key, "Details", c.Details);
    ReadFlag(key, "ShowFPS", c.ShowFPS);
    ReadNumber(key, "Difficulty", c.Difficulty);
    ReadText(key, "PatchLevel", c.PatchLevel);
    // Overlay does not keep its earlier value: a missing entry, or a number other than 0 or 1,
    // switches it on.
    if (!ReadFlag(key, "Overlay", c.Overlay))
        c.Overlay = true;
    // Difficulty moves to the nearest end of 1..2 instead of back to its default, so 0 becomes 1
    // and 7 becomes 2.
    if (c.Difficulty < 1)
        c.Difficulty = 1;
    if (c.Difficulty > 2)
        c.Difficulty = 2;
    // Must follow the reads, since the screen size can be judged only when both of its halves are
    // in place.
    RepairUnusable(c);
    key.Close();
}

// Writes the fields as they are, without range checks; those happen when LoadConfig reads them
// back. The answer is the result of Flush, and false as well when the key cannot be opened or
// created.
bool SaveConfig(CConfig& c) {
    Platform::RegistryKey key;
    if (!OpenOrCreate(key)) {
        ReportError("src/Base/Config", 90, 0, "Cannot create configkey \"%s\"", kConfigKeyPath);
        return false;
    }
    // Signed values are stored by their bit pattern, which ReadNumber turns back into the same
    // number.
    auto dword = [&](const char* name, int32_t v) { key.SetDword(name, static_cast<uint32_t>(v)); };
    dword("ScreenWidth", c.ScreenWidth);
    dword("ScreenHeight", c.ScreenHeight);
    dword("ColorDepth", c.ColorDepth);
    dword("FullScreen", c.FullScreen ? 1 : 0);
    dword("VSync", c.VSync ? 1 : 0);
    key.SetString("GamePath", c.GamePath);
    dword("CTransparency", c.CTransparency);
    dword("GameSpeed", c.GameSpeed);
    key.SetString("CDPath", c.CDPath);
    dword("Debug", c.Debug ? 1 : 0);
    dword("CDVolume", c.CDVolume);
    dword("FXVolume", c.FXVolume);
    dword("ScrollSpeed", c.ScrollSpeed);
    dword("Gamma", c.Gamma);
    dword("Details", c.Details);
    dword("ShowFPS", c.ShowFPS ? 1 : 0);
    dword("Difficulty", c.Difficulty);
    key.SetString("PatchLevel", c.PatchLevel);
    dword("Overlay", c.Overlay ? 1 : 0);
    bool written = key.Flush();
    key.Close();
    return written;
}

// Only the fields of g_Config change here; no hook is called, so the display, volume and gamma
// hooks do not hear of the new values.
void CmdLoadConfig(const char*) {
    LoadConfig(g_Config);
    ConsolePrint("Configuration loaded.");
}

void CmdSaveConfig(const char*) {
    // A failed write is said as such: the old file is kept, nothing new is in it.
    if (SaveConfig(g_Config))
        ConsolePrint("Configuration saved.");
    else
        ConsolePrint("Saving the configuration failed.");
}

void CmdShowConfig(const char*) {
    const CConfig& c = g_Config;
    ConsolePrint("Current Configuration:");
    ConsolePrint(" ScreenWidth: %d", c.ScreenWidth);
    ConsolePrint(" ScreenHeight: %d", c.ScreenHeight);
    ConsolePrint(" ColorDepth: %d (just in fullscreen mode)", c.ColorDepth);
    ConsolePrint(" Fullscreen: %d", c.FullScreen ? 1 : 0);
    ConsolePrint(" VSync: %d", c.VSync ? 1 : 0);
    ConsolePrint(" GamePath: %s", c.GamePath);
    ConsolePrint(" GameSpeed: %i", c.GameSpeed);
    ConsolePrint(" CDPath: %s", c.CDPath);
    ConsolePrint(" Debug: %d", c.Debug ? 1 : 0);
    ConsolePrint(" CDVolume: %i", c.CDVolume);
    ConsolePrint(" FXVolume: %i", c.FXVolume);
    ConsolePrint(" ScrollSpeed: %i", c.ScrollSpeed);
    ConsolePrint(" Gamma: %i", c.Gamma);
    ConsolePrint(" Details: %i", c.Details);
    ConsolePrint(" ShowFPS: %d", c.ShowFPS ? 1 : 0);
    ConsolePrint(" PatchLevel: %s", c.PatchLevel);
    ConsolePrint(" Overlay: %i", c.Overlay ? 1 : 0);
    // The order must match the numbers CmdSet stores: 0 none, 1 mouse, 2 always. The range check
    // below is needed because RepairUnusable does not look at CTransparency, so a loaded number
    // may lie outside the array.
    const char* modes[] = {"none", "mouse", "always"};
    ConsolePrint(" CTransparency: %s",
                 c.CTransparency >= 0 && c.CTransparency <= 2 ? modes[c.CTransparency] : "(undefined)");
}

namespace {

void PrintSetUsage() {
    static const char* const lines[] = {"Usage: set VarName Value",
                                        "Variable List:",
                                        "  ScreenWidth = Screen Resolution Width",
                                        "  ScreenHeight = Screen Resolution Height",
                                        "  ColorDepth = Bits per Pixel",
                                        "  Fullscreen = 0 for false, 1 for true",
                                        "  VSync = 0 for false, 1 for true",
                                        "  CTransparency = NONE, MOUSE or ALWAYS",
                                        "  CDVolume = volume (0..255)",
                                        "  FXVolume = volume (0..255)",
                                        "  Gamma (1..254)",
                                        "  ScrollSpeed (0..x)",
                                        "  ShowFPS = 0 for false, 1 for true"};
    for (const char* line : lines)
        ConsolePrint("%s", line);
}

// Calling an empty std::function throws, hence the test; without a hook the new setting just stays
// in g_Config.
void ReinitDisplay() {
    if (g_ConfigHooks.reinitDisplay)
        g_ConfigHooks.reinitDisplay();
}

int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// The width alone selects the mode and the height follows from it, so the two fields always change
// together to a pair RepairUnusable accepts. Any other width, such as the -1 CmdSet passes, prints
// the text as typed and leaves settings and display alone.
void SetResolution(int width, const char* valueText) {
    if (width == 1024) {
        ConsolePrint("Setting Screen Resolution to 1024x768");
        g_Config.ScreenWidth = 1024;
        g_Config.ScreenHeight = 768;
    } else if (width == 800) {
        ConsolePrint("Setting Screen Resolution to 800x600");
        g_Config.ScreenWidth = 800;
        g_Config.ScreenHeight = 600;
    } else {
        ConsolePrint("Unknown Resolution \"%s\"", valueText);
        return;
    }
    ReinitDisplay();
}

// "0" clears, "1" sets; anything else prints the message and answers false.
bool SetTextFlag(bool& field, const char* value) {
    if (std::strcmp(value, "0") == 0) {
        field = false;
        return true;
    }
    if (std::strcmp(value, "1") == 0) {
        field = true;
        return true;
    }
    ConsolePrint("%s: unknown value (must bei 0 or 1).", value);
    return false;
}

} // namespace

// A decimal prefix as atoi reads it (no number reads as 0), saturated to the int range
// instead of overflowing.
int ParseNumber(const char* text) {
    // strtoll stops at the first character that does not fit and saturates by itself, so the clamp
    // sees a valid number for any length of input. "12abc" gives 12 and "5000000000" gives
    // 2147483647 with a 32-bit int.
    long long v = std::strtoll(text, nullptr, 10);
    return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void CmdSet(const char* argument) {
    // The first blank separates name and value, and everything behind it belongs to the value.
    // Input without a blank, such as "VSync" alone, gets the usage text.
    const char* blank = argument ? std::strchr(argument, ' ') : nullptr;
    if (!argument || !*argument || !blank) {
        PrintSetUsage();
        return;
    }
    // Name and value are held in 64 bytes each; longer ones are cut.
    char name[64] = {};
    char value[64] = {};
    size_t nameLen = static_cast<size_t>(blank - argument);
    // At most 63 characters are copied into zeroed arrays, so the last byte stays zero and both
    // strings are terminated.
    std::memcpy(name, argument, nameLen < 63 ? nameLen : 63);
    std::strncpy(value, blank + 1, 63);
    int number = ParseNumber(value);
    auto is = [&](const char* n) { return Platform::EqualsNoCase(name, n); };

    if (is("ScreenWidth")) {
        SetResolution(number == 1024 ? 1024 : number == 800 ? 800 : -1, value);
    } else if (is("ScreenHeight")) {
        // The height is translated to the width of its mode, 768 to 1024 and 600 to 800, because
        // SetResolution selects by width.
        SetResolution(number == 768 ? 1024 : number == 600 ? 800 : -1, value);
    } else if (is("ColorDepth")) {
        if (number == 16 || number == 32) {
            ConsolePrint("Setting ColorDepth to %d", number);
            g_Config.ColorDepth = number;
            ReinitDisplay();
        } else {
            ConsolePrint("Invalid ColorDepth \"%s\"", value);
        }
    } else if (is("Fullscreen")) {
        if (number == 0 || number == 1) {
            ConsolePrint(number ? "Setting up fullscreen mode." : "Setting up windowed mode.");
            g_Config.FullScreen = number == 1;
            ReinitDisplay();
        } else {
            ConsolePrint("Invalid value!");
        }
    } else if (is("VSync")) {
        if (number == 0 || number == 1) {
            ConsolePrint(number ? "Activating VSync." : "Deactivating VSync.");
            g_Config.VSync = number == 1;
            ReinitDisplay();
        } else {
            ConsolePrint("Invalid value!");
        }
    } else if (is("CTransparency")) {
        if (Platform::EqualsNoCase(value, "none")) {
            g_Config.CTransparency = 0;
            ConsolePrint("CTransparency deactivated.");
        } else if (Platform::EqualsNoCase(value, "mouse")) {
            g_Config.CTransparency = 1;
            ConsolePrint("Mouse-aware CTransparency activated.");
        } else if (Platform::EqualsNoCase(value, "always")) {
            g_Config.CTransparency = 2;
            ConsolePrint("Full CTransparency activated.");
        } else {
            ConsolePrint("%s : unknown value (must be one of NONE, MOUSE or ALWAYS).", value);
        }
    } else if (is("debug")) {
        if (SetTextFlag(g_Config.Debug, value))
            ConsolePrint(g_Config.Debug ? "Debug activated" : "Debug deactivated");
    } else if (is("cdvolume")) {
        // The volume goes to the hook only, limited to 0..255, so 300 arrives as 255;
        // g_Config.CDVolume is not written here. The fxvolume branch works the same way.
        if (g_ConfigHooks.setCdVolume)
            g_ConfigHooks.setCdVolume(Clamp255(number));
    } else if (is("fxvolume")) {
        if (g_ConfigHooks.setFxVolume)
            g_ConfigHooks.setFxVolume(Clamp255(number));
    } else if (is("gamma")) {
        g_Config.Gamma = number;
        if (g_ConfigHooks.setGamma)
            g_ConfigHooks.setGamma(number);
    } else if (is("showfps")) {
        SetTextFlag(g_Config.ShowFPS, value);
    } else if (is("scrollspeed")) {
        // Accepted; the scroll speed stays as configured.
    } else if (is("overlay")) {
        SetTextFlag(g_Config.Overlay, value);
    } else {
        ConsolePrint("Unknown Variable \"%s\"", name);
    }
}

// The table is static, so the pointer stays valid after the return. The count is a separate number
// and must be changed together with the rows.
const ConfigCommand* GetConfigCommands(int& count) {
    static const ConfigCommand commands[] = {
        {"loadconfig", "load configuration", CmdLoadConfig, true},
        {"saveconfig", "save configuration", CmdSaveConfig, true},
        {"showconfig", "show current configuration", CmdShowConfig, true},
        {"set", "edit configuration", CmdSet, true},
    };
    count = 4;
    return commands;
}

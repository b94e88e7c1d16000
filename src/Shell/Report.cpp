/*
 * Writes a plain text report of the machine, the graphics adapter and the current settings, one
 * section after another. The system part is queried at the moment of writing and the settings are
 * read from g_Config. The adapter part comes through a function pointer registered beforehand, so
 * this code needs no knowledge of the device itself. When the system or adapter data is
 * unavailable, that section keeps its heading but has no lines below it.
 */
#include "Shell/Report.h"

#include "Base/Config.h"
#include "Platform/FileSystem.h"
#include "Platform/SystemInfo.h"
#include "Platform/Text.h"

#include <cstdio>
#include <string>

namespace {
// Null until SetAdapterInfoSource is called; the report then uses a default SAdapterInfo, whose
// present is false.
SAdapterInfo (*g_adapterSource)() = nullptr;

// The shift drops the remainder and comes before the cast, so large byte counts still fit an int:
// 8589934592 bytes give 8192, which %06d prints as 008192.
int Mebibytes(uint64_t bytes) { return static_cast<int>(bytes >> 20); }
} // namespace

void SetAdapterInfoSource(SAdapterInfo (*source)()) { g_adapterSource = source; }

void WriteInfoReport(const char*) {
    std::string path = Platform::ResolvePathForWrite(std::string(g_Config.GamePath) + "/report.txt");
    // An empty resolved path skips fopen, and both failures end in the same silent return: no
    // report and no message.
    FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "w");
    if (!f)
        return;
    std::fprintf(f, "Korvandel 2 Info Report:\n");
    std::fprintf(f, "-------------------------\n");
    std::fprintf(f, "+++ System Information\n");
    Platform::SystemInfo sys = Platform::QuerySystemInfo();
    if (sys.ok) {
        std::fprintf(f, "\tOperatingSystem: %s \n", Platform::Utf8ToCp1252(sys.systemName).c_str());
        std::fprintf(f, "\tProcessor count: %i\n", sys.processorCount);
        std::fprintf(f, "\tProcessor type: %i\n", sys.processorType);
        std::fprintf(f, "\tTotal virtual Memory: %06d\n", Mebibytes(sys.totalVirtual));
        std::fprintf(f, "\tTotal physical Memory: %06d\n", Mebibytes(sys.totalPhysical));
        std::fprintf(f, "\tAvailable virtual Memory: %06d\n", Mebibytes(sys.availableVirtual));
        std::fprintf(f, "\tAvailable physical Memory: %06d\n", Mebibytes(sys.availablePhysical));
    }
    std::fprintf(f, "+++ Graphics Adapter\n");
    SAdapterInfo a = g_adapterSource ? g_adapterSource() : SAdapterInfo();
    if (a.present) {
        std::fprintf(f, "\tDriver: %s\n", a.driver.c_str());
        std::fprintf(f, "\tDescription: %s\n", a.description.c_str());
        std::fprintf(f, "\tVersion: %d.%d.%d Build(%d)\n", a.version[0], a.version[1], a.version[2], a.version[3]);
        const char* type = a.deviceType == 1   ? "HAL "
                           : a.deviceType == 2 ? "REF "
                           : a.deviceType == 3 ? "SW "
                                               : "unknown ";
        std::fprintf(f, "\tDeviceType: %s\n", type);
    }
    const CConfig& c = g_Config;
    std::fprintf(f, "+++ KV2 Configuration\n");
    std::fprintf(f, "\tGamepath: %s\n", c.GamePath);
    std::fprintf(f, "\tCDPath: %s\n", c.CDPath);
    std::fprintf(f, "\tScreenWidth: %i\n", c.ScreenWidth);
    std::fprintf(f, "\tScreenHeight: %i\n", c.ScreenHeight);
    std::fprintf(f, "\tColorDepth: %i\n", c.ColorDepth);
    std::fprintf(f, "\tFullscreen: %d\n", c.FullScreen ? 1 : 0);
    std::fprintf(f, "\tVSync: %d\n", c.VSync ? 1 : 0);
    std::fprintf(f, "\tGameSpeed: %i\n", c.GameSpeed);
    std::fprintf(f, "\tCDVolume: %i\n", c.CDVolume);
    std::fprintf(f, "\tSFXVolume: %i\n", c.FXVolume);
    std::fprintf(f, "\tScrollSpeed: %i\n", c.ScrollSpeed);
    std::fprintf(f, "\tDetailLevel: %i\n", c.Details);
    std::fprintf(f, "\tDifficulty: %i\n", c.Difficulty);
    std::fprintf(f, "\tGamma: %i\n", c.Gamma);
    const char* modes[] = {"NONE", "MOUSE", "ALWAYS"};
    // The range test comes before the index, so a configured value outside 0 to 2 prints UNKNOWN
    // instead of reading past the array.
    std::fprintf(f, "\tTransparency: %s\n",
                 c.CTransparency >= 0 && c.CTransparency <= 2 ? modes[c.CTransparency] : "UNKNOWN");
    std::fprintf(f, "\tPatchLevel: %s\n", c.PatchLevel);
    std::fclose(f);
}

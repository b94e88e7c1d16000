// Program entry: what the original's WinMain does, in the order it does it.
#include "Base/Config.h"
#include "Base/Log.h"
#include "Platform/FileSystem.h"
#include "Platform/Process.h"
#include "Platform/Registry.h"
#include "Platform/Text.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    Platform::CommandLine cl = Platform::ParseCommandLine(argc, argv);
    if (cl.error) {
        std::fprintf(stderr, "korvandel2: %s\n%s", cl.errorText.c_str(), Platform::UsageText("korvandel2").c_str());
        return 64;
    }
    if (cl.help) {
        std::printf("%s", Platform::UsageText("korvandel2").c_str());
        return 0;
    }
    if (cl.version) {
        std::printf("korvandel2 0.1.0\n");
        return 0;
    }
    if (!cl.configFile.empty())
        Platform::RegistryKey::SetOverrideFile(cl.configFile);

    LoadConfig(g_Config);
    if (!cl.gameDir.empty()) {
        // As an installer's registry entry: the game directory is kept in the configuration.
        std::string game = Platform::Utf8ToCp1252(cl.gameDir);
        std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", game.c_str());
    }
    if (!Platform::SetCurrentDir(g_Config.GamePath)) {
        std::fprintf(stderr, "korvandel2: game directory \"%s\" not found\n",
                     Platform::Cp1252ToUtf8(g_Config.GamePath).c_str());
        return -1 & 0xFF;
    }
    DeleteLogFile();
    Log(0, "Init");
    SaveConfig(g_Config);
    return 0;
}

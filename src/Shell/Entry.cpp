// Program entry: the command line, then what the original's WinMain does.
#include "Platform/Process.h"
#include "Shell/WinMain.h"

#include <cstdio>

int main(int argc, char** argv) {
    Platform::SetProgramArguments(argc, argv);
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
    int result = GameMain(cl);
    // Everything is shut down and joined by now.
    Platform::CheckLeaksNow();
    return result;
}

#include "support/ProgramRun.h"

#include "Base/Config.h"
#include "Platform/Audio.h"
#include "Platform/Clock.h"
#include "support/AudioSupport.h"
#include "support/GraphicsSupport.h"
#include "writers/Sample.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>

namespace kv2test {

void PrepareSampleProgram(TempDir& dir) {
    ASSERT_TRUE(kv2w::WriteSampleGameDir(dir.File("game")));
    std::filesystem::remove_all(dir.File("game/Videos"));
    g_Config = CConfig();
    ASSERT_TRUE(UseDevice());
    ASSERT_TRUE(Platform::AudioOpenLoopback(kLoopbackRate));
    std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", dir.File("game").c_str());
    Platform::Clock::SetManual(true, 100000);
}

void EndSampleProgram() {
    Platform::AudioClose();
    Platform::Clock::SetManual(false);
    g_Config = CConfig();
}

} // namespace kv2test

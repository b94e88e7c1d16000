/*
 * Sets up and tears down the surroundings of a full program run and drives its main loop from a
 * test. Time moves only in RunUntil, which advances the manual clock, mixes the same span of sound
 * and then handles messages; the input helpers inject events and pump them.
 */
#include "support/ProgramRun.h"

#include "Base/Config.h"
#include "Platform/Audio.h"
#include "Platform/Clock.h"
#include "Platform/Events.h"
#include "Platform/Messages.h"
#include "Shell/Shell.h"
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
    // The reset comes before GamePath is filled in, or it would wipe the path.
    g_Config = CConfig();
    ASSERT_TRUE(UseDevice());
    ASSERT_TRUE(Platform::AudioOpenLoopback(kLoopbackRate));
    std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", dir.File("game").c_str());
    Platform::Clock::SetManual(true, 100000);
}

void EndSampleProgram() {
    // The device goes with the program, as the program's own start and end make and free it.
    ReleaseDevice();
    Platform::AudioClose();
    Platform::Clock::SetManual(false);
    g_Config = CConfig();
}

bool RunUntil(const std::function<bool()>& done, int limit, int stride) {
    // The condition is tested before each stride and once more at the end, so a limit of 0 still
    // tests it once.
    for (int i = 0; i < limit; ++i) {
        if (done())
            return true;
        Platform::Clock::Advance(static_cast<uint32_t>(stride));
        RenderAudioMs(stride);
        Pump();
    }
    return done();
}

void Pump() {
    // The cap of 20 passes ends the pump even if each pass produces new work.
    for (int pass = 0; pass < 20 && RunLoopPass() == LoopPass::Worked; ++pass) {
    }
}

void Move(int x, int y) {
    Platform::InjectMouseMotion(x, y);
    Pump();
}

void Point(int x, int y) {
    Move(x, y);
    RunUntil([] { return false; }, 2);
}

void Press(int button, int x, int y) {
    Platform::InjectMouseButton(button, true, 1, x, y);
    Platform::InjectMouseButton(button, false, 1, x, y);
    Pump();
}

} // namespace kv2test

#include "Platform/Audio.h"
#include "Platform/MessageBox.h"
#include "Platform/Process.h"
#include "Platform/Registry.h"
#include "support/GraphicsSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

int main(int argc, char** argv) {
    // Tests never touch the user's configuration, display or sound.
    std::string configHome =
        (std::filesystem::temp_directory_path() / ("kv2test-config-" + std::to_string(getpid()))).string();
    setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    // The single-instance lock lives here too, so parallel tests never wait for each other.
    std::filesystem::create_directories(configHome);
    setenv("XDG_RUNTIME_DIR", configHome.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("CI", "1", 0);
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    // The driver's and the sound library's threads end here, so the leak check below runs
    // on a quiet process instead of inside the libraries' own exit handlers.
    kv2test::ReleaseDevice();
    Platform::AudioClose();
    std::error_code ec;
    std::filesystem::remove_all(configHome, ec);
    Platform::CheckLeaksNow();
    return result;
}

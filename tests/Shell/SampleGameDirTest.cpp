// The sample game directory is written where it is asked for and nowhere else.
#include "Platform/FileSystem.h"
#include "support/TestSupport.h"
#include "writers/Sample.h"

#include <filesystem>
#include <gtest/gtest.h>

TEST(SampleGameDir, EveryPictureLandsInTheSampleFolder) {
    kv2test::TempDir dir;
    kv2test::TempDir elsewhere;
    kv2test::ScopedCurrentDir cd(elsewhere.Path());
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere.Path());
    const bool written = kv2w::WriteSampleGameDir(dir.File("game"));
    std::filesystem::current_path(old);
    ASSERT_TRUE(written);
    for (const char* file : {"misc/particle.tga", "data/smut/smut0.tga", "data/smut/smut1.tga", "misc/rainmap.tga",
                             "data/options/back0.tga", "data/load0.tga"})
        EXPECT_TRUE(Platform::FileExists(dir.File("game/") + file)) << file;
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path())) << "nothing written into the process's folder";
}

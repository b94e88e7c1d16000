// The sample game directory is written where it is asked for and nowhere else.
#include "Platform/FileSystem.h"
#include "Sound/SoundManager.h"
#include "Sound/WaveCache.h"
#include "support/TestSupport.h"
#include "writers/Sample.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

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

// Every sound the game plays by its table, in each voice set, is a plain wave of the
// sample that the game's own wave cache reads; and the helicopters' shadow types are there.
TEST(SampleGameDir, EverySoundOfTheTableAndTheHelicopterShadowsAreWritten) {
    kv2test::TempDir dir;
    ASSERT_TRUE(kv2w::WriteSampleGameDir(dir.File("game")));
    CWaveCache waves;
    int index = 0;
    for (const SSoundTableRow& row : g_aSoundTable) {
        const bool voiced = std::string(row.pattern).find("%i") != std::string::npos;
        for (int variant = 0; variant < (voiced ? 3 : 1); ++variant) {
            SCOPED_TRACE(std::to_string(index) + " " + FormatPattern(row.pattern, variant));
            const std::string file = dir.File("game/") + FormatPattern(row.pattern, variant);
            SWaveEntry* wave = waves.FindOrLoad(file.c_str());
            ASSERT_NE(wave, nullptr);
            EXPECT_EQ(wave->BitsPerSample(), 16);
            EXPECT_EQ(wave->SamplesPerSec(), 22050u);
            EXPECT_GT(wave->DataSize(), 0u);
            waves.Release(wave);
        }
        ++index;
    }
    for (const char* shadow : {"F203Shadow", "F304Shadow"})
        EXPECT_TRUE(Platform::FileExists(dir.File("game/Objects/Misc/") + shadow + ".kot")) << shadow;
}

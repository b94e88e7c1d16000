/*
 * Writes a small picture into a temporary directory, loads it as the lightmap and checks the
 * converted pixels, the global texture count and the log. Acquire and release form a pair, even
 * when no picture could be loaded.
 */
#include "World/Environment/Lightmap.h"
#include "Base/Direct3d.h"
#include "support/GraphicsSupport.h"
#include "support/TestSupport.h"
#include "writers/Pictures.h"

#include <gtest/gtest.h>

namespace {

class LightmapTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kv2test::UseDevice())
            GTEST_SKIP() << "no graphics device";
    }
    // Members are built in this order and destroyed in reverse, so the directory exists before cd
    // enters it and is left before dir is destroyed.
    kv2test::TempDir dir;
    kv2test::ScopedCurrentDir cd{dir.Path()};
    kv2test::MessageBoxCapture boxes;
};

} // namespace

TEST_F(LightmapTest, PixelsBecomeA4R4G4B4FromTheHighNibbles) {
    const uint32_t pixels[4] = {0xFF80C0E0u, 0x12345678u, 0x0Fu, 0xF0000000u};
    kv2w::WriteFileBytes(dir.File("misc/lightmap.tga"), kv2w::TgaBytes(2, 2, pixels));
    int32_t textures = g_iTextureCount;
    {
        AcquireLightmap();
        CTexture* texture = GetLightmapTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->Format(), Platform::PixelFormat::A4R4G4B4);
        EXPECT_EQ(texture->Width(), 2);
        Platform::LockedRect locked;
        ASSERT_TRUE(texture->Lock(locked));
        auto row = [&](int y) {
            return reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(locked.bits) + y * locked.pitch);
        };
        // Each channel keeps its high four bits without rounding: FF 80 C0 E0 gives F, 8, C, E,
        // and the low byte 0F of the third pixel gives 0.
        EXPECT_EQ(row(0)[0], 0xF8CEu);
        EXPECT_EQ(row(0)[1], 0x1357u);
        EXPECT_EQ(row(1)[0], 0x0000u);
        EXPECT_EQ(row(1)[1], 0xF000u);
        texture->Unlock();
        EXPECT_EQ(g_iTextureCount, textures + 1);
        ReleaseLightmap();
    }
    EXPECT_EQ(GetLightmapTexture(), nullptr);
    EXPECT_EQ(g_iTextureCount, textures);
}

TEST_F(LightmapTest, AMissingPictureLeavesTheWorldWithoutLightmap) {
    AcquireLightmap();
    EXPECT_EQ(GetLightmapTexture(), nullptr);
    // The user counts even though loading failed, so a release is still due.
    EXPECT_EQ(GetLightmapUsers(), 1);
    ReleaseLightmap();
    std::string log = kv2test::ReadFile(dir.File("Korvandel2.log"));
    EXPECT_NE(log.find("Error creating Texture misc/lightmap.tga"), std::string::npos) << log;
}

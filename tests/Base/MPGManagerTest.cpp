/*
 * Checks how the picture manager shares, counts and frees its items, how its slot table grows, and
 * what it reports when a picture can't be loaded. The fixture points the game path at "." before
 * Init, so a name like "nothing" is looked up as "./nothing.tga", and puts the old path back in
 * TearDown. Tests write small one-colour TGA files with Picture and then ask the manager for them.
 */
#include "Base/MPGManager.h"
#include "Base/Config.h"
#include "Base/Direct3d.h"
#include "support/GraphicsSupport.h"
#include "support/TestSupport.h"
#include "writers/Pictures.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

class MPGManagerTest : public kv2test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (Stopped())
            return;
        std::memcpy(savedPath, g_Config.GamePath, sizeof savedPath);
        std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, ".");
        manager.Init();
    }
    void TearDown() override { std::memcpy(g_Config.GamePath, savedPath, sizeof savedPath); }
    void Picture(const std::string& name, uint32_t color) {
        std::vector<uint32_t> px(6 * 4, color);
        dir.Write(name + ".tga", kv2w::TgaBytes(6, 4, px.data()));
    }
    CMPGManager manager;
    char savedPath[sizeof g_Config.GamePath];
};

} // namespace

TEST_F(MPGManagerTest, SameNameInAnyCaseSharesOneItem) {
    Picture("Data/Menu/Back", 0xFF00FF00u);
    CMPGItem* a = manager.Get("data/menu/back", false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_iWidth, 6);
    EXPECT_EQ(a->m_iHeight, 4);
    CMPGItem* b = manager.Get("DATA/MENU/BACK", false);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->m_iRefCount, 2);
    EXPECT_EQ(manager.m_iCount, 1);
    EXPECT_EQ(g_iTextureCount, textures + 2); // two tiles
    a->Draw(10, 10, 0.5f);
    // Drawn at (10, 10), the 6 x 4 picture covers x 10 to 15 and y 10 to 13, so this is its last
    // pixel.
    EXPECT_EQ(kv2test::PixelAt(15, 13), 0x00FF00u);
    a->SetColor(0xFF008000u);
    a->DrawScaled(20, 10, 0.5f, 2.0f);
    // The scale applies to the position too: the origin becomes (40, 20) and the size 12 x 8,
    // which makes (51, 27) the last pixel.
    EXPECT_EQ(kv2test::PixelAt(2 * 20 + 11, 2 * 10 + 7), 0x008000u); // green times half green
    EXPECT_EQ(kv2test::PixelAt(2 * 20 - 2, 2 * 10 + 7), 0u);         // left of the picture
    // Release hands the item back while references remain (2 to 1) and null once the last one is
    // gone.
    EXPECT_EQ(manager.Release(a), a);
    EXPECT_EQ(manager.Release(b), nullptr);
    EXPECT_EQ(manager.m_iCount, 0);
    EXPECT_EQ(manager.Find("data/menu/back"), nullptr);
    EXPECT_EQ(g_iTextureCount, textures);
    EXPECT_EQ(manager.Release(nullptr), nullptr);
}

TEST_F(MPGManagerTest, SlotsGrowByEightAndFreedSlotsAreReused) {
    std::vector<CMPGItem*> items;
    for (int i = 0; i < 9; ++i) {
        Picture("p" + std::to_string(i), 0xFFFFFFFFu);
        items.push_back(manager.Get(("p" + std::to_string(i)).c_str(), false));
        ASSERT_NE(items.back(), nullptr);
    }
    // Eight items fill the first block; the ninth makes the table grow to 16.
    EXPECT_EQ(manager.m_iCapacity, 16);
    EXPECT_EQ(manager.m_pSlots[8], items[8]);
    manager.Remove(items[2]);
    EXPECT_EQ(manager.m_pSlots[2], nullptr);
    EXPECT_EQ(manager.m_iCount, 8);
    Picture("again", 0xFFFFFFFFu);
    CMPGItem* again = manager.Get("again", false);
    // Slots 9 to 15 are free as well, but the lowest hole is taken.
    EXPECT_EQ(manager.m_pSlots[2], again);
    // The manager deletes what it still holds.
}

TEST_F(MPGManagerTest, MissingPictures) {
    // The second argument set to true suppresses the message box.
    EXPECT_EQ(manager.Get("nothing", true), nullptr);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(manager.Get("nothing", false), nullptr);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "src/Base/MPGManager(134): Can't load MPG \"./nothing.tga\"");
    dir.Write("broken.tga", std::string(18, '\0'));
    EXPECT_EQ(manager.Get("broken", true), nullptr);
    EXPECT_EQ(manager.Get(nullptr, false), nullptr);
    EXPECT_EQ(manager.m_iCount, 0);
}

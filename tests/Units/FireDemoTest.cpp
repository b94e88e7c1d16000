// A house of the sample catches fire from the tree burning beside it; its flames
// appear on screen, the mission counts both fires, and the grown fire leaves soot.
#include "Base/BankSprite.h"
#include "Mission/BaseMission.h"
#include "Platform/FileSystem.h"
#include "Shell/Shell.h"
#include "Units/Fire.h"
#include "Units/House/House.h"
#include "Units/House/HouseType.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "Units/Soot.h"
#include "World/TypeFixture.h"
#include "World/WorldFixture.h"
#include "support/GraphicsSupport.h"
#include "writers/SampleParts.h"
#include "writers/SampleTypes.h"

#include <filesystem>

namespace {

class FireDemoTest : public TypeGraphicsFixture {
protected:
    void SetUp() override {
        TypeGraphicsFixture::SetUp();
        if (IsSkipped())
            return;
        m_pOldMission = g_pCurrentMission;
        g_pCurrentMission = &mission;
    }
    void TearDown() override {
        if (!IsSkipped()) {
            scope.world.Clear(true);
            g_pCurrentMission = m_pOldMission;
        }
        TypeGraphicsFixture::TearDown();
    }

    // Pixels of the whole frame that are flame-coloured: bright red, hardly blue.
    static int FlamePixels() {
        std::vector<uint8_t> pixels;
        int pitch = 0;
        Platform::PixelFormat format{};
        EXPECT_TRUE(g_Direct3d.m_pDevice->ReadBackBuffer(pixels, pitch, format));
        int count = 0;
        for (int y = 0; y < 768; ++y) {
            for (int x = 0; x < 1024; ++x) {
                const uint8_t* p = &pixels[static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4];
                uint32_t rgb = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
                int r = (rgb >> 16) & 0xFF, b = rgb & 0xFF;
                count += r > 200 && b < 60;
            }
        }
        return count;
    }
    int DrawnFlamePixels(CHouse& house) {
        EXPECT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
        house.Draw(0, 0, 1.0f, 0, false);
        return FlamePixels();
    }

    // Nearly black pixels on the wall below the hall's roof, where its soot lies.
    int DrawnSootPixels(CHouse& house) {
        EXPECT_TRUE(kv2test::BeginTestFrame(0xFFFFFFFFu));
        house.Draw(0, 0, 1.0f, 0, false);
        int count = 0;
        for (int y = 296; y < 352; ++y)
            for (int x = 500; x < 580; ++x) {
                uint32_t p = kv2test::PixelAt(x, y);
                count += ((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80;
            }
        return count;
    }

    kv2test::WorldScope scope;
    CBaseMission mission;
    CBaseMission* m_pOldMission = nullptr;
};

TEST_F(FireDemoTest, AHouseCatchesFireFromABurningTreeAndShowsItsFlames) {
    boxes.boxes.clear(); // the world made before the device has no light map
    ASSERT_TRUE(kv2w::WriteSampleTypes(Game()));
    stuff.LoadMaterials();
    stuff.LoadTerrains();
    CHouseType* hall = types.LoadHouseType("Lagerhalle", kOnDemand);
    CObjectType* tree = types.LoadObjectType("Baum", "Nature", kOnDemand);
    ASSERT_NE(hall, nullptr);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(hall->m_pMaterial, nullptr);

    auto* house = new CHouse;
    house->SetType(hall);
    house->m_fDrawX = 500;
    house->m_fDrawY = 400;
    ASSERT_GE(scope.world.InsertIntoTable(kKindHouse, house), 0);
    house->InitInstance();
    scope.world.RegisterObject(house->m_ppHandle);
    CBaseObject** treeHandle = scope.world.CreateObject(tree, 500 + hall->m_iMaxLength / 2 + 40, 400);
    ASSERT_NE(treeHandle, nullptr);
    auto* burning = static_cast<CObject*>(*treeHandle);

    EXPECT_EQ(DrawnFlamePixels(*house), 0);
    burning->Ignite(true);
    EXPECT_EQ(mission.BurningObjects, 1);
    int ticks = 0;
    for (; ticks < 100 && house->m_iFireState == kFireNone; ++ticks) {
        g_dwGameTime += 50;
        scope.world.Update();
    }
    ASSERT_EQ(house->m_iFireState, kFireSmall) << "after " << ticks << " ticks";
    EXPECT_EQ(mission.BurningHouses, 1);
    EXPECT_EQ(mission.BurningObjects, 1);
    EXPECT_EQ(house->m_cGraphicState, kOutHalfburned1State);
    EXPECT_TRUE(scope.world.Grid().Bits(7, 25) & kFireCellBit);
    g_dwGameTime += 50;
    scope.world.Update(); // the flames animate
    EXPECT_GT(DrawnFlamePixels(*house), 100);

    // Grown to a fire, the hall shows its standard picture with the soot of its
    // flames, as it has no picture of that state.
    for (ticks = 0; ticks < 400 && house->m_iFireState == kFireSmall; ++ticks) {
        g_dwGameTime += 50;
        scope.world.Update();
    }
    ASSERT_EQ(house->m_iFireState, kFireBurning) << "after " << ticks << " more ticks";
    EXPECT_EQ(house->m_cGraphicState, kOutHalfburned2State);
    EXPECT_EQ(house->m_pPicture, hall->m_apPictures[kOutStandard].get());
    EXPECT_EQ(mission.BurningHouses, 1);
    EXPECT_EQ(mission.BurnedHouses, 0);
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(Game()); // the sample's parts are written below the process's directory
    const bool written = kv2w::WriteFirePictures(nullptr);
    std::filesystem::current_path(old);
    ASSERT_TRUE(written);
    Platform::InvalidateDirectoryCache();
    CSootTextures soot;
    ASSERT_EQ(soot.Load(Game().c_str()), 2);
    const int clean = DrawnSootPixels(*house);
    SetSootTextures(&soot);
    const int sooty = DrawnSootPixels(*house);
    SetSootTextures(nullptr);
    EXPECT_EQ(clean, 0);
    EXPECT_GT(sooty, 300);
    EXPECT_TRUE(boxes.boxes.empty());
}

} // namespace

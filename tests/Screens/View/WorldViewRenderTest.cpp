// The world view drawing the sample level on the offscreen device: the frames are
// written as PNG files into the build folder to be looked at, and read back here.
#include "Base/Config.h"
#include "Base/DayTime.h"
#include "Platform/Clock.h"
#include "Platform/Random.h"
#include "Screens/View/GameView.h"
#include "Screens/View/PngFile.h"
#include "Shell/Shell.h"
#include "World/BaseObject.h"
#include "World/Environment/Environment.h"
#include "World/TileManager.h"
#include "World/TypeFixture.h"
#include "writers/SampleLevel.h"
#include "writers/SampleParts.h"
#include "writers/SampleTypes.h"

#include "BuildPaths.h"

#include <memory>

namespace {

// Converts the world's minute counter to a minute of the day, 0 to 1439 for a counter that isn't
// negative. With a time scale of 30, a counter of 400 gives 400 * 60 / 30 = 800, which is 13:20.
// Without a world it is noon, and a scale of zero or less counts as 60. The product is taken in 64
// bits so that a large counter doesn't overflow before the division.
int MinuteOfGameWorld() {
    const CEnvironment* world = GetGameWorld();
    if (!world)
        return 720;
    const int32_t scale = world->m_Settings.iTimeScale > 0 ? world->m_Settings.iTimeScale : 60;
    return static_cast<int>(int64_t{world->m_Clock.iMinuteCounter} * 60 / scale % 1440);
}

// The sample level read into the world of a game screen that is the current screen.
class WorldViewRenderTest : public TypeGraphicsFixture {
protected:
    void SetUp() override {
        TypeGraphicsFixture::SetUp();
        // A skip or fatal failure in the base only ends the base's own function, so it has to be
        // checked here. TearDown still runs afterwards and finds view empty.
        if (IsSkipped() || HasFatalFailure())
            return;
        savedConfig = g_Config;
        g_Config.CTransparency = 2;
        g_Config.ScrollSpeed = 1;
        g_Config.Details = 4;
        ASSERT_TRUE(kv2w::WriteSampleTypes(Game()));
        stuff.LoadMaterials();
        stuff.LoadTerrains();
        types.Init();
        ASSERT_TRUE(kv2w::WriteSampleLevel(nullptr));
        ASSERT_TRUE(kv2w::WriteViewPictures(nullptr));
        // Both pointers are kept before the view exists, so whenever TearDown finds a view it also
        // has valid values to put back.
        oldGame = g_pLocGame;
        oldCurrent = g_pCurrentLocation;
        view = std::make_unique<CGameView>();
        g_pLocGame = g_pCurrentLocation = view.get();
        ASSERT_TRUE(view->Init());
        ASSERT_NE(view->m_pWorld, nullptr);
        SetGameWorld(view->m_pWorld);
        SetDayClockSource(MinuteOfGameWorld);
        tiles.Init();
        g_pTileManager = &tiles;
        {
            CCurrentWorldScope scope(view->m_pWorld);
            ASSERT_TRUE(view->m_pWorld->LoadLevel("level/sample.klf", -1));
        }
        // A fixed seed, set after loading, gives the 200 ticks before the first frame the same
        // random sequence in each run.
        Platform::SRand(7);
        for (int tick = 0; tick < 200; ++tick)
            view->Update(false);
    }
    void TearDown() override {
        if (view) {
            // The clock source and the world pointer are cleared while the view still exists, so
            // neither outlives it.
            SetDayClockSource(nullptr);
            SetGameWorld(nullptr);
            view.reset();
            g_pLocGame = oldGame;
            g_pCurrentLocation = oldCurrent;
            g_Config = savedConfig;
        }
        g_pTileManager = nullptr;
        tiles.FreeTiles();
        TypeGraphicsFixture::TearDown();
    }
    // One frame with the mouse at a point, written to "<build>/tests/<name>.png".
    void Frame(const char* name, int mouseX = 512, int mouseY = 384) {
        ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
        view->SetMousePosition(mouseX, mouseY);
        view->PreDraw();
        view->Draw();
        EXPECT_TRUE(kv2test::SaveFrameAsPng(std::string(KV2_BINARY_DIR) + "/tests/" + name + ".png"));
    }
    // Mean brightness of the frame, 0 to 255.
    static double Brightness() {
        // Samples a 16-pixel grid from (8, 8): 64 columns by 48 rows, 3072 pixels. Each adds its
        // three colour channels, hence the division by 3n. A pixel 0x402010 adds 64 + 32 + 16 =
        // 112, a mean of about 37.
        double sum = 0;
        int n = 0;
        for (int y = 8; y < 768; y += 16)
            for (int x = 8; x < 1024; x += 16, ++n) {
                const uint32_t p = kv2test::PixelAt(x, y);
                sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
            }
        return sum / (3.0 * n);
    }

    CConfig savedConfig;
    CLocation* oldGame = nullptr;
    CLocation* oldCurrent = nullptr;
    CTileManager tiles;
    std::unique_ptr<CGameView> view;
};

TEST_F(WorldViewRenderTest, TheSampleLevelIsDrawnByDayAtNightAndInTheRain) {
    // The level reader placed the camera and gave the view the level's size.
    EXPECT_EQ(view->m_iLevelWidth, view->m_pWorld->m_sColumns);
    EXPECT_EQ(view->m_iLevelHeight, view->m_pWorld->m_sRows);
    EXPECT_EQ(view->m_iCameraX, view->m_iScrollX);

    Frame("worldview_day");
    EXPECT_GT(view->m_iTilesDrawn, 100);
    EXPECT_GT(view->m_iHousesDrawn + view->m_iObjectsDrawn, 0);
    const double day = Brightness();
    // Rules out a nearly black day frame, which would make the night comparison below meaningless.
    EXPECT_GT(day, 30.0);
    // Tiles wholly under a house picture are skipped: without the houses more are drawn.
    const int32_t underHouses = view->m_iTilesDrawn;
    CObjectTable<CBaseObject>& houses = view->m_pWorld->Houses();
    // The high water mark counts slots, not houses, and a slot may be empty, so each one is
    // checked for null.
    for (int32_t i = 0; i < houses.GetHighWater(); ++i)
        if (CBaseObject* house = houses.At(i))
            house->m_bVisible = 0;
    Frame("worldview_no_houses");
    EXPECT_GT(view->m_iTilesDrawn, underHouses);
    EXPECT_EQ(view->m_iHousesDrawn, 0);
    // The houses come back so that the night frame shows the same kind of scene as the day frame
    // it is measured against.
    for (int32_t i = 0; i < houses.GetHighWater(); ++i)
        if (CBaseObject* house = houses.At(i))
            house->m_bVisible = 1;

    view->SetDaytime(22, 0);
    for (int tick = 0; tick < 100; ++tick)
        view->Update(false);
    Frame("worldview_night");
    const double night = Brightness();
    // The limit is relative: a day mean of 100 requires a night mean below 80.
    EXPECT_LT(night, day * 0.8) << "the night is darker";

    view->SetDaytime(14, 0);
    view->Update(false);
    // The count has to be set first, since CreateRainDrops sizes the list from it.
    view->m_pWorld->m_iRainDrops = 1500;
    view->CreateRainDrops();
    ASSERT_EQ(view->m_pRainDrops.size(), 1500u);
    Frame("worldview_rain");
    Frame("worldview_rain2");
}

TEST_F(WorldViewRenderTest, AFlashFrameIsWhiteAndOnlyOne) {
    view->m_bFlash = 1;
    Frame("worldview_flash");
    EXPECT_EQ(kv2test::PixelAt(10, 10), 0xFFFFFFu);
    EXPECT_EQ(kv2test::PixelAt(1000, 700), 0xFFFFFFu);
    // No Update runs between setting the flag and this check, so drawing the frame is what clears
    // it.
    EXPECT_EQ(view->m_bFlash, 0);
    Frame("worldview_after_flash");
    EXPECT_NE(kv2test::PixelAt(512, 384), 0xFFFFFFu);
}

} // namespace

// Drawing a liquid area: the two layer textures over the mesh in one draw.
#include "Base/Block.h"
#include "Base/Config.h"
#include "Base/Direct3d.h"
#include "Platform/FileSystem.h"
#include "Units/LiquidArea.h"
#include "support/GraphicsSupport.h"
#include "writers/Pictures.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The detail level is global state shared with other tests, so it is raised in SetUp and put back
// in TearDown. The two pictures carry the texture names that liquid kind 0 looks up.
class LiquidAreaRenderTest : public kv2test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // Leaving early means m_iOldDetails stays 0, which is why TearDown writes it back only
        // when the test was not skipped.
        if (Stopped())
            return;
        m_iOldDetails = g_Config.Details;
        // Level 4 is the lowest at which a liquid area is drawn; at 3 the pixel checks below would
        // find an empty frame.
        g_Config.Details = 4;
        // Kind 0: a mid grey layer A and a dark grey layer B, each one flat colour.
        WritePicture("misc/liquid1a.tga", 0xFF808080u);
        WritePicture("misc/liquid1b.tga", 0xFF202020u);
    }
    void TearDown() override {
        if (!IsSkipped())
            g_Config.Details = m_iOldDetails;
        RenderTest::TearDown();
    }
    // Every texel has the same colour, so texture scrolling, filtering and addressing cannot
    // change what a pixel check reads.
    void WritePicture(const char* path, uint32_t argb) const {
        std::vector<uint32_t> pixels(8 * 8, argb);
        dir.Write(path, kv2w::TgaBytes(8, 8, pixels.data()));
        // The file has just appeared on disk, so a directory listing cached earlier would not know
        // it.
        Platform::InvalidateDirectoryCache();
    }
    // A rectangle of liquid of kind 0, in the given colour.
    static std::unique_ptr<CLiquidArea> Area(int16_t left, int16_t top, int16_t right, int16_t bottom,
                                             int32_t transparency, uint32_t color) {
        // Inserting at m_iCount appends, so the corners run round the rectangle in order. A
        // crossed order would give a bow-tie outline instead. The mesh is built from the outline,
        // so all four corners must be in before BuildMesh.
        auto a = std::make_unique<CLiquidArea>();
        a->m_iTransparency = transparency;
        for (auto [x, y] : {std::pair{left, top}, {right, top}, {right, bottom}, {left, bottom}})
            a->m_Outline.InsertVertex(a->m_Outline.m_iCount, x, y);
        a->BuildMesh();
        a->SetColor(color);
        return a;
    }
    // Compares blue, green and red and ignores the top byte. The slack is inclusive: against 0xAA
    // a channel of 0xA4 passes and 0xA3 fails. The casts to int keep a negative difference from
    // wrapping round as unsigned.
    static bool Near(uint32_t pixel, uint32_t rgb, int slack = 6) {
        for (int s = 0; s < 24; s += 8)
            if (std::abs(static_cast<int>((pixel >> s) & 0xFF) - static_cast<int>((rgb >> s) & 0xFF)) > slack)
                return false;
        return true;
    }
    int32_t m_iOldDetails = 0;
};

TEST_F(LiquidAreaRenderTest, LayerAIsTintedByTheAreaColourAndLayerBAddedOnTop) {
    auto pool = Area(100, 100, 300, 200, 0, 0xFFFF0000u);
    // Both textures must have loaded first, otherwise a wrong colour below would say nothing about
    // the blending.
    ASSERT_NE(CLiquidArea::SharedTexture(pool->m_iTextureA), nullptr);
    ASSERT_NE(CLiquidArea::SharedTexture(pool->m_iTextureB), nullptr);
    // The camera at (50, 20), zoom 1: the pool covers the screen from (50, 80) to (250, 180).
    pool->Animate(50.0f, 20.0f, 0.0f, 0.0f, 1.0f, 0.0);
    pool->Render();

    // 16-bit layers: 0x80 becomes 0x88, 0x20 becomes 0x22. Red: 0x88 + 0x22; green and
    // blue: 0 + 0x22.
    for (auto [x, y] : {std::pair{60, 90}, {150, 130}, {240, 170}}) {
        SCOPED_TRACE(testing::Message() << "inside at " << x << ", " << y);
        EXPECT_TRUE(Near(kv2test::PixelAt(x, y), 0xAA2222)) << std::hex << kv2test::PixelAt(x, y);
    }
    // Each point lies 10 pixels beyond one edge: left, right, top and bottom.
    for (auto [x, y] : {std::pair{40, 130}, {260, 130}, {150, 70}, {150, 190}}) {
        SCOPED_TRACE(testing::Message() << "outside at " << x << ", " << y);
        EXPECT_EQ(kv2test::PixelAt(x, y), 0x000000u);
    }

    // The device's defaults are back: one texture pair, stage 1 off, point filtering,
    // clamped addressing.
    Platform::GraphicsDevice& d = *g_Direct3d.m_pDevice;
    using Platform::StageState;
    // Device state outlives the draw, so anything left over from the two-layer set-up would change
    // whatever is drawn next.
    EXPECT_EQ(d.GetVertexFormat(), Platform::VertexFormat::Screen);
    EXPECT_EQ(d.GetTextureStageState(1, StageState::ColorOp), uint32_t(Platform::TextureOp::Disable));
    EXPECT_EQ(d.GetTextureStageState(0, StageState::ColorOp), uint32_t(Platform::TextureOp::Modulate));
    EXPECT_EQ(d.GetTextureStageState(0, StageState::MagFilter), uint32_t(Platform::TextureFilter::Point));
    EXPECT_EQ(d.GetTextureStageState(0, StageState::AddressU), uint32_t(Platform::TextureAddress::Clamp));
    EXPECT_EQ(d.GetTextureStageState(1, StageState::AddressV), uint32_t(Platform::TextureAddress::Clamp));
}

TEST_F(LiquidAreaRenderTest, ATransparencyFromTenUpIsFullyClearEvenAtTheInt32Limit) {
    // The limit itself, one past it, and a value that overflows 32 bits as soon as it is
    // multiplied by 2 or more. The transparency therefore has to be limited before it is scaled to
    // an alpha.
    for (int32_t transparency : {10, 11, INT32_MAX}) {
        SCOPED_TRACE(transparency);
        ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
        auto film = Area(0, 0, 100, 100, transparency, 0xFFFFFFFFu);
        // A mesh without triangles would leave the pixel black too, so this makes sure that the
        // transparency is what hides the film.
        ASSERT_GT(film->m_iTriangleCount, 0);
        film->Animate(0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0);
        film->Render();
        EXPECT_EQ(kv2test::PixelAt(50, 50), 0x000000u) << std::hex << kv2test::PixelAt(50, 50);
    }
}

TEST_F(LiquidAreaRenderTest, TransparencyZoomAndTheDetailLevelShowInThePixels) {
    // Transparency 3: alpha 175 over black.
    auto film = Area(0, 0, 100, 100, 3, 0xFFFFFFFFu);
    film->Animate(0.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0);
    film->Render();
    // White leaves layer A at 0x88, and layer B adds 0x22, which gives 0xAA. Scaled by the alpha
    // that is 170 * 175 / 255 = 116, or 0x74 in each channel.
    const uint32_t grey = 0xAA * 175 / 255;
    EXPECT_TRUE(Near(kv2test::PixelAt(20, 20), grey * 0x010101u)) << std::hex << kv2test::PixelAt(20, 20);
    EXPECT_TRUE(Near(kv2test::PixelAt(190, 190), grey * 0x010101u)) << "zoom 2 doubles the area on screen";
    // The right edge at 100 lands on 200, so x 190 is covered and x 210 is clear.
    EXPECT_EQ(kv2test::PixelAt(210, 100), 0x000000u);

    // Below detail level 4 nothing is drawn (and nothing moves).
    ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
    g_Config.Details = 3;
    film->Animate(300.0f, 300.0f, 0.0f, 0.0f, 1.0f, 0.0);
    film->Render();
    EXPECT_EQ(kv2test::PixelAt(20, 20), 0x000000u);
    EXPECT_EQ(kv2test::PixelAt(190, 190), 0x000000u);

    // An area without a mesh draws nothing either.
    g_Config.Details = 4;
    // The detail level is back at 4 first, so only the missing mesh can keep this frame black.
    CLiquidArea empty;
    empty.Render();
    EXPECT_EQ(kv2test::PixelAt(20, 20), 0x000000u);
}

TEST_F(LiquidAreaRenderTest, TheMeshFollowsTheGlobalDrawOffset) {
    auto pool = Area(0, 0, 40, 40, 0, 0xFFFFFFFFu);
    const unsigned oldX = g_iDrawOriginX, oldY = g_iDrawOriginY;
    g_iDrawOriginX = 200;
    g_iDrawOriginY = 100;
    pool->Animate(0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0);
    // The offset is put back before Render, yet the pool is expected at (200, 100) to (240, 140).
    // Animate must therefore have worked it into the vertices already; an offset read only in
    // Render would leave the pool at the origin.
    g_iDrawOriginX = oldX;
    g_iDrawOriginY = oldY;
    pool->Render();
    EXPECT_TRUE(Near(kv2test::PixelAt(220, 120), 0xAAAAAA)) << std::hex << kv2test::PixelAt(220, 120);
    EXPECT_EQ(kv2test::PixelAt(20, 20), 0x000000u);
}

} // namespace

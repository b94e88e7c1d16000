// Water jets: the arc, the quads they draw and their picture.
#include "Units/WaterStream.h"
#include "Base/Config.h"
#include "support/GraphicsSupport.h"
#include "writers/Pictures.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The sink is a plain function, so what it receives goes into this global: one entry of four
// copied vertices per quad, in drawing order.
std::vector<std::vector<SScreenVertex>> g_Quads;
void Record(const SScreenVertex* quad) { g_Quads.emplace_back(quad, quad + 4); }

// Sends the quads into g_Quads while the object lives and puts the former sink back afterwards.
// Creating one empties the list, so it must exist before the Draw call being measured.
struct RecordQuads {
    RecordQuads() {
        g_Quads.clear();
        old = SetWaterQuadSink(Record);
    }
    ~RecordQuads() { SetWaterQuadSink(old); }
    WaterQuadSink old;
};

// Heights count from the start's own height, so HeightAt(0) is 0 even for the nozzle 20 above the
// ground. The end value is eh minus sh: 0 - 20 gives -20 for the nozzle, 30 - 0 gives 30 at the
// window.
TEST(WaterArc, RisesAtTheLaunchAngleAndComesDownAtTheEndHeight) {
    struct Case {
        const char* what;
        int32_t sx, sy, ex, ey, sh, eh;
        float angle;
        float endHeight; // above the start's ground line at the end point
    } cases[] = {
        {"level", 0, 0, 300, 0, 0, 0, 50.0f, 0.0f},
        {"down from a nozzle", 0, 0, 0, 200, 20, 0, 25.0f, -20.0f},
        {"up to a window", 100, 100, 0, 0, 0, 30, 75.0f, 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SWaterArc arc = ComputeWaterArc(c.sx, c.sy, c.ex, c.ey, c.sh, c.eh, c.angle);
        EXPECT_NEAR(arc.HeightAt(0), 0.0f, 1e-4f);
        EXPECT_NEAR(arc.HeightAt(arc.fLength), c.endHeight, 0.01f);
        const float d = 0.01f;
        // Over a hundredth of a pixel the arc is nearly straight, so height divided by distance
        // approximates the launch slope, about 1.19 for 50 degrees.
        EXPECT_NEAR(arc.HeightAt(d) / d, std::tan(c.angle * 3.14159265f / 180.0f), 0.01f);
    }
    SWaterArc vertical = ComputeWaterArc(50, 300, 50, 100, 0, 0, 25.0f);
    EXPECT_EQ(vertical.fStepX, 0.0f);
    EXPECT_EQ(vertical.fStepY, -1.0f);
    SWaterArc back = ComputeWaterArc(300, 0, 0, 0, 0, 0, 25.0f);
    EXPECT_FLOAT_EQ(back.fStepX, -1.0f);
    // An end so far above the start that the arc could not reach it: a straight line.
    SWaterArc straight = ComputeWaterArc(0, 0, 100, 0, 0, 1000, 25.0f);
    // At 25 degrees a straight jet is about 46.6 high after 100 pixels, far below 1000. With no
    // drop the height grows evenly, to about 23.3 at pixel 50.
    EXPECT_EQ(straight.fDrop, 0.0f);
    EXPECT_NEAR(straight.HeightAt(50), 50.0f * std::tan(25.0f * 3.14159265f / 180.0f), 1e-3f);
    // Start and end at the same point: no length, and no division by it.
    SWaterArc none = ComputeWaterArc(10, 10, 10, 10, 5, 5, 50.0f);
    EXPECT_EQ(none.fLength, 0.0f);
    EXPECT_TRUE(std::isfinite(none.HeightAt(0)));
}

TEST(WaterArc, ColoursAlongTheWay) {
    EXPECT_EQ(WaterStepColor(0, 0.0f, 0), 0x6EF0F0FFu);
    EXPECT_EQ(WaterStepColor(2, 40.0f, 0), 0x6EF0F0FFu);
    EXPECT_EQ(WaterStepColor(2, 90.0f, 0), 0x6EE6E6FFu); // held at 230
    // An odd step has alpha 0xB4 where the even ones above have 0x6E, and the third argument
    // changes its colour.
    EXPECT_EQ(WaterStepColor(1, 10.0f, 3) >> 24, 0xB4u);
    EXPECT_NE(WaterStepColor(1, 10.0f, 3), WaterStepColor(1, 10.0f, 4));
}

class WaterStreamDraw : public kv2test::RenderTest {};

TEST_F(WaterStreamDraw, OneQuadPerGroundPixelGrowingFromTwoToSix) {
    if (Stopped())
        return;
    RecordQuads record;
    CWaterStream jet;
    jet.Init(100, 200, 300, 200, 0, 0, 50.0f);
    jet.Draw(50.0f, 100.0f, 2.0f);
    ASSERT_EQ(g_Quads.size(), 200u);
    auto side = [](const std::vector<SScreenVertex>& q) { return q[1].x - q[0].x; };
    EXPECT_FLOAT_EQ(side(g_Quads.front()), 4.0f); // 2 world pixels at zoom 2
    // The last quad is 2 + 0.04 * 99.5 = 5.98 world pixels wide, which zoom 2 turns into 11.96 on
    // screen.
    EXPECT_NEAR(side(g_Quads.back()), 2.0f * (2.0f + 0.04f * 99.5f), 0.01f);
    EXPECT_FLOAT_EQ(g_Quads.front()[0].x, (100.0f - 50.0f) * 2.0f);
    EXPECT_FLOAT_EQ(g_Quads.front()[0].y, (200.0f - 100.0f) * 2.0f);
    for (size_t k = 0; k < 80; k += 2)
        EXPECT_EQ(g_Quads[k][0].color, 0x6EF0F0FFu) << k;
    EXPECT_EQ(g_Quads[1][2].color >> 24, 0xB4u);
    EXPECT_EQ(jet.m_Rect[0], 100);
    EXPECT_EQ(jet.m_Rect[3], 200);
    EXPECT_LT(jet.m_Rect[1], 200 - 50); // the arc rises well above the ground line

    g_Quads.clear();
    CWaterStream still;
    still.Init(40, 40, 40, 40, 0, 0, 25.0f);
    still.Draw(0, 0, 1.0f);
    EXPECT_TRUE(g_Quads.empty());
    // A left edge beyond the right edge marks the rectangle of a jet that drew nothing as empty.
    EXPECT_GT(still.m_Rect[0], still.m_Rect[2]);
}

TEST_F(WaterStreamDraw, APictureThatCannotBeUsedIsNamedOnceAndTheJetStillDraws) {
    if (Stopped())
        return;
    char oldPath[kConfigTextSize];
    std::memcpy(oldPath, g_Config.GamePath, sizeof oldPath);
    std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", dir.Path().c_str());
    std::vector<uint32_t> pixels(100 * 64, 0xFF8080FFu);
    ASSERT_TRUE(kv2w::WriteFileBytes(dir.Path() + "/misc/waterstream.tga", kv2w::TgaBytes(100, 64, pixels.data())));
    {
        RecordQuads record;
        CWaterStream a, b;
        a.Init(0, 0, 10, 0, 0, 0, 25.0f);
        b.Init(0, 0, 10, 0, 0, 0, 25.0f);
        EXPECT_EQ(a.m_pTexture, nullptr);
        a.Draw(0, 0, 1.0f);
        EXPECT_EQ(g_Quads.size(), 10u);
    }
    // Two jets met the same unusable picture, yet one message box appeared; the second Init stayed
    // silent.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(LastBox().find("Error loading"), std::string::npos);

    // A 24-bit picture is refused too.
    std::string tga = kv2w::TgaBytes(64, 32, pixels.data());
    // Turns the 32-bit file into a 24-bit one: the 18-byte TGA header is kept, byte 16 (bits per
    // pixel) becomes 24 and byte 17 (alpha bits) 0. The loop then copies three of each pixel's
    // four bytes, leaving out alpha.
    std::string rgb = tga.substr(0, 18);
    rgb[16] = 24;
    rgb[17] = 0;
    for (size_t i = 18; i + 4 <= tga.size(); i += 4)
        rgb += tga.substr(i, 3);
    std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s/rgb", dir.Path().c_str());
    ASSERT_TRUE(kv2w::WriteFileBytes(dir.Path() + "/rgb/misc/waterstream.tga", rgb));
    CWaterStream c;
    c.Init(0, 0, 10, 0, 0, 0, 25.0f);
    EXPECT_EQ(c.m_pTexture, nullptr);
    EXPECT_GT(boxes.boxes.size(), 1u);
    EXPECT_NE(LastBox().find("Error loading"), std::string::npos);
    // A good picture in another game directory makes the jet's own texture.
    std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s/good", dir.Path().c_str());
    ASSERT_TRUE(kv2w::WriteFileBytes(dir.Path() + "/good/misc/waterstream.tga", tga));
    {
        // The inner scope destroys the jet, and with it the texture it made, before the check at
        // the end that textures were released.
        CWaterStream d;
        d.Init(0, 0, 10, 0, 0, 0, 25.0f);
        EXPECT_NE(d.m_pTexture, nullptr);
        EXPECT_EQ(d.m_iTexWidth, 64);
    }
    std::memcpy(g_Config.GamePath, oldPath, sizeof oldPath);
    ExpectTexturesReleased();
}

} // namespace

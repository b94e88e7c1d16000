/*
 * Draws lines, rectangles and circles into a test frame and compares the pixels they light with
 * the expected shape. The fixture begins a black frame before each test, and Lit then gathers the
 * non-black pixels of a window around the shape as a set of coordinates. Where a test draws a
 * second shape in the same window, it begins a new frame first, since leftover pixels would join
 * the set.
 */
#include "Base/Draw2D.h"
#include "Base/Direct3d.h"
#include "support/GraphicsSupport.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <set>

namespace {

class Draw2DTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kv2test::UseDevice())
            KV2_SKIP_WITHOUT_DEVICE("graphics device");
        ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
        ClearCurrentTexture();
    }
    // Lit pixels inside a window of the frame.
    static std::set<std::pair<int, int>> Lit(int x0, int y0, int x1, int y1) {
        std::set<std::pair<int, int>> lit;
        // Both window edges are included. The background counts as unlit although its alpha is
        // 0xFF, because PixelAt gives the colour without alpha.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (kv2test::PixelAt(x, y))
                    lit.insert({x, y});
        return lit;
    }
};

} // namespace

TEST_F(Draw2DTest, LineIncludesItsEndPixel) {
    DrawLine2D(0xFFFFFFFFu, 10, 10, 15, 10, 0.5f);
    std::set<std::pair<int, int>> expected;
    for (int x = 10; x <= 15; ++x)
        expected.insert({x, 10});
    EXPECT_EQ(Lit(5, 5, 20, 15), expected);
    // A line of one point lights that pixel.
    DrawLine2D(0xFFFFFFFFu, 30, 30, 30, 30, 0.5f);
    EXPECT_EQ(Lit(25, 25, 35, 35), (std::set<std::pair<int, int>>{{30, 30}}));
}

TEST_F(Draw2DTest, RectanglesIgnoreCornerOrder) {
    DrawRect2D(0xFFFFFFFFu, 10, 10, 14, 13, 0.5f);
    auto outline = Lit(5, 5, 20, 20);
    EXPECT_EQ(outline.size(), 14u); // 5 + 5 + 2 + 2 border pixels
    EXPECT_TRUE(outline.count({14, 13}));
    // (12, 11) lies strictly inside the border, so this tells an outline from a filled box.
    EXPECT_FALSE(outline.count({12, 11}));
    ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
    DrawRect2D(0xFFFFFFFFu, 14, 13, 10, 10, 0.5f);
    EXPECT_EQ(Lit(5, 5, 20, 20), outline);

    ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
    FillRect2D(0xFF00FF00u, 10, 10, 14, 13, 0.5f);
    auto filled = Lit(5, 5, 20, 20);
    EXPECT_EQ(filled.size(), 12u); // 4 x 3, right and bottom edges out
    ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
    FillRect2D(0xFF00FF00u, 14, 13, 10, 10, 0.5f);
    EXPECT_EQ(Lit(5, 5, 20, 20), filled);
    EXPECT_EQ(kv2test::PixelAt(10, 10), 0x00FF00u);
}

TEST_F(Draw2DTest, CircleOfPoints) {
    DrawCircle2D(5, 0xFFFFFFFFu, 50, 50, 0.5f);
    auto lit = Lit(40, 40, 60, 60);
    for (auto p : {std::pair{55, 50}, {45, 50}, {50, 55}, {50, 45}, {54, 53}, {46, 47}})
        EXPECT_TRUE(lit.count(p)) << p.first << "," << p.second;
    for (auto [x, y] : lit) {
        // Squared distances avoid a root: 16 to 36 lets a point of radius 5 stray by one pixel
        // either way, from 4 to 6.
        int d2 = (x - 50) * (x - 50) + (y - 50) * (y - 50);
        EXPECT_GE(d2, 16);
        EXPECT_LE(d2, 36);
    }
    ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
    // Radius 0 must still light the centre.
    DrawCircle2D(0, 0xFFFFFFFFu, 50, 50, 0.5f);
    EXPECT_EQ(Lit(45, 45, 55, 55), (std::set<std::pair<int, int>>{{50, 50}}));
}

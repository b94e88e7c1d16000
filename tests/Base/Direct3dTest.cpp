/*
 * Draws small shapes with a real graphics device and reads single pixels back to pin down the
 * rules of drawing: texel placement, depth, blending, alpha test, addressing and clipping. The
 * fixture obtains the device through UseDevice and begins a black frame; tests then set states,
 * draw with Quad or raw vertices and compare colours. Separate tests cover mode choice and gamma
 * without a device, and the messages given when creating one fails. All but the gamma test share
 * the global g_Direct3d, so those that change its mode, mode list or device put a usable state
 * back at the end.
 */
#include "Base/Direct3d.h"
#include "Base/Config.h"
#include "Platform/Messages.h"
#include "support/GraphicsSupport.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using namespace Platform;

namespace {

class Direct3dTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a device there is nothing to draw on, so this comes before the pointer is
        // fetched.
        if (!kv2test::UseDevice())
            KV2_SKIP_WITHOUT_DEVICE("graphics device");
        // A plain copy of the pointer, taken once. A test that has the device set up anew must go
        // through g_Direct3d.m_pDevice afterwards.
        dev = g_Direct3d.m_pDevice;
        ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
    }
    // A quad from (x0, y0) to (x1, y1) with uv 0..1.
    void Quad(float x0, float y0, float x1, float y1, float z, uint32_t color) {
        // Corners run round the quad from the top left, so the fan of two triangles is 0, 1, 2 and
        // 0, 2, 3. Positions are in pixels, and the right and bottom edges are not drawn.
        SScreenVertex v[4] = {{x0, y0, z, 1, color, 0, 0},
                              {x1, y0, z, 1, color, 1, 0},
                              {x1, y1, z, 1, color, 1, 1},
                              {x0, y1, z, 1, color, 0, 1}};
        dev->DrawPrimitiveUP(Primitive::TriangleFan, 2, v, sizeof(SScreenVertex));
    }
    CTexture* Texture32(int w, int h, const uint32_t* pixels) {
        // The caller owns the texture and hands it back with ReleaseTexture.
        CTexture* t = g_Direct3d.CreateTexture(w, h, PixelFormat::A8R8G8B8);
        LockedRect r;
        // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(t->Lock(r));
        // Copied row by row, since the pitch of the locked memory may be larger than w * 4 bytes.
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(r.bits) + y * r.pitch, pixels + y * w, w * 4);
        t->Unlock();
        return t;
    }
    GraphicsDevice* dev = nullptr;
};

} // namespace

TEST_F(Direct3dTest, CheckerMapsOneTexelToOnePixel) {
    uint32_t checker[16];
    // Column plus row decides the colour: texel 0 is blue, texels 1 and 4 are white, texel 5 is
    // blue again. Neighbours always differ, so a shift by one texel in either direction shows up.
    for (int i = 0; i < 16; ++i)
        checker[i] = ((i % 4 + i / 4) & 1) ? 0xFFFFFFFFu : 0xFF0000FFu;
    CTexture* t = Texture32(4, 4, checker);
    g_Direct3d.SetTextureCached(0, t);
    // Four pixels for four texels each way, with white as vertex colour so that the texels come
    // out unchanged.
    Quad(10, 20, 14, 24, 0.5f, 0xFFFFFFFFu);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(kv2test::PixelAt(10 + x, 20 + y), checker[y * 4 + x] & 0xFFFFFF) << x << "," << y;
    // Nothing spills over the quad's edges.
    EXPECT_EQ(kv2test::PixelAt(9, 20), 0u);
    // The quad reaches from 10 to 14 but covers pixels 10 to 13 only; 14 belongs to whatever is
    // drawn next to it. The same holds for row 24.
    EXPECT_EQ(kv2test::PixelAt(14, 20), 0u);
    EXPECT_EQ(kv2test::PixelAt(10, 19), 0u);
    EXPECT_EQ(kv2test::PixelAt(10, 24), 0u);
    g_Direct3d.ReleaseTexture(t);
}

TEST_F(Direct3dTest, TextureFormatsRoundTripThroughLock) {
    struct Case {
        PixelFormat format;
        uint32_t texel; // in the format's packing
        uint32_t rgb;   // what it shows on black
    };
    // A 4-bit channel is repeated to fill 8 bits: 0xF18C has alpha F and the colour 1, 8, C, shown
    // as 11, 88, CC. 0xFC00 is the alpha bit and five red bits, 0x07E0 the six green bits. The X8
    // texel has a top byte of 0 and is drawn all the same.
    const Case cases[] = {
        {PixelFormat::A8R8G8B8, 0xFF123456u, 0x123456u}, {PixelFormat::X8R8G8B8, 0x00ABCDEFu, 0xABCDEFu},
        {PixelFormat::A4R4G4B4, 0xF18Cu, 0x1188CCu},     {PixelFormat::A1R5G5B5, 0xFC00u, 0xFF0000u},
        {PixelFormat::R5G6B5, 0x07E0u, 0x00FF00u},
    };
    int x = 0;
    for (const Case& c : cases) {
        CTexture* t = g_Direct3d.CreateTexture(4, 4, c.format);
        ASSERT_NE(t, nullptr);
        int bpp = BytesPerPixel(c.format);
        LockedRect r;
        ASSERT_TRUE(t->Lock(r));
        // Copies the low bpp bytes of the texel, which for the 16-bit formats are the two that
        // hold the packed value.
        for (int y = 0; y < 4; ++y)
            for (int i = 0; i < 4; ++i)
                std::memcpy(static_cast<uint8_t*>(r.bits) + y * r.pitch + i * bpp, &c.texel, bpp);
        t->Unlock();
        // A rectangle lock changes one texel only.
        Rect one{2, 1, 3, 2};
        // The rectangle is left 2, top 1, right 3, bottom 2, with right and bottom exclusive. The
        // returned pointer is already at that texel, so clearing bpp bytes from it touches nothing
        // else.
        ASSERT_TRUE(t->Lock(r, &one));
        std::memset(r.bits, 0, bpp);
        t->Unlock();
        // The CPU copy keeps what was written.
        ASSERT_TRUE(t->Lock(r));
        // Starts at 0 because a 16-bit format fills only two of the four bytes, and the whole
        // value is compared below.
        uint32_t back = 0;
        std::memcpy(&back, r.bits, bpp);
        t->Unlock();
        // This is texel (0, 0), which the small lock must have left alone.
        EXPECT_EQ(back, c.texel);
        g_Direct3d.SetTextureCached(0, t);
        Quad(100 + x, 100, 104 + x, 104, 0.5f, 0xFFFFFFFFu);
        EXPECT_EQ(kv2test::PixelAt(100 + x, 100), c.rgb) << static_cast<int>(c.format);
        // The quad starts at (100 + x, 100), one pixel to a texel, so the cleared texel (2, 1) is
        // at this place.
        uint32_t cleared = kv2test::PixelAt(102 + x, 101);
        if (c.format == PixelFormat::X8R8G8B8 || c.format == PixelFormat::R5G6B5)
            EXPECT_EQ(cleared, 0u); // opaque black
        else
            EXPECT_EQ(cleared, 0u); // alpha 0: not drawn over black
        g_Direct3d.ReleaseTexture(t);
        // The quads are 4 wide, so a step of 10 keeps each format on its own piece of the
        // background.
        x += 10;
    }
}

TEST_F(Direct3dTest, NearerDepthWinsInEitherOrder) {
    // Without a texture the quads show their vertex colour.
    ClearCurrentTexture();
    // The greater z is the nearer one. The first pair draws the farther quad first, the second
    // pair the nearer one first, and green at 0.9 has to win in both.
    Quad(0, 0, 8, 8, 0.1f, 0xFFFF0000u);
    Quad(0, 0, 8, 8, 0.9f, 0xFF00FF00u);
    Quad(10, 0, 18, 8, 0.9f, 0xFF00FF00u);
    Quad(10, 0, 18, 8, 0.1f, 0xFFFF0000u);
    EXPECT_EQ(kv2test::PixelAt(4, 4), 0x00FF00u);
    EXPECT_EQ(kv2test::PixelAt(14, 4), 0x00FF00u);
    // Equal depth passes (greater or equal).
    Quad(20, 0, 28, 8, 0.5f, 0xFF00FF00u);
    Quad(20, 0, 28, 8, 0.5f, 0xFF0000FFu);
    EXPECT_EQ(kv2test::PixelAt(24, 4), 0x0000FFu);
    // Writes off: a later farther quad still draws.
    dev->SetRenderState(RenderState::ZWriteEnable, 0);
    // Drawn at 0.9 but leaving no depth behind, so the red quad at 0.1 still passes over it.
    Quad(30, 0, 38, 8, 0.9f, 0xFF00FF00u);
    dev->SetRenderState(RenderState::ZWriteEnable, 1);
    Quad(30, 0, 38, 8, 0.1f, 0xFFFF0000u);
    EXPECT_EQ(kv2test::PixelAt(34, 4), 0xFF0000u);
    // Compare "always".
    dev->SetRenderState(RenderState::ZFunc, uint32_t(CompareFunc::Always));
    // 0.0 is below the 0.9 stored here, so this quad shows only because the comparison no longer
    // looks at the depth.
    Quad(0, 0, 8, 8, 0.0f, 0xFF0000FFu);
    EXPECT_EQ(kv2test::PixelAt(4, 4), 0x0000FFu);
}

TEST_F(Direct3dTest, TransparentTexelsWriteNoDepth) {
    // White but with alpha 0, so that the alpha test drops each pixel.
    uint32_t clear[4] = {0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu};
    CTexture* t = Texture32(2, 2, clear);
    g_Direct3d.SetTextureCached(0, t);
    Quad(0, 0, 8, 8, 0.9f, 0xFFFFFFFFu);
    ClearCurrentTexture();
    // Had the invisible quad at 0.9 left its depth, this one at 0.1 would be hidden behind it.
    Quad(0, 0, 8, 8, 0.1f, 0xFFFF0000u);
    EXPECT_EQ(kv2test::PixelAt(3, 3), 0xFF0000u);
    g_Direct3d.ReleaseTexture(t);
}

// Depth-only masks drawn ahead of a pass, each lower than the one before, with every
// later draw below 0.5 raised to the depth of the masks drawn before it, give the
// picture of masks drawn at 0.5 between the draws: a mask hides what is drawn after it
// below 0.5, never what was drawn before it nor what is drawn at 0.5 or above.
TEST_F(Direct3dTest, DepthWrittenAheadStandsForDepthWrittenBetweenTheDraws) {
    ClearCurrentTexture();
    dev->SetRenderState(RenderState::SrcBlend, uint32_t(BlendFactor::SrcAlpha));
    dev->SetRenderState(RenderState::DestBlend, uint32_t(BlendFactor::InvSrcAlpha));
    // The factors Zero and One keep the colour already there, so the quad changes depth alone.
    // Depth writing is switched off again afterwards: the coloured quads must not leave depth of
    // their own, or they would hide one another and spoil the comparison.
    const auto mask = [&](float x0, float x1, float z) {
        dev->SetRenderState(RenderState::ZWriteEnable, 1);
        dev->SetRenderState(RenderState::SrcBlend, uint32_t(BlendFactor::Zero));
        dev->SetRenderState(RenderState::DestBlend, uint32_t(BlendFactor::One));
        Quad(x0, 0, x1, 20, z, 0xFFFFFFFFu);
        dev->SetRenderState(RenderState::ZWriteEnable, 0);
        dev->SetRenderState(RenderState::SrcBlend, uint32_t(BlendFactor::SrcAlpha));
        dev->SetRenderState(RenderState::DestBlend, uint32_t(BlendFactor::InvSrcAlpha));
    };
    // Left: the masks between the draws. Right, 100 further: the masks ahead, two steps
    // of a 16-bit depth buffer apart.
    const float ahead[3] = {32766.75f / 65535, 32764.75f / 65535, 32762.75f / 65535};
    for (int side = 0; side < 2; ++side) {
        const float x = side * 100.0f;
        // Lifts draws below 0.5 to the entry for the masks passed so far. With ahead[1] a draw
        // lies below the first mask and is hidden, but equals the second and passes, just as if
        // the second were not there yet.
        const auto raise = [&](int masks) {
            if (side == 1)
                dev->SetRaisedDepth(0.5f, ahead[masks]);
        };
        // Both masks go in before any raising is set, so they keep their own depths. Where they
        // overlap, from x + 10 to x + 20, the second is the lower one and the first one's depth
        // stays.
        if (side == 1) {
            mask(x, x + 20, ahead[0]);
            mask(x + 10, x + 40, ahead[1]);
        }
        raise(0);
        // On the right this is raised to ahead[0], which equals the first mask and is above the
        // second, so it shows under both.
        Quad(x, 0, x + 40, 20, 0.0f, 0xFFFF0000u); // before both masks
        if (side == 0)
            mask(x, x + 20, 0.5f);
        raise(1);
        Quad(x, 0, x + 40, 10, 0.1f, 0xFF00FF00u);       // after the first
        // 0.55 is not below 0.5, so it is not raised and passes over the masks on both sides.
        Quad(x + 30, 0, x + 40, 20, 0.55f, 0xFF0000FFu); // a unit, above the masks
        if (side == 0)
            mask(x + 10, x + 40, 0.5f);
        raise(2);
        // On the right it is raised to ahead[2], lower than either mask, so it shows only from x +
        // 40 on.
        Quad(x, 10, x + 50, 20, 0.0f, 0xFFFFFF00u); // after both, and beyond them
        // Ends the raising, so that it does not act on later draws.
        dev->SetRaisedDepth(0.0f, 0.0f);
    }
    dev->SetRenderState(RenderState::ZWriteEnable, 1);
    struct Case {
        int x, y;
        uint32_t colour;
    };
    const Case cases[] = {
        {5, 5, 0xFF0000u},                        // under the first mask: only what came before it
        {25, 5, 0x00FF00u},                       // under the second only: what came before the second
        {35, 5, 0x0000FFu},                       // the unit shows over both
        {5, 15, 0xFF0000u},                       // under the first mask
        {15, 15, 0xFF0000u},                      // under both
        {25, 15, 0xFF0000u},                      // under the second: the last quad is hidden
        {35, 15, 0x0000FFu}, {45, 15, 0xFFFF00u}, // beyond the masks
    };
    // Both sides must give the same picture; the right one is read 100 pixels further.
    for (const Case& c : cases) {
        EXPECT_EQ(kv2test::PixelAt(c.x, c.y), c.colour) << "masks between, at " << c.x << ", " << c.y;
        EXPECT_EQ(kv2test::PixelAt(c.x + 100, c.y), c.colour) << "masks ahead, at " << c.x << ", " << c.y;
    }
}

TEST_F(Direct3dTest, BlendPairsAgainstBackground) {
    struct Case {
        BlendFactor src, dst;
        uint32_t expected;
    };
    // Background 0x804020, source colour 0x40C0FF at alpha 128.
    const Case cases[] = {
        {BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha, 0x608090u},
        {BlendFactor::SrcAlpha, BlendFactor::One, 0xA0A0A0u},
        {BlendFactor::DestColor, BlendFactor::SrcColor, 0x406040u},
        {BlendFactor::Zero, BlendFactor::One, 0x804020u},
    };
    ClearCurrentTexture();
    int x = 0;
    for (const Case& c : cases) {
        // One and Zero replace what is there, so each case gets the exact background first. The
        // second quad has the same depth and passes, as equal depth does.
        dev->SetRenderState(RenderState::SrcBlend, uint32_t(BlendFactor::One));
        dev->SetRenderState(RenderState::DestBlend, uint32_t(BlendFactor::Zero));
        Quad(x, 50, x + 4, 54, 0.5f, 0xFF804020u);
        dev->SetRenderState(RenderState::SrcBlend, uint32_t(c.src));
        dev->SetRenderState(RenderState::DestBlend, uint32_t(c.dst));
        Quad(x, 50, x + 4, 54, 0.5f, 0x8040C0FFu);
        uint32_t got = kv2test::PixelAt(x + 1, 51);
        // Channel by channel, blue, green, red, because a tolerance on the packed number would
        // mean nothing. Two steps leave room for rounding in the device.
        for (int shift : {0, 8, 16}) {
            int g = (got >> shift) & 0xFF, e = (c.expected >> shift) & 0xFF;
            EXPECT_NEAR(g, e, 2) << "case " << x / 10 << " channel " << shift;
        }
        x += 10;
    }
}

TEST_F(Direct3dTest, AlphaTestFunctionsAndReference) {
    ClearCurrentTexture();
    // With blending off a pixel that passes shows full white even at alpha 0 or 1, so the picture
    // tells only whether it was drawn.
    dev->SetRenderState(RenderState::AlphaBlendEnable, 0);
    struct Case {
        CompareFunc func;
        uint32_t ref;
        uint32_t alpha;
        bool drawn;
    };
    // The incoming alpha stands on the left of the comparison: Greater with reference 0 drops
    // alpha 0 and lets 1 through.
    const Case cases[] = {
        {CompareFunc::Greater, 0, 0, false},      {CompareFunc::Greater, 0, 1, true},
        {CompareFunc::Equal, 200, 200, true},     {CompareFunc::Equal, 200, 199, false},
        {CompareFunc::NotEqual, 200, 200, false}, {CompareFunc::Always, 0, 0, true},
    };
    int x = 0;
    for (const Case& c : cases) {
        dev->SetRenderState(RenderState::AlphaFunc, uint32_t(c.func));
        dev->SetRenderState(RenderState::AlphaRef, c.ref);
        Quad(x, 60, x + 4, 64, 0.5f, c.alpha << 24 | 0x00FFFFFFu);
        EXPECT_EQ(kv2test::PixelAt(x + 1, 61), c.drawn ? 0xFFFFFFu : 0u) << x / 10;
        x += 10;
    }
}

TEST_F(Direct3dTest, SecondStageAddsAndAddressingRepeats) {
    uint32_t red = 0xFF400000u, blue = 0xFF000040u;
    CTexture* a = Texture32(1, 1, &red);
    CTexture* b = Texture32(1, 1, &blue);
    g_Direct3d.SetTextureCached(0, a);
    g_Direct3d.SetTextureCached(1, b);
    // The second stage adds its own texel to the result of the first: 0x400000 from a and 0x000040
    // from b give 0x400040.
    dev->SetTextureStageState(1, StageState::ColorOp, uint32_t(TextureOp::Add));
    dev->SetTextureStageState(1, StageState::ColorArg1, uint32_t(TextureArg::Texture));
    dev->SetTextureStageState(1, StageState::ColorArg2, uint32_t(TextureArg::Current));
    dev->SetTextureStageState(1, StageState::AlphaOp, uint32_t(TextureOp::SelectArg2));
    // The vertex format and the struct must change together. Screen2 goes with SScreenVertex2,
    // which carries a second pair of texture coordinates.
    dev->SetVertexFormat(VertexFormat::Screen2);
    SScreenVertex2 v[4] = {{0, 70, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0, 0},
                           {4, 70, 0.5f, 1, 0xFFFFFFFFu, 1, 0, 1, 0},
                           {4, 74, 0.5f, 1, 0xFFFFFFFFu, 1, 1, 1, 1},
                           {0, 74, 0.5f, 1, 0xFFFFFFFFu, 0, 1, 0, 1}};
    dev->DrawPrimitiveUP(Primitive::TriangleFan, 2, v, sizeof v[0]);
    EXPECT_EQ(kv2test::PixelAt(1, 71), 0x400040u);
    // Back to one stage and the single-coordinate format before the SScreenVertex quads below are
    // drawn.
    dev->SetTextureStageState(1, StageState::ColorOp, uint32_t(TextureOp::Disable));
    dev->SetVertexFormat(VertexFormat::Screen);
    g_Direct3d.SetTextureCached(1, nullptr);

    // A 2 x 1 texture over 8 pixels with u 0..2: wrap repeats, mirror reflects.
    uint32_t pair[2] = {0xFFFF0000u, 0xFF00FF00u};
    CTexture* t = Texture32(2, 1, pair);
    g_Direct3d.SetTextureCached(0, t);
    for (TextureAddress mode : {TextureAddress::Wrap, TextureAddress::Mirror, TextureAddress::Clamp}) {
        // Four pixels span one unit of u, so the fifth pixel starts the second repeat and the
        // eighth ends it. Wrap shows red then green there, mirror the reverse, and clamp stays on
        // the last texel, green.
        dev->SetTextureStageState(0, StageState::AddressU, uint32_t(mode));
        SScreenVertex q[4] = {{0, 80, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                              {8, 80, 0.5f, 1, 0xFFFFFFFFu, 2, 0},
                              {8, 81, 0.5f, 1, 0xFFFFFFFFu, 2, 1},
                              {0, 81, 0.5f, 1, 0xFFFFFFFFu, 0, 1}};
        // Each mode draws over the same pixels at the same depth, which passes and replaces the
        // previous picture.
        dev->DrawPrimitiveUP(Primitive::TriangleFan, 2, q, sizeof q[0]);
        uint32_t fifth = kv2test::PixelAt(4, 80), eighth = kv2test::PixelAt(7, 80);
        if (mode == TextureAddress::Wrap) {
            EXPECT_EQ(fifth, 0xFF0000u);
            EXPECT_EQ(eighth, 0x00FF00u);
        } else if (mode == TextureAddress::Mirror) {
            EXPECT_EQ(fifth, 0x00FF00u);
            EXPECT_EQ(eighth, 0xFF0000u);
        } else {
            EXPECT_EQ(fifth, 0x00FF00u);
            EXPECT_EQ(eighth, 0x00FF00u);
        }
    }
    g_Direct3d.ReleaseTexture(a);
    g_Direct3d.ReleaseTexture(b);
    g_Direct3d.ReleaseTexture(t);
}

TEST_F(Direct3dTest, ViewportClipsDrawingAndClears) {
    ClearCurrentTexture();
    dev->SetViewport({200, 200, 10, 10, 0.0f, 1.0f});
    // The quad is larger than the viewport on all sides. Its coordinates still count from the
    // corner of the screen, and only pixels 200 to 209 are drawn.
    Quad(190, 190, 220, 220, 0.5f, 0xFFFFFFFFu);
    EXPECT_EQ(kv2test::PixelAt(200, 200), 0xFFFFFFu);
    EXPECT_EQ(kv2test::PixelAt(209, 209), 0xFFFFFFu);
    EXPECT_EQ(kv2test::PixelAt(199, 205), 0u);
    EXPECT_EQ(kv2test::PixelAt(210, 205), 0u);
    // The clear is bounded in the same way: inside turns blue, while (215, 215) stays black.
    dev->Clear(true, false, 0xFF0000FFu, 0.0f);
    EXPECT_EQ(kv2test::PixelAt(205, 205), 0x0000FFu);
    EXPECT_EQ(kv2test::PixelAt(215, 215), 0u);
    // Opens the whole 1024 x 768 area again, so that nothing drawn later is cut off.
    dev->SetViewport({0, 0, 1024, 768, 0.0f, 1.0f});
}

TEST_F(Direct3dTest, LinesPointsAndIndexedLists) {
    ClearCurrentTexture();
    SScreenVertex p = {300, 300, 0.5f, 1, 0xFFFFFFFFu, 0, 0};
    dev->DrawPrimitiveUP(Primitive::PointList, 1, &p, sizeof p);
    EXPECT_EQ(kv2test::PixelAt(300, 300), 0xFFFFFFu);
    EXPECT_EQ(kv2test::PixelAt(301, 300), 0u);
    SScreenVertex line[2] = {{310, 300, 0.5f, 1, 0xFFFF0000u, 0, 0}, {320, 300, 0.5f, 1, 0xFFFF0000u, 0, 0}};
    dev->DrawPrimitiveUP(Primitive::LineList, 1, line, sizeof line[0]);
    // Read in the middle of the line, so the test does not depend on whether the end pixels are
    // drawn.
    EXPECT_EQ(kv2test::PixelAt(315, 300), 0xFF0000u);
    SScreenVertex quad[4] = {{330, 300, 0.5f, 1, 0xFF00FF00u, 0, 0},
                             {334, 300, 0.5f, 1, 0xFF00FF00u, 0, 0},
                             {334, 304, 0.5f, 1, 0xFF00FF00u, 0, 0},
                             {330, 304, 0.5f, 1, 0xFF00FF00u, 0, 0}};
    // The same two triangles that a fan makes of the four corners. Pixel (331, 303) lies in the
    // second one, so the last three indices are checked too.
    const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    dev->DrawIndexedPrimitiveUP(Primitive::TriangleList, 0, 4, 2, idx, quad, sizeof quad[0]);
    EXPECT_EQ(kv2test::PixelAt(331, 303), 0x00FF00u);
    // From a vertex buffer, as block frames draw.
    void* mem = nullptr;
    ASSERT_TRUE(g_pTileVertexBuffer->Lock(0, 4 * sizeof(SScreenVertex), &mem, true));
    SScreenVertex* q = static_cast<SScreenVertex*>(mem);
    for (int i = 0; i < 4; ++i) {
        // The same quad moved 10 to the right and coloured blue, so it cannot be taken for the
        // indexed one.
        q[i] = quad[i];
        q[i].x += 10;
        q[i].color = 0xFF0000FFu;
    }
    // The buffer is unlocked before it is drawn from.
    g_pTileVertexBuffer->Unlock();
    dev->SetStreamSource(g_pTileVertexBuffer, sizeof(SScreenVertex));
    dev->DrawPrimitive(Primitive::TriangleFan, 0, 2);
    // Detaches the buffer again after the draw.
    dev->SetStreamSource(nullptr, 0);
    EXPECT_EQ(kv2test::PixelAt(341, 301), 0x0000FFu);
}

TEST_F(Direct3dTest, WholeFrameReadsBackInThePackedFormat) {
    ClearCurrentTexture();
    // One row high, so the first row starts with green and the second with the background.
    Quad(0, 0, 2, 1, 0.5f, 0xFF00FF00u);
    std::vector<uint8_t> pixels;
    int pitch = 0;
    PixelFormat format;
    ASSERT_TRUE(dev->ReadBackBuffer(pixels, pitch, format));
    EXPECT_EQ(format, PixelFormat::X8R8G8B8);
    EXPECT_EQ(pitch, 1024 * 4);
    uint32_t first;
    // Copied out of the byte vector, which avoids reading it through a pointer of another type.
    // The top byte is 0xFF here, unlike the values that PixelAt gives.
    std::memcpy(&first, pixels.data(), 4);
    EXPECT_EQ(first, 0xFF00FF00u);
    std::memcpy(&first, pixels.data() + pitch, 4);
    EXPECT_EQ(first, 0xFF000000u);

    // From here on the device is taken from g_Direct3d, because dev was read before the switch to
    // 800 x 600 in 16 bits.
    ASSERT_TRUE(kv2test::UseDevice(800, 600, 16));
    ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
    g_Direct3d.m_pDevice->SetRenderState(RenderState::AlphaBlendEnable, 0);
    Quad(0, 0, 2, 1, 0.5f, 0xFFFF0000u);
    // ReadPixel gives the packed value: full red in R5G6B5 is 31 << 11, or 0xF800.
    EXPECT_EQ(g_Direct3d.m_pDevice->ReadPixel(1, 0), 0xF800u);
    ASSERT_TRUE(g_Direct3d.m_pDevice->ReadBackBuffer(pixels, pitch, format));
    EXPECT_EQ(format, PixelFormat::R5G6B5);
    EXPECT_EQ(pitch, 800 * 2);
    uint16_t px;
    std::memcpy(&px, pixels.data(), 2);
    EXPECT_EQ(px, 0xF800u);
    // Puts the usual mode back for the tests that follow.
    ASSERT_TRUE(kv2test::UseDevice());
}

TEST_F(Direct3dTest, NotResetDeviceIsResetByTheNextFrame) {
    // A lost device cannot be drawn on yet, so BeginFrame refuses. In the NotReset state the same
    // call resets the device and succeeds, with the present count back at 0.
    dev->ForceCooperativeLevel(CooperativeLevel::Lost);
    EXPECT_FALSE(g_Direct3d.BeginFrame());
    dev->ForceCooperativeLevel(CooperativeLevel::NotReset);
    EXPECT_TRUE(g_Direct3d.BeginFrame());
    EXPECT_EQ(dev->TestCooperativeLevel(), CooperativeLevel::Ok);
    EXPECT_EQ(g_Direct3d.m_iPresentCount, 0);
}

TEST_F(Direct3dTest, TextureCountersRiseAndFall) {
    // Other textures may be alive, so the test compares with the starting values. The two textures
    // add 512 and 524288 bytes.
    int count = g_iTextureCount;
    int64_t bytes = g_iTextureBytes;
    CTexture* a = g_Direct3d.CreateTexture(16, 8, PixelFormat::A8R8G8B8);
    CTexture* b = g_Direct3d.CreateTexture(512, 512, PixelFormat::A4R4G4B4);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr); // above 256 is made all the same
    EXPECT_EQ(g_iTextureCount, count + 2);
    EXPECT_EQ(g_iTextureBytes, bytes + 16 * 8 * 4 + 512 * 512 * 2);
    // Set as the current texture and then released: the cached pointer must become null, or it
    // would point to a texture that is gone.
    g_Direct3d.SetTextureCached(0, a);
    g_Direct3d.ReleaseTexture(a);
    EXPECT_EQ(g_Direct3d.m_pCurTexture0, nullptr);
    g_Direct3d.ReleaseTexture(b);
    // Releasing null is allowed and leaves both counters alone.
    g_Direct3d.ReleaseTexture(nullptr);
    EXPECT_EQ(g_iTextureCount, count);
    EXPECT_EQ(g_iTextureBytes, bytes);
}

TEST_F(Direct3dTest, PresentKeepsTheFrameAndCountsToEven) {
    ClearCurrentTexture();
    Quad(0, 0, 4, 4, 0.5f, 0xFFFFFFFFu);
    dev->EndScene();
    dev->Present();
    // An odd count gets one more present and becomes 2; the second call finds it even and does
    // nothing.
    g_Direct3d.m_iPresentCount = 1;
    g_Direct3d.PresentToEvenFrame();
    EXPECT_EQ(g_Direct3d.m_iPresentCount, 2);
    g_Direct3d.PresentToEvenFrame();
    EXPECT_EQ(g_Direct3d.m_iPresentCount, 2);
}

// Mode choice and gamma need no device.

namespace {
// Builds a list entry with 16-bit depth by default. Any bits value other than 32 gets the 16-bit
// colour format.
SD3DMode Mode(int w, int h, int hz, bool full, int bits) {
    return {w, h, hz, full, bits, bits == 32 ? PixelFormat::X8R8G8B8 : PixelFormat::R5G6B5, 16, 0, DepthFormat::D16};
}
// Puts the mode list, the present parameters and the configuration back when the test ends, also
// when an ASSERT leaves it early. Only these members of g_Direct3d are restored, not the whole
// object.
struct ModeScope {
    CDirect3d saved = g_Direct3d;
    CConfig config = g_Config;
    ~ModeScope() {
        g_Direct3d.m_pModes = saved.m_pModes;
        g_Direct3d.m_iModeCount = saved.m_iModeCount;
        g_Direct3d.m_PresentParams = saved.m_PresentParams;
        g_Config = config;
        // The failure's severity posts the quit message.
        Platform::ResetMessageQueue();
    }
};
} // namespace

TEST(Direct3dModes, ChooseModeKeepsRatesUpTo75AndTheFirstOfEqualRates) {
    ModeScope scope;
    g_Config.ScreenWidth = 800;
    g_Config.ScreenHeight = 600;
    g_Config.ColorDepth = 16;
    g_Config.FullScreen = true;
    g_Config.VSync = false;
    g_Direct3d.m_pModes = {Mode(800, 600, 60, true, 16), Mode(800, 600, 75, true, 16), Mode(800, 600, 85, true, 16),
                           Mode(800, 600, 75, true, 16), Mode(1024, 768, 70, true, 16)};
    // Entries 1 and 3 both have 75 Hz. The different depth format shows which one was taken, and
    // D16 means the first.
    g_Direct3d.m_pModes[3].DepthFormat = DepthFormat::D32;
    // The count is kept apart from the vector and has to be set along with it.
    g_Direct3d.m_iModeCount = 5;
    ASSERT_TRUE(g_Direct3d.ChooseMode());
    EXPECT_EQ(g_Direct3d.m_PresentParams.iRefreshRate, 75);
    EXPECT_EQ(g_Direct3d.m_PresentParams.AutoDepthStencilFormat, DepthFormat::D16);
    EXPECT_EQ(g_Direct3d.m_PresentParams.SwapEffect, ESwapEffect::Discard);
    EXPECT_EQ(g_Direct3d.m_PresentParams.PresentationInterval, EPresentInterval::Immediate);
    EXPECT_FALSE(g_Direct3d.m_PresentParams.bWindowed);

    // With no rate up to 75 on offer, a mode is still found: 85 and not 100.
    g_Direct3d.m_pModes = {Mode(800, 600, 85, true, 16), Mode(800, 600, 100, true, 16)};
    g_Direct3d.m_pModes[0].DepthFormat = DepthFormat::D24X8;
    g_Direct3d.m_iModeCount = 2;
    g_Config.VSync = true;
    ASSERT_TRUE(g_Direct3d.ChooseMode());
    EXPECT_EQ(g_Direct3d.m_PresentParams.iRefreshRate, 85);
    EXPECT_EQ(g_Direct3d.m_PresentParams.AutoDepthStencilFormat, DepthFormat::D24X8);
    EXPECT_EQ(g_Direct3d.m_PresentParams.SwapEffect, ESwapEffect::CopyVSync);

    g_Config.FullScreen = false;
    // The fullscreen entries no longer match, and the window entry brings its rate of 0. VSync is
    // still on, yet the swap effect is plain Copy.
    g_Direct3d.m_pModes.push_back(Mode(800, 600, 0, false, 16));
    g_Direct3d.m_iModeCount = 3;
    ASSERT_TRUE(g_Direct3d.ChooseMode());
    EXPECT_TRUE(g_Direct3d.m_PresentParams.bWindowed);
    EXPECT_EQ(g_Direct3d.m_PresentParams.SwapEffect, ESwapEffect::Copy);
    EXPECT_EQ(g_Direct3d.m_PresentParams.iRefreshRate, 0);
}

TEST(Direct3dModes, NoMatchingModeFailsWithTheMessage) {
    ModeScope scope;
    kv2test::TempDir dir;
    kv2test::ScopedCurrentDir cd(dir.Path());
    kv2test::MessageBoxCapture boxes;
    g_Config.ScreenWidth = 1024;
    g_Config.ScreenHeight = 768;
    g_Config.ColorDepth = 32;
    g_Config.FullScreen = true;
    // Each entry misses by one property, the first by its colour depth and the second by its size,
    // so neither may be taken as a near match.
    g_Direct3d.m_pModes = {Mode(1024, 768, 60, true, 16), Mode(800, 600, 60, true, 32)};
    g_Direct3d.m_iModeCount = 2;
    EXPECT_FALSE(g_Direct3d.ChooseMode());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "src/Base/Direct3d(235): Could not find mode 1024 768 # 32!");
}

TEST(Direct3dGamma, ExponentsAndClamps) {
    // A local object that never gets a device: the ramp is computed all the same.
    CDirect3d d;
    struct Case {
        int value, applied;
        double exponent;
    };
    // Values are clamped to 1..254, so 0 acts as 1 and 300 as 254. The exponent falls as the value
    // rises, which makes the picture brighter.
    const Case cases[] = {{128, 128, 0.994}, {254, 254, 0.417}, {1, 1, 1.99}, {0, 1, 1.99}, {300, 254, 0.417}};
    for (const Case& c : cases) {
        d.SetGamma(c.value);
        EXPECT_EQ(d.m_iGamma, c.applied);
        // 0 and 1 raised to a power stay as they are, so the ends of the ramp are the same for
        // every value.
        EXPECT_EQ(d.m_GammaRamp[0], 0);
        EXPECT_EQ(d.m_GammaRamp[255], 65535);
        // ramp[128] = (128 / 255)^e * 65535.
        double e = std::log(d.m_GammaRamp[128] / 65535.0) / std::log(128 * 0.003921569);
        EXPECT_NEAR(e, c.exponent, 0.01) << c.value;
    }
}

TEST(Direct3dCreation, EachFailingStepGivesItsMessageAndEndsTheProgram) {
    // Makes sure that a device can be created here at all, so a failure below comes from the
    // forced step.
    if (!kv2test::UseDevice())
        KV2_SKIP_WITHOUT_DEVICE("graphics device");
    using Failure = GraphicsDevice::Failure;
    const struct {
        Failure step;
        const char* text;
    } cases[] = {
        {Failure::kFunctions, "src/Base/Direct3d(50): Failed getting Function \"Direct3DCreate8\"!"},
        {Failure::kContext, "src/Base/Direct3d(58): Failed to create Direct3D Interface!"},
        {Failure::kSetup, "src/Base/Direct3d(113): Failed to create D3D Device!"},
        {Failure::kTarget, "src/Base/Direct3d(119): Failed to create Backbuffer!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        g_Direct3d.Release();
        // A quit message left by the previous case would otherwise satisfy the check at the end of
        // this one.
        ResetMessageQueue();
        kv2test::MessageBoxCapture boxes;
        // Init succeeds in every case; the forced failure shows up in CreateDevice, which must
        // leave no device pointer behind.
        ASSERT_TRUE(g_Direct3d.Init());
        GraphicsDevice::FailNextCreate(c.step);
        EXPECT_FALSE(g_Direct3d.CreateDevice());
        EXPECT_EQ(g_Direct3d.m_pDevice, nullptr);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, "Korvandel2 Warning");
        EXPECT_EQ(boxes.boxes[0].text, c.text);
        // Severity 1: the box, then the quit message.
        Message m;
        ASSERT_TRUE(PeekMessage(m));
        EXPECT_EQ(m.message, WM_QUIT);
    }
    // Removes the last quit message and the half-made state, then creates a working device for
    // later tests.
    ResetMessageQueue();
    g_Direct3d.Release();
    EXPECT_TRUE(kv2test::UseDevice());
}

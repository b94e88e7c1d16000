/*
 * Steps animations on a clock moved by hand and checks health bar widths, blood puddles, screen
 * rectangles and, where a graphics device is available, the pixels drawn. The PersonDraw tests
 * read fields and return values and need no device. The PersonRender tests begin a frame in SetUp,
 * draw into it and then read its pixels, so a second picture needs a new frame. Drawing also has
 * effects that later calls depend on: a water jet records its extent while it is drawn, and the
 * person's screen rectangle is computed from that.
 */
#include "Units/Person/PersonFixture.h"
#include "Units/WaterStream.h"
#include "support/GraphicsSupport.h"

namespace kv2test {
namespace {

class PersonDraw : public PersonTest {
protected:
    // Advances the clock past one frame duration (100 ms) and animates.
    void Tick(CPerson* p, int times = 1) {
        for (int i = 0; i < times; ++i) {
            g_dwGameTime += 101;
            p->Animate();
        }
    }
};

TEST_F(PersonDraw, PlayModes) {
    // The types have three frames, so 2 is the last. Once forward from 0 gives 1, 2 and needs a
    // third tick to fall back to mode 0, while once backward from 2 gives 1, 0 and stops in the
    // same tick that reaches 0. Back and forth gives 1, 2, 1, 0, 1.
    struct Case {
        int32_t mode;
        int32_t startFrame;
        int ticks;
        int32_t frame;
        int32_t modeAfter;
    } cases[] = {
        {0, 1, 5, 1, 0},                                   // still
        {3, 0, 2, 2, 3}, {3, 0, 3, 2, 0},                  // once forward: ends on the last frame
        {5, 2, 1, 1, 5}, {5, 2, 2, 0, 0},                  // once backward: ends on frame 0
        {6, 0, 2, 2, 6}, {6, 0, 3, 1, 6}, {6, 0, 5, 1, 6}, // back and forth
        {1, 1, 2, 0, 1},                                   // loops
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " after " + std::to_string(c.ticks));
        CPerson* p = Make("Civil - Man1", kRoleCivilian, 500, 500);
        p->SetAnimation(p->GetPersonType()->m_pUse);
        p->m_iPlayMode = c.mode;
        p->m_iFrame = c.startFrame;
        p->m_bForward = 1;
        // Earlier cases have moved the clock, so the frame's time starts from now and each tick is
        // worth exactly one frame.
        p->m_dwFrameTime = g_dwGameTime;
        Tick(p, c.ticks);
        EXPECT_EQ(p->m_iFrame, c.frame);
        EXPECT_EQ(p->m_iPlayMode, c.modeAfter);
    }
}

TEST_F(PersonDraw, FramesWaitForTheirDurationAndLyingCriticalPersonsStayStill) {
    CPerson* p = Make("Civil - Man1", kRoleCivilian, 500, 500);
    p->SetAnimation(p->GetPersonType()->m_pUse);
    p->m_dwFrameTime = g_dwGameTime;
    g_dwGameTime += 100; // exactly the duration: not yet
    p->Animate();
    EXPECT_EQ(p->m_iFrame, 0);
    g_dwGameTime += 1;
    p->Animate();
    EXPECT_EQ(p->m_iFrame, 1);

    CPerson* lying = Make("Civil - Man1", kRoleCivilian, 900, 500);
    lying->SetAnimation(lying->GetPersonType()->m_pLay);
    lying->m_iFrame = 2;
    // In this state the lying animation is held on frame 0, whatever frame it had before.
    lying->m_iMedicalState = 4;
    Tick(lying);
    EXPECT_EQ(lying->m_iFrame, 0);
}

TEST_F(PersonDraw, HealthBarWidths) {
    // The width is 30 times the health over 1000000, so 300000 gives 9. It is 0 unless the person
    // is selected, for a highlight of 2, and for an injured person who was not diagnosed.
    struct Case {
        const char* what;
        bool selected;
        int32_t highlight;
        bool injured, diagnosed;
        int32_t health;
        int32_t width;
    } cases[] = {{"half health", true, 0, false, false, 500000, 15},
                 {"full health", true, 0, false, false, 1000000, 30},
                 {"injured, not examined", true, 0, true, false, 500000, 0},
                 {"injured, examined", true, 0, true, true, 300000, 9},
                 {"highlighted only", false, 1, false, false, 1000000, 0},
                 {"selected but marked for removal", true, 2, false, false, 1000000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPerson* p = Make("Civil - Man1", kRoleCivilian, 500, 500);
        p->m_bSelected = c.selected ? 1 : 0;
        p->m_iSelectCandidate = c.highlight;
        p->m_bInjured = c.injured ? 1 : 0;
        p->m_bDiagnosed = c.diagnosed ? 1 : 0;
        p->m_iEnergy = c.health;
        EXPECT_EQ(p->GetHealthBarWidth(), c.width);
    }
}

TEST_F(PersonDraw, BloodPuddleUnderPersonsThatBleed) {
    CPersonType* type = Type("Civil - Man1");
    CObjectType* blood = ObjectType("Blut01", "Blood");
    // Only direction 3 gets a puddle type, which the last step of the test relies on.
    type->m_pBloodType[3] = blood;
    type->m_BloodOffset[3] = {5, -2};
    CPerson* p = Make("Civil - Man1", kRoleCivilian, 500, 500, 3);
    const int before = m_pWorld->Objects().GetHighWater();
    p->CreateBloodPuddle();
    ASSERT_EQ(m_pWorld->Objects().GetHighWater(), before + 1);
    // Nothing was deleted, so the new object sits at the old high-water mark.
    const CBaseObject* puddle = m_pWorld->Objects().At(before);
    // The puddle lies at the draw position plus the type's offset for the direction, (5, -2), plus
    // the hot spot of the puddle's own type.
    EXPECT_FLOAT_EQ(puddle->m_fPosX, p->m_fDrawX + 5 + blood->m_iHotX);
    EXPECT_FLOAT_EQ(puddle->m_fPosY, p->m_fDrawY - 2 + blood->m_iHotY);
    p->m_bBleeds = 0;
    p->CreateBloodPuddle();
    // Set back so that the direction without a puddle type is the only reason left for making
    // none.
    p->m_bBleeds = 1;
    p->SetDirection(4); // no puddle type for this direction
    p->CreateBloodPuddle();
    EXPECT_EQ(m_pWorld->Objects().GetHighWater(), before + 1);
}

TEST_F(PersonDraw, ScreenRectLeavesRoomForTheHealthBarAndLiftsByHeight) {
    CPerson* p = Make("Civil - Man1", kRoleCivilian, 500, 500);
    p->m_iHeight = 10;
    p->UpdateScreenRect();
    // 13 for the bar and 10 for the height put the top edge at least 23 above the draw position.
    EXPECT_LE(p->m_Footprint.m_iTop, TruncToInt(p->m_fDrawY) - 13 - 10);
}

} // namespace
} // namespace kv2test

namespace kv2test {
namespace {

class PersonRender : public PersonTest {
protected:
    void SetUp() override {
        PersonTest::SetUp();
        // A skip in SetUp also keeps the test body from running, so the tests below can count on
        // an open frame.
        if (!UseDevice())
            GTEST_SKIP() << "no graphics device";
        ASSERT_TRUE(BeginTestFrame(0xFF404040u));
    }
    // Pure green pixels of a row between x0 and x1.
    static int GreenIn(int y, int x0, int x1) {
        // Both ends of the row are included. The colour is compared without an alpha byte.
        int n = 0;
        for (int x = x0; x <= x1; ++x)
            n += PixelAt(x, y) == 0x00FF00u;
        return n;
    }
};

TEST_F(PersonRender, ASelectedPersonAtHalfHealthShowsAHalfGreenBar) {
    CPerson* p = Make("Civil - Man1", kRoleCivilian, 300, 300);
    p->m_bSelected = 1;
    p->m_iEnergy = 500000;
    p->DrawAt(0, 0, 1.0f, 0);
    // The bar is 30 wide and centred on the person, so it starts 15 to the left. The row read is
    // one below its top edge.
    const int barY = TruncToInt(p->m_fDrawY) - 13 + 1, x0 = TruncToInt(p->m_fPosX) - 15;
    // The row is read a few pixels past both ends, so green outside the bar would also be counted.
    // At half health the green runs from x0 to x0 + 14.
    EXPECT_EQ(GreenIn(barY, x0 - 5, x0 + 35), 15);
    EXPECT_EQ(PixelAt(x0 + 14, barY), 0x00FF00u);
    EXPECT_NE(PixelAt(x0 + 15, barY), 0x00FF00u);

    // An injured person nobody examined shows no bar.
    ASSERT_TRUE(BeginTestFrame(0xFF404040u));
    // The new frame has wiped the first bar, so green found now could only come from this second
    // drawing.
    p->m_bInjured = 1;
    p->DrawAt(0, 0, 1.0f, 0);
    EXPECT_EQ(GreenIn(barY, x0 - 5, x0 + 35), 0);
}

TEST_F(PersonRender, APersonsWaterJetIsDrawnAndWidensItsScreenRect) {
    CPerson* p = Make("Firefighter", kRolePlayer, 300, 300);
    CWaterStream* jet = m_pWorld->CreateWaterStream();
    ASSERT_NE(jet, nullptr);
    jet->Init(300, 300, 420, 300, 20, 0, 25.0f);
    p->m_pWaterJet = jet;
    p->DrawAt(0, 0, 1.0f, 0);
    // Drawing the arc records where it went.
    EXPECT_LE(jet->m_Rect[0], 301);
    EXPECT_GE(jet->m_Rect[2], 418);
    // Has to follow DrawAt, because the jet's rectangle is filled in by drawing it.
    p->UpdateScreenRect();
    EXPECT_GE(p->m_Footprint.m_iRight, jet->m_Rect[2]) << "the jet is part of the person's rectangle";
    // Detached first, so the person does not keep a pointer to the jet that the world deletes
    // next.
    p->m_pWaterJet = nullptr;
    m_pWorld->DeleteWaterStream(jet);
}

} // namespace
} // namespace kv2test

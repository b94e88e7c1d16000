// Frames of houses, objects and their children by play mode, and an object whose
// animation ends it.
#include "Units/FireFixture.h"
#include "Units/Frames.h"

namespace {

using kv2test::FireTest;

// Every case has four frames, so 3 is the last one. Frame, mode and direction are changed in
// place: a mode that stops sets itself to 0, and ping-pong flips the direction when it turns. Only
// mode 2 returns true at its end, and it leaves the frame and mode as they were, so removing the
// object is up to the caller.
TEST(FrameStepTest, PlayModes) {
    struct Case {
        uint8_t mode;
        int32_t frame;
        uint8_t forward;
        int32_t wantFrame;
        uint8_t wantMode;
        uint8_t wantForward;
        bool end;
    };
    const Case cases[] = {
        {1, 1, 1, 2, 1, 1, false}, {1, 3, 1, 0, 1, 1, false}, // loop
        {2, 2, 1, 3, 2, 1, false}, {2, 3, 1, 3, 2, 1, true},  // once, then the end
        {3, 2, 1, 3, 3, 1, false}, {3, 3, 1, 3, 0, 1, false}, // once, then stop
        {4, 0, 1, 3, 4, 1, false}, {4, 2, 1, 1, 4, 1, false}, // loop backward
        {5, 1, 1, 0, 5, 1, false}, {5, 0, 1, 0, 0, 1, false}, // once backward
        {6, 3, 1, 2, 6, 0, false}, {6, 0, 0, 1, 6, 1, false}, // ping-pong turns
        {6, 1, 1, 2, 6, 1, false}, {0, 2, 1, 2, 0, 1, false}, // stopped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " frame " + std::to_string(c.frame));
        int32_t frame = c.frame;
        uint8_t mode = c.mode, forward = c.forward;
        EXPECT_EQ(StepFrame(frame, 4, mode, forward), c.end);
        EXPECT_EQ(frame, c.wantFrame);
        EXPECT_EQ(mode, c.wantMode);
        EXPECT_EQ(forward, c.wantForward);
    }
    int32_t frame = 0;
    uint8_t mode = 1, forward = 1;
    EXPECT_FALSE(StepFrame(frame, 0, mode, forward)); // no picture: nothing moves
    EXPECT_EQ(frame, 0);
}

TEST_F(FireTest, AnObjectPlayedOnceIsRemovedAfterItsAnimation) {
    auto m = kv2test::MakeMaterial(1000, 0, 1000, 1000, 10, 10);
    CObjectType* type = ObjectType(m.get());
    GivePicture(type->m_apPictures[kPicNormal], 3);
    CObject* puff = AddObject(type, 500, 500);
    // Update deletes the object, after which puff dangles. The handle's slot stays readable and
    // turns null, so the loop watches that.
    CBaseObject** handle = puff->m_ppHandle;
    puff->m_iPlayMode = 2;
    g_dwGameTime = 1000;
    // Lets the first frame's duration begin now, so that the first tick already moves on.
    puff->m_dwFrameTime = g_dwGameTime;
    int ticks = 0;
    // The limit of 20 keeps the test from hanging should the object never be removed.
    while (*handle && ticks < 20) {
        g_dwGameTime += 150; // past every frame's 100 ms
        World().Update();
        ++ticks;
    }
    EXPECT_EQ(*handle, nullptr);
    EXPECT_EQ(ticks, 3); // frames 1 and 2 shown, then the end
    EXPECT_EQ(World().Objects().GetLiveCount(), 0);
}

TEST_F(FireTest, ChildrenAndFlamesAnimateWithTheirOwner) {
    auto m = kv2test::MakeMaterial(1000, 0, 100000, 1000, 10, 10);
    CObjectType* childType = ObjectType(m.get(), 2, "Licht", "Lights");
    GivePicture(childType->m_apPictures[kPicNormal], 2);
    CObjectType* flameType = ObjectType(m.get(), 2, "Flamme", "Flames");
    GivePicture(flameType->m_apPictures[kPicNormal], 3);
    CObjectType* type = ObjectType(m.get());
    GivePicture(type->m_apPictures[kPicNormal]);
    // Children and flames of the type have to be set before AddObject, which builds the object's
    // own child and fire timer entries from them.
    type->m_Children.resize(1);
    type->m_Children[0].m_pType = childType;
    type->m_Children[0].m_iId = 1;
    type->m_BigFires.resize(1);
    type->m_BigFires[0].m_pType = flameType;
    CObject* object = AddObject(type, 500, 500);
    ASSERT_EQ(object->m_Children.size(), 1u);
    ASSERT_EQ(object->m_FireTimers.size(), 1u);
    // Mode 3 plays once and stops. The child has two frames, so it reaches frame 1 on the first
    // step, and the second step only sets its mode to 0. The three flame frames loop instead: 1,
    // 2, then 0.
    object->m_Children[0].cPlayMode = 3;
    object->Ignite(true); // no Fire picture: the big flames show
    // One call moves each animation by at most one frame, so the time is advanced before every
    // Animate.
    g_dwGameTime += 150;
    object->Animate();
    EXPECT_EQ(object->m_Children[0].iFrame, 1);
    EXPECT_EQ(object->m_FireTimers[0].iFrame, 1);
    g_dwGameTime += 150;
    object->Animate();
    EXPECT_EQ(object->m_Children[0].cPlayMode, 0); // stopped at its last frame
    EXPECT_EQ(object->m_FireTimers[0].iFrame, 2);
    g_dwGameTime += 150;
    object->Animate();
    EXPECT_EQ(object->m_FireTimers[0].iFrame, 0);
}

TEST_F(FireTest, ImageSizeIsTheFramesOrTheParticleBounds) {
    auto m = kv2test::MakeMaterial(1000, 0, 100000, 1000, 10, 10);
    CObjectType* type = ObjectType(m.get());
    GivePicture(type->m_apPictures[kPicNormal], 2);
    type->m_apPictures[kPicNormal]->GetFrame(1)->iWidth = 30;
    type->m_apPictures[kPicNormal]->GetFrame(1)->iHeight = 12;
    CObject* object = AddObject(type, 500, 500);
    // Frame 0 keeps the size GivePicture gave it, 0, and only frame 1 is sized. The result
    // therefore shows that the current frame is asked, not the first.
    EXPECT_EQ(object->GetImageWidth(), 0);
    object->m_iFrame = 1;
    EXPECT_EQ(object->GetImageWidth(), 30);
    EXPECT_EQ(object->GetImageHeight(), 12);
    CObjectType* smoke = ObjectType(m.get(), 2, "Rauch", kParticleCategory);
    smoke->m_pEmitter = std::make_unique<CEmitter>();
    CObject* puff = AddObject(smoke, 500, 500);
    // The bounds are set on the object's own emitter, not on that of the type. 30.9 - 10.5 = 20.4
    // is cut to 20, and 4 - (-4) gives 8.
    puff->m_pEmitter->m_fMinX = 10.5f, puff->m_pEmitter->m_fMaxX = 30.9f;
    puff->m_pEmitter->m_fMinY = -4, puff->m_pEmitter->m_fMaxY = 4;
    EXPECT_EQ(puff->GetImageWidth(), 20);
    EXPECT_EQ(puff->GetImageHeight(), 8);
}

} // namespace

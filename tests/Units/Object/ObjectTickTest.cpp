// The world's tick of a placed object: one that stands cold and still only steps its
// picture, every other gets its fire tick, its queue and its animation.
#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Units/FireFixture.h"

#include <functional>
#include <string>

namespace {

using kv2test::FireTest;
using kv2test::MakeMaterial;

// Each case gives a fresh object one reason to be ticked, runs a single world update and checks
// the trace it leaves. An object wrongly taken for cold and still would keep its starting values
// and fail.
TEST_F(FireTest, EveryObjectWithSomethingToDoGetsItsWholeTickFromTheWorld) {
    // ignition 1000, cooling 30, energy 100000, maximum 1000, burn rate 10
    auto m = MakeMaterial(1000, 30, 100000, 1000, 10, 10);
    struct Case {
        const char* name;
        std::function<void(CObject&)> set;
        std::function<void(const CObject&)> check;
    };
    const Case cases[] = {
        {"warm: cools", [](CObject& o) { o.m_iHeat = 500; }, [](const CObject& o) { EXPECT_EQ(o.m_iHeat, 470); }},
        {"heat pushed in: taken in, cooled, the push cleared", [](CObject& o) { Heat(o, 100); },
         [](const CObject& o) {
             // The push of 100 becomes heat and the cooling of 30 comes off in the same tick. The
             // slot must be empty afterwards, or the same push would count again on the next tick.
             EXPECT_EQ(o.m_iHeat, 70);
             EXPECT_EQ(o.m_aEscape[kHeatSlot].weight, 0);
         }},
        {"a crowd push without weight: cleared", [](CObject& o) { o.m_aEscape[1].x = 1.0f; },
         [](const CObject& o) { EXPECT_EQ(o.m_aEscape[1].x, 0.0f); }},
        {"shot at while damageable: loses energy",
         [](CObject& o) {
             // The hit is set up with this flag on; its weight of 50 then comes straight off the
             // energy, 100000 to 99950.
             o.m_abFlags[3] = 1;
             o.m_aEscape[kDamageSlot].weight = 50;
         },
         [](const CObject& o) { EXPECT_EQ(o.m_iEnergy, 99950); }},
        {"burning: heats by its burn rate", [](CObject& o) { o.Ignite(false); },
         [](const CObject& o) {
             // The burn rate of 10 goes onto the heat and off the energy. The cooling of 30 is not
             // applied, since it would eat up the 10.
             EXPECT_EQ(o.m_iHeat, 10);
             EXPECT_EQ(o.m_iEnergy, 99990);
         }},
        {"a fire source: heats by its material", [&m](CObject& o) { o.SetFireSource(true, m.get(), 500, 500); },
         [](const CObject& o) { EXPECT_EQ(o.m_iHeat, 10); }},
        {"a queued wait: started", [](CObject& o) { o.AddAction(4, kActWait, ActionArgs().Int(1000)); },
         [](const CObject& o) {
             // The count is asserted first because the next line follows the front action's
             // pointer. The wait is started but not finished, so it is still queued.
             ASSERT_EQ(o.GetActionCount(), 1);
             EXPECT_EQ(o.GetFrontAction()->m_bStartPending, 0);
         }},
        {"an idle action not yet started: started", [](CObject& o) { o.AddAction(4, kActIdle); },
         [](const CObject& o) {
             ASSERT_EQ(o.GetActionCount(), 1);
             EXPECT_EQ(o.GetFrontAction()->m_bStartPending, 0);
         }},
    };
    CObjectType* type = ObjectType(m.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CObject* object = AddObject(type, 500, 500);
        ASSERT_NE(object, nullptr);
        c.set(*object);
        // Exactly one update, since the expected numbers are those of a single tick.
        World().Update();
        c.check(*object);
        // The next case uses the same spot, so a burning object or a fire source must be gone by
        // then.
        World().DeleteObject(object->m_ppHandle);
    }
}

TEST_F(FireTest, AColdStillObjectStepsItsPictureWhenTheFrameIsDue) {
    auto m = MakeMaterial(1000, 30, 100000, 1000, 10, 10);
    CObjectType* type = ObjectType(m.get());
    GivePicture(type->m_apPictures[kPicNormal], 3); // 100 ms a frame
    g_dwGameTime = 5000;
    CObject* object = AddObject(type, 500, 500);
    object->SetAnimation(kObjNormal, true);
    // Sets the start of the frame by hand, so the times below count from exactly 5000.
    object->m_dwFrameTime = g_dwGameTime;
    ASSERT_EQ(object->m_iPlayMode, 1); // looping
    g_dwGameTime += 100;               // not yet past the frame's 100 ms
    World().Update();
    EXPECT_EQ(object->m_iFrame, 0);
    EXPECT_EQ(object->m_dwFrameTime, 5000u);
    // The step needs strictly more than 100 ms: 5100 - 5000 is not enough, 5101 - 5000 is. The
    // frame time then takes the current time, 5101, and not 5000 + 100.
    g_dwGameTime += 1;
    World().Update();
    EXPECT_EQ(object->m_iFrame, 1);
    EXPECT_EQ(object->m_dwFrameTime, 5101u);
    // Updates at 5251 and 5401 are each 150 ms after the last step, so frame 1 goes to 2 and then
    // wraps to 0.
    for (int i = 0; i < 2; ++i) {
        g_dwGameTime += 150;
        World().Update();
    }
    EXPECT_EQ(object->m_iFrame, 0); // round again
    // Stopped at the end of a single run it stays there, its frame time still kept.
    object->m_iPlayMode = 3;
    // Frame 2 is the last of three, so the step due at 5551 ends the run: the play mode drops to 0
    // and the picture stays.
    object->m_iFrame = 2;
    g_dwGameTime += 150;
    World().Update();
    EXPECT_EQ(object->m_iFrame, 2);
    EXPECT_EQ(object->m_iPlayMode, 0);
    EXPECT_EQ(object->m_dwFrameTime, g_dwGameTime);
    EXPECT_EQ(World().Objects().GetLiveCount(), 1);
}

} // namespace

// The cage actions of the zoo mission and the slide, on the shared world with a mission
// that records its hooks.
#include "Action/Actions/CageActions.h"
#include "Action/RecordingMission.h"
#include "Units/UnitKinds.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace kv2test {
namespace {

// Sets up a recording mission and the unit types the tests share. Calls() counts hook calls by
// name, while hooks->last... holds the arguments of the latest call, so those have to be read
// before another hook fires.
class Cages : public RescueTest {
protected:
    void SetUp() override {
        RescueTest::SetUp();
        hooks = UseMission<RecordingMission>();
        chimpType = Worker("Animal - Chimpanzee", true);
        chimpType->m_pJump = Animation(chimpType->m_pAnims, chimpType->m_iAnimCount, 4);
        keeper = Worker("Firefighter", true);
        cagePart = Object("CageFront", "MissionSpecials", 20);
        slider = Worker("Terrorist", true);
    }
    CPerson* Chimp(float x, float y, int8_t dir = 0) { return Person(chimpType, x, y, dir, kRoleAnimal); }
    // One tick of the mission clock (wrapping as the mission's does), then the world's.
    void StepClock(int n = 1) {
        // The clock moves before the world, so actions see the new time within the same tick. With
        // no mission the world still steps, which the slide without a mission relies on.
        for (int i = 0; i < n; ++i) {
            if (g_pCurrentMission)
                g_pCurrentMission->m_iTicks = (g_pCurrentMission->m_iTicks + 1) % kTicksPerDay;
            Step();
        }
    }
    // Returns the number of ticks until the queue is empty, or -1 if the limit is reached. It
    // steps before it looks, so an object that is already idle gives 1.
    int StepClockUntilIdle(const CBaseObject* o, int limit = 500) {
        for (int n = 1; n <= limit; ++n) {
            StepClock();
            if (o->GetActionCount() == 0)
                return n;
        }
        return -1;
    }
    // A slide from (1000, 510) to (970, 600). With the default 60 ticks that is 0.5 to the left
    // and 1.5 down per tick, the numbers behind the positions expected below.
    ActionArgs Slide(int32_t duration = 60) { return ActionArgs().Int(1000).Int(510).Int(970).Int(600).Int(duration); }
    static float Off(const CBaseObject& o, float x, float y) { return std::hypot(o.m_fPosX - x, o.m_fPosY - y); }

    // Tests set g_pCurrentMission to null to run without a mission; this pointer still reaches the
    // mission, so they can read its records and put it back.
    RecordingMission* hooks = nullptr;
    CPersonType* chimpType = nullptr;
    CPersonType* keeper = nullptr;
    CObjectType* cagePart = nullptr;
    CPersonType* slider = nullptr;
};

// The first tick merely starts the action and the second calls the hook and ends it. The banana is
// handed out again on every pass, so it shows that no action but the one putting it into the cage
// takes it.
TEST_F(Cages, EachCageHookComesOneTickAfterTheActionBecameTheFront) {
    struct Case {
        int32_t number;
        const char* hook;
    };
    CObject* cage = MakeObject(cagePart, 1100, 1000);
    CPerson* unit = Person(keeper, 1000, 1000, 4);
    for (Case c : {Case{kActM21CloseCage, "OnAction99"},
                   {kActM21OpenCage, "OnAction100"},
                   {kActM21LooseLogs, "OnAction103"},
                   {kActM21PutBananaIntoCage, "OnAction105"}}) {
        SCOPED_TRACE(c.hook);
        unit->m_bBanana = 1;
        ASSERT_TRUE(unit->AddAction(0, c.number, ActionArgs().Handle(cage->m_ppHandle)));
        Step();
        EXPECT_EQ(Calls(c.hook), 0);
        // The reload falls between start and hook. If the started state were not saved, the next
        // step would start the action again and the hook would come a tick late. The handle checks
        // below show that the target is found again too.
        ASSERT_TRUE(Reload(unit));
        Step();
        EXPECT_EQ(Calls(c.hook), 1);
        EXPECT_EQ(hooks->lastUnit, unit->m_ppHandle);
        EXPECT_EQ(hooks->lastTarget, cage->m_ppHandle);
        EXPECT_EQ(unit->GetActionCount(), 0);
        EXPECT_EQ(unit->m_bBanana, c.number == kActM21PutBananaIntoCage ? 0 : 1);
    }
    // Without a mission the banana still goes.
    g_pCurrentMission = nullptr;
    unit->m_bBanana = 1;
    ASSERT_TRUE(unit->AddAction(0, kActM21PutBananaIntoCage, ActionArgs().Handle(cage->m_ppHandle)));
    EXPECT_EQ(StepUntilIdle(unit), 2);
    EXPECT_EQ(unit->m_bBanana, 0);
}

// Entering and leaving pass the ordered point on to their hooks. A caught chimpanzee, or an object
// that is not a person, goes through the same two ticks but calls no hook.
TEST_F(Cages, AChimpanzeeEntersAndLeavesWithItsPointUnlessCaughtOrNoPerson) {
    CObject* cage = MakeObject(cagePart, 1100, 1000);
    CPerson* chimp = Chimp(1000, 1000);
    ASSERT_TRUE(chimp->AddAction(0, kActM21EnterCage, ActionArgs().Handle(cage->m_ppHandle).Int(800).Int(900)));
    StepUntilIdle(chimp);
    EXPECT_EQ(Calls("OnAction106"), 1);
    EXPECT_EQ(hooks->lastX, 800);
    EXPECT_EQ(hooks->lastY, 900);

    ASSERT_TRUE(chimp->AddAction(0, kActM21LeaveCage, ActionArgs().Handle(cage->m_ppHandle).Int(700).Int(600)));
    StepUntilIdle(chimp);
    EXPECT_EQ(Calls("OnAction107"), 1);
    EXPECT_EQ(hooks->lastX, 700);

    // A loaded passage has no point of its own: the chimpanzee's position stands in.
    ASSERT_TRUE(chimp->AddAction(0, kActM21LeaveCage, ActionArgs().Handle(cage->m_ppHandle).Int(700).Int(600)));
    // One step starts the passage, so the reload catches it before its hook. The ordered point
    // (700, 600) is lost, while the cage handle is kept.
    Step();
    ASSERT_TRUE(Reload(chimp));
    StepUntilIdle(chimp);
    EXPECT_EQ(Calls("OnAction107"), 2);
    EXPECT_EQ(hooks->lastX, 1000);
    EXPECT_EQ(hooks->lastY, 1000);
    EXPECT_EQ(hooks->lastTarget, cage->m_ppHandle);

    chimp->m_bCaught = 1;
    ASSERT_TRUE(chimp->AddAction(0, kActM21LeaveCage, ActionArgs().Handle(cage->m_ppHandle).Int(700).Int(600)));
    EXPECT_EQ(StepUntilIdle(chimp), 2);
    CCar* car = MakeCar(Car("F110"), 1200, 1200, 0);
    ASSERT_TRUE(car->AddAction(0, kActM21LeaveCage, ActionArgs().Handle(cage->m_ppHandle).Int(700).Int(600)));
    EXPECT_EQ(TickUntilIdle(car), 2);
    // Still the two calls from above: neither the caught chimpanzee nor the car added one.
    EXPECT_EQ(Calls("OnAction107"), 2);
}

TEST_F(Cages, AJumpTurnsPlaysJumpOnceAndLandsWithoutRestartingAJumpUnderWay) {
    CPerson* chimp = Chimp(1000, 1000, 0);
    ASSERT_TRUE(chimp->AddAction(0, kActM21Jump, ActionArgs().Int(900).Int(1000)));
    const auto* jump = dynamic_cast<const CAction_M21_Jump*>(chimp->GetFrontAction());
    ASSERT_NE(jump, nullptr);
    // The direction is worked out when the action is created, before any tick: 270 degrees at 22.5
    // a step is 12.
    EXPECT_EQ(jump->m_aiValues[2], 12) << "to the left: 360 - 90 degrees";
    // One tick to start and one to turn. The chimpanzee faces 12 at once, where a turn of one
    // direction a tick would need four.
    Step(2);
    EXPECT_EQ(chimp->m_cActDir, 12);
    EXPECT_EQ(chimp->m_pActAnim, chimpType->m_pJump);
    ASSERT_TRUE(Reload(chimp));
    StepUntilIdle(chimp);
    EXPECT_FLOAT_EQ(chimp->m_fPosX, 900.0f);
    EXPECT_FLOAT_EQ(chimp->m_fPosY, 1000.0f);
    EXPECT_EQ(chimp->m_pActAnim, chimpType->m_pStand);

    // Already facing right and two frames into JUMP: it goes on from there.
    CPerson* other = Chimp(1000, 1200, 4);
    // The animation is set before the play mode and the frame, so that selecting it cannot undo
    // the two values the test depends on.
    other->SetAnimation(chimpType->m_pJump);
    other->m_iPlayMode = 3;
    other->m_iFrame = 2;
    ASSERT_TRUE(other->AddAction(0, kActM21Jump, ActionArgs().Int(1100).Int(1200)));
    EXPECT_EQ(dynamic_cast<const CAction_M21_Jump*>(other->GetFrontAction())->m_aiValues[2], 4);
    // Set once more after AddAction, so the measurement begins at frame 2 whatever queuing the
    // action did to it.
    other->m_iFrame = 2;
    int lowest = 2;
    // The frame counts only while the jump is in the queue. After landing the person stands, and
    // the frame of that animation would spoil the minimum.
    for (int n = 0; n < 100 && other->GetActionCount() > 0; ++n) {
        Step();
        if (other->GetActionCount() > 0)
            lowest = std::min(lowest, other->m_iFrame);
    }
    EXPECT_EQ(lowest, 2) << "not restarted from frame 0";
    EXPECT_FLOAT_EQ(other->m_fPosX, 1100.0f);
}

TEST_F(Cages, ASlideKeepsItsStepsFromTheGivenStartAndEndsAfterItsDuration) {
    // The person is 5 units to the right of the slide's given start. The steps are taken from the
    // order's two points, so this offset stays to the end: x finishes at 975, not 970.
    CPerson* person = Person(slider, 1005, 510, 0);
    ASSERT_TRUE(person->AddAction(0, kActM25Slide, Slide()));
    StepClock();
    EXPECT_EQ(person->m_cActDir, 10);
    // The first tick started the slide, so 59 steps are done: 1005 - 59 * 0.5 = 975.5 and 510 + 59
    // * 1.5 = 598.5.
    StepClock(59);
    EXPECT_FLOAT_EQ(person->m_fPosX, 975.5f);
    EXPECT_FLOAT_EQ(person->m_fPosY, 598.5f);
    EXPECT_EQ(Calls("OnAction86"), 0);
    // The 61st tick completes the duration, and only now does the hook come.
    StepClock();
    EXPECT_EQ(person->GetActionCount(), 0);
    EXPECT_LE(Off(*person, 975, 600), 5.0f) << "(975, 600), then the nearest free spot";
    EXPECT_EQ(Calls("OnAction86"), 1);
    EXPECT_EQ(hooks->lastUnit, person->m_ppHandle);
}

TEST_F(Cages, ASlideRunsAcrossTheClocksWrapAndWithoutAMission) {
    CPerson* person = Person(slider, 1000, 510, 0);
    // Thirty ticks before the clock goes back to 0, so the wrap falls in the middle of the slide.
    // Elapsed time taken as a plain difference would turn negative there.
    hooks->m_iTicks = kTicksPerDay - 30;
    ASSERT_TRUE(person->AddAction(0, kActM25Slide, Slide()));
    EXPECT_EQ(StepClockUntilIdle(person), 61) << "the start, then 60 ticks";
    EXPECT_LE(Off(*person, 970, 600), 5.0f);

    g_pCurrentMission = nullptr;
    // This slide begins where the last one ended, so its length is checked and its end position is
    // not. With no mission to call, the hook count stays at 1.
    ASSERT_TRUE(person->AddAction(0, kActM25Slide, Slide()));
    EXPECT_EQ(StepClockUntilIdle(person), 61);
    EXPECT_EQ(Calls("OnAction86"), 1);

    // Without a duration the person is put at the end at once.
    g_pCurrentMission = hooks;
    // Moved back to the start, as the person would otherwise already be near the end point and the
    // check would prove nothing.
    person->SetPosition(1000, 510, false, 0);
    ASSERT_TRUE(person->AddAction(0, kActM25Slide, Slide(0)));
    EXPECT_EQ(StepClockUntilIdle(person), 2);
    EXPECT_LE(Off(*person, 970, 600), 5.0f);
    EXPECT_EQ(Calls("OnAction86"), 2);
}

TEST_F(Cages, ASlideSavedHalfwayRunsAgainForItsWholeDuration) {
    CPerson* person = Person(slider, 1000, 510, 0);
    ASSERT_TRUE(person->AddAction(0, kActM25Slide, Slide()));
    // One start tick and 30 steps put the person at about (985, 555).
    StepClock(31);
    // A savegame is read into a cleared world: the slide taken away does not deliver.
    m_pWorld->m_bClearing = 1;
    // Reloading removes the running slide, and a started slide that is removed delivers its person
    // and calls the hook. The clearing flag prevents that; it must be reset before the next tick.
    ASSERT_TRUE(Reload(person));
    m_pWorld->m_bClearing = 0;
    StepClock();
    // One step from the start point, 1000 - 0.5, and not a continuation from 985.
    EXPECT_NEAR(person->m_fPosX, 999.5f, 0.01f) << "back near its start point";
    // With the tick above this makes 60, not 61: the slide was saved as started, so it has no
    // second start tick.
    EXPECT_EQ(StepClockUntilIdle(person), 59);
    EXPECT_EQ(Calls("OnAction86"), 1);
}

// A started slide that is removed early puts its person at the end point and calls the hook, so
// nobody is left halfway. A slide that never started, or one removed while the world is being
// cleared, does neither.
TEST_F(Cages, ASlideTakenFromTheQueueAfterItsStartStillDeliversThePerson) {
    struct Case {
        const char* name;
        int ticks;
        bool clearing;
        int hooked;
    };
    float y = 510;
    for (Case c :
         {Case{"after its start", 10, false, 1}, {"before its start", 0, false, 0}, {"world cleared", 10, true, 0}}) {
        SCOPED_TRACE(c.name);
        // Every case gets its own stretch of map, because the persons of earlier cases stay in the
        // world and could occupy the end point.
        y += 300;
        CPerson* person = Person(slider, 1000, y, 0);
        hooks->calls.clear();
        ASSERT_TRUE(person->AddAction(0, kActM25Slide, ActionArgs().Int(1000).Int(y).Int(970).Int(y + 90).Int(60)));
        // Zero ticks leave the slide queued but not started. Ten are one start tick and nine
        // steps.
        StepClock(c.ticks);
        m_pWorld->m_bClearing = c.clearing;
        person->ClearActions();
        m_pWorld->m_bClearing = 0;
        EXPECT_EQ(Calls("OnAction86"), c.hooked);
        // The two limits are far apart: after nine of 60 steps the person is still about 81 units
        // from the end, while a delivered one is within 5, which leaves room for the search for a
        // free spot.
        if (c.hooked)
            EXPECT_LE(Off(*person, 970, y + 90), 5.0f);
        else
            EXPECT_GT(Off(*person, 970, y + 90), 50.0f);
    }
}

TEST_F(Cages, ASlideRecordWithAPointBeyondTheMapFailsItsReader) {
    CPerson* person = Person(slider, 1000, 510, 0);
    ASSERT_TRUE(person->AddAction(0, kActM25Slide, Slide()));
    StepClock();
    Platform::MemorySink sink;
    {
        Platform::BinaryWriter out(sink);
        ASSERT_TRUE(person->SaveActions(out));
    }
    std::vector<uint8_t> bytes = sink.Data();
    // The end x: seven ints, the done flag and two floats are the record's tail.
    const int32_t far = 1 << 30;
    // The tail is 28 + 1 + 8 = 37 bytes. Skipping two ints, the start x and y, leads to the end x,
    // 29 bytes before the end. A new field in the record's tail would shift this offset.
    std::memcpy(bytes.data() + bytes.size() - 8 - 1 - 7 * 4 + 8, &far, 4);
    person->ClearActions();
    Platform::MemorySource src(bytes);
    Platform::BinaryReader in(src);
    // A refusal may show in the return value or in the reader's state, so either one counts.
    EXPECT_FALSE(person->LoadActions(in) && in.Ok());
}

TEST_F(Cages, TheFactoryBuildsEveryCageNumberFromAnOrderAndForLoading) {
    CObject* cage = MakeObject(cagePart, 1100, 1000);
    CPerson* chimp = Chimp(1000, 1000);
    CBaseObject** t = cage->m_ppHandle;
    // The arguments need the right number and kinds but no sensible values, since none of these
    // actions is ever ticked.
    const std::pair<int32_t, ActionArgs> orders[] = {
        {kActM21CloseCage, ActionArgs().Handle(t)},
        {kActM21OpenCage, ActionArgs().Handle(t)},
        {kActM21LooseLogs, ActionArgs().Handle(t)},
        {kActM21PutBananaIntoCage, ActionArgs().Handle(t)},
        {kActM21EnterCage, ActionArgs().Handle(t).Int(1).Int(2)},
        {kActM21LeaveCage, ActionArgs().Handle(t).Int(1).Int(2)},
        {kActM21Jump, ActionArgs().Int(1).Int(2)},
        {kActM25Slide, Slide()},
    };
    for (const auto& [number, args] : orders) {
        // The caller owns what both factory functions return. The second takes no arguments,
        // because when loading the values come from the record.
        std::unique_ptr<CAction> made(CreateAction(number, chimp->m_ppHandle, args));
        EXPECT_NE(made, nullptr) << number;
        std::unique_ptr<CAction> empty(CreateEmptyAction(number, chimp->m_ppHandle));
        EXPECT_NE(empty, nullptr) << number;
    }
}

} // namespace
} // namespace kv2test

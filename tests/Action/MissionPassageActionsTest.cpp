// The mission passages and trigger actions, with the mission classes made current (their
// levels not started) and a mission that records its hooks.
#include "Action/Actions/MissionPassageActions.h"
#include "Action/RecordingMission.h"
#include "Mission/Mission07.h"
#include "Mission/Mission13.h"
#include "Mission/Mission17.h"
#include "Mission/Mission20.h"
#include "Units/UnitKinds.h"
#include "World/WaitPoint.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace kv2test {
namespace {

// Runs the mission passages and trigger actions on a single person and compares how the order
// ended, the person's layer, place and animation, and what the mission was told. Most tests go
// through RunOnce, which tells a finished order from a cancelled one by a wait queued behind it;
// longer actions are stepped by hand. The current mission is shared state: Current replaces it
// with a real mission class and Recording switches back to the one that counts hooks. Tests that
// use a class mission end with Recording, so that the global does not outlive the mission it
// points at.
class Passages : public RescueTest {
protected:
    void SetUp() override {
        RescueTest::SetUp();
        hooks = UseMission<RecordingMission>();
        unitType = Worker("Policeman");
        // The redirect animation is set by hand, so that the traffic guide test has a distinct
        // pointer to compare with.
        unitType->m_pRedirect = Animation(unitType->m_pAnims, unitType->m_iAnimCount, 2);
    }
    // Makes a mission class current in place of the recording mission.
    template <class T> T* Current() {
        // The fixture owns the new mission and the caller gets a plain pointer. The next call
        // destroys this mission, so a pointer from an earlier call must not be kept across it.
        auto m = std::make_unique<T>();
        T* made = m.get();
        m_pClassMission = std::move(m);
        g_pCurrentMission = made;
        return made;
    }
    // Only the global is switched. The class mission stays alive until the next call of Current or
    // the end of the fixture.
    void Recording() { g_pCurrentMission = hooks; }
    CPerson* Unit(float x, float y, int8_t dir) { return Person(unitType, x, y, dir); }
    // Queues the action with a wait behind it and runs one tick: 1 the action finished,
    // 2 it cancelled the queue, 0 it still runs.
    int32_t RunOnce(CBaseObject* unit, int32_t number, const ActionArgs& args) {
        EXPECT_TRUE(unit->AddAction(0, number, args));
        // The wait is far longer than the one step that follows, so it cannot run out and make a
        // finished order look like a cancelled one.
        unit->AddAction(4, kActWait, ActionArgs().Int(5000));
        Step();
        if (unit->GetActionCount() == 0)
            return 2;
        return unit->GetActionNumber() == kActWait ? 1 : 0;
    }
    // The world's list holds raw pointers. A test that empties the list itself has to delete the
    // points first, as the parliament test does.
    void AddWaitPoint(const char* name, int32_t x, int32_t y) {
        auto* point = new CWaitPoint;
        point->m_pName = name;
        point->m_iX = x;
        point->m_iY = y;
        m_pWorld->m_WaitPoints.push_back(point);
    }

    RecordingMission* hooks = nullptr;
    CPersonType* unitType = nullptr;
    std::unique_ptr<CBaseMission> m_pClassMission;
};

// Tries all combinations of 8 actions, 4 places, right or wrong heading, and own or foreign
// mission, 128 runs in all. An order may pass only when every condition it has is met; otherwise
// the queue is cancelled and the person's layer stays as it was.
TEST_F(Passages, EachStandTestTakesItsToleranceOnBothAxesItsHeadingAndItsMission) {
    // With kAny the action does not depend on the mission class, so it has to pass under the
    // recording mission as well as under a real one.
    enum EMission { kAny, k13, k20 };
    struct Class {
        int32_t number;
        int32_t tolerance;
        EMission mission;
    };
    const Class classes[] = {
        {kActM07EnterBridge, 25, kAny},    {kActM07LeaveBridge, 25, kAny},    {kActM13EnterBuilding, 20, k13},
        {kActM13EnterParliament, 20, k13}, {kActM13LeaveParliament, 20, k13}, {kActM17EnterHole, 30, kAny},
        {kActM17LeaveHole, 30, kAny},      {kActM20FixTransporter, 40, k20},
    };
    // The offset on each axis is k x tolerance + e: just inside, or one past on one axis.
    struct Place {
        int kx, ky, ex, ey;
    };
    // With tolerance 25 the first place is 25 off on both axes and passes, so the axes are tested
    // separately and not as a distance. The third is 26 off on x and the fourth 26 off on y in the
    // other direction; both fail.
    const Place places[] = {{1, 1, 0, 0}, {-1, -1, 0, 0}, {1, 0, 1, 0}, {0, -1, 0, -1}};
    // Entering the parliament leads to pdoor_b and leaving it to pdoor_a. The two are 500 apart,
    // so a person within 210 of one cannot be taken for one at the other.
    AddWaitPoint("pdoor_b", 3000, 3000);
    AddWaitPoint("pdoor_a", 3500, 3000);
    float y = 200;
    for (const Class& c : classes) {
        for (const Place& p : places) {
            for (bool rightHeading : {true, false}) {
                for (bool ownMission : {true, false}) {
                    SCOPED_TRACE(testing::Message()
                                 << c.number << " at " << p.kx << "," << p.ky << "," << p.ex << "," << p.ey
                                 << " heading " << rightHeading << " own mission " << ownMission);
                    CMission20* m20 = nullptr;
                    if (ownMission && c.mission == k13)
                        Current<CMission13>();
                    else if (ownMission && c.mission == k20)
                        m20 = Current<CMission20>();
                    else if (ownMission)
                        Current<CMission17>();
                    else
                        Recording();
                    // The repair also needs the transporter in state 2. Setting it here leaves
                    // place and heading as the only possible reasons for a refusal under this
                    // mission.
                    if (m20)
                        m20->m_iTransporterState = 2;
                    // Every run gets a stand point of its own, 60 further on, because the persons
                    // of earlier runs stay in the world.
                    y += 60;
                    const bool inside = p.ex == 0 && p.ey == 0;
                    CPerson* unit = Unit(static_cast<float>(1000 + p.kx * c.tolerance + p.ex),
                                         y + static_cast<float>(p.ky * c.tolerance + p.ey), rightHeading ? 4 : 5);
                    // Someone leaving the bridge has to start on its layer, 3, so that the change
                    // to 0 can be seen.
                    if (c.number == kActM07LeaveBridge)
                        unit->m_iLayer = 3;
                    ActionArgs args = ActionArgs().Int(1000).Int(static_cast<int32_t>(y)).Int(4);
                    // Entering a building takes two more numbers after the stand point and
                    // heading; the other actions in the table take three.
                    if (c.number == kActM13EnterBuilding)
                        args.Int(1).Int(2);
                    const bool passes = inside && rightHeading && (ownMission || c.mission == kAny);
                    EXPECT_EQ(RunOnce(unit, c.number, args), passes ? 1 : 2);
                    // Entering the bridge or the parliament lifts the person from 0 to 3, and
                    // leaving the bridge brings 3 back to 0. A refused order keeps the starting
                    // layer, so leaving the bridge then expects 3. The remaining actions start and
                    // end on 0 here.
                    int32_t layer = 0;
                    if (c.number == kActM07EnterBridge || c.number == kActM13EnterParliament)
                        layer = passes ? 3 : 0;
                    else if (c.number == kActM07LeaveBridge)
                        layer = passes ? 0 : 3;
                    EXPECT_EQ(unit->m_iLayer, layer);
                    const float offDoor = std::hypot(unit->m_fPosX - 3000, unit->m_fPosY - 3000);
                    // The stand points lie near x 1000, about 2000 from the door, so only a person
                    // who was really moved can be within 210 of it.
                    EXPECT_EQ(offDoor < 210.0f, passes && c.number == kActM13EnterParliament);
                    if (m20) {
                        EXPECT_EQ(m20->m_iTransporterState, passes ? 0 : 2);
                    }
                }
            }
        }
    }
    Recording();
}

TEST_F(Passages, LeavingTheParliamentTakesThePersonOutNearTheOuterDoor) {
    AddWaitPoint("pdoor_a", 3500, 3000);
    Current<CMission13>();
    CPerson* unit = Unit(1000, 1000, 4);
    unit->m_iLayer = 3;
    EXPECT_EQ(RunOnce(unit, kActM13LeaveParliament, ActionArgs().Int(1000).Int(1000).Int(4)), 1);
    EXPECT_EQ(unit->m_iLayer, 0);
    EXPECT_LT(std::hypot(unit->m_fPosX - 3500, unit->m_fPosY - 3000), 210.0f);
    // Without its door's wait point the person stays inside.
    for (CWaitPoint* point : m_pWorld->m_WaitPoints)
        delete point;
    m_pWorld->m_WaitPoints.clear();
    unit->m_iLayer = 3;
    // The person now stands near the outer door, so the order is built from the present position
    // to pass the stand test again. The order then still counts as finished, not cancelled, but
    // the layer stays 3.
    EXPECT_EQ(RunOnce(unit, kActM13LeaveParliament, ActionArgs().Int(IntX(*unit)).Int(IntY(*unit)).Int(4)), 1);
    EXPECT_EQ(unit->m_iLayer, 3);
    Recording();
}

// The stand point allows 10 and not 11: x 1010 enters and 1011 is refused. Heading 7 shows that
// the direction does not matter, unlike in the other passages.
TEST_F(Passages, TheTunnelHidesTheUnitWhateverItsHeadingAndTellsTheMissionOnThe1600thTick) {
    CPerson* unit = Unit(1010, 1000, 7);
    unit->m_bSelected = 1;
    ASSERT_TRUE(unit->AddAction(0, kActM18EnterTunnel, ActionArgs().Int(1000).Int(1000).Int(80000)));
    Step();
    EXPECT_FALSE(unit->m_bVisible);
    EXPECT_FALSE(unit->m_bSelected);
    EXPECT_EQ(unit->m_iLayer, 6);
    // The first step hides the unit. Then 800 and 799 steps, 1599 together, pass without the hook,
    // and the next one calls it. The reload in between shows that the time already spent is kept
    // in the save.
    Step(800);
    ASSERT_TRUE(Reload(unit));
    Step(799);
    EXPECT_EQ(Calls("OnAction115"), 0);
    Step();
    EXPECT_EQ(Calls("OnAction115"), 1);
    EXPECT_EQ(hooks->lastUnit, unit->m_ppHandle);
    EXPECT_EQ(hooks->lastTarget, nullptr);
    EXPECT_EQ(unit->GetActionCount(), 0);
    EXPECT_FALSE(unit->m_bVisible) << "the mission brings it back";

    CPerson* far = Unit(1011, 1500, 4);
    EXPECT_EQ(RunOnce(far, kActM18EnterTunnel, ActionArgs().Int(1000).Int(1500).Int(80000)), 2);
    EXPECT_TRUE(far->m_bVisible);
}

TEST_F(Passages, TheTyreIsChangedOnlyOnAFlatTyreAndTheTransporterStops) {
    CMission20* mission = Current<CMission20>();
    CCar* transporter = MakeCar(Car("Transporter"), 1200, 1000, 0);
    mission->m_hTransporter = {transporter->m_ppHandle, transporter->m_iId};
    // The long wait gives the transporter something to be stopped from: its action count stays 1
    // after the refused order and drops to 0 after the repair.
    transporter->AddAction(0, kActWait, ActionArgs().Int(10000));
    mission->m_iTransporterState = 0;
    CPerson* unit = Unit(1000, 1000, 4);
    EXPECT_EQ(RunOnce(unit, kActM20FixTransporter, ActionArgs().Int(1000).Int(1000).Int(4)), 2);
    EXPECT_FALSE(help.m_pMessage.has_value());
    EXPECT_EQ(transporter->GetActionCount(), 1);

    mission->m_iTransporterState = 2;
    EXPECT_EQ(RunOnce(unit, kActM20FixTransporter, ActionArgs().Int(1000).Int(1000).Int(4)), 1);
    EXPECT_EQ(mission->m_iTransporterState, 0);
    EXPECT_EQ(transporter->GetActionCount(), 0);
    ASSERT_TRUE(help.m_pMessage.has_value());
    EXPECT_EQ(*help.m_pMessage, "Reifen gewechselt!");

    // A transporter gone from the world is not reached.
    m_pWorld->DeleteCar(transporter->m_ppHandle, false);
    // The mission still holds the handle and id of the deleted car. The repair has to finish and
    // clear the state without reaching for it.
    mission->m_iTransporterState = 2;
    EXPECT_EQ(RunOnce(unit, kActM20FixTransporter, ActionArgs().Int(1000).Int(1000).Int(4)), 1);
    EXPECT_EQ(mission->m_iTransporterState, 0);
    Recording();
}

TEST_F(Passages, TheBlackmailerThrowsAtTheEndOfUseOnlyInHisMissionFreeAndUnhurt) {
    CPerson* man = Unit(1000, 1000, 0);
    EXPECT_EQ(RunOnce(man, kActM07ThrowCover, ActionArgs()), 2) << "not in mission 7";

    CMission07* mission = Current<CMission07>();
    // The mission knows its man by handle and id together. Without this the order would have no
    // blackmailer to act for.
    mission->m_hBlackmailer = {man->m_ppHandle, man->m_iId};
    // No wait is queued behind this order, because StepUntilIdle below needs the queue to run
    // empty.
    ASSERT_TRUE(man->AddAction(0, kActM07ThrowCover));
    Step();
    EXPECT_EQ(man->m_cActDir, 6);
    EXPECT_EQ(man->m_pActAnim, unitType->m_pUse);
    Step();
    // The state changes only when the USE animation has played to its end; after two steps it is
    // still 0, and it becomes 15 when the order is done.
    EXPECT_EQ(mission->m_iBlackmailerState, 0) << "before the last frame of USE";
    EXPECT_GT(StepUntilIdle(man), 0);
    EXPECT_EQ(mission->m_iBlackmailerState, 15);
    EXPECT_EQ(man->m_pActAnim, unitType->m_pStand);

    mission->m_iBlackmailerState = 0;
    // The mission and the man are the same as in the successful throw, so the medical state is
    // what cancels the order this time.
    man->m_iMedicalState = 1;
    EXPECT_EQ(RunOnce(man, kActM07ThrowCover, ActionArgs()), 2);
    EXPECT_EQ(mission->m_iBlackmailerState, 0);
    Recording();
}

TEST_F(Passages, TheRopeGoesDownToATargetWithin250AndALoadedOneEndsAtOnce) {
    CPerson* unit = Unit(1000, 1000, 4);
    CPerson* near = Injured(1250, 1000);
    ASSERT_TRUE(unit->AddAction(0, kActM03UseRope, ActionArgs().Handle(near->m_ppHandle)));
    Step(2);
    EXPECT_EQ(unit->m_pActAnim, unitType->m_pUse);
    StepUntilIdle(unit);
    EXPECT_EQ(Calls("OnAction141"), 1);
    EXPECT_EQ(hooks->lastTarget, near->m_ppHandle);

    CPerson* far = Injured(1000, 1251);
    // At 251 the target is one unit too far. The order ends as finished, not cancelled, so the
    // hook count, still 1, is what shows that no rope went down.
    EXPECT_EQ(RunOnce(unit, kActM03UseRope, ActionArgs().Handle(far->m_ppHandle)), 1);
    EXPECT_EQ(Calls("OnAction141"), 1);

    // The wait keeps the rope order unstarted while the unit is reloaded. The target is the one
    // that was in reach before, so the missing second call comes from the loading and not from the
    // distance.
    ASSERT_TRUE(unit->AddAction(0, kActWait, ActionArgs().Int(100)));
    ASSERT_TRUE(unit->AddAction(4, kActM03UseRope, ActionArgs().Handle(near->m_ppHandle)));
    ASSERT_TRUE(Reload(unit));
    StepUntilIdle(unit);
    EXPECT_EQ(Calls("OnAction141"), 1) << "the order must be given again";
}

TEST_F(Passages, TheTrafficGuideRedirectsUntilReplacedTellingTheMissionEveryTick) {
    CPerson* guide = Unit(1000, 1000, 4);
    ASSERT_TRUE(guide->AddAction(0, kActM04Redirect));
    Step();
    EXPECT_EQ(guide->m_pActAnim, unitType->m_pGoDown);
    // The first step only starts the kneeling animation and calls no hook. Each of the next 40
    // steps calls it once, also during the change to the redirect animation, and the order is
    // still active afterwards.
    for (int n = 0; n < 40; ++n)
        Step();
    EXPECT_EQ(guide->m_pActAnim, unitType->m_pRedirect);
    EXPECT_EQ(guide->m_iPlayMode, 1);
    EXPECT_EQ(Calls("OnAction76"), 40);
    EXPECT_EQ(guide->GetActionNumber(), kActM04Redirect);
}

TEST_F(Passages, AGateIsWorkedOnTheSecondTickAndALoadedOrderEndsWithoutTheHook) {
    CObject* gate = MakeObject(Object("gate", "misc"), 1100, 1000);
    CPerson* unit = Unit(1000, 1000, 4);
    ASSERT_TRUE(unit->AddAction(0, kActUseDoor, ActionArgs().Handle(gate->m_ppHandle)));
    Step();
    EXPECT_EQ(Calls("OnAction109"), 0);
    Step();
    EXPECT_EQ(Calls("OnAction109"), 1);
    EXPECT_EQ(hooks->lastTarget, gate->m_ppHandle);

    // The order is reloaded before its first step. It then ends in one step, where a fresh one
    // needs two to work the gate, and the count stays at 1.
    ASSERT_TRUE(unit->AddAction(0, kActUseDoor, ActionArgs().Handle(gate->m_ppHandle)));
    ASSERT_TRUE(Reload(unit));
    EXPECT_EQ(StepUntilIdle(unit), 1);
    EXPECT_EQ(Calls("OnAction109"), 1);
}

// Checks that every passage number can be built both from an order and empty for loading. None of
// the actions is run, so the unit's own handle can stand in as the target and the numbers need not
// be a real stand point.
TEST_F(Passages, TheFactoryBuildsEveryPassageNumberFromAnOrderAndForLoading) {
    CPerson* unit = Unit(1000, 1000, 4);
    CBaseObject** t = unit->m_ppHandle;
    const ActionArgs three = ActionArgs().Int(1).Int(2).Int(3);
    const std::pair<int32_t, ActionArgs> orders[] = {
        {kActM07EnterBridge, three},
        {kActM07LeaveBridge, three},
        {kActM13EnterBuilding, ActionArgs().Int(1).Int(2).Int(3).Int(4).Int(5)},
        {kActM13EnterParliament, three},
        {kActM13LeaveParliament, three},
        {kActM17EnterHole, three},
        {kActM17LeaveHole, three},
        {kActM18EnterTunnel, three},
        {kActM20FixTransporter, three},
        {kActM07ThrowCover, ActionArgs()},
        {kActM03UseRope, ActionArgs().Handle(t)},
        {kActM04Redirect, ActionArgs()},
        {kActUseDoor, ActionArgs().Handle(t)},
    };
    for (const auto& [number, args] : orders) {
        std::unique_ptr<CAction> made(CreateAction(number, t, args));
        EXPECT_NE(made, nullptr) << number;
        std::unique_ptr<CAction> empty(CreateEmptyAction(number, t));
        EXPECT_NE(empty, nullptr) << number;
    }
}

} // namespace
} // namespace kv2test

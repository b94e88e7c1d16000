/*
 * Puts a ladder vehicle, a house and some persons into a test world and runs their orders tick by
 * tick, comparing positions, layers, frames and mission hooks with fixed numbers. A ride begins in
 * the person's queue: the entering action checks the places, then hands the ride over to the
 * vehicle's queue, so the tests watch the vehicle to see how it goes. Rides into and out of the
 * house need the vehicle set up there first. The light mast, the action factory and the saved
 * records are tested on the same fixture.
 */
#include "Action/Actions/LadderActions.h"
#include "Action/RescueFixture.h"
#include "Units/UnitKinds.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using kv2test::CountingMission;
using kv2test::RescueTest;

namespace {

// Keeps the arguments of the ladder hooks.
class LadderMission : public CountingMission {
public:
    // The direction is kept here because Count takes just the two handles; those can be read back
    // as lastUnit and lastTarget.
    void OnAction93(CBaseObject** unit, CBaseObject** target, int32_t direction) override {
        Count("OnAction93", unit, target);
        lastDirection = direction;
    }
    // The persons are collected in call order, since lastTarget holds the latest one and a ride
    // with a led person calls the hook once per person.
    void OnAction92(CBaseObject** unit, CBaseObject** person) override {
        Count("OnAction92", unit, person);
        persons.push_back(person);
    }
    void OnAction91(CBaseObject** unit, CBaseObject** person) override {
        Count("OnAction91", unit, person);
        persons.push_back(person);
    }
    // Starts at -1, which is neither 0 (up) nor 1 (down), so a hook that was not called cannot
    // pass for a direction.
    int32_t lastDirection = -1;
    std::vector<CBaseObject**> persons;
};

// 255 in a signed byte is -1, and the draw level is compared in that form.
constexpr int8_t kRidingVehicle = static_cast<int8_t>(255);

class Ladder : public RescueTest {
protected:
    // The base fixture is set up first, because the mission, types and units are made on top of
    // it. The house stands at 1000,800 and the vehicle at 1000,1000 with heading 0; the expected
    // coordinates below follow from these places.
    void SetUp() override {
        RescueTest::SetUp();
        ladderMission = UseMission<LadderMission>();
        ladderType = Car("F106", 0);
        // With 19 frames UP ends at frame 18, and with 8 frames DOWN ends at frame 7. Raise and
        // the ride tests use these last frames as the upper and lower posture, so the counts must
        // change together with them.
        ladderType->m_pUp = Animation(ladderType->m_pAnims, ladderType->m_iAnimCount, 19);
        ladderType->m_pDown = Animation(ladderType->m_pAnims, ladderType->m_iAnimCount, 8);
        workerType = Worker("Firefighter");
        house = House(1000, 800, kHouseOpen);
        vehicle = MakeCar(ladderType, 1000, 1000, 0);
    }
    // Sets the vehicle up at the house from the spot it already stands on. An ASSERT that fails in
    // here leaves this helper and not the calling test, which then goes on with a vehicle that is
    // not set up.
    void Install() {
        ASSERT_TRUE(
            vehicle->AddAction(0, kActF106Install, ActionArgs().Handle(house->m_ppHandle).Int(1000).Int(1000).Int(0)));
        ASSERT_GT(TickUntilIdle(vehicle, 100), 0);
        ASSERT_EQ(vehicle->m_bInstalled, 1);
    }
    // Builds the entering order: direction 0 goes up into the house, 1 goes down out of it. It
    // takes the person's place and facing at the moment of the call, so call it while the person
    // stands where the order should expect them.
    ActionArgs Enter(int32_t direction, const CPerson& p) {
        return ActionArgs().Byte(direction).Handle(vehicle->m_ppHandle).Int(IntX(p)).Int(IntY(p)).Int(p.m_cActDir);
    }
    // The rider's point for the current frame: the table's offset over the vehicle's frame.
    void ExpectRiderAt(const CPerson& p, int32_t ox, int32_t oy) {
        EXPECT_EQ(IntX(p), TruncToInt(vehicle->m_fDrawX) + ox);
        EXPECT_EQ(IntY(p), TruncToInt(vehicle->m_fDrawY) + oy);
    }
    // The ladder in its upper posture: UP at its last frame.
    void Raise() {
        vehicle->SetAnimation(ladderType->m_pUp);
        vehicle->m_iFrame = 18;
        vehicle->m_iPlayMode = 3;
    }
    // Ties the two together from both sides, by handle and by id, without queueing any action for
    // it.
    void Lead(CPerson& leader, CPerson& led) {
        leader.m_hLed = led.m_ppHandle;
        leader.m_iLedId = led.m_iId;
        led.m_hLeader = leader.m_ppHandle;
        led.m_iLeaderId = leader.m_iId;
    }

    LadderMission* ladderMission = nullptr;
    CCarType* ladderType = nullptr;
    CPersonType* workerType = nullptr;
    CHouse* house = nullptr;
    CCar* vehicle = nullptr;
};

TEST(LadderRider, TheTablesGiveTheOffsetOfEachFrameAndTheirLastRowAfterwards) {
    struct Case {
        bool up, dir14;
        int32_t frame, x, y;
    };
    // Frames past the end give the last row: UP at 25 equals UP at 18, and DOWN at 8 or 30 equals
    // DOWN at 7. The row for UP, not direction 14, frame 11 is 20,15, the offset the ride tests
    // expect of a vehicle with heading 0.
    const Case cases[] = {{true, true, 0, 10, 14},   {true, true, 18, 104, 4},  {true, true, 25, 104, 4},
                          {true, false, 0, 12, 53},  {true, false, 18, 27, 6},  {true, false, 11, 20, 15},
                          {false, true, 0, 12, 22},  {false, true, 7, 12, 36},  {false, true, 8, 12, 36},
                          {false, false, 0, 12, 55}, {false, false, 7, 12, 90}, {false, false, 30, 12, 90}};
    for (const Case& c : cases) {
        // No expected value is negative, so an output that is left unwritten shows up as -1.
        int32_t x = -1, y = -1;
        GetLadderRiderOffset(c.up, c.dir14, c.frame, &x, &y);
        EXPECT_EQ(x, c.x) << c.up << c.dir14 << c.frame;
        EXPECT_EQ(y, c.y) << c.up << c.dir14 << c.frame;
    }
}

TEST_F(Ladder, TheLadderIsSetUpWithinTwentyUnitsAndThenOffersPackingUpAndTheCrew) {
    // The refused distance comes first: 21 leaves the vehicle as it was, then 20 sets it up, and
    // the checks after the loop read that installed state.
    for (int32_t off : {21, 20}) {
        SCOPED_TRACE(off);
        vehicle->SetPosition(static_cast<float>(1000 + off), 1000, false, 0);
        vehicle->SetupSkills();
        ASSERT_TRUE(
            vehicle->AddAction(0, kActF106Install, ActionArgs().Handle(house->m_ppHandle).Int(1000).Int(1000).Int(0)));
        TickUntilIdle(vehicle, 100);
        EXPECT_EQ(vehicle->m_bInstalled, off == 20 ? 1 : 0);
    }
    EXPECT_EQ(vehicle->m_hInstalledAt, house->m_ppHandle);
    EXPECT_EQ(vehicle->m_pActAnim, ladderType->m_pUp);
    ASSERT_EQ(vehicle->m_iSkillCount, 2);
    // Names asked for before the set-up come earlier in the list, so the two new skills are read
    // from its end.
    ASSERT_GE(skillsAsked.size(), 2u);
    EXPECT_EQ(skillsAsked[skillsAsked.size() - 2], "Skill_F106Deinstall");
    EXPECT_EQ(skillsAsked.back(), "Skill_CrewGetOut");
    EXPECT_EQ(vehicle->m_aiSounds[0][0], 36);
    EXPECT_EQ(vehicle->m_aiSounds[0][1], 37);
    EXPECT_EQ(vehicle->m_aiSounds[1][0], 20);
    EXPECT_EQ(vehicle->m_aiSounds[1][1], 21);
    // A set-up vehicle read back from a savegame offers the same two.
    vehicle->SetupSkills();
    EXPECT_EQ(vehicle->m_iSkillCount, 2);

    ASSERT_TRUE(vehicle->AddAction(0, kActF106Deinstall));
    TickUntilIdle(vehicle, 5);
    EXPECT_EQ(vehicle->m_bInstalled, 0);
    EXPECT_EQ(vehicle->m_hInstalledAt, nullptr);
    // Packing up resets handle and id together, and the skill count goes above the two that a
    // set-up vehicle offers.
    EXPECT_EQ(vehicle->m_iInstalledAtId, -1);
    EXPECT_GT(vehicle->m_iSkillCount, 2);
}

TEST_F(Ladder, APersonIsCarriedUpTheLadderIntoTheHouseAtItsLastDoor) {
    Install();
    // Starts from the lower posture, DOWN's last frame, because setting up leaves the vehicle on
    // UP. The ride therefore has to run through both animations.
    vehicle->SetAnimation(ladderType->m_pDown);
    vehicle->m_iFrame = 7;
    CPerson* rider = Person(workerType, 1012, 1030, 4);
    ASSERT_TRUE(rider->AddAction(0, kActEnterF106Ladder, Enter(0, *rider)));
    // One step is enough for the rider's action to check the places, call the hook, queue the ride
    // on the vehicle and finish.
    Step();
    EXPECT_EQ(rider->GetActionCount(), 0);
    EXPECT_EQ(Calls("OnAction93"), 1);
    EXPECT_EQ(mission->lastUnit, rider->m_ppHandle);
    EXPECT_EQ(mission->lastTarget, vehicle->m_ppHandle);
    EXPECT_EQ(ladderMission->lastDirection, 0);
    ASSERT_EQ(vehicle->GetActionNumber(), kActF106LeaveDown);

    // DOWN back to rest, then UP to the house, the rider on the ladder's point.
    bool sawUp = false;
    // The bound of 100 steps turns a ride that never ends into a failed check on the action count
    // below.
    for (int n = 0; n < 100 && vehicle->GetActionCount() > 0; ++n) {
        Step();
        // The step that ends the ride has already put the rider into the house, so the ladder's
        // points no longer apply to them.
        if (vehicle->GetActionCount() == 0)
            break;
        // Frame 11 is sampled because its offset 20,15 is also in the table test. While riding,
        // the rider's draw level is 1 and the vehicle's is -1; both return to 0 at the end.
        if (vehicle->m_pActAnim == ladderType->m_pUp && vehicle->m_iFrame == 11) {
            sawUp = true;
            ExpectRiderAt(*rider, 20, 15);
            EXPECT_EQ(vehicle->m_cDrawLevel, kRidingVehicle);
            EXPECT_EQ(rider->m_cDrawLevel, 1);
        }
        if (vehicle->m_pActAnim == ladderType->m_pDown && vehicle->m_iFrame == 3)
            ExpectRiderAt(*rider, 12, 70);
    }
    EXPECT_TRUE(sawUp);
    EXPECT_EQ(vehicle->GetActionCount(), 0);
    // Layer 2 goes with being in a house, layer 0 with standing outside. The door point is
    // 1050,800, which is 50 to the right of the house's own position.
    EXPECT_EQ(rider->m_iLayer, 2);
    EXPECT_EQ(rider->GetHouse(), house);
    EXPECT_EQ(rider->m_iDoor, 1);
    EXPECT_EQ(rider->m_cActDir, 12);
    EXPECT_EQ(IntX(*rider), 1050);
    EXPECT_EQ(IntY(*rider), 800);
    EXPECT_EQ(Calls("OnAction92"), 1);
    EXPECT_EQ(mission->lastUnit, vehicle->m_ppHandle);
    EXPECT_EQ(mission->lastTarget, rider->m_ppHandle);
    EXPECT_EQ(vehicle->m_cDrawLevel, 0);
    EXPECT_EQ(rider->m_cDrawLevel, 0);
}

TEST_F(Ladder, ARiderWhoseDoorIsBlockedStepsFourUnitsOutwardAtATime) {
    Install();
    // The stone stands on the door point and on layer 2, the layer the rider arrives on, so it
    // blocks the first try.
    Stone(1050, 800, 40, 2);
    CPerson* rider = Person(workerType, 1012, 1030, 4);
    // The ride is queued straight on the vehicle, which leaves out the rider's entering action and
    // its place checks.
    vehicle->AddAction(0, kActF106LeaveDown, ActionArgs().Handle(rider->m_ppHandle).Int(1012).Int(1030).Int(4));
    ASSERT_GT(StepUntilIdle(vehicle), 0);
    EXPECT_EQ(rider->m_iLayer, 2);
    // Door direction 12 runs towards -x: tries at 1050, 1046, 1042, ...
    EXPECT_LT(IntX(*rider), 1050);
    // Stopping at 1046 gives 4 % 4 = 0; stopping at 1045 would give 5 % 4 = 1 and fail.
    EXPECT_EQ((1050 - IntX(*rider)) % 4, 0);
    EXPECT_EQ(IntY(*rider), 800);
}

TEST_F(Ladder, WithoutAHouseOrDoorsTheRiderStepsOffAsAtTheFoot) {
    // Install is left out here, so the vehicle is tied to no house although one stands nearby, and
    // the rider ends on layer 0.
    CPerson* rider = Person(workerType, 1012, 1030, 4);
    vehicle->AddAction(0, kActF106LeaveDown, ActionArgs().Handle(rider->m_ppHandle).Int(1012).Int(1030).Int(4));
    ASSERT_GT(StepUntilIdle(vehicle), 0);
    EXPECT_EQ(rider->m_iLayer, 0);
    EXPECT_EQ(rider->GetHouse(), nullptr);
    EXPECT_EQ(rider->m_cDrawLevel, 0);
}

TEST_F(Ladder, APersonClimbingDownWithALedPersonBringsBothDown) {
    Install();
    Raise();
    // The rider stands on the door point where a ride up ends, and the led person 6 units below.
    // Both must be in the house before the order, since leaving it is part of what is checked.
    CPerson* rider = Person(workerType, 1050, 800, 12);
    CPerson* led = Person(PersonType("Civil - Woman"), 1050, 806, 12, kRoleCivilian);
    rider->SetInHouse(house->m_ppHandle);
    led->SetInHouse(house->m_ppHandle);
    Lead(*rider, *led);
    ASSERT_TRUE(rider->AddAction(0, kActEnterF106Ladder, Enter(1, *rider)));
    Step();
    EXPECT_EQ(ladderMission->lastDirection, 1);
    // The names tell where a ride starts: LeaveUp takes the persons from the top to the ground,
    // and LeaveDown behind it runs from the bottom to the top, here without a rider.
    ASSERT_EQ(vehicle->GetActionCount(), 2);
    EXPECT_EQ(vehicle->GetActionNumber(), kActF106LeaveUp);
    EXPECT_EQ(vehicle->GetLastActionNumber(), kActF106LeaveDown);

    Step();
    EXPECT_EQ(rider->m_iLayer, 0) << "out of the house";
    EXPECT_EQ(led->m_iLayer, 0);
    EXPECT_EQ(rider->GetLed(), nullptr) << "the lead ends for the ride";
    bool checked = false;
    // Stops when LeaveUp gives way to the queued LeaveDown, so the persons are checked before the
    // empty ride moves the ladder again.
    while (vehicle->GetActionNumber() == kActF106LeaveUp) {
        if (vehicle->m_pActAnim == ladderType->m_pUp && vehicle->m_iFrame == 11 && !checked) {
            checked = true;
            ExpectRiderAt(*rider, 20, 15);
            // The led person rides 6 units right of and 6 below the rider: 20 + 6 = 26 and 15 + 6
            // = 21.
            ExpectRiderAt(*led, 26, 21);
        }
        Step();
    }
    EXPECT_TRUE(checked);
    // The hook comes once per person, the leader first.
    EXPECT_EQ(Calls("OnAction91"), 2);
    ASSERT_EQ(ladderMission->persons.size(), 2u);
    EXPECT_EQ(ladderMission->persons[0], rider->m_ppHandle);
    EXPECT_EQ(ladderMission->persons[1], led->m_ppHandle);
    EXPECT_EQ(mission->lastUnit, vehicle->m_ppHandle);
    EXPECT_EQ(rider->m_cDrawLevel, 0);
    EXPECT_EQ(led->m_cDrawLevel, 0);
    EXPECT_EQ(vehicle->m_cDrawLevel, 0);
    EXPECT_EQ(rider->GetCollisionAt(rider->m_fPosX, rider->m_fPosY, -1, -1), nullptr) << "on a free place";
    EXPECT_EQ(led->GetCollisionAt(led->m_fPosX, led->m_fPosY, -1, -1), nullptr);
    // The lead comes back through the partner's lead-away order, once that action exists.
    if (HasActionClass(kActLeadAway)) {
        EXPECT_EQ(led->GetActionNumber(), kActLeadAway);
    }

    // The empty ride brings the ladder back up.
    ASSERT_GT(StepUntilIdle(vehicle), 0);
    EXPECT_EQ(vehicle->m_pActAnim, ladderType->m_pUp);
    EXPECT_EQ(vehicle->m_iFrame, 18);
}

TEST_F(Ladder, AStepOntoTheLadderNeedsTheVehicleAndThePersonWhereTheOrderLeftThem) {
    Install();
    CPerson* rider = Person(workerType, 1012, 1030, 4);
    struct Case {
        const char* what;
        float vehicleX;
        int8_t vehicleDir;
        float personX;
        int8_t personDir;
        bool queued;
    };
    // Positions may differ by up to 10, while any change of direction refuses the step. In the
    // last case both have moved by exactly 10, and the ride is still queued.
    const Case cases[] = {{"vehicle moved 11", 1011, 0, 1012, 4, false},
                          {"vehicle turned", 1000, 1, 1012, 4, false},
                          {"person moved 11", 1000, 0, 1023, 4, false},
                          {"person turned", 1000, 0, 1012, 5, false},
                          {"within 10", 1010, 0, 1022, 4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vehicle->ClearActions();
        vehicle->SetPosition(1000, 1000, false, 0);
        vehicle->SetDirection(0);
        rider->SetPosition(1012, 1030, false, 0);
        rider->SetDirection(4);
        // The order is made before anything moves, so it expects the person at 1012,1030 facing 4
        // and the vehicle at 1000 with heading 0.
        ASSERT_TRUE(rider->AddAction(0, kActEnterF106Ladder, Enter(0, *rider)));
        vehicle->SetPosition(c.vehicleX, 1000, false, 0);
        vehicle->SetDirection(c.vehicleDir);
        rider->SetPosition(c.personX, 1030, false, 0);
        rider->SetDirection(c.personDir);
        Step();
        EXPECT_EQ(vehicle->GetActionNumber() == kActF106LeaveDown, c.queued);
    }
}

TEST_F(Ladder, ARideSavedHalfWayAndAStepQueuedBehindAWalkGoOn) {
    Install();
    CPerson* rider = Person(workerType, 1012, 1030, 4);
    ASSERT_TRUE(rider->AddAction(0, kActWait, ActionArgs().Int(100)));
    // The step goes in behind the wait, at index 1, and is saved before it has started. Its places
    // must come back from the record, not from a new look at the world.
    ASSERT_TRUE(rider->AddAction(4, kActEnterF106Ladder, Enter(0, *rider)));
    ASSERT_TRUE(Reload(rider));
    auto* step = dynamic_cast<CAction_EnterF106Ladder*>(rider->GetAction(1));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->m_hVehicle, vehicle->m_ppHandle);
    EXPECT_EQ(step->m_iVehicleId, vehicle->m_iId);
    // Entries 0 to 2 are the person's x, y and facing from the order. Entries 3 and 5 match the
    // vehicle's x and heading, which Enter does not pass in, so the action reads them from the
    // vehicle itself.
    EXPECT_EQ(step->m_aiPlaces[0], 1012);
    EXPECT_EQ(step->m_aiPlaces[1], 1030);
    EXPECT_EQ(step->m_aiPlaces[2], 4);
    EXPECT_EQ(step->m_aiPlaces[3], 1000);
    EXPECT_EQ(step->m_aiPlaces[5], 0);
    EXPECT_EQ(step->m_bDirection, 0);
    ASSERT_GT(StepUntilIdle(rider), 0);
    ASSERT_EQ(vehicle->GetActionNumber(), kActF106LeaveDown);

    while (!(vehicle->m_pActAnim == ladderType->m_pUp && vehicle->m_iFrame >= 5))
        Step();
    // The vehicle's queue is replaced while the ride is under way. The loaded ride must still know
    // its rider, or the rider would not end up in the house.
    ASSERT_TRUE(Reload(vehicle));
    ASSERT_GT(StepUntilIdle(vehicle), 0);
    EXPECT_EQ(rider->m_iLayer, 2);
    EXPECT_EQ(rider->GetHouse(), house);
}

// ---- the light mast ----

TEST_F(Ladder, TheMastIsRaisedWithinReachPlusFiftyAndLoweredAgain) {
    CCarType* mast = Car("F120", 4);
    CCarType* lit = Car("F120Light", 4);
    // The order's reach is 150, and 150 + 50 = 200 is the last distance that works; at 201 the car
    // keeps its type.
    for (int32_t distance : {201, 200}) {
        SCOPED_TRACE(distance);
        CCar* car = MakeCar(mast, 1000, 1000, 0);
        ASSERT_TRUE(car->AddAction(0, kActF120Light, ActionArgs().Int(1000 + distance).Int(1000).Int(150)));
        TickUntilIdle(car, 100);
        EXPECT_EQ(car->m_pType->m_pName, distance == 200 ? "F120Light" : "F120");
        if (distance == 200) {
            EXPECT_EQ(car->m_pActAnim, lit->m_pStand);
            // The type changes back on the first tick while the mast's UP still plays; the
            // standing animation follows once the action is done.
            ASSERT_TRUE(car->AddAction(0, kActF120LightOff));
            Tick();
            EXPECT_EQ(car->m_pType->m_pName, "F120");
            EXPECT_EQ(car->m_pActAnim, mast->m_pUp);
            EXPECT_GT(TickUntilIdle(car, 100), 0);
            EXPECT_EQ(car->m_pActAnim, mast->m_pStand);
        }
    }
}

} // namespace

namespace {

TEST_F(Ladder, TheFactoryBuildsEveryNumberFromAnOrderAndForLoading) {
    // A null rider will do, because the rides are built here and never run.
    const ActionArgs ride = ActionArgs().Handle(nullptr).Int(1).Int(2).Int(3);
    const std::pair<int32_t, ActionArgs> orders[] = {
        {kActF106Install, ActionArgs().Handle(house->m_ppHandle).Int(1).Int(2).Int(3)},
        {kActF106Deinstall, ActionArgs()},
        {kActEnterF106Ladder, ActionArgs().Byte(1).Handle(vehicle->m_ppHandle).Int(1).Int(2).Int(3)},
        {kActF106LeaveDown, ride},
        {kActF106LeaveUp, ride},
        {kActF120Light, ActionArgs().Int(1).Int(2).Int(3)},
        {kActF120LightOff, ActionArgs()},
    };
    // An order needs the factory with arguments, a savegame needs the empty form that is filled
    // from the record. A number known to one of them alone would work in play but not after
    // loading, or the other way round.
    for (const auto& [number, args] : orders) {
        std::unique_ptr<CAction> made(CreateAction(number, vehicle->m_ppHandle, args));
        EXPECT_NE(made, nullptr) << number;
        std::unique_ptr<CAction> empty(CreateEmptyAction(number, vehicle->m_ppHandle));
        EXPECT_NE(empty, nullptr) << number;
    }
}

TEST_F(Ladder, AStepRecordWithADirectionOtherThanUpOrDownFails) {
    CPerson* rider = Person(workerType, 1012, 1030, 4);
    ASSERT_TRUE(rider->AddAction(0, kActEnterF106Ladder, Enter(1, *rider)));
    Platform::MemorySink sink;
    {
        Platform::BinaryWriter out(sink);
        ASSERT_TRUE(rider->SaveActions(out));
    }
    std::vector<uint8_t> bytes = sink.Data();
    // The direction is the record's last byte. Checking for the 1 passed to Enter makes sure that
    // the right byte is changed, should the record's layout ever grow.
    ASSERT_EQ(bytes.back(), 1);
    bytes.back() = 2;
    rider->ClearActions();
    Platform::MemorySource src(bytes);
    Platform::BinaryReader in(src);
    // A bad record may show in the return value or in the reader's state, so loading counts as
    // successful only if both are good.
    EXPECT_FALSE(rider->LoadActions(in) && in.Ok());
}

} // namespace

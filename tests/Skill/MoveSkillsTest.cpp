/*
 * Checks the movement skills of units by asking a skill whether it can be applied, applying it,
 * and reading back what landed in the unit's action queue. A test builds its units in the
 * fixture's world and places the click: `mouse` is the point the checks judge, `order` the point
 * the queued move goes to. CanApply answers for a target and a unit, Apply fills the queue, and
 * Numbers and Orders return the action numbers and their values and handles. Both points and the
 * current mission are shared state that stays set until changed, so the order of the steps within
 * a test matters.
 */
#include "Skill/SkillFixture.h"

#include "Mission/Mission03.h"
#include "Mission/Mission07.h"
#include "Mission/Mission13.h"
#include "Mission/Mission20.h"
#include "Units/Emitter.h"

namespace kv2test {
namespace {

// Action numbers as they are expected back from Numbers. They are literals of their own, so
// renumbering an action means changing them here too; 34, 45 and 89 are used in the tests without
// a name.
constexpr int32_t kGo = 143, kStraight = 144, kTurn = 147, kEnterCar = 5, kOpenDoors = 9, kOpenRearDoor = 10,
                  kCrewGetOut = 16, kReturnToBase = 22, kHeliLanding = 35, kHeliTakeOff = 36, kHeliObserve = 37,
                  kEnterHouse = 41, kF106Install = 87, kF106LeaveUp = 91, kF106LeaveDown = 92, kWaitForCar = 142;

using MoveSkills = SkillTest;

// One click is judged for three kinds of unit, with no target object, so the answer has to come
// from the ground under `mouse`. The boat differs from the other two outside the zones: they may
// go there, while it needs a zone that lets it pass.
TEST_F(MoveSkills, GoOnTheGroundAsksTheSceneryZonesUnderTheMouse) {
    Zone(1000, 1000, 40, 0);  // blocks every class
    Zone(2000, 1000, 40, 50); // lets every class pass
    CCarType* boat = CarType("F115", 16);
    CCarType* engine = CarType("F101", 1);
    struct Case {
        // Text for the trace, the clicked point, and the expected answer for each unit. The last
        // row goes up to 2000000000, just under the 32-bit signed limit of 2147483647, so the
        // lookup must also cope with points far off the grid.
        const char* what;
        SSkillPoint m;
        bool person, road, boat;
    } cases[] = {
        {"zone of value 0", {1000, 1000}, false, false, false},
        {"passable zone", {2000, 1000}, true, true, true},
        {"outside every zone", {3000, 1000}, true, true, false},
        {"outside the grid", {-70, 20000}, true, true, false},
        {"far outside the grid", {2000000000, -2000000000}, true, true, false},
    };
    CPerson* person = Make("Firefighter", kRolePlayer, 500, 500);
    CCar* road = Car(engine, 2, 600, 600);
    CCar* ship = Car(boat, 2, 700, 700);
    // The click has to be set before the three questions, since no target is passed that could
    // stand for the place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mouse = c.m;
        EXPECT_EQ(Skill(SkillSlotOf<CSkill_Go>())->CanApply(nullptr, person->m_ppHandle), c.person);
        EXPECT_EQ(Skill(SkillSlotOf<CSkill_Go>())->CanApply(nullptr, road->m_ppHandle), c.road);
        EXPECT_EQ(Skill(SkillSlotOf<CSkill_Go>())->CanApply(nullptr, ship->m_ppHandle), c.boat);
    }
}

// Each refusal is meant to have one cause. The tunnel is accepted first without a mission, so its
// later refusal comes from mission 18 and not from its place or terrain.
TEST_F(MoveSkills, GoRefusesTargetsByMissionKindAndState) {
    CPerson* person = Make("Firefighter", kRolePlayer, 500, 500);
    auto open = MakeTerrain("open", 100);
    CObject* tunnel = Thing("Hole", 1500, 1500, open.get());
    tunnel->SetName("tunnel_entrance");
    CObject* roadblock = Thing("Barrier", 1600, 1500, open.get());
    // What makes this object a roadblock is the running action in its queue, not its type or its
    // name.
    kv2test::Queue(roadblock, kActBelongToRoadblock, ActRunning);
    CPerson* other = Make("Civil - Man1", kRoleCivilian, 1700, 1500);
    CCar* heli = Car(CarType("F203", 25), 2, 800, 800);
    CHouse* house = House(3000, 3000);
    EXPECT_TRUE(Skill(SkillSlotOf<CSkill_Go>())->CanApply(tunnel->m_ppHandle, person->m_ppHandle));
    // Mission 18 stays current to the end of the test, so the helicopter's answers below are given
    // under it as well.
    Mission(18);
    EXPECT_FALSE(Skill(SkillSlotOf<CSkill_Go>())->CanApply(tunnel->m_ppHandle, person->m_ppHandle));
    EXPECT_FALSE(Skill(SkillSlotOf<CSkill_Go>())->CanApply(roadblock->m_ppHandle, person->m_ppHandle));
    EXPECT_FALSE(Skill(SkillSlotOf<CSkill_Go>())->CanApply(other->m_ppHandle, person->m_ppHandle));
    EXPECT_FALSE(Skill(SkillSlotOf<CSkill_Go>())->CanApply(house->m_ppHandle, person->m_ppHandle));
    // Helicopters fly over objects and houses, not onto units.
    EXPECT_TRUE(Skill(SkillSlotOf<CSkill_Go>())->CanApply(house->m_ppHandle, heli->m_ppHandle));
    // No target means a click on plain ground. The injured person at the end is refused with the
    // same kind of click, which leaves the injury as the reason.
    EXPECT_TRUE(Skill(SkillSlotOf<CSkill_Go>())->CanApply(nullptr, heli->m_ppHandle));
    EXPECT_FALSE(Skill(SkillSlotOf<CSkill_Go>())->CanApply(other->m_ppHandle, heli->m_ppHandle));
    person->m_bInjured = 1;
    EXPECT_FALSE(Skill(SkillSlotOf<CSkill_Go>())->CanApply(nullptr, person->m_ppHandle));
}

// Follows Apply through three situations: a unit that must first leave its state, a refusal, and a
// person standing on the bridge layer.
TEST_F(MoveSkills, GoWalksToTheClickAfterLeavingItsState) {
    CCar* heli = Car(CarType("F304", 32), 2, 800, 800);
    // A height other than 0 puts kHeliTakeOff in front of the move. The landing test sets the
    // height to 0 and gets no such action.
    heli->m_iHeight = 30;
    order = {1234, 567};
    ASSERT_TRUE(Skill(SkillSlotOf<CSkill_Go>())->Apply(nullptr, heli->m_ppHandle));
    const std::vector<SOrder> orders = Orders(heli);
    // The assertion on the numbers also guards the lines after it: with fewer than two actions
    // queued, `orders[1]` would read past the end.
    ASSERT_EQ(Numbers(heli), (std::vector<int32_t>{kHeliTakeOff, kGo}));
    EXPECT_EQ(orders[1].values[0], 1234);
    EXPECT_EQ(orders[1].values[1], 567);
    EXPECT_EQ(orders[1].values[2], -1) << "no heading";

    // A refusing Apply leaves the queue as it was.
    CPerson* person = Make("Firefighter", kRolePlayer, 500, 500);
    // The running action is there to be lost: a refusing Apply that cleared the queue before
    // checking would leave it empty and fail the comparison.
    kv2test::Queue(person, 34, ActRunning);
    person->m_bInjured = 1;
    EXPECT_FALSE(Skill(SkillSlotOf<CSkill_Go>())->Apply(nullptr, person->m_ppHandle));
    EXPECT_EQ(Numbers(person), std::vector<int32_t>{34});

    // Mission 7 takes a person on layer 3 off its bridge; before the mission records its
    // bridges the person stands on none and just walks.
    person->m_bInjured = 0;
    // The click is still (1234, 567) from the start of the test; just the injury and the layer
    // change for this third part.
    person->m_iLayer = 3;
    Current<CMission07>();
    ASSERT_TRUE(Skill(SkillSlotOf<CSkill_Go>())->Apply(nullptr, person->m_ppHandle));
    // The 34 queued earlier is gone, so an accepted Apply replaces the queue and does not append
    // to it.
    EXPECT_EQ(Numbers(person), std::vector<int32_t>{kGo});
}

// The reach is measured from the hose's connection and not from the person, who stands 100 away
// from the hydrant.
TEST_F(MoveSkills, GoWithHoseStaysWithinReachOfItsConnection) {
    CObject* hydrant = Thing("Hydrant", 1000, 1000);
    CPerson* person = Make("FirefighterHose", kRolePlayer, 1100, 1000);
    // The limit is 250 and belongs to the reach: from the hydrant at (1000, 1000), x 1250 is
    // exactly 250 away and passes, 1251 is refused. The third row checks the same distance along
    // y.
    struct Case {
        SSkillPoint m;
        bool allowed;
    } cases[] = {{{1250, 1000}, true}, {{1251, 1000}, false}, {{1000, 1250}, true}};
    // Ties the hose to the hydrant by handle and id together. It has to happen before the loop,
    // because without a connection there is no reach to exceed.
    SetHandle(hydrant->m_ppHandle, person->m_hHoseStart, person->m_iHoseStartId);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m.x);
        mouse = c.m;
        EXPECT_EQ(Skill(SkillSlotOf<CSkill_GoWithHose>())->CanApply(nullptr, person->m_ppHandle), c.allowed);
    }
    // Apply checks the reach at `mouse` but walks to `order`, so both are set. At 200 from the
    // hydrant the point is within reach.
    order = {1200, 1000};
    mouse = order;
    ASSERT_TRUE(Skill(SkillSlotOf<CSkill_GoWithHose>())->Apply(nullptr, person->m_ppHandle));
    std::vector<SOrder> orders = Orders(person);
    ASSERT_EQ(Numbers(person), (std::vector<int32_t>{kStraight, kStraight}));
    // The person first returns to the connection at (1000, 1000) and then goes straight out to the
    // click, which takes two straight moves.
    EXPECT_EQ(orders[0].values, (std::vector<double>{1000, 1000, 3, MoveStraightLine}));
    EXPECT_EQ(orders[1].values, (std::vector<double>{1200, 1000, 3, MoveStraightLine}));

    // Without a connection the walk back to it is left out.
    person->m_hHoseStart = nullptr;
    // The handle and the id are cleared as a pair, as they were set.
    person->m_iHoseStartId = -1;
    // This point is 4000 from the hydrant and would be refused with a connection. `order` still
    // holds (1200, 1000), so the single walk goes there.
    mouse = {5000, 1000};
    ASSERT_TRUE(Skill(SkillSlotOf<CSkill_GoWithHose>())->Apply(nullptr, person->m_ppHandle));
    EXPECT_EQ(Numbers(person), std::vector<int32_t>{kStraight});
}

// Moves a person inside a house whose interior is shown. The area under the click decides: the
// person's own door, another door, or none, which is refused.
TEST_F(MoveSkills, GoInHouseMovesBetweenTheDoorAreas) {
    CHouse* house = House(2000, 2000);
    house->m_bInterior = 1;
    CPerson* person = Make("Firefighter", kRolePlayer, 1960, 2000);
    // Puts the person inside by hand: house handle, house id, door 0 and layer 2 together describe
    // someone standing at the first door.
    person->m_hHouse = house->m_ppHandle;
    person->m_iHouseId = house->m_iId;
    person->m_iDoor = 0;
    person->m_iLayer = 2;
    mouse = order = {1950, 2000}; // door area 0
    EXPECT_TRUE(Skill(SkillSlotOf<CSkill_GoInHouse>())->CanApply(house->m_ppHandle, person->m_ppHandle));
    ASSERT_TRUE(Skill(SkillSlotOf<CSkill_GoInHouse>())->Apply(house->m_ppHandle, person->m_ppHandle));
    EXPECT_EQ(Numbers(person), std::vector<int32_t>{kGo}) << "at its own door only the final move";

    mouse = order = {2050, 2000}; // door area 1
    ASSERT_TRUE(Skill(SkillSlotOf<CSkill_GoInHouse>())->Apply(house->m_ppHandle, person->m_ppHandle));
    const std::vector<SOrder> orders = Orders(person);
    // Changing doors takes a move and a turn, then action 45 with the new door as its first value,
    // then the final move to the click. The lone kGo from the first order is replaced.
    ASSERT_EQ(Numbers(person), (std::vector<int32_t>{kGo, kTurn, 45, kGo}));
    EXPECT_EQ(orders[2].values[0], 1) << "the new door";
    EXPECT_EQ(orders[3].values[0], 2050);

    // The house centre is (2000, 2000). Its door areas were hit 50 to either side along x; 100
    // along y hits neither.
    mouse = order = {2000, 2100}; // no door area
    EXPECT_FALSE(Skill(SkillSlotOf<CSkill_GoInHouse>())->CanApply(house->m_ppHandle, person->m_ppHandle));
    EXPECT_FALSE(Skill(SkillSlotOf<CSkill_GoInHouse>())->Apply(house->m_ppHandle, person->m_ppHandle));
    EXPECT_EQ(Numbers(person).size(), 4u) << "unchanged";
    // Back on door area 0, which was accepted above, so that the mission alone can change the
    // answer.
    mouse = {1950, 2000};
    CMission13& m13 = Current<CMission13>();
    EXPECT_TRUE(Skill(SkillSlotOf<CSkill_GoInHouse>())->CanApply(house->m_ppHandle, person->m_ppHandle))
        << "no room of the mission";
    m13.m_iRoomCount = 1;
    // The count and the entry belong together: with a count of 1, entry 0 is looked at. It names
    // the house by handle and id, and the skill is then refused for that house although the click
    // is unchanged.
    m13.m_aRooms[0].hHouse = {house->m_ppHandle, house->m_iId};
    EXPECT_FALSE(Skill(SkillSlotOf<CSkill_GoInHouse>())->CanApply(house->m_ppHandle, person->m_ppHandle))
        << "a mission room";
}

// Boarding depends on the vehicle list of the person's type, on who already sits in the car and on
// the car's state. Each obstacle is removed again before the next is set up, so a refusal points
// to one cause.
TEST_F(MoveSkills, EnterCarChecksSeatsDoorsAndWhoIsAboard) {
    CCarType* ambulance = CarType("F201", 23, 3);
    // A car type without a usable door refuses everybody, so the door has to exist before the
    // other rules can be seen at work.
    Door(ambulance, 1, 20, 10, 0);
    CCar* car = Car(ambulance, 2, 1500, 1500);
    for (const char* type : {"Doctor", "Paramedic"})
        Type(type)->m_ppCanGoInCar = {"F201"};
    CPerson* doctor = Make("Doctor", kRolePlayer, 1000, 1000);
    CPerson* second = Make("Doctor", kRolePlayer, 1100, 1000);
    CPerson* paramedic = Make("Paramedic", kRolePlayer, 1200, 1000);
    CSkill* enter = Skill(SkillSlotOf<CSkill_EnterCar>());
    EXPECT_TRUE(enter->CanApply(car->m_ppHandle, doctor->m_ppHandle));
    // Seats the doctor directly, past the skill and its queue, because the next checks need
    // someone aboard at once.
    ASSERT_GE(car->EnterCar(doctor->m_ppHandle), 0);
    EXPECT_FALSE(enter->CanApply(car->m_ppHandle, second->m_ppHandle)) << "one doctor aboard";
    EXPECT_TRUE(enter->CanApply(car->m_ppHandle, paramedic->m_ppHandle));

    // A led person is judged by its leader's list.
    Type("Civil - Man1")->m_ppCanGoInCar = {};
    // With an empty list of his own this man is refused. Once the paramedic leads him, the
    // paramedic's list with F201 counts and the same question is answered with yes.
    CPerson* led = Make("Civil - Man1", kRoleCivilian, 1300, 1000);
    EXPECT_FALSE(enter->CanApply(car->m_ppHandle, led->m_ppHandle));
    SetHandle(paramedic->m_ppHandle, led->m_hLeader, led->m_iLeaderId);
    EXPECT_TRUE(enter->CanApply(car->m_ppHandle, led->m_ppHandle));

    // Names match exactly; a car that is not the player's, a set-up ladder refuse.
    Type("Paramedic")->m_ppCanGoInCar = {"f201"};
    EXPECT_FALSE(enter->CanApply(car->m_ppHandle, paramedic->m_ppHandle));
    Type("Paramedic")->m_ppCanGoInCar = {"F201"};
    car->m_iMode = 1;
    EXPECT_FALSE(enter->CanApply(car->m_ppHandle, paramedic->m_ppHandle));
    // Restored before the ladder flag is set; otherwise the refusal below could still be due to
    // the mode.
    car->m_iMode = 2;
    car->m_bInstalled = 1;
    EXPECT_FALSE(enter->CanApply(car->m_ppHandle, paramedic->m_ppHandle));
    car->m_bInstalled = 0;

    ASSERT_TRUE(enter->Apply(car->m_ppHandle, paramedic->m_ppHandle));
    const std::vector<SOrder> orders = Orders(paramedic);
    ASSERT_EQ(Numbers(paramedic), (std::vector<int32_t>{kGo, kTurn, kEnterCar}));
    EXPECT_EQ(orders[2].handles[0], car->m_ppHandle);
    EXPECT_EQ(orders[2].values[3], 1);
}

// Boarding the boat gives orders to two units, the person and the boat, and both need a landing
// spot.
TEST_F(MoveSkills, EnterCarIntoTheBoatLooksForItsSpotBeforeItChangesAnything) {
    CCarType* boatType = CarType("F116", 17, 4);
    Door(boatType, 1, 20, 10, 0);
    CCar* boat = Car(boatType, 2, 3000, 3000);
    Type("Firefighter")->m_ppCanGoInCar = {"F116"};
    CPerson* person = Make("Firefighter", kRolePlayer, 1000, 1000);
    kv2test::Queue(person, 34, ActRunning);
    CSkill* enter = Skill(SkillSlotOf<CSkill_EnterCar>());
    // The check says yes although there is no landing spot yet; the spot is looked for in Apply. A
    // caller therefore has to heed Apply's own result as well.
    ASSERT_TRUE(enter->CanApply(boat->m_ppHandle, person->m_ppHandle));
    EXPECT_FALSE(enter->Apply(boat->m_ppHandle, person->m_ppHandle)) << "no landing spot";
    EXPECT_EQ(Numbers(person), std::vector<int32_t>{34}) << "the refusal changed nothing";

    // A spot from A (1000, 1200) towards B (1000, 1100): heading 0.
    Spot(1, {1000, 1150}, 100, {1000, 1200}, {1000, 1100}, {1000, 1050});
    ASSERT_TRUE(enter->Apply(boat->m_ppHandle, person->m_ppHandle));
    std::vector<SOrder> orders = Orders(person);
    ASSERT_EQ(Numbers(person), (std::vector<int32_t>{kGo, kTurn, kWaitForCar, kEnterCar}));
    EXPECT_EQ(orders[1].values[2], 0) << "faces the spot's heading";
    // Both lists carry B (1000, 1100), where the boat comes to, and the spot's last point (1000,
    // 1050).
    EXPECT_EQ(orders[2].values, (std::vector<double>{0, 1000, 1100, 1000, 1050}));
    EXPECT_EQ(orders[3].values, (std::vector<double>{0, 1000, 1100, 1, 1000, 1050}));
    // The same Apply also filled the boat's queue, so `orders` is read again from the other unit.
    orders = Orders(boat);
    ASSERT_EQ(Numbers(boat), (std::vector<int32_t>{kGo, kTurn}));
    EXPECT_EQ(orders[0].values[0], 1000);
    EXPECT_EQ(orders[0].values[1], 1100);
    // The person faces heading 0, from A to B. The way back is the opposite heading, 8, half of a
    // circle of 16.
    EXPECT_EQ(orders[1].values[2], 8) << "the boat turns back towards A";
}

// Two skills share the houses between them: one takes the open house, the other the locked one,
// and each refuses what the other accepts.
TEST_F(MoveSkills, HouseEntryFollowsTheLockState) {
    CHouse* open = House(2000, 2000, kHouseOpen);
    CHouse* locked = House(3000, 2000, kHouseLocked);
    CPerson* person = Make("Firefighter", kRolePlayer, 1000, 1000);
    CSkill* enter = Skill(SkillSlotOf<CSkill_EnterHouse>());
    CSkill* enterLocked = Skill(SkillSlotOf<CSkill_EnterLockedHouse>());
    EXPECT_TRUE(enter->CanApply(open->m_ppHandle, person->m_ppHandle));
    EXPECT_FALSE(enter->CanApply(locked->m_ppHandle, person->m_ppHandle));
    EXPECT_TRUE(enterLocked->CanApply(locked->m_ppHandle, person->m_ppHandle));
    EXPECT_FALSE(enterLocked->CanApply(open->m_ppHandle, person->m_ppHandle));
    ASSERT_TRUE(enter->Apply(open->m_ppHandle, person->m_ppHandle));
    EXPECT_EQ(Numbers(person), (std::vector<int32_t>{kGo, kTurn, kEnterHouse}));
    person->m_hHouse = open->m_ppHandle;
    person->m_iHouseId = open->m_iId;
    EXPECT_FALSE(enter->CanApply(open->m_ppHandle, person->m_ppHandle)) << "already inside";
    open->m_bInterior = 1;
    // Takes the person out again, so that the shown interior is the one thing left that can
    // refuse.
    person->m_hHouse = nullptr;
    EXPECT_FALSE(enter->CanApply(open->m_ppHandle, person->m_ppHandle)) << "interior shown";
}

// The vehicle is both target and unit here. Three vehicles show how the same getting out is framed
// by different door and ladder actions.
TEST_F(MoveSkills, CrewGetsOutOfTheVehicleItself) {
    CCarType* engineType = CarType("F101", 1);
    CCar* engine = Car(engineType, 2, 1500, 1500);
    CPerson* rider = Make("Firefighter", kRolePlayer, 1000, 1000);
    CSkill* out = Skill(SkillSlotOf<CSkill_CrewGetOut>());
    EXPECT_FALSE(out->CanApply(engine->m_ppHandle, engine->m_ppHandle)) << "empty";
    ASSERT_GE(engine->EnterCar(rider->m_ppHandle), 0);
    EXPECT_FALSE(out->CanApply(engine->m_ppHandle, rider->m_ppHandle)) << "aimed at the unit itself";
    ASSERT_TRUE(out->Apply(engine->m_ppHandle, engine->m_ppHandle));
    const std::vector<SOrder> orders = Orders(engine);
    ASSERT_EQ(Numbers(engine), (std::vector<int32_t>{kOpenDoors, kCrewGetOut, kOpenDoors}));
    EXPECT_EQ(orders[0].values[0], -1);
    EXPECT_EQ(orders[1].values, (std::vector<double>{-1, 1}));
    // The doors are ordered twice, before and after the crew leaves. The second order carries a
    // time: 500 ms at 50 ms a tick gives 10.
    EXPECT_EQ(orders[2].values[0], 500 / 50) << "500 ms, in ticks";

    CCarType* ladderType = CarType("F106", 5);
    // The test owns this animation, while the type and the car hold plain pointers to it. The
    // car's current animation is compared with the type's to tell that the ladder is up.
    auto up = std::make_unique<CAnimation>();
    ladderType->m_pUp = up.get();
    CCar* ladder = Car(ladderType, 2, 2500, 1500);
    CPerson* climber = Make("Firefighter", kRolePlayer, 1100, 1000);
    ASSERT_GE(ladder->EnterCar(climber->m_ppHandle), 0);
    kv2test::Queue(ladder, kF106Install, ActRunning);
    EXPECT_FALSE(out->CanApply(ladder->m_ppHandle, ladder->m_ppHandle)) << "setting up its ladder";
    // The running set-up action blocked the skill, so it has to go before the next step can
    // succeed.
    ladder->ClearActions();
    // Animation and flag together describe a ladder that is set up. Getting out is then enclosed
    // by kF106LeaveUp and kF106LeaveDown, with the usual three door and crew actions between them.
    ladder->m_pActAnim = up.get();
    ladder->m_bInstalled = 1;
    ASSERT_TRUE(out->Apply(ladder->m_ppHandle, ladder->m_ppHandle));
    ASSERT_EQ(Numbers(ladder),
              (std::vector<int32_t>{kF106LeaveUp, kOpenDoors, kCrewGetOut, kOpenDoors, kF106LeaveDown}));
    EXPECT_EQ(Orders(ladder)[0].handles[0], nullptr) << "an empty rider";
    // Cleared because `up` is destroyed at the end of this function and the car should not keep
    // pointing to it.
    ladder->m_pActAnim = nullptr;

    // This vehicle type lets its crew out at the back: the sequence is the same, with
    // kOpenRearDoor in both door places.
    CCar* rear = Car(CarType("F108", 7), 2, 3500, 1500);
    CPerson* third = Make("Firefighter", kRolePlayer, 1200, 1000);
    ASSERT_GE(rear->EnterCar(third->m_ppHandle), 0);
    ASSERT_TRUE(out->Apply(rear->m_ppHandle, rear->m_ppHandle));
    EXPECT_EQ(Numbers(rear), (std::vector<int32_t>{kOpenRearDoor, kCrewGetOut, kOpenRearDoor}));
}

// Landing is judged by target and by helicopter type, observing by who the target is. The height
// then decides whether a take-off comes first.
TEST_F(MoveSkills, HelicoptersLandWhereTheyFitAndFollowOthers) {
    CCar* heli = Car(CarType("F304", 32), 2, 1000, 1000);
    CHouse* house = House(3000, 3000);
    auto* liquid = new CLiquidArea;
    m_pWorld->InsertIntoTable(kKindLiquidArea, liquid);
    CSkill* land = Skill(SkillSlotOf<CSkill_HeliLanding>());
    mouse = order = {2000, 2000};
    EXPECT_TRUE(land->CanApply(nullptr, heli->m_ppHandle));
    EXPECT_TRUE(land->CanApply(liquid->m_ppHandle, heli->m_ppHandle));
    EXPECT_FALSE(land->CanApply(house->m_ppHandle, heli->m_ppHandle));
    // The ground is the same as the one accepted for the first helicopter, so its type is what
    // refuses here.
    CCar* carrier = Car(CarType("F203WithInjured", 26), 2, 1200, 1000);
    EXPECT_FALSE(land->CanApply(nullptr, carrier->m_ppHandle));
    // On height 0 no take-off is queued, and the orders start with the flight itself.
    heli->m_iHeight = 0;
    ASSERT_TRUE(land->Apply(nullptr, heli->m_ppHandle));
    std::vector<SOrder> orders = Orders(heli);
    ASSERT_EQ(Numbers(heli), (std::vector<int32_t>{kGo, kTurn, kHeliLanding}));
    // The flight ends 160 short of the click in y: 2000 - 160 = 1840, with x unchanged. The
    // landing action carries the same point, so the two must be changed together.
    EXPECT_EQ(orders[0].values[1], 2000 - 160);
    EXPECT_EQ(orders[2].values, (std::vector<double>{2000, 1840, 6}));

    CPerson* suspect = Make("Civil - Man1", kRoleCivilian, 1500, 1500);
    CPerson* own = Make("Firefighter", kRolePlayer, 1600, 1500);
    CSkill* observe = Skill(SkillSlotOf<CSkill_HeliObserve>());
    EXPECT_TRUE(observe->CanApply(suspect->m_ppHandle, heli->m_ppHandle));
    EXPECT_FALSE(observe->CanApply(own->m_ppHandle, heli->m_ppHandle));
    EXPECT_FALSE(observe->CanApply(heli->m_ppHandle, heli->m_ppHandle));
    // Now a take-off comes first. The observing action holds the person's handle and not a point,
    // so it is tied to the person and not to the place of the click.
    heli->m_iHeight = 5;
    ASSERT_TRUE(observe->Apply(suspect->m_ppHandle, heli->m_ppHandle));
    orders = Orders(heli);
    ASSERT_EQ(Numbers(heli), (std::vector<int32_t>{kHeliTakeOff, kHeliObserve}));
    EXPECT_EQ(orders[1].handles[0], suspect->m_ppHandle);
}

TEST_F(MoveSkills, ClearWayAndReturnToBase) {
    CCar* dozer = Car(CarType("F114", 15), 2, 1000, 1000);
    // Set to a value other than the type's speed on purpose: half of it would be 1.5, while the
    // expected 2 is half of the type's 4.
    dozer->m_fCurSpeed = 3.0f;
    CSkill* clear = Skill(SkillSlotOf<CSkill_ClearWay>());
    EXPECT_FALSE(clear->CanApply(dozer->m_ppHandle, dozer->m_ppHandle));
    order = {1500, 1000};
    ASSERT_TRUE(clear->Apply(nullptr, dozer->m_ppHandle));
    EXPECT_EQ(dozer->m_fCurSpeed, 4.0f / 2) << "half its type's speed";
    EXPECT_EQ(Orders(dozer)[0].values, (std::vector<double>{1500, 1000, 3, MoveStraightLine}));

    // The first arrival entry holds x and y of the place the vehicle leaves by; the move before
    // kReturnToBase must end there.
    m_pWorld->m_Settings.aiArrivals[0][0] = 111;
    m_pWorld->m_Settings.aiArrivals[0][1] = 222;
    CCar* mast = Car(CarType("F120Light", 30), 2, 2000, 1000);
    CSkill* home = Skill(SkillSlotOf<CSkill_ReturnToBase>());
    EXPECT_FALSE(home->CanApply(dozer->m_ppHandle, mast->m_ppHandle));
    ASSERT_TRUE(home->Apply(mast->m_ppHandle, mast->m_ppHandle));
    const std::vector<SOrder> orders = Orders(mast);
    // For this vehicle type action 89 goes ahead of the drive. kReturnToBase stands last, after
    // the move to the arrival point.
    ASSERT_EQ(Numbers(mast), (std::vector<int32_t>{89, kGo, kReturnToBase}));
    EXPECT_EQ(orders[1].values[0], 111);
    EXPECT_EQ(orders[1].values[1], 222);
}

} // namespace
} // namespace kv2test

namespace kv2test {
namespace {

// Special rules of a mission apply while an object of that mission's class is current. An equal
// number is not enough: with a plain mission numbered 20 the click that mission 20 refuses is
// still allowed.
TEST_F(MoveSkills, MissionTestsAskTheMissionOnlyWhileItIsCurrent) {
    CPerson* don = Make("Civil - Man1", kRolePlayer, 1000, 1000);
    CVObject* parlacheck = Zone(3000, 3000, 50, 100);
    CCar* transporter = Car(CarType("Transporter", 40), 2, 2000, 1000);
    CObject* master = Thing("Switch", 1500, 1500);
    master->SetName("MasterSwitch_A");
    // Mission 20 as its start finds the leader, the parliament check and the transporter.
    auto mission20 = [&] {
        // Called twice, because mission 12 becomes current in between and the three handles have
        // to be filled in again.
        CMission20& m = Current<CMission20>();
        m.m_hLeader = {don->m_ppHandle, don->m_iId};
        m.m_hParlaCheck = parlacheck->m_ppHandle;
        m.m_hTransporter = {transporter->m_ppHandle, transporter->m_iId};
    };
    CSkill* go = Skill(SkillSlotOf<CSkill_Go>());
    mouse = {1000, 1000};
    EXPECT_TRUE(go->CanApply(nullptr, don->m_ppHandle)) << "no mission";
    Mission(20);
    EXPECT_TRUE(go->CanApply(nullptr, don->m_ppHandle)) << "another class under the number";
    mission20();
    EXPECT_FALSE(go->CanApply(nullptr, don->m_ppHandle)) << "outside the parliament check";
    // The check zone lies at (3000, 3000), so the same man is allowed once the click falls into
    // it.
    mouse = {3000, 3000};
    EXPECT_TRUE(go->CanApply(nullptr, don->m_ppHandle));
    Mission(12);
    EXPECT_FALSE(go->CanApply(master->m_ppHandle, don->m_ppHandle));

    // The transporter keeps its crew while it drives.
    CPerson* rider = Make("Firefighter", kRolePlayer, 1100, 1000);
    ASSERT_GE(transporter->EnterCar(rider->m_ppHandle), 0);
    // Any queued action will do for a busy transporter. Under mission 12 the crew may still leave
    // it; once mission 20 is current, the same state refuses.
    kv2test::Queue(transporter, 34, ActRunning);
    CSkill* out = Skill(SkillSlotOf<CSkill_CrewGetOut>());
    EXPECT_TRUE(out->CanApply(transporter->m_ppHandle, transporter->m_ppHandle));
    mission20();
    EXPECT_FALSE(out->CanApply(transporter->m_ppHandle, transporter->m_ppHandle));

    // Only the led "don" boards the transporter, and he boards nothing else.
    CCarType* van = CarType("Van", 41);
    Door(van, 1, 20, 10, 0);
    CCar* other = Car(van, 2, 2500, 1000);
    CCarType* transporterType = transporter->GetCarType();
    Door(transporterType, 1, 20, 10, 0);
    // The leader may board both vehicles and leads both men, so his list cannot cause the
    // differences below. They come from one of the men being mission 20's `m_hLeader`.
    Type("Policeman")->m_ppCanGoInCar = {"Transporter", "Van"};
    CPerson* cop = Make("Policeman", kRolePlayer, 900, 1000);
    CPerson* led = Make("Civil - Man2", kRoleCivilian, 950, 1000);
    SetHandle(cop->m_ppHandle, don->m_hLeader, don->m_iLeaderId);
    SetHandle(cop->m_ppHandle, led->m_hLeader, led->m_iLeaderId);
    CSkill* enter = Skill(SkillSlotOf<CSkill_EnterCar>());
    EXPECT_TRUE(enter->CanApply(transporter->m_ppHandle, don->m_ppHandle));
    EXPECT_FALSE(enter->CanApply(other->m_ppHandle, don->m_ppHandle));
    EXPECT_FALSE(enter->CanApply(transporter->m_ppHandle, led->m_ppHandle));
    EXPECT_TRUE(enter->CanApply(other->m_ppHandle, led->m_ppHandle));
    EXPECT_TRUE(enter->CanApply(transporter->m_ppHandle, cop->m_ppHandle)) << "not led";

    // Mission 3: the helicopter lands on the crater once its smoke has stopped.
    CCar* heli = Car(CarType("F304", 32), 2, 4000, 4000);
    CObject* crater = Thing("CraterSmall01", 5000, 5000);
    crater->m_pEmitter = std::make_unique<CEmitter>();
    mouse = {6000, 6000};
    // A crater type that is not flat is no landing place at all.
    EXPECT_FALSE(Skill(SkillSlotOf<CSkill_HeliLanding>())->CanApply(crater->m_ppHandle, heli->m_ppHandle));
    // Draw layer 2 makes the crater type flat. Under mission 20 that is enough to land, although
    // the emitter is still running.
    crater->GetObjectType()->m_cDrawLayer = 2;
    EXPECT_TRUE(Skill(SkillSlotOf<CSkill_HeliLanding>())->CanApply(crater->m_ppHandle, heli->m_ppHandle))
        << "mission 20";
    // From here one condition is met at a time: the mission must know the crater, then its emitter
    // must be on hold. The landing is accepted after the last step.
    CMission03& m03 = Current<CMission03>();
    EXPECT_FALSE(Skill(SkillSlotOf<CSkill_HeliLanding>())->CanApply(crater->m_ppHandle, heli->m_ppHandle))
        << "no crater found yet";
    m03.m_hCrater = {crater->m_ppHandle, crater->m_iId};
    EXPECT_FALSE(Skill(SkillSlotOf<CSkill_HeliLanding>())->CanApply(crater->m_ppHandle, heli->m_ppHandle))
        << "still emitting";
    crater->m_pEmitter->m_bHold = true;
    EXPECT_TRUE(Skill(SkillSlotOf<CSkill_HeliLanding>())->CanApply(crater->m_ppHandle, heli->m_ppHandle));
}

// A table for doors and landed helicopters, followed by the boat, whose position decides.
TEST_F(MoveSkills, VehicleStatesDecideBoardingAndGettingOut) {
    struct Case {
        const char* type;
        int32_t number;
        int32_t side; // of door set 1; -1 none
        bool landed;
        bool enter;
    } cases[] = {
        {"F101", 1, 0, false, true},   {"F101", 1, 9, false, false}, // a side kind out of range is no door
        {"F101", 1, -1, false, false}, {"F203", 25, 0, false, false},
        {"F203", 25, 0, true, true},   {"F304", 32, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " side " + std::to_string(c.side) + (c.landed ? " landed" : ""));
        CCarType* type = CarType(c.type, c.number);
        if (c.side >= 0)
            Door(type, 1, 20, 10, c.side);
        auto landed = std::make_unique<CAnimation>();
        type->m_pLanded = landed.get();
        CCar* car = Car(type, 2, 1500, 1500);
        // A helicopter counts as landed when its current animation is the type's landed one. The
        // F101 rows show that a road vehicle needs no such thing.
        if (c.landed)
            car->m_pActAnim = landed.get();
        Type("Firefighter")->m_ppCanGoInCar = {c.type};
        CPerson* person = Make("Firefighter", kRolePlayer, 1000, 1000);
        EXPECT_EQ(Skill(SkillSlotOf<CSkill_EnterCar>())->CanApply(car->m_ppHandle, person->m_ppHandle), c.enter);
        if (c.number != 1) {
            // Seats the person directly, which also works where the skill refuses, so that getting
            // out can be tried on a helicopter in the air too.
            ASSERT_GE(car->EnterCar(person->m_ppHandle), 0);
            EXPECT_EQ(Skill(SkillSlotOf<CSkill_CrewGetOut>())->CanApply(car->m_ppHandle, car->m_ppHandle), c.landed);
        }
        // `landed` is destroyed at the end of each pass, so the car lets go of it first.
        car->m_pActAnim = nullptr;
    }

    // The boat lets its crew out only at point B of its landing spot.
    CCar* boat = Car(CarType("F116", 17), 2, 1000, 1100);
    CPerson* rider = Make("Firefighter", kRolePlayer, 900, 900);
    ASSERT_GE(boat->EnterCar(rider->m_ppHandle), 0);
    EXPECT_FALSE(Skill(SkillSlotOf<CSkill_CrewGetOut>())->CanApply(boat->m_ppHandle, boat->m_ppHandle)) << "no spot";
    Spot(1, {1000, 1150}, 100, {1000, 1200}, {1000, 1100}, {1000, 1050});
    EXPECT_TRUE(Skill(SkillSlotOf<CSkill_CrewGetOut>())->CanApply(boat->m_ppHandle, boat->m_ppHandle));
    // One unit off B in x is enough to refuse: the boat has to be at the point itself, not just
    // near it.
    boat->m_fPosX = 1001;
    EXPECT_FALSE(Skill(SkillSlotOf<CSkill_CrewGetOut>())->CanApply(boat->m_ppHandle, boat->m_ppHandle));
}

// Guards the rule that CanApply has no side effects. The answers are ignored; position, direction
// and both queues must be as before.
TEST_F(MoveSkills, TestsChangeNothing) {
    CCar* heli = Car(CarType("F304", 32), 2, 1000, 1000);
    CPerson* person = Make("Firefighter", kRolePlayer, 1200, 1000);
    kv2test::Queue(heli, 34, ActRunning);
    mouse = {1200, 1000}; // the person stands in the way
    const float x = heli->m_fPosX, y = heli->m_fPosY;
    const int8_t dir = heli->m_cActDir;
    // Goes through every slot, passing over the empty ones, with three targets: none, another unit
    // and the helicopter itself. A skill added later is covered without a change here.
    for (int32_t slot = 0; slot < kSkillSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        if (CSkill* skill = Skill(slot)) {
            skill->CanApply(nullptr, heli->m_ppHandle);
            skill->CanApply(person->m_ppHandle, heli->m_ppHandle);
            skill->CanApply(heli->m_ppHandle, heli->m_ppHandle);
        }
    }
    EXPECT_EQ(heli->m_fPosX, x);
    EXPECT_EQ(heli->m_fPosY, y);
    EXPECT_EQ(heli->m_cActDir, dir);
    // The queued 34 shows that nothing cleared the helicopter's queue, and the person's empty
    // queue shows that nothing was added to the target's.
    EXPECT_EQ(Numbers(heli), std::vector<int32_t>{34});
    EXPECT_EQ(Numbers(person), std::vector<int32_t>{});
}

// No line here gives a unit a skill, so what HasSkill finds was set up when the person and the car
// were made.
TEST_F(MoveSkills, UnitsTakeTheirSkillsFromTheRegistry) {
    CPerson* firefighter = Make("Firefighter", kRolePlayer, 1000, 1000);
    EXPECT_TRUE(firefighter->HasSkill(Skill(SkillSlotOf<CSkill_Go>())));
    EXPECT_TRUE(firefighter->HasSkill(Skill(SkillSlotOf<CSkill_EnterCar>())));
    EXPECT_TRUE(firefighter->HasSkill(Skill(3))) << "a slot of a later class is listed too";
    CCar* engine = Car(CarType("F101", 1), 2, 1500, 1500);
    EXPECT_TRUE(engine->HasSkill(Skill(SkillSlotOf<CSkill_Go>())));
    EXPECT_TRUE(engine->HasSkill(Skill(SkillSlotOf<CSkill_CrewGetOut>())));
}

} // namespace
} // namespace kv2test

/*
 * Checks what the vehicle skills accept and which orders they queue, for the ladder, crane, light
 * mast, water cannon, searchlight, loaders, boats and pontoon bridge. A test places units in a
 * small world, asks CanApply with target and unit, calls Apply with the same handles and reads the
 * queues back through Orders and Numbers. Orders are recorded instead of carried out, so poses,
 * flags and positions that an action would change are set by hand between steps. Expected places
 * are worked out from the offsets the test itself put into the types.
 */
#include "Skill/VehicleSkills.h"
#include "Skill/SkillFixture.h"

#include "Action/Actions/PontoonActions.h"
#include "Base/BankSprite.h"
#include "Base/DayTime.h"
#include "Base/Helper.h"
#include "Mission/Mission25.h"
#include "Units/WaterStream.h"

namespace kv2test {
namespace {

// Action numbers of the move, the move to the nearest of several places and the turn. In recorded
// values the move has its goal at 0 and 1, and the turn its direction at 2. The nearest move
// starts with the number of places, followed by x, y and direction for each.
constexpr int32_t kGo = 143, kGoNearest = 145, kTurn = 147;

class VehicleSkills : public SkillTest {
protected:
    // Takes the test's clock out before the world goes, so Minute doesn't answer for later tests.
    // Tests that set no clock pass through here unharmed.
    void TearDown() override {
        SetDayClockSource(nullptr);
        SkillTest::TearDown();
    }
    // A house that shows an interior, its last door outside at (40, 20) from the draw
    // origin facing a direction.
    CHouse* LadderHouse(float x, float y, int32_t direction) {
        // The fixture's house has two doors, so m_DoorData[1] is the last one, the door the ladder
        // skills work from.
        CHouse* house = House(x, y);
        CHouseType* type = house->GetHouseType();
        // The interior picture is what the install skill looks for. A house straight from House()
        // has none and is refused.
        type->m_apPictures[kInStandard] = std::make_unique<CBankSprite>(1);
        // An offset from the draw origin: a house at (2000, 2000) has its approach point at (2040,
        // 2020).
        type->m_DoorData[1].m_Approach = {40, 20};
        type->m_DoorData[1].m_iApproachDir = direction;
        return house;
    }
    // A turntable ladder standing at the house, in its UP pose.
    CCar* Ladder(CHouse* house) {
        // UP and DOWN are told apart by the address of the animation, so each pose gets an object
        // of its own and their contents don't matter. Ladder type F106 can be built repeatedly,
        // since each call makes a new type.
        CCarType* type = CarType("F106", 5);
        m_Anims.push_back(std::make_unique<CAnimation>());
        type->m_pUp = m_Anims.back().get();
        m_Anims.push_back(std::make_unique<CAnimation>());
        type->m_pDown = m_Anims.back().get();
        // Heading 4 matters later: a person climbing up has to face 4 + 8 = 12.
        CCar* car = Car(type, 2, 1800, 2100, 4);
        car->m_bInstalled = 1;
        car->m_hInstalledAt = house->m_ppHandle;
        // The house is stored as handle plus id, and the two must belong to the same house.
        car->m_iInstalledAtId = house->m_iId;
        car->m_pActAnim = type->m_pUp;
        return car;
    }
    // Puts a person into the house by state alone, without an entering action: the house's handle
    // and id plus layer 2.
    static void Inside(CPerson* person, CHouse* house) {
        person->m_hHouse = house->m_ppHandle;
        person->m_iHouseId = house->m_iId;
        person->m_iLayer = 2;
    }
    // Owns the animations the ladder types point to. Growing the vector moves the unique_ptrs but
    // not the animations, so earlier pointers stay valid.
    std::vector<std::unique_ptr<CAnimation>> m_Anims;
};

TEST_F(VehicleSkills, TheLadderStandsBesideTheLastDoorOfTheHouse) {
    CCarType* type = CarType("F106", 5);
    type->m_iHotX = 5;
    type->m_iHotY = 7;
    CSkill* install = Skill(SkillSlotOf<CSkill_F106Install>());
    // The place is the draw origin plus the approach offset (40, 20), a shift chosen by the door's
    // direction, and the type's hot offset (5, 7). Direction 4 shifts by (-90, 35), giving (1955,
    // 2062) facing 14. Direction 12 shifts by (0, 50), giving (2045, 2077) facing 10.
    struct Case {
        int32_t doorDirection;
        double x, y, facing;
    } cases[] = {{4, 2000 + 40 - 90 + 5, 2000 + 20 + 35 + 7, 14}, {12, 2000 + 40 + 5, 2000 + 20 + 50 + 7, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doorDirection);
        CHouse* house = LadderHouse(2000, 2000, c.doorDirection);
        CCar* car = Car(type, 2, 1000, 1000);
        ASSERT_TRUE(install->Apply(house->m_ppHandle, car->m_ppHandle));
        const std::vector<SOrder> orders = Orders(car);
        ASSERT_EQ(Numbers(car), (std::vector<int32_t>{kGo, kTurn, kActF106Install}));
        EXPECT_EQ(orders[0].values[0], c.x);
        EXPECT_EQ(orders[0].values[1], c.y);
        EXPECT_EQ(orders[1].values[2], c.facing);
        // A handle also takes a place in values, recorded as 0, so the coordinates start at index
        // 1. The house itself is checked through handles[0]. The install order repeats the goal
        // and facing of the two orders before it.
        EXPECT_EQ(orders[2].values, (std::vector<double>{0, c.x, c.y, c.facing}));
        EXPECT_EQ(orders[2].handles[0], house->m_ppHandle);
    }
    // The current frame's offset moves the door with the picture.
    CHouse* framed = LadderHouse(2000, 2000, 12);
    CHouseType* framedType = framed->GetHouseType();
    framedType->m_apPictures[kOutStandard] = std::make_unique<CBankSprite>(1);
    // The frame offset of the current picture is added on top: x is 2000 - 30 + 40 + 5 = 2015 and
    // y is 2000 - 60 + 20 + 50 + 7 = 2017.
    framedType->m_apPictures[kOutStandard]->GetFrame(0)->iXOffset = -30;
    framedType->m_apPictures[kOutStandard]->GetFrame(0)->iYOffset = -60;
    framed->m_pPicture = framedType->m_apPictures[kOutStandard].get();
    framed->m_iFrame = 0;
    CCar* car = Car(type, 2, 1000, 1000);
    ASSERT_TRUE(install->Apply(framed->m_ppHandle, car->m_ppHandle));
    EXPECT_EQ(Orders(car)[2].values, (std::vector<double>{0, 2000 - 30 + 40 + 5, 2000 - 60 + 20 + 50 + 7, 10}));
}

TEST_F(VehicleSkills, TheLadderNeedsAHouseWithAnInteriorAndDoors) {
    CCar* car = Car(CarType("F106", 5), 2, 1000, 1000);
    CSkill* install = Skill(SkillSlotOf<CSkill_F106Install>());
    CHouse* house = LadderHouse(2000, 2000, 4);
    EXPECT_TRUE(install->CanApply(house->m_ppHandle, car->m_ppHandle));
    car->m_bInstalled = 1;
    EXPECT_FALSE(install->CanApply(house->m_ppHandle, car->m_ppHandle)) << "already set up";
    car->m_bInstalled = 0;
    // This house has two doors as well, so the missing interior alone causes the refusal.
    CHouse* plain = House(3000, 2000);
    EXPECT_FALSE(install->CanApply(plain->m_ppHandle, car->m_ppHandle)) << "no interior";
    // One door is enough only for the airliner of mission 25; no door never.
    CHouseType* type = house->GetHouseType();
    // Just the count changes while the door data stays, so these cases turn on m_iDoorCount. The
    // steps below build on each other, as the type keeps its name and count from one check to the
    // next.
    type->m_iDoorCount = 1;
    EXPECT_FALSE(install->CanApply(house->m_ppHandle, car->m_ppHandle));
    type->m_pName = "Airbus";
    EXPECT_FALSE(install->CanApply(house->m_ppHandle, car->m_ppHandle)) << "not in mission 25";
    Mission(25);
    EXPECT_TRUE(install->CanApply(house->m_ppHandle, car->m_ppHandle));
    type->m_pName = "airbus";
    EXPECT_FALSE(install->CanApply(house->m_ppHandle, car->m_ppHandle)) << "the name exactly";
    type->m_pName = "Airbus";
    type->m_iDoorCount = 0;
    EXPECT_FALSE(install->CanApply(house->m_ppHandle, car->m_ppHandle)) << "an airliner without doors";
    // Apply repeats the check itself: it returns false and leaves the queue empty even when called
    // without a successful CanApply.
    EXPECT_FALSE(install->Apply(house->m_ppHandle, car->m_ppHandle));
    EXPECT_EQ(Numbers(car), std::vector<int32_t>{});
}

TEST_F(VehicleSkills, PersonsClimbTheLadderUpAndDown) {
    CHouse* house = LadderHouse(2000, 2000, 4);
    CCar* ladder = Ladder(house);
    CPerson* person = Make("Firefighter", kRolePlayer, 1700, 2200);
    CSkill* up = Skill(SkillSlotOf<CSkill_F106GoUp>());
    CSkill* down = Skill(SkillSlotOf<CSkill_F106GoDown>());
    // A single queued action counts as busy, so a second person can't be sent while the ladder is
    // working.
    kv2test::Queue(ladder, kActDoNothing, ActRunning);
    EXPECT_FALSE(up->CanApply(ladder->m_ppHandle, person->m_ppHandle)) << "the ladder is busy";
    ladder->ClearActions();
    EXPECT_TRUE(up->CanApply(ladder->m_ppHandle, person->m_ppHandle));
    EXPECT_FALSE(down->CanApply(ladder->m_ppHandle, person->m_ppHandle)) << "not inside";

    ASSERT_TRUE(up->Apply(ladder->m_ppHandle, person->m_ppHandle));
    // One Apply gives orders to two units: the ladder gets an order to leave its UP pose, and the
    // person one to walk over and board.
    ASSERT_EQ(Numbers(ladder), std::vector<int32_t>{kActF106LeaveUp});
    EXPECT_EQ(Orders(ladder)[0].values, (std::vector<double>{0, 0, 0, 0})) << "an empty rider";
    EXPECT_EQ(Orders(ladder)[0].handles[0], nullptr);
    std::vector<SOrder> orders = Orders(person);
    ASSERT_EQ(Numbers(person), (std::vector<int32_t>{kGo, kTurn, kActEnterF106Ladder}));
    EXPECT_EQ(orders[1].values[2], 4 + 8) << "faces back along the ladder";
    // The first value is 0 for climbing up and 1 for climbing down. The second is the ladder's
    // handle, recorded as 0, followed by the point the person walked to and the direction faced
    // there. Boarding must use the same point as the move.
    EXPECT_EQ(orders[2].values, (std::vector<double>{0, 0, orders[0].values[0], orders[0].values[1], 12}));
    EXPECT_EQ(orders[2].handles[1], ladder->m_ppHandle);

    // Inside the house: down from the door, not up.
    ladder->ClearActions();
    // The pose is switched by hand because the recorded order doesn't change it. In the DOWN pose
    // the ladder's order becomes kActF106LeaveDown.
    ladder->m_pActAnim = ladder->GetCarType()->m_pDown;
    Inside(person, house);
    EXPECT_FALSE(up->CanApply(ladder->m_ppHandle, person->m_ppHandle));
    ASSERT_TRUE(down->Apply(ladder->m_ppHandle, person->m_ppHandle));
    EXPECT_EQ(Numbers(ladder), std::vector<int32_t>{kActF106LeaveDown});
    orders = Orders(person);
    ASSERT_EQ(Numbers(person), (std::vector<int32_t>{kGo, kTurn, kActEnterF106Ladder}));
    EXPECT_EQ(orders[0].values[0], 2040);
    EXPECT_EQ(orders[0].values[1], 2020);
    // Values 9 and 10 of a move hold the follow point and value 11 the distance that goes with it,
    // 50 here.
    EXPECT_EQ(orders[0].values[9], 2040) << "the door point is the follow point";
    EXPECT_EQ(orders[0].values[11], 50);
    // The door faces 4, so the person turns to 4 + 8 = 12, the opposite direction.
    EXPECT_EQ(orders[1].values, (std::vector<double>{0, 0, 12, 1, 0}));
    EXPECT_EQ(orders[2].values, (std::vector<double>{1, 0, 2040, 2020, 12}));

    // A house without doors has no way down: nothing happens.
    ladder->ClearActions();
    // Both queues are emptied first, so the checks below prove that a refused Apply gave no order
    // to either unit.
    person->ClearActions();
    house->GetHouseType()->m_iDoorCount = 0;
    EXPECT_FALSE(down->CanApply(ladder->m_ppHandle, person->m_ppHandle));
    EXPECT_FALSE(down->Apply(ladder->m_ppHandle, person->m_ppHandle));
    EXPECT_EQ(Numbers(person), std::vector<int32_t>{});
    EXPECT_EQ(Numbers(ladder), std::vector<int32_t>{});
}

TEST_F(VehicleSkills, TheLadderComesDownBeforeItIsTakenIn) {
    CHouse* house = LadderHouse(2000, 2000, 4);
    CCar* ladder = Ladder(house);
    CPerson* person = Make("Firefighter", kRolePlayer, 1700, 2200);
    CSkill* deinstall = Skill(SkillSlotOf<CSkill_F106Deinstall>());
    // The ladder has to be target and unit at once, so a person can't order it to be taken in.
    EXPECT_FALSE(deinstall->CanApply(ladder->m_ppHandle, person->m_ppHandle));
    ASSERT_TRUE(deinstall->Apply(ladder->m_ppHandle, ladder->m_ppHandle));
    EXPECT_EQ(Numbers(ladder), (std::vector<int32_t>{kActF106LeaveUp, kActF106Deinstall}));
    // Without a pose there is nothing to leave and the order to take the ladder in stands alone.
    // The two orders from the previous Apply are gone, which shows that the queue is replaced.
    ladder->m_pActAnim = nullptr;
    ASSERT_TRUE(deinstall->Apply(ladder->m_ppHandle, ladder->m_ppHandle));
    EXPECT_EQ(Numbers(ladder), std::vector<int32_t>{kActF106Deinstall});
    ladder->m_bInstalled = 0;
    EXPECT_FALSE(deinstall->CanApply(ladder->m_ppHandle, ladder->m_ppHandle));
}

TEST_F(VehicleSkills, TheCraneLiftsLiftableObjectsFromFourSides) {
    CCar* crane = Car(CarType("F112", 11), 2, 1000, 1000);
    CObject* wagon = Thing("Wagon", 1300, 1000);
    CSkill* drag = Skill(SkillSlotOf<CSkill_F112Drag>());
    EXPECT_FALSE(drag->CanApply(wagon->m_ppHandle, crane->m_ppHandle));
    wagon->m_abFlags[6] = 1; // the type's sixth flag byte
    EXPECT_TRUE(drag->CanApply(wagon->m_ppHandle, crane->m_ppHandle));
    EXPECT_FALSE(drag->CanApply(nullptr, crane->m_ppHandle));
    // Named like the mission's wagon but outside mission 11, it can still be lifted: the refusal
    // below needs both the name and the mission.
    wagon->SetName("wagon_07");
    EXPECT_TRUE(drag->CanApply(wagon->m_ppHandle, crane->m_ppHandle));
    Mission(11);
    EXPECT_FALSE(drag->CanApply(wagon->m_ppHandle, crane->m_ppHandle)) << "the mission lifts wagon 7 itself";
    wagon->SetName("wagon_06");
    // The queued action has vanished after Apply, so the crane drops what it was doing.
    kv2test::Queue(crane, kActDoNothing, ActRunning);
    ASSERT_TRUE(drag->Apply(wagon->m_ppHandle, crane->m_ppHandle));
    const std::vector<SOrder> orders = Orders(crane);
    ASSERT_EQ(Numbers(crane), (std::vector<int32_t>{kGoNearest, kActF112Drag}));
    // With x, y and direction per side, the directions sit at 3, 6, 9 and 12. Both orders must
    // list the four sides in the same sequence, so that the side reached can be matched with the
    // side to lift from.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(orders[0].values[3 + 3 * i], (std::vector<double>{6, 10, 14, 2})[static_cast<size_t>(i)]);
        EXPECT_EQ(orders[1].values[3 + 3 * i], (std::vector<double>{6, 10, 14, 2})[static_cast<size_t>(i)]);
    }
}

TEST_F(VehicleSkills, TheLightMastLightsThePointUnderTheMouse) {
    CCar* mast = Car(CarType("F120", 30), 2, 1000, 1000);
    CSkill* light = Skill(SkillSlotOf<CSkill_F120Light>());
    CSkill* off = Skill(SkillSlotOf<CSkill_F120LightOff>());
    EXPECT_FALSE(light->CanApply(mast->m_ppHandle, mast->m_ppHandle)) << "a ground click only";
    // The two points differ on purpose: the orders must carry (1500, 1200) from mousePoint and not
    // (1800, 1800) from orderPoint.
    mouse = {1500, 1200};
    order = {1800, 1800};
    ASSERT_TRUE(light->Apply(nullptr, mast->m_ppHandle));
    const std::vector<SOrder> orders = Orders(mast);
    ASSERT_EQ(Numbers(mast), (std::vector<int32_t>{kGo, kActTurnToPoint, kActF120Light}));
    // Goal and follow point are both the lit point, with distance 150, so the mast can light it
    // from a distance. The light order at the end carries the same three numbers.
    EXPECT_EQ(orders[0].values[0], 1500);
    EXPECT_EQ(orders[0].values[10], 1200);
    EXPECT_EQ(orders[0].values[11], 150);
    EXPECT_EQ(orders[1].values, (std::vector<double>{1500, 1200}));
    EXPECT_EQ(orders[2].values, (std::vector<double>{1500, 1200, 150}));

    // Differs from the first mast by type name, not by type number, and that name marks it as lit.
    // Its light has to go off before it drives to the new point.
    CCar* lit = Car(CarType("F120Light", 30), 2, 2000, 1000);
    ASSERT_TRUE(light->Apply(nullptr, lit->m_ppHandle));
    EXPECT_EQ(Numbers(lit), (std::vector<int32_t>{kActF120LightOff, kGo, kActTurnToPoint, kActF120Light}));
    // Switching off takes the lit mast itself as the target. Another mast won't do.
    EXPECT_FALSE(off->CanApply(mast->m_ppHandle, lit->m_ppHandle));
    ASSERT_TRUE(off->Apply(lit->m_ppHandle, lit->m_ppHandle));
    EXPECT_EQ(Numbers(lit), std::vector<int32_t>{kActF120LightOff});
}

TEST_F(VehicleSkills, TheWaterCannonSwitchesWithoutTouchingTheQueue) {
    CCar* cannon = Car(CarType("F303", 31), 2, 1000, 1000);
    CPerson* target = Make("Civil - Man1", kRoleCivilian, 1100, 1000);
    // Stays in the queue through both switches below, which act on the cannon directly instead of
    // through an order.
    kv2test::Queue(cannon, kActDoNothing, ActRunning);
    CSkill* on = Skill(SkillSlotOf<CSkill_F303WaterOn>());
    CSkill* off = Skill(SkillSlotOf<CSkill_F303WaterOff>());
    EXPECT_FALSE(off->CanApply(cannon->m_ppHandle, cannon->m_ppHandle)) << "already off";
    EXPECT_FALSE(on->CanApply(target->m_ppHandle, cannon->m_ppHandle));
    ASSERT_TRUE(on->Apply(cannon->m_ppHandle, cannon->m_ppHandle));
    EXPECT_EQ(cannon->m_bWaterOn, 1);
    EXPECT_EQ(Numbers(cannon), std::vector<int32_t>{kActDoNothing});

    // Spraying: switched off, it forgets its target and its jet.
    cannon->m_hTarget = target->m_ppHandle;
    cannon->m_iTargetId = target->m_iId;
    cannon->m_iAimDir = 5;
    cannon->m_pWaterJet = m_pWorld->CreateWaterStream();
    // Counted before switching off, so the check below shows the jet being removed from the world
    // and not merely forgotten by the cannon.
    const int32_t jets = m_pWorld->m_iWaterStreamCount;
    EXPECT_FALSE(on->CanApply(cannon->m_ppHandle, cannon->m_ppHandle));
    ASSERT_TRUE(off->Apply(cannon->m_ppHandle, cannon->m_ppHandle));
    EXPECT_EQ(cannon->m_bWaterOn, 0);
    EXPECT_EQ(cannon->m_hTarget, nullptr);
    EXPECT_EQ(cannon->m_iTargetId, -1);
    EXPECT_EQ(cannon->m_iAimDir, -1);
    EXPECT_EQ(cannon->m_pWaterJet, nullptr);
    EXPECT_EQ(m_pWorld->m_iWaterStreamCount, jets - 1);
    EXPECT_EQ(Numbers(cannon), std::vector<int32_t>{kActDoNothing});
    CCar* other = Car(CarType("F101", 1), 2, 1500, 1000);
    EXPECT_FALSE(on->CanApply(other->m_ppHandle, other->m_ppHandle)) << "no water cannon";
}

// Minute of the day that the clock source hands out, so 22 * 60 is ten in the evening. Tests set
// it before asking a skill.
int s_iMinute = 0;
int Minute() { return s_iMinute; }

TEST_F(VehicleSkills, TheSearchlightShinesInFlightOutsideTheAfternoon) {
    SetDayClockSource(Minute);
    CCar* heli = Car(CarType("F304", 32), 2, 1000, 1000);
    heli->m_pLights.resize(2);
    heli->m_iLayer = 4;
    CSkill* light = Skill(SkillSlotOf<CSkill_F304_Light>());
    CSkill* off = Skill(SkillSlotOf<CSkill_F304_LightOff>());
    // The pairs 11 and 12 and 15 and 16 enclose the refused span, which covers 12 to 15 o'clock.
    // The last row has the right hour but layer 0, so the helicopter isn't flying.
    struct Case {
        int hour;
        int32_t layer;
        bool accepted;
    } cases[] = {{11, 4, true}, {12, 4, false}, {15, 4, false}, {16, 4, true}, {22, 4, true}, {22, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + " o'clock, layer " + std::to_string(c.layer));
        s_iMinute = c.hour * 60;
        heli->m_iLayer = c.layer;
        EXPECT_EQ(light->CanApply(heli->m_ppHandle, heli->m_ppHandle), c.accepted);
    }
    s_iMinute = 22 * 60;
    heli->m_iLayer = 4;
    EXPECT_FALSE(off->CanApply(heli->m_ppHandle, heli->m_ppHandle)) << "the light is off";
    // Unlike most orders here, the light goes in front of the running action and leaves it queued,
    // so the flight can continue afterwards.
    kv2test::Queue(heli, kActDoNothing, ActRunning);
    ASSERT_TRUE(light->Apply(heli->m_ppHandle, heli->m_ppHandle));
    EXPECT_EQ(Numbers(heli), (std::vector<int32_t>{kActF304Light, kActDoNothing})) << "pushed in front";
    // The recorded order doesn't switch the light, so the state of the second light is set by
    // hand. It decides which of the two skills is open.
    heli->m_pLights[1].bDayState = 1;
    EXPECT_FALSE(light->CanApply(heli->m_ppHandle, heli->m_ppHandle));
    ASSERT_TRUE(off->Apply(heli->m_ppHandle, heli->m_ppHandle));
    EXPECT_EQ(Numbers(heli), (std::vector<int32_t>{kActF304LightOff, kActF304Light, kActDoNothing}));
}

TEST_F(VehicleSkills, LoadUpTakesWrecksAndLoadableObjects) {
    CCar* loader = Car(CarType("Loader", 14), 2, 1000, 1000);
    CPerson* person = Make("Firefighter", kRolePlayer, 900, 900);
    CCarType* civil = CarType("Civil - Car1", 40);
    // Four cars of one type that differ in mode: 3 is a wreck, 0 inactive, 1 driving and 2 a unit.
    // Modes 3 and 0 can be loaded.
    CCar* wreck = Car(civil, 3, 1300, 1000);
    CCar* inactive = Car(civil, 0, 1600, 1000);
    CCar* driving = Car(civil, 1, 1900, 1000);
    CCar* unit = Car(civil, 2, 2200, 1000);
    CObject* crate = Thing("Kiste", 1000, 1300);
    CObject* stone = Thing("Stein", 1300, 1300);
    // This flag makes an object loadable. The stone is left without it and serves as the
    // counterexample.
    crate->m_abFlags[2] = 1;
    CSkill* load = Skill(SkillSlotOf<CSkill_LoadUp>());
    CMission25* wreckMission = nullptr;
    // The rows run in order and share their targets, so a name given in one row lasts until
    // another row changes it. Mission 20 accepts even a driving car with a person as the unit.
    // Mission 4 refuses by name, and mission 25 refuses the wreck's name in either case.
    struct Case {
        int32_t mission;
        CBaseObject* target;
        const char* name; // null keeps it
        CBaseObject* unit;
        bool accepted;
    } cases[] = {
        {0, wreck, nullptr, loader, true},     {0, inactive, nullptr, loader, true},
        {0, driving, nullptr, loader, false},  {0, unit, nullptr, loader, false},
        {0, loader, nullptr, loader, false},   {0, crate, nullptr, loader, true},
        {0, stone, nullptr, loader, false},    {0, crate, nullptr, person, false},
        {0, nullptr, nullptr, loader, false},  {20, driving, nullptr, person, true},
        {4, wreck, "Wrack_3", loader, false},  {4, crate, "AUFBRECH1", loader, false},
        {4, crate, "Stau", loader, false},     {4, crate, "Kiste", loader, true},
        {25, nullptr, nullptr, loader, false}, {25, crate, "Wrack", loader, false},
        {25, wreck, "wrack", loader, false},   {25, crate, "Kiste", loader, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mission) + " " + (c.target ? c.target->GetName() : "ground") + " " +
                     (c.name ? c.name : ""));
        // Mission 25 needs its own class because the skill reads a flag from it, while a bare
        // number is enough for the others. The pointer is taken anew for each row, so after the
        // loop it belongs to the current mission.
        if (c.mission == 25)
            wreckMission = &Current<CMission25>();
        else if (c.mission)
            Mission(c.mission);
        else
            EndMission();
        if (c.name)
            c.target->SetName(c.name);
        EXPECT_EQ(load->CanApply(c.target ? c.target->m_ppHandle : nullptr, c.unit->m_ppHandle), c.accepted);
    }
    ASSERT_TRUE(wreckMission);
    EXPECT_EQ(wreckMission->m_bWreckBlocked, 1) << "held from the start";
    wreckMission->m_bWreckBlocked = 0;
    EXPECT_TRUE(load->CanApply(crate->m_ppHandle, loader->m_ppHandle)) << "mission 25, the wreck is free";

    // The wreck still carries a name that mission 25 refuses. Without a mission that name no
    // longer matters.
    EndMission();
    kv2test::Queue(loader, kActDoNothing, ActRunning);
    ASSERT_TRUE(load->Apply(wreck->m_ppHandle, loader->m_ppHandle));
    const std::vector<SOrder> orders = Orders(loader);
    ASSERT_EQ(Numbers(loader), (std::vector<int32_t>{kGoNearest, kActLoadUp})) << "the place choice replaced the queue";
    // The wreck's handle plus four places of x, y and direction: 1 + 4 * 3 = 13 values.
    ASSERT_EQ(orders[1].values.size(), 13u);
    EXPECT_EQ(orders[1].handles[0], wreck->m_ppHandle);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(orders[1].values[3 + 3 * i], (std::vector<double>{2, 6, 10, 14})[static_cast<size_t>(i)]);
}

TEST_F(VehicleSkills, UnloadSetsTheLoadDownAfterWhatIsQueued) {
    CCar* loader = Car(CarType("Loader", 14), 2, 1000, 1000);
    CObject* crate = Thing("Kiste", 1000, 1300);
    CSkill* unload = Skill(SkillSlotOf<CSkill_Unload>());
    EXPECT_FALSE(unload->CanApply(loader->m_ppHandle, loader->m_ppHandle)) << "nothing loaded";
    // Set by hand, since the recorded loading order never attaches anything.
    loader->m_hCarried = crate->m_ppHandle;
    EXPECT_TRUE(unload->CanApply(loader->m_ppHandle, loader->m_ppHandle));
    // The skill is used on the loader itself. Clicking the load is refused.
    EXPECT_FALSE(unload->CanApply(crate->m_ppHandle, loader->m_ppHandle));
    crate->SetName("Poller");
    Mission(9);
    EXPECT_FALSE(unload->CanApply(loader->m_ppHandle, loader->m_ppHandle)) << "the mission's bollard";
    EndMission();
    // Kept at the front afterwards: unloading is appended, whereas loading replaces the queue.
    kv2test::Queue(loader, kActDoNothing, ActRunning);
    ASSERT_TRUE(unload->Apply(loader->m_ppHandle, loader->m_ppHandle));
    EXPECT_EQ(Numbers(loader), (std::vector<int32_t>{kActDoNothing, kActUnload}));
}

TEST_F(VehicleSkills, LoadUpBoatGivesTheSameQueuesOnBoatAndLoader) {
    CCar* loader = Car(CarType("F119", 18), 2, 1000, 1400);
    CCar* boat = Car(CarType("F116", 17), 2, 1000, 1000);
    CCar* other = Car(CarType("F101", 1), 2, 2000, 1000);
    CSkill* loadBoat = Skill(SkillSlotOf<CSkill_LoadUpBoat>());
    EXPECT_FALSE(loadBoat->CanApply(other->m_ppHandle, loader->m_ppHandle));
    EXPECT_FALSE(loadBoat->CanApply(loader->m_ppHandle, loader->m_ppHandle));
    ASSERT_TRUE(loadBoat->CanApply(boat->m_ppHandle, loader->m_ppHandle));
    // CanApply checks just the pair of vehicles, and the landing place is looked up in Apply. A
    // true CanApply is therefore no promise, and Apply must fail without queuing anything.
    EXPECT_FALSE(loadBoat->Apply(boat->m_ppHandle, loader->m_ppHandle)) << "no landing place";
    EXPECT_EQ(Numbers(loader), std::vector<int32_t>{});

    // From A (1000, 1200) towards B (1000, 1100): heading 0, both face back 8.
    Spot(1, {1000, 1150}, 100, {1000, 1200}, {1000, 1100}, {1000, 1050});
    // Indexed by the run and then by the vehicle: queues[0] comes from ordering the loader onto
    // the boat, queues[1] from the reverse. Entry 0 in each is the loader's queue and entry 1 the
    // boat's.
    std::vector<std::vector<SOrder>> queues[2];
    CCar* units[2] = {loader, boat};
    for (int k = 0; k < 2; ++k) {
        CCar* unit = units[k];
        CCar* target = units[1 - k];
        ASSERT_TRUE(loadBoat->Apply(target->m_ppHandle, unit->m_ppHandle));
        queues[k] = {Orders(loader), Orders(boat)};
    }
    // Whichever vehicle was ordered, both must end up with the same orders. Equal lengths also
    // show that the second run replaced the first instead of adding to it. SOrder has no
    // comparison, so its three fields are compared one by one.
    for (int q = 0; q < 2; ++q) {
        ASSERT_EQ(queues[0][q].size(), queues[1][q].size());
        for (size_t i = 0; i < queues[0][q].size(); ++i) {
            EXPECT_EQ(queues[0][q][i].number, queues[1][q][i].number);
            EXPECT_EQ(queues[0][q][i].values, queues[1][q][i].values);
            EXPECT_EQ(queues[0][q][i].handles, queues[1][q][i].handles);
        }
    }
    ASSERT_EQ(Numbers(loader), (std::vector<int32_t>{kGo, kTurn, kActLoadUpBoat}));
    EXPECT_EQ(Orders(loader)[0].values[1], 1200) << "the loader goes to A";
    // The loader's own place and direction come first, then the boat's handle, recorded as 0 at
    // index 3, then the boat's place B.
    EXPECT_EQ(Orders(loader)[2].values, (std::vector<double>{1000, 1200, 8, 0, 1000, 1100}));
    EXPECT_EQ(Orders(loader)[2].handles[3], boat->m_ppHandle);
    ASSERT_EQ(Numbers(boat), (std::vector<int32_t>{kGo, kTurn, kActOpenDoors, kActCrewGetOut, kActOpenDoors}));
    EXPECT_EQ(Orders(boat)[0].values[1], 1100) << "the boat goes to B";
    EXPECT_EQ(Orders(boat)[1].values[2], 8);
    // The first door order carries -1 and the later one 500 / 50 = 10, so the crew gets out
    // between the two.
    EXPECT_EQ(Orders(boat)[2].values[0], -1) << "the doors stay open";
    EXPECT_EQ(Orders(boat)[3].values, (std::vector<double>{-1, 0}));
    EXPECT_EQ(Orders(boat)[4].values[0], 500 / 50);
}

TEST_F(VehicleSkills, BoatsLandAtBAndLoadersUnloadThemAtA) {
    Spot(1, {1000, 1150}, 100, {1000, 1200}, {1000, 1100}, {1000, 1050});
    CCar* loader = Car(CarType("F119", 18), 2, 2000, 1400);
    CCar* boat = Car(CarType("F116", 17), 2, 2000, 1000);
    // Stands right on the landing place, so the refusal comes from the house as the target and not
    // from the point.
    CHouse* house = House(1000, 1150);
    CSkill* unloadBoat = Skill(SkillSlotOf<CSkill_UnloadBoat>());
    CSkill* landing = Skill(SkillSlotOf<CSkill_BoatLanding>());
    mouse = order = {3000, 3000};
    EXPECT_FALSE(unloadBoat->CanApply(nullptr, loader->m_ppHandle)) << "no landing place there";
    EXPECT_FALSE(landing->CanApply(nullptr, boat->m_ppHandle));
    // About 14 away from the centre (1000, 1150) and so well within the radius of 100. The click
    // doesn't have to hit the centre.
    mouse = order = {1010, 1160};
    EXPECT_FALSE(unloadBoat->CanApply(house->m_ppHandle, loader->m_ppHandle)) << "a house is no landing target";
    ASSERT_TRUE(unloadBoat->Apply(nullptr, loader->m_ppHandle));
    std::vector<SOrder> orders = Orders(loader);
    ASSERT_EQ(Numbers(loader), (std::vector<int32_t>{kGo, kTurn, kActUnloadBoat}));
    EXPECT_EQ(orders[0].values[1], 1200);
    EXPECT_EQ(orders[2].values, (std::vector<double>{1000, 1200, 8, 1000, 1100}));

    ASSERT_TRUE(landing->Apply(nullptr, boat->m_ppHandle));
    // Outside mission 15 the boat just moves and turns. The landing order is added in that mission
    // alone.
    EXPECT_EQ(Numbers(boat), (std::vector<int32_t>{kGo, kTurn}));
    EXPECT_EQ(Orders(boat)[0].values[1], 1100);
    Mission(15);
    ASSERT_TRUE(landing->Apply(nullptr, boat->m_ppHandle));
    ASSERT_EQ(Numbers(boat), (std::vector<int32_t>{kGo, kTurn, kActBoatLanding}));
    EXPECT_EQ(Orders(boat)[2].values, (std::vector<double>{1000, 1100, 8}));
    // The recorded move leaves the boat where it was, so it is put on B by hand.
    boat->m_fPosX = 1000;
    boat->m_fPosY = 1100;
    EXPECT_FALSE(landing->CanApply(nullptr, boat->m_ppHandle)) << "already at B";
}

TEST_F(VehicleSkills, ThePontoonBridgeIsLaidFromBeyondBothEnds) {
    // From A (1000, 1500) to B (1300, 1500): heading 4.
    CSpot* spot = Spot(0, {1150, 1500}, 200, {1000, 1500}, {1300, 1500}, {1000, 1500});
    CCarType* type = CarType("Ponton", 21);
    // Width across direction 0, which sets how far the laying points lie from the ends: 0.75 * 40
    // = 30.
    type->m_aiAcross[0] = 40;
    CCar* pontoon = Car(type, 2, 800, 1500);
    CSkill* install = Skill(SkillSlotOf<CSkill_InstallPontoon>());
    mouse = order = {1150, 1500};
    ASSERT_TRUE(install->CanApply(nullptr, pontoon->m_ppHandle));
    ASSERT_TRUE(install->Apply(nullptr, pontoon->m_ppHandle));
    // t = 0 and w = 8, each end out by 0.75 x the width across direction 0.
    const SDirectionRow &t = g_DirectionTable[0], &w = g_DirectionTable[8];
    // Directions 0 and 8 lie four steps to either side of heading 4. The results are cut to whole
    // numbers because the orders carry integers, and rounding here could be off by one.
    const double p1x = TruncToInt(1000 + 30 * t.fDirX), p1y = TruncToInt(1500 + 30 * t.fDirY);
    const double p2x = TruncToInt(1300 + 30 * w.fDirX), p2y = TruncToInt(1500 + 30 * w.fDirY);
    std::vector<SOrder> orders = Orders(pontoon);
    ASSERT_EQ(Numbers(pontoon), (std::vector<int32_t>{kGoNearest, kActInstallPontoon}));
    EXPECT_EQ(orders[0].values, (std::vector<double>{2, p1x, p1y, 0, p2x, p2y, 8, 0}));
    // Leaves out the first value and compares the place list, which must match the one in the move
    // so that the laying order knows the place reached.
    EXPECT_EQ(std::vector<double>(orders[1].values.begin() + 1, orders[1].values.end()),
              (std::vector<double>{2, p1x, p1y, 0, p2x, p2y, 8}));
    pontoon->m_bPontoon = 1;
    EXPECT_FALSE(install->CanApply(nullptr, pontoon->m_ppHandle)) << "its bridge stands";

    CSkill* deinstall = Skill(SkillSlotOf<CSkill_DeinstallPontoon>());
    // The move and the laying order are still queued. Taking the bridge in requires an idle
    // vehicle.
    EXPECT_FALSE(deinstall->CanApply(pontoon->m_ppHandle, pontoon->m_ppHandle)) << "busy";
    pontoon->ClearActions();
    ASSERT_TRUE(deinstall->Apply(pontoon->m_ppHandle, pontoon->m_ppHandle));
    EXPECT_EQ(Numbers(pontoon), std::vector<int32_t>{kActDeinstallPontoon});
    pontoon->ClearActions();

    // A vehicle crosses from beyond either end, 0.8 x its width across direction 4 out.
    m_Orders.Real(kActBelongToBridge);
    CObject* piece = Thing("Ponton", 1150, 1500);
    ASSERT_TRUE(piece->AddAction(0, kActBelongToBridge,
                                 ActionArgs().Handle(pontoon->m_ppHandle).Spot(spot).Handle(nullptr).Int(4)));
    CCarType* carType = CarType("F101", 1);
    // Gives 0.8 * 50 = 40 as the distance from each end. The width is taken across direction 4,
    // the heading of the bridge.
    carType->m_aiAcross[4] = 50;
    CCar* car = Car(carType, 2, 600, 1500);
    CSkill* use = Skill(SkillSlotOf<CSkill_UseBridge>());
    ASSERT_TRUE(use->Apply(piece->m_ppHandle, car->m_ppHandle));
    const SDirectionRow &h = g_DirectionTable[4], &m = g_DirectionTable[12];
    // The approach at A lies out along 12 and is driven facing 4, the one at B lies out along 4
    // and is driven facing 12. From either side the car thus faces onto the bridge.
    const double q1x = TruncToInt(1000 + 40 * m.fDirX), q1y = TruncToInt(1500 + 40 * m.fDirY);
    const double q2x = TruncToInt(1300 + 40 * h.fDirX), q2y = TruncToInt(1500 + 40 * h.fDirY);
    orders = Orders(car);
    ASSERT_EQ(Numbers(car), (std::vector<int32_t>{kGoNearest, kActUseBridge}));
    EXPECT_EQ(orders[0].values, (std::vector<double>{2, q1x, q1y, 4, q2x, q2y, 12, 0}));
    EXPECT_EQ(orders[1].values, (std::vector<double>{0, 2, q1x, q1y, 4, q2x, q2y, 12}));
    // The order names the bridge vehicle, although the click was on a piece.
    EXPECT_EQ(orders[1].handles[0], pontoon->m_ppHandle);

    // Refused while the bridge vehicle is busy, and for a piece that lost its place.
    kv2test::Queue(pontoon, kActDoNothing, ActRunning);
    EXPECT_FALSE(use->CanApply(piece->m_ppHandle, car->m_ppHandle));
    pontoon->ClearActions();
    CObject* lost = Thing("Ponton", 1200, 1500);
    ASSERT_TRUE(lost->AddAction(0, kActBelongToBridge,
                                ActionArgs().Handle(pontoon->m_ppHandle).Spot(nullptr).Handle(nullptr).Int(4)));
    // Asked first with an intact piece and an idle bridge vehicle, so the refusal that follows can
    // be put down to the missing spot.
    EXPECT_TRUE(use->CanApply(piece->m_ppHandle, car->m_ppHandle));
    // Drops the crossing orders from before. Otherwise the empty queue at the end couldn't show
    // that the refused Apply added nothing.
    car->ClearActions();
    EXPECT_FALSE(use->CanApply(lost->m_ppHandle, car->m_ppHandle));
    EXPECT_FALSE(use->Apply(lost->m_ppHandle, car->m_ppHandle));
    EXPECT_EQ(Numbers(car), std::vector<int32_t>{});
}

} // namespace
} // namespace kv2test
